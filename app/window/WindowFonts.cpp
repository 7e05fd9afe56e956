#include "app/window/WindowFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <initializer_list>

namespace vexmoor {

namespace {

// The first of `families` installed here, else the first: Qt then picks a stand-in.
//
// Asking for an installed family by name spares Qt's search for a font that is missing,
// which sorts every installed font for each script it is asked for.
QString installedFamily(std::initializer_list<const char*> families) {
    for (const char* family : families) {
        const QString name = QString::fromLatin1(family);
        if (QFontDatabase::hasFamily(name)) return name;
    }
    return QString::fromLatin1(*families.begin());
}

QFont withFallback(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::NoFontMerging));
    return font;
}

}  // namespace

QFont windowFont() {
    QFont font(installedFamily({"MS Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"}));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont resultFont() {
    QFont font(installedFamily({"Courier New", "Liberation Mono", "DejaVu Sans Mono"}));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QFont withoutFallback(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return font;
}

void fallBackWhenNeeded(QLineEdit& field) {
    const QFont own = withoutFallback(field.font());
    const QFont completed = withFallback(field.font());
    const auto follow = [&field, own, completed](const QString& text) {
        const QFont& wanted = showsEvery(own, text) ? own : completed;
        if (field.font() != wanted) field.setFont(wanted);
    };
    follow(field.text());
    QObject::connect(&field, &QLineEdit::textChanged, &field, follow);
}

bool showsEvery(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    for (const char32_t character : text.toUcs4()) {
        if (character != U'\n' && !metrics.inFontUcs4(character)) return false;
    }
    return true;
}

}  // namespace vexmoor
