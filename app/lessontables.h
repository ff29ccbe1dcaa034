#pragma once

#include "progress/lessoncatalogue.h"

namespace brelo {

// The lesson as the drills' tables hold it: 155 nouns, each with the three
// persons, 74 verbs, and the twelve sentences of the story in the third
// person (3) and the first (1).
const LessonCatalogue& lessonTables();

} // namespace brelo
