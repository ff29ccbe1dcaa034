#pragma once

#include <QChar>
#include <QString>

namespace brelo {

// The letter that an answer box receives for a typed character: eighteen
// ASCII keys of an English keyboard give the nine Hungarian accented letters
// and their capitals (the capital from the same key with Shift); every other
// character passes unchanged.
QChar hungarianKey(QChar typed);

// The chart of the nine small letters and their keys, as the "&Char"
// buttons show it.
QString characterChart();

// The text with leading and trailing blanks (U+0020) removed; inner blanks
// and other white space stay.
QString trimBlanks(const QString& text);

// An answer as the drill windows compare it: leading and trailing blanks
// removed (inner ones kept) and composed to Unicode normal form C, so that a
// letter typed as base letter plus combining accent equals the stored letter.
QString answerText(const QString& typed);

} // namespace brelo
