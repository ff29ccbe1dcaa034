#pragma once

#include <QString>

// What the sentences of the story mean once they are rewritten with "akar":
// an English translation of each stored answer, third person and first
// person, paired with the story by sentence index.
namespace brelo::rewrite {

// The English of the answer of sentence 0..11 as a sentence of its own:
// "She wants to get up early.", "I want to get up early."; empty
// outside.
QString storyTranslation(int index, bool firstPerson);

// The same translation as it follows the Hungarian in a line of text: no
// full stop, and a small first letter unless it is "I": "she wants to get
// up early".
QString storyTranslationInLine(int index, bool firstPerson);

} // namespace brelo::rewrite
