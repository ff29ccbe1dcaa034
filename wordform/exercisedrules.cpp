#include "wordform/exercisedrules.h"

#include "wordform/diagnosis.h"

#include <algorithm>

namespace brelo::wordform {

QList<Rule> rulesBrokenBy(const QList<NearMiss>& nearMisses)
{
    QList<Rule> rules;
    for (const NearMiss& nearMiss : nearMisses) {
        if (!rules.contains(nearMiss.rule))
            rules.append(nearMiss.rule);
    }
    std::sort(rules.begin(), rules.end());
    return rules;
}

QList<Rule> rulesExercisedByNoun(int index, int person)
{
    return rulesBrokenBy(nounNearMisses(index, person));
}

QList<Rule> rulesExercisedByVerb(int index)
{
    return rulesBrokenBy(verbNearMisses(index));
}

} // namespace brelo::wordform
