/*
 * Reduces the near-misses of an item to the distinct rules they break, and places an item on one
 * side of a two-sided rule by its correct ending. Everything is worked out from the index tables
 * on each call, and nothing is kept.
 */
#include "wordform/exercisedrules.h"

#include "wordform/diagnosis.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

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

int nounRuleSide(Rule rule, int index, int person)
{
    const QString ending = buildPossessive(index, person).chosenSuffix;
    if (noun(index).isEmpty() || ending.isEmpty())
        return 0;
    switch (rule) {
    case Rule::VowelHarmony:
        // The person 3 suffix is read whatever person is asked, because it has an a or e in all
        // ten classes, while classes 9 and 10 give a bare m or d for the others; autó has ja, so
        // its side is 1.
        return suffixes(index).person3.contains(u'a') ? 1 : 0;
    case Rule::Rounding:
        return ending.startsWith(u'\u00F6') ? 1 : 0;
    case Rule::ThirdPerson:
        return ending.startsWith(u'j') ? 1 : 0;
    case Rule::LinkingVowel:
        return ending.size() == 1 ? 1 : 0;
    default:
        return 0;
    }
}

int verbRuleSide(Rule rule, int index)
{
    const QString word = verb(index);
    if (rule != Rule::InfinitiveEnding || word.isEmpty())
        return 0;
    const QString base = word.endsWith(QLatin1String("ik")) ? word.chopped(2) : word;
    return infinitive(index) == base + QLatin1String("ni") ? 0 : 1;
}

} // namespace brelo::wordform
