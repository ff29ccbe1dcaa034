/*
 * Derives a sentence's rules from its near-misses, so editing those can change the result here.
 */
#include "rewrite/exercisedrules.h"

#include "rewrite/diagnosis.h"
#include "wordform/exercisedrules.h"

namespace brelo::rewrite {

QList<Rule> rulesExercisedBySentence(int index, bool firstPerson)
{
    return wordform::rulesBrokenBy(sentenceNearMisses(index, firstPerson));
}

} // namespace brelo::rewrite
