#pragma once

#include "input/diagnosis.h"

// Which rule of the lesson a wrong answer to a story sentence broke, worked
// out from the story tables. The expected answer A holds one present form F
// of "akar" and one infinitive in -ni:
//
//   akar                   A without F, or with another present form of akar,
//                          or with the definite form of F's person ("akarja",
//                          "akarom"): no sentence has a definite object,
//                          and a phrase with "az" or "a" that the learner may
//                          take for one ("az irodába") is named as none
//   Infinitive after akar  the infinitive replaced by the verb of the prompt
//                          ("három levelet akar ír"; "le akar megy" where the
//                          prefix already stands before F; "korán akar felkel"
//                          where the prompt has the prefix apart), or an
//                          irregular infinitive made regular as the verb
//                          exercise's Irregular verb rule makes it ("egy
//                          szendvicset akar eszni")
//   Verbal prefix          a prefix before F joined to the infinitive instead
//                          ("akar lemenni"), a prefix joined to the
//                          infinitive put before F ("korán fel akar kelni"),
//                          or either put after the infinitive ("akar menni
//                          le", "korán akar kelni fel")
//   Word order             F swapped with the word after it, or with the word
//                          before it where F ends the answer; and, where no
//                          near-miss is the answer, A's words in another order
//
// Each near-miss also stands with its number written out ("öt óráig" for
// "5 óráig"), as the check accepts the answer so. No example ("Compare: …")
// shows a word of A that the answer still lacks (not even inside a longer
// word), nor A's infinitive; "akar" itself, which the exercise shows beside
// the gap, may stand in one. Every text shows its Hungarian words and
// phrases as quoted() makes them.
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
