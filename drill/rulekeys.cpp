/*
 * Pairs item kinds and rules with key strings in one table and searches that table from the top
 * for a key. Both functions use the same rows, so a rule added there is listed and found alike.
 */
#include "drill/rulekeys.h"

namespace brelo {

const QList<KeyedRule>& keyedRules()
{
    // Built on the first call and kept from then on, so the returned reference stays valid.
    static const QList<KeyedRule> rules = {
        {ItemKind::Noun, Rule::VowelHarmony, "noun-vowel-harmony"},
        {ItemKind::Noun, Rule::Rounding, "noun-rounding"},
        {ItemKind::Noun, Rule::LinkingVowel, "noun-linking-vowel"},
        {ItemKind::Noun, Rule::ThirdPerson, "noun-third-person"},
        {ItemKind::Noun, Rule::LongFinalVowel, "noun-long-final-vowel"},
        {ItemKind::Noun, Rule::StemChange, "noun-stem-change"},
        {ItemKind::Noun, Rule::Person, "noun-person"},
        {ItemKind::Noun, Rule::NoEnding, "noun-no-ending"},
        {ItemKind::Verb, Rule::StemChange, "verb-stem-change"},
        {ItemKind::Verb, Rule::NoEnding, "verb-no-ending"},
        {ItemKind::Verb, Rule::IkVerb, "verb-ik"},
        {ItemKind::Verb, Rule::InfinitiveEnding, "verb-infinitive-ending"},
        {ItemKind::Verb, Rule::IrregularVerb, "verb-irregular"},
        {ItemKind::Sentence, Rule::Akar, "story-akar"},
        {ItemKind::Sentence, Rule::InfinitiveAfterAkar, "story-infinitive-after-akar"},
        {ItemKind::Sentence, Rule::VerbalPrefix, "story-verbal-prefix"},
        {ItemKind::Sentence, Rule::WordOrder, "story-word-order"},
    };
    return rules;
}

QString ruleKey(ItemKind kind, Rule rule)
{
    for (const KeyedRule& keyed : keyedRules()) {
        // Kind and rule must both match: StemChange gives "noun-stem-change" for Noun but
        // "verb-stem-change" for Verb.
        if (keyed.kind == kind && keyed.rule == rule)
            return QLatin1String(keyed.key);
    }
    // Reached for a pair without a row, such as Verb with Rounding.
    return QString();
}

} // namespace brelo
