#pragma once

#include "input/diagnosis.h"

#include <QList>

// Which rules of the lesson a sentence of the story exercises: every rule
// that, broken alone, gives a wrong answer to it, from the near-misses that
// name the rule of a wrong sentence (rewrite/diagnosis.h). Every sentence
// exercises akar, Infinitive after akar and Word order; the three with a
// verbal prefix (korán kel fel, lemegy, hazamegy) also Verbal prefix.
namespace brelo::rewrite {

// The rules sentence 0..11 exercises, third person or first person, in the
// order of Rule; empty outside the story.
QList<Rule> rulesExercisedBySentence(int index, bool firstPerson);

} // namespace brelo::rewrite
