#include "app/window/WindowApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/window/AfterFirstPaint.h"
#include "app/window/AppTitle.h"
#include "app/window/ErrorReporter.h"
#include "app/window/FileDialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowSignals.h"
#include "core/util/Utf8Text.h"

namespace vexmoor {

namespace {

constexpr char kVersion[] = VEXMOOR_VERSION;

// A line on stream; what it quotes of the arguments shows its control characters escaped.
void printLine(std::FILE* stream, const QString& text) {
    const std::string shown = core::escapedControls(text.toLocal8Bit().toStdString()) + '\n';
    std::fputs(shown.c_str(), stream);
}

// Qt's messages while the application object starts. A platform that cannot start (a
// display that is set but cannot be reached, a platform named that has no display) is a
// fatal message after Qt's warnings that say why; instead of Qt's advice to reinstall and
// an abort, the program says what to do, in one line, and ends with exit status 2.
void startingMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        printLine(stderr, qFormatLogMessage(type, context, message));
        return;
    }
    QStringList tried;
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (const QString value = qEnvironmentVariable(variable); !value.isEmpty())
            tried << QLatin1String(variable) + u'=' + value;
    printLine(stderr, QStringLiteral("vexmoor: the window needs a display, and cannot open "
                                     "one (%1); vexmoor report FILE reads a save without one")
                          .arg(tried.join(QStringLiteral(", "))));
    std::_Exit(2);
}

}  // namespace

bool loadQtTranslations(QTranslator& translator, const QLocale& locale) {
    return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

int runWindowApp(int& argc, char** argv) {
    // The arguments are read before the application object exists, so that a bad one is
    // told without a display. Help and the version are answered before the window module
    // is loaded (app/cli/Cli.h).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString program = QStringLiteral("vexmoor");

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Save file to load when the window opens."),
                                 QStringLiteral("[FILE]"));
    if (!parser.parse(arguments)) {
        printLine(stderr, program + QStringLiteral(": ") + parser.errorText());
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        printLine(stderr, program + QStringLiteral(": one save file at most; see --help"));
        return 2;
    }

    // Before the application object starts any thread: every thread then holds the signals
    // that would end the window in the middle of a store.
    WindowSignals endingSignals;
    const QtMessageHandler previousHandler = qInstallMessageHandler(startingMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    endingSignals.listen();
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    // Matches the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vexmoor"));

    QTranslator qtTranslations;
    QtFileDialogs dialogs;
    MessageBoxErrorReporter errors;
    MainWindow window(dialogs, errors);
    // With VEXMOOR_EXIT_AFTER_FIRST_FRAME set the program ends once the window shows what
    // it opens with (the form, or the save named at start): benchmarks time the way there.
    const bool exitAfterFirstFrame = qEnvironmentVariableIsSet("VEXMOOR_EXIT_AFTER_FIRST_FRAME");
    // What the first frame does not show waits until it is on screen: the icon theme (and
    // with it the image plugins), Qt's translations, and a save named at start.
    new AfterFirstPaint(window, [&window, &qtTranslations, &files, exitAfterFirstFrame] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexmoor")));
        // The dialogs speak the user's language; the window's own captions are fixed.
        if (loadQtTranslations(qtTranslations, QLocale::system()))
            QCoreApplication::installTranslator(&qtTranslations);
        // A file named at start is loaded as if just chosen in the open dialog.
        if (!files.isEmpty()) window.openFromCommandLine(files.constFirst());
        if (exitAfterFirstFrame) {
            // The frame with the save, which the event loop would paint next.
            if (!files.isEmpty()) window.repaint();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    });
    window.show();
    return QApplication::exec();
}

}  // namespace vexmoor
