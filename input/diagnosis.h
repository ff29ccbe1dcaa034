#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the drill windows say after a wrong answer that breaks one rule of
// the lesson: the rule's name, one short sentence on what to look at, and a
// fuller explanation with an example from another item of the same kind.
//
// The diagnosis of an item starts from its near-misses: the answers that
// each rule produces when it alone is broken (wordform/diagnosis.h for the
// nouns and verbs, rewrite/diagnosis.h for the story). A checked answer that
// equals near-misses of exactly one rule names that rule; an answer that
// equals none, or near-misses of several rules, names none, and the window
// falls back to the kind of the mistake (input/mistake.h). No accepted form
// is ever a near-miss, and no text of a diagnosis holds an accepted form of
// its item as a word.
namespace brelo {

enum class Rule {
    // Possessive suffixes of nouns.
    VowelHarmony,
    Rounding,
    LinkingVowel,
    ThirdPerson,
    LongFinalVowel,
    StemChange,
    Person,
    NoEnding, // also for verbs
    // Infinitives.
    IkVerb,
    InfinitiveEnding,
    IrregularVerb,
    // The story rewritten with "akar".
    Akar,
    InfinitiveAfterAkar,
    VerbalPrefix,
    WordOrder,
};

// The fixed name of a rule: "Vowel harmony", "-ik verb", "akar", ...
QString ruleName(Rule rule);

// An answer that breaks `rule` and nothing else.
struct NearMiss {
    Rule rule;
    QString answer;
};

struct Diagnosis {
    Rule rule;
    QString hint;        // one short sentence, without a full stop
    QString explanation; // two or three sentences for the tooltip

    // "Vowel harmony: kert takes front-vowel endings".
    QString headline() const;
};

// The one rule whose near-misses hold `answer`; none when no rule's do or
// when the near-misses of several rules do.
std::optional<Rule> onlyRuleOf(const QList<NearMiss>& nearMisses, const QString& answer);

// A Hungarian word, letter or phrase as the texts of a diagnosis show it
// inside English sentences: in double quotes, so that none reads as English
// ("has", the noun). Endings keep their hyphen instead (-om).
QString quoted(const QString& hungarian);
QString quoted(QChar letter);

// Whether `text` holds `phrase` as a whole word or words, not inside a
// longer word; capital and small letters count as the same.
bool containsWord(const QString& text, const QString& phrase);

// Whether any of `phrases` stands in `text` as a whole word or words.
bool containsAnyWord(const QString& text, const QList<QString>& phrases);

} // namespace brelo
