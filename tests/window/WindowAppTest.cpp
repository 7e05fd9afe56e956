#include "app/window/WindowApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "tests/support/SaveBuilder.h"  // prints QStrings readably

namespace vexmoor {
namespace {

// Under a German or Russian locale Qt's own texts, those of the file dialogs among them,
// come in that language where Qt's translations are installed.
TEST(QtTranslations, FileDialogSpeaksTheUserLanguage) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList missing;
    for (const char* language : {"de", "ru"}) {
        SCOPED_TRACE(language);
        if (!QFile::exists(folder + QStringLiteral("/qtbase_%1.qm").arg(language))) {
            missing.append(QString::fromLatin1(language));
            continue;
        }
        QTranslator translator;
        ASSERT_TRUE(loadQtTranslations(translator, QLocale(QString::fromLatin1(language))));
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QCoreApplication::removeTranslator(&translator);
        ASSERT_NE(lookIn, nullptr);
        EXPECT_FALSE(lookIn->text().isEmpty());
        EXPECT_NE(lookIn->text(), "Look in:");
        EXPECT_EQ(lookIn->text(), translator.translate("QFileDialog", "Look in:"));
    }
    if (!missing.isEmpty())
        GTEST_SKIP() << "Qt's translations are not installed for "
                     << missing.join(", ").toStdString()
                     << " (Debian package qt6-translations-l10n)";
}

}  // namespace
}  // namespace vexmoor
