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
QString wrongAnswerDetails(const std::optional<Diagnosis>& diagnosis, const QString& kind);

} // namespace brelo
