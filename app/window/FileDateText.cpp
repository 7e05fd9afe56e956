#include "app/window/FileDateText.h"

#include <QDateTime>

#include "savefile/FileTime.h"

namespace vexmoor {

namespace {

// One piece of a date/time pattern: a run of one field letter, or literal text
// (quoted literals keep their quotes so that joining the pieces restores the pattern).
struct Piece {
    QString text;
    bool field = false;
    QChar letter() const { return field ? text.front() : QChar(); }
};

QList<Piece> splitPattern(const QString& pattern) {
    QList<Piece> pieces;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype end = i + 1;
        bool field = false;
        if (c == u'\'') {
            end = pattern.indexOf(u'\'', i + 1);
            end = end < 0 ? pattern.size() : end + 1;
        } else if (c.isLetter()) {
            field = true;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
        } else {
            while (end < pattern.size() && pattern.at(end) != u'\'' && !pattern.at(end).isLetter())
                ++end;
        }
        pieces.append({pattern.mid(i, end - i), field});
        i = end;
    }
    return pieces;
}

QString joinPattern(const QList<Piece>& pieces) {
    QString pattern;
    for (const Piece& piece : pieces)
        pattern += piece.text;
    return pattern;
}

bool isHourLetter(QChar c) {
    return c == u'h' || c == u'H';
}

// Some locales put a narrow or no-break space before the day-period; a plain blank reads
// the same and keeps the text easy to copy.
QString plainBlanks(QString text) {
    text.replace(QChar(0x202F), u' ');
    text.replace(QChar(0x00A0), u' ');
    return text;
}

}  // namespace

QString fileDatePattern(const QLocale& locale) {
    QList<Piece> pieces = splitPattern(locale.dateFormat(QLocale::ShortFormat));
    for (Piece& piece : pieces)
        if (piece.letter() == u'y') piece.text = QStringLiteral("yyyy");
    return joinPattern(pieces);
}

QString fileTimePattern(const QLocale& locale) {
    QList<Piece> pieces = splitPattern(locale.timeFormat(QLocale::ShortFormat));
    for (const Piece& piece : pieces)
        if (piece.letter() == u's') return plainBlanks(joinPattern(pieces));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].letter() != u'm') continue;
        // The separator between hours and minutes serves again before the seconds.
        QString separator = QStringLiteral(":");
        if (i >= 2 && isHourLetter(pieces[i - 2].letter()) && !pieces[i - 1].field &&
            pieces[i - 1].text.size() == 1)
            separator = pieces[i - 1].text;
        pieces.insert(i + 1, {separator, false});
        pieces.insert(i + 2, {QStringLiteral("ss"), true});
        break;
    }
    return plainBlanks(joinPattern(pieces));
}

QString fileDateText(std::int64_t secondsSinceEpoch, const QLocale& locale) {
    const QDateTime local = localDateTime(secondsSinceEpoch);
    QString text = locale.toString(local.date(), fileDatePattern(locale));
    if (local.time() != QTime(0, 0))
        text += u' ' + locale.toString(local.time(), fileTimePattern(locale));
    return text;
}

}  // namespace vexmoor
