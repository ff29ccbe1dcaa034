#pragma once

#include <QString>

// What the words of the word-form drill mean: a short English gloss for
// every noun and every verb, in the sense the lesson uses (a room or a thing
// of a flat, a part of the body, a member of the family, a place in town,
// the office, food). The glosses are paired with the words by index, like
// everything else the drill knows about them.
namespace brelo::wordform {

// The English of the noun at index 0..154, without article: "window",
// "drawer", and for a thing that comes as a pair or a box the plural
// ("shoes", "matches"); empty outside. A noun that stands twice in the table
// has the same gloss at both indices.
QString nounGloss(int index);

// The noun at index with the possessor of person 1, 2 or 3 in English: "my
// window", "your window", "his or her window"; in the sense a possessor
// gives it where that differs ("my daughter" for lány, "girl" alone); empty
// outside 0..154.
QString possessiveGloss(int index, int person);

// The English infinitive of the verb at index 0..73, with "to": "to learn";
// empty outside. It is also the gloss of the verb's Hungarian infinitive.
QString verbGloss(int index);

// The dictionary form of the noun or verb at index and its gloss, as the
// shown word's tooltip says it: "ablak: window", "tanul: to learn"; empty
// outside the table.
QString nounWithGloss(int index);
QString verbWithGloss(int index);

} // namespace brelo::wordform
