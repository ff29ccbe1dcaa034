#pragma once

#include <QList>
#include <QString>

// What the Hungarian voice is given to say for a text of the lesson. The
// lesson's spelling is kept; only what the synthesizer would otherwise get
// wrong is changed: numbers written in digits become Hungarian number words,
// and the few words that it mispronounces are handed to it in a respelling
// that it says right.
namespace brelo::speech {

// A word the synthesizer says wrong as written, and how it is spelt for it
// instead.
struct Respelling {
    const char16_t* written;
    const char16_t* spoken;
    const char* reason; // what goes wrong with the written form
};

// Every respelling, for the tests and for the record of why each is there.
QList<Respelling> respellings();

// The Hungarian words for a whole number from 0 to 999 999 999, written as
// one word (2 345 → "kétezer-háromszáznegyvenöt" is written with a hyphen
// after the thousands, as Hungarian writes numbers above 2000). `beforeNoun`
// gives the form used in front of a noun ("két óra") instead of the form
// that stands alone ("kettő"); the two differ only for a final 2. Empty
// outside the range.
QString hungarianNumber(qint64 number, bool beforeNoun = false);

// The text to hand to the synthesizer for `lessonText`: blanks collapsed,
// runs of digits spelt out as Hungarian numbers (a number followed by a word
// in its attributive form: "5 óráig" → "öt óráig", "2 óra" → "két óra"), and
// each respelled word replaced, its first letter's case kept.
QString spokenText(const QString& lessonText);

} // namespace brelo::speech
