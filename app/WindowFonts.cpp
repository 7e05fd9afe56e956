/*
 * Builds two fixed-size fonts from family names that may not be installed, and tests whether a
 * font has a glyph for each character of a text. The substitutes are registered under the same
 * family names the two fonts ask for, so installFontSubstitutes has to run before either font is
 * resolved.
 */
#include "WindowFonts.h"

#include <QFontMetrics>
#include <QStringList>

namespace vexmoor {

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
}

QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont resultFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QFont withoutFallback(QFont font) {
    // The OR keeps the strategy flags the font already had.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return font;
}

bool showsEvery(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    // As UCS-4, a character beyond U+FFFF is tested once and not as two surrogates; an empty text
    // passes.
    for (const char32_t character : text.toUcs4()) {
        if (character != U'\n' && !metrics.inFontUcs4(character)) return false;
    }
    return true;
}

}  // namespace vexmoor
