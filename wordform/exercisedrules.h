#pragma once

#include "input/diagnosis.h"

#include <QList>

// Which rules of the lesson an item exercises: every rule that, broken
// alone, gives a wrong answer to it. They come from the same near-misses that
// name the rule of a wrong answer (wordform/diagnosis.h), so an item exercises
// exactly the rules whose mistakes the drill can name for it. In 1a, kert
// exercises Vowel harmony (kertom), Rounding (kertöm), Linking vowel (kertm),
// Person (kerted) and No ending (kert); autó exercises Linking vowel (autóom),
// Person and No ending, but not Vowel harmony, as no vowel of its ending
// could be a wrong one.
namespace brelo::wordform {

// The rules that `nearMisses` break, each once, in the order of Rule.
QList<Rule> rulesBrokenBy(const QList<NearMiss>& nearMisses);

// The rules the noun at index exercises for person 1, 2 or 3; empty outside
// the tables.
QList<Rule> rulesExercisedByNoun(int index, int person);

// The rules the verb at index exercises; empty outside the table.
QList<Rule> rulesExercisedByVerb(int index);

} // namespace brelo::wordform
