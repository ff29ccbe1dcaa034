#pragma once

#include "progress/learningrecord.h"

#include <QString>

namespace brelo {

// What the record knows of the lesson: which items the drills have, and how
// the history names each of them. The program fills it from the drills'
// tables, so that the record names no drill.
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

protected:
    ~LessonCatalogue() = default;
};

} // namespace brelo
