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

// The side of a rule that an item asks for, where the rule has two: a
// learner may know one side and not the other (back endings on every noun
// are right on all the back-vowel nouns), so the two are told apart.
//   Vowel harmony      0 front-vowel endings, 1 back-vowel endings
//   Rounding           0 -em, -ed; 1 -öm, -öd
//   Third person       0 -a, -e; 1 -ja, -je
//   Linking vowel      0 an ending with a linking vowel; 1 one without, after
//                      a vowel
//   Infinitive ending  0 -ni; 1 -ani, -eni
// 0 for every other rule, and outside the tables.
int nounRuleSide(Rule rule, int index, int person);
int verbRuleSide(Rule rule, int index);

} // namespace brelo::wordform
