#pragma once

#include "input/diagnosis.h"

#include <QString>

#include <optional>

namespace brelo {

// What the wrong-answer box says under its own text ("Sorry, it's wrong.
// ..."): the rule the answer broke, its headline on the first line and its
// explanation with the example below; without a rule, the kind of the
// mistake ("One letter is wrong."). Empty when there is neither. Screen
// readers read a message box whole, so this is also what they say.
// `timesBroken`: how often the learning record says the learner has broken
// that rule, this answer included; from the second time on the headline
// says so (brokenAgainNote()).
QString wrongAnswerDetails(const std::optional<Diagnosis>& diagnosis, const QString& kind, int timesBroken = 0);

// "(the 4th time: see Progress → Rules)" for a rule broken `times` times,
// this one included; empty for the first time.
QString brokenAgainNote(int times);

// 1st, 2nd, 3rd, 4th, ..., 11th, 12th, 13th, ..., 21st, ...
QString ordinal(int number);

} // namespace brelo
