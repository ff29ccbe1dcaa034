#pragma once

#include <QString>
#include <QStringList>

// The nouns of the possessive drill and everything the drill knows about
// them. A noun's suffix class, its stem change, its second accepted forms
// and the parts of a compound are looked up by its index; the only thing derived from the letters of a
// noun is the lengthening of a final "a" or "e" before a suffix.
namespace brelo::wordform {

inline constexpr int nounCount = 155;
// Indices 0 to standardNounCount - 1 form the standard set.
inline constexpr int standardNounCount = 59;

// The dictionary form of the noun at index 0..154; empty outside.
QString noun(int index);

// The possessor of person 1, 2 or 3 in words: "my", "your", "his or her".
QString possessor(int person);

// The suffix class 1..10 of the noun at index; 0 outside 0..154.
int suffixClass(int index);

// The possessive suffixes of one class for persons 1 (my), 2 (your) and
// 3 (his/her).
struct Suffixes {
    QString person1, person2, person3;

    // The suffix of person 1, 2 or 3; empty for any other number.
    QString forPerson(int person) const;
};

// The suffixes of the noun at index; all three empty outside 0..154.
Suffixes suffixes(int index);

// A final "a" becomes "á" and a final "e" becomes "é"; any other word is
// returned unchanged.
QString lengthened(const QString& noun);

// The stem that the stem-change table gives the noun at index for person
// (one column for persons 1 and 2, one for person 3); empty when the noun
// has no stem change, or when person is not 1, 2 or 3.
QString changedStem(int index, int person);

// The stem the suffix is attached to: the changed stem where the noun has
// one, else the noun with its final vowel lengthened.
QString stemFor(int index, int person);

struct Possessive {
    QString stem, suffix1, suffix2, suffix3, chosenSuffix, expectedAnswer;
};

// The whole possessive form of the noun at index for person 1, 2 or 3.
Possessive buildPossessive(int index, int person);

// The two words a compound noun is made of, the first and the last, or
// nothing for a noun that is not a compound. The last part decides the
// vowels of the compound's endings.
QStringList compoundParts(int index);

// The answers that count as right: the expected answer first, followed by
// the second form for the few nouns that have one.
QStringList acceptedForms(int index, int person);

} // namespace brelo::wordform
