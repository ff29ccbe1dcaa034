#pragma once

#include "input/diagnosis.h"
#include "progress/learningrecord.h"

#include <QList>
#include <QString>

// The rules of the lesson as the learning record knows them. The nouns, the
// verbs and the story each have rules of their own, 17 in all: "No ending"
// and "Stem change" of a noun are other rules than those of a verb. Each has
// a key, which is what the record stores: short, in ASCII, and never changed
// or given to another rule, so that every version of the program reads a
// stored rule alike.
namespace brelo {

struct KeyedRule {
    ItemKind kind;
    Rule rule;
    const char* key; // "noun-vowel-harmony"
};

// Every rule of the lesson: the nouns' eight, the verbs' five and the
// story's four, each kind in the order of Rule.
const QList<KeyedRule>& keyedRules();

// The key of `rule` for the items of `kind`; empty when that kind has no
// such rule.
QString ruleKey(ItemKind kind, Rule rule);

} // namespace brelo
