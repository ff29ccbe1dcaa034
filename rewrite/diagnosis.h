#pragma once

#include "input/diagnosis.h"

// Which rule of the lesson a wrong answer to a story sentence broke, worked
// out from the story tables. The expected answer A holds one present form F
// of "akar" and one infinitive in -ni:
//
//   akar                   A without F, or with another present form of akar
//   Infinitive after akar  the infinitive replaced by the verb of the prompt
//                          ("három levelet akar ír"; "le akar megy" where the
//                          prefix already stands before F; "korán akar felkel"
//                          where the prompt has the prefix apart)
//   Verbal prefix          a prefix before F joined to the infinitive instead
//                          ("akar lemenni"), or a prefix joined to the
//                          infinitive put before F ("korán fel akar kelni")
//   Word order             F swapped with the word after it, or with the word
//                          before it where F ends the answer
namespace brelo::rewrite {

// The answer of sentence `index` as the drill checks it: runs of blanks
// collapsed, capitalised where the answer begins its sentence, leading and
// trailing blanks removed, in Unicode normal form C.
QString checkedAnswer(int index, const QString& typed);

// The near-misses of sentence 0..11, third person or first person, in the
// form checkedAnswer gives; empty outside.
QList<NearMiss> sentenceNearMisses(int index, bool firstPerson);

// The rule that `answer` (checked here as the drill checks it) breaks for the
// sentence, when it is one rule. Where the learner's order or prefix place is
// good Hungarian with another stress, the explanation says what this
// exercise's sentence asks for.
std::optional<Diagnosis> diagnoseSentence(int index, bool firstPerson, const QString& answer);

} // namespace brelo::rewrite
