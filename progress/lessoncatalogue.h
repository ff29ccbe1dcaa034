#pragma once

#include "progress/learningrecord.h"

#include <QList>
#include <QString>

namespace brelo {

// A rule of the lesson as the record knows it.
struct LessonRule {
    QString key;   // what the record stores; never changed: "noun-vowel-harmony"
    ItemKind kind; // the items it is about
    QString name;  // as the drills name it: "Vowel harmony"
};

// A rule as one item exercises it, with the side of the rule the item asks
// for where the rule has two (for vowel harmony: front-vowel or back-vowel
// endings). A learner may know one side of a rule and not the other, so the
// record traces each side on its own.
struct ExercisedRule {
    QString key;  // the rule's key
    int side = 0; // 0 or 1; 0 for a rule of one side

    friend bool operator==(const ExercisedRule&, const ExercisedRule&) = default;
};

// What the record knows of the lesson: which items the drills have, how
// the history names each of them, and which rules of the lesson each
// exercises. The program fills it from the drills' tables, so that the
// record names no drill.
class LessonCatalogue {
public:
    // The items of one kind that the drills have.
    virtual ItemRange items(ItemKind kind) const = 0;
    // An item in words: "tükör (my)", "eszik", "sentence 12 of the story:
    // együtt mennek moziba".
    virtual QString name(const RecordItem& item) const = 0;
    // What a noun with its possessor or a verb means ("my mirror", "to
    // eat"); empty for a sentence of the story and for an item the tables do
    // not hold.
    virtual QString meaning(const RecordItem& item) const = 0;
    // The right answer to an item, the first the drills accept ("kertem",
    // "enni"; for a sentence of the story the words of its gap, "korán akar
    // felkelni"); empty for an item the tables do not hold.
    virtual QString answer(const RecordItem& item) const = 0;
    // Every rule of the lesson, each once, in the order to show them.
    virtual QList<LessonRule> rules() const = 0;
    // The rules that an item exercises, each with its side: each rule that,
    // broken alone, gives a wrong answer to it. Empty for an item the tables
    // do not hold.
    virtual QList<ExercisedRule> rulesOf(const RecordItem& item) const = 0;

protected:
    ~LessonCatalogue() = default;
};

} // namespace brelo
