#include "app/window/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/window/AppTitle.h"
#include "app/window/ErrorReporter.h"

namespace vexmoor {

namespace {

std::optional<QString> runDialog(QFileDialog& dialog, const QString& proposed) {
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty()) return std::nullopt;
    return chosen.constFirst();
}

}  // namespace

std::optional<QString> QtFileDialogs::openFileName(QWidget* parent, const QString& proposed) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    return runDialog(dialog, proposed);
}

std::optional<QString> QtFileDialogs::saveFileName(QWidget* parent, const QString& proposed,
                                                   const QString& defaultSuffix) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    return runDialog(dialog, proposed);
}

bool QtFileDialogs::confirm(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, QString::fromLatin1(kAppTitle), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtFileDialogs::folderName(QWidget* parent, const QString& proposed) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!proposed.isEmpty()) dialog.setDirectory(proposed);
    return runDialog(dialog, QString());
}

QString withDefaultSuffix(const QString& path, const QString& defaultSuffix) {
    if (defaultSuffix.isEmpty() || QFileInfo(path).fileName().contains(u'.')) return path;
    return path + u'.' + defaultSuffix;
}

}  // namespace vexmoor
