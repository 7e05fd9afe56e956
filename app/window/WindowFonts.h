#pragma once

#include <QFont>
#include <QString>

class QLineEdit;

namespace vexmoor {

// The designed fonts, in pixels: "MS Sans Serif" for the window and "Courier New" bold for
// the result fields, both 11 pixels high. Where they are missing (Linux), the first
// installed of their metric look-alikes stands in.
QFont windowFont();
QFont resultFont();

// `font` drawn from its own face only, with no fallback fonts for characters it lacks.
//
// For each script a text uses, Qt looks for fonts to fall back on, and that search sorts
// every installed font: before the first frame, a few of them cost more than the rest of
// the fonts' work on a desktop with many fonts. Texts fixed in advance (the captions, the
// results' digits) need no fallback where the face has all their characters (showsEvery);
// a field whose text may be anything falls back while its text needs it (fallBackWhenNeeded).
QFont withoutFallback(QFont font);

// Keeps `field` in its font without fallback while the font's face has every character of
// the field's text, and with fallback fonts while it has not: a file name in Chinese, or a
// decimal separator of Arabic, shows.
void fallBackWhenNeeded(QLineEdit& field);

// Whether `font` draws every character of `text` (line breaks aside).
bool showsEvery(const QFont& font, const QString& text);

}  // namespace vexmoor
