#include "app/window/ErrorReporter.h"

#include <QMessageBox>

#include "app/window/AppTitle.h"
#include "core/util/CoreError.h"

namespace vexmoor {

void MessageBoxErrorReporter::showError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

QString errorBoxText(const QString& message) {
    return QString::fromStdString(core::errorBoxText(message.toStdString()));
}

}  // namespace vexmoor
