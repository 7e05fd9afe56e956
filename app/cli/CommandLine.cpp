/*
 * Wraps Qt's command line parser so that the commands share one way of reporting errors, printing
 * help and choosing an exit status. Arguments go in as one character per byte, and the parser's
 * error text is decoded as UTF-8 just before it is written.
 */
#include "app/cli/CommandLine.h"

#include <QCommandLineParser>

namespace vexmoor {

QStringList byteFaithfulText(const QList<QByteArray>& arguments) {
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts << QString::fromLatin1(argument);
    return texts;
}

QString typedText(const QString& byteFaithful) {
    // An é typed as the bytes C3 A9 arrives as two characters; toLatin1 restores the two bytes and
    // fromUtf8 joins them into one character.
    return QString::fromUtf8(byteFaithful.toLatin1());
}

void describeCommand(QCommandLineParser& parser, const QString& description) {
    parser.setApplicationDescription(description);
    // Not addHelpOption: that offers --help-all, which only a GUI application's process()
    // answers.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help.")));
}

QString commandHelp(const QCommandLineParser& parser, const QString& usage) {
    // Qt's first line names the program's path; the command's own usage replaces it.
    QString text = parser.helpText();
    return QStringLiteral("Usage: ") + usage + text.mid(text.indexOf(u'\n'));
}

std::optional<int> parseOrAnswer(QCommandLineParser& parser, const QString& usage,
                                 const QList<QByteArray>& arguments, OutputChannel& out,
                                 const CommandErrors& errors) {
    // parse() leaves the outcome to this function, where process() would end the program itself.
    // Errors are handled first, so an unknown option beside --help gives 2 and no help.
    if (!parser.parse(byteFaithfulText(arguments))) {
        errors.write(typedText(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out.write(commandHelp(parser, usage).toUtf8());
        return out.finish() ? 0 : errors.outputFailed(out);
    }
    return std::nullopt;
}

}  // namespace vexmoor
