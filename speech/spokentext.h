#pragma once

#include <QList>
#include <QString>

// What the Hungarian voice is given to say for a text of the lesson. The
// lesson's spelling is kept; only what the synthesizer would otherwise get
// wrong is changed: numbers written in digits become Hungarian number words,
// the few words that it mispronounces are handed to it in a respelling that
// it says right, and where no spelling can mend a word (the voice never says
// [ŋ], and it stresses "akar" after the word that carries the stress) the
// word is handed over in the voice's own phoneme codes, between [[ and ]].
namespace brelo::speech {

// The beginning of the words that the synthesizer says wrong as written
// (a word and its forms: "mosdó" for mosdóm, mosdója, ...), and how it is
// spelt for it instead.
struct Respelling {
    const char16_t* written;
    const char16_t* spoken;
    const char* reason; // what goes wrong with the written form
};

// A whole word handed to the synthesizer as its phoneme codes (eSpeak NG's
// phoneme mnemonics), stressed as the voice stresses the word on its own.
struct PhonemeSpelling {
    const char16_t* written;
    const char* phonemes;
    // A present form of "akar": after another word of its clause it is said
    // without stress, since the word before it carries the stress.
    bool unstressedAfterAWord;
    const char* reason; // what goes wrong with the written form
};

// Every respelling and every word handed over as phonemes, for the tests
// and for the record of why each is there.
QList<Respelling> respellings();
QList<PhonemeSpelling> phonemeSpellings();

// The Hungarian words for a whole number from 0 to 999 999 999, written as
// one word (2 345 → "kétezer-háromszáznegyvenöt" is written with a hyphen
// after the thousands, as Hungarian writes numbers above 2000). `beforeNoun`
// gives the form used in front of a noun ("két óra") instead of the form
// that stands alone ("kettő"); the two differ only for a final 2. Empty
// outside the range.
QString hungarianNumber(qint64 number, bool beforeNoun = false);

// The text to hand to the synthesizer for `lessonText`: blanks collapsed,
// runs of digits spelt out as Hungarian numbers (a number followed by a word
// in its attributive form: "5 óráig" → "öt óráig", "2 óra" → "két óra"), each
// word of phonemeSpellings() replaced by "[[" + its phonemes + "]]" (a form of
// "akar" that follows another word of its clause without stress marks), and
// each word that begins with a respelling respelled, its first letter's case
// kept.
QString spokenText(const QString& lessonText);

} // namespace brelo::speech
