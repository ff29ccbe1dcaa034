#pragma once

#include "progress/learningrecord.h"
#include "progress/lessoncatalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The mastery of each rule of the lesson: the probability that the learner
// knows it, worked out from their answers in the order they were given by
// Bayesian Knowledge Tracing (Corbett and Anderson, 1995). Each rule is
// either known or not; an answer is evidence, weighed by the chances that a
// learner who does not know the rule still answers right (guessed) and that
// one who knows it still gets it wrong (slipped); after each answer the
// learner may have learnt the rule. What an answer is evidence of:
//
//   right at the first attempt   for every rule the item exercises
//   wrong, naming a rule         against that rule, and no other
//   wrong, naming none           nothing (a typing slip tells of no rule)
//   right after a miss           nothing (the learner has just been told)
//
// Each side of a rule (ExercisedRule) is traced on its own, and a rule is
// as well known as its weakest side. A rule not practised for a day or more
// is slowly forgotten. Widget-free; every time is passed in (milliseconds
// since the epoch, UTC), so nothing here reads a clock. The record names
// rules by their keys alone (LessonRule), so nothing here knows the drills.
namespace brelo {

// What knowledge tracing supposes of every rule and every learner.
struct TracingParameters {
    double knownAtStart = 0.3; // known before the first answer
    double learnt = 0.15;      // not known before an answer, known after it
    double guessed = 0.2;      // right though the rule is not known
    double slipped = 0.1;      // wrong though it is known
    // No number of right answers makes the learner's knowing more certain
    // than this: two mistakes in a row bring a rule known that well back
    // below mastered, however long its run of right answers was.
    double mostKnown = 0.998;
    // Not practised, the part of the mastery above knownAtStart halves in
    // this many days: a rule known as well as mastery goes falls below
    // mastered after five to six weeks, to 65 % after a year.
    double forgettingHalfLifeDays = 365;

    // Whether each chance lies strictly between 0 and 1, mostKnown above
    // knownAtStart, guessed + slipped below 1 (else a right answer would be
    // evidence against the rule), and the half-life positive and finite.
    bool valid() const;
};

// A rule counts as mastered from this mastery on.
inline constexpr double masteredAt = 0.95;

// The version of the rules that turn answers into mastery (parameters,
// formulas, what counts as evidence). A stored mastery worked out by other
// rules is worked out again.
inline constexpr int ruleMasteryVersion = 1;

// The formulas of knowledge tracing for one rule.
class KnowledgeTracing {
public:
    // Invalid parameters are replaced by the defaults.
    explicit KnowledgeTracing(const TracingParameters& parameters = {});

    const TracingParameters& parameters() const { return p_; }

    // The chance that the rule is known, after an answer that was evidence
    // for it (`right`) or against it: Bayes' rule, P·(1−S) / (P·(1−S) +
    // (1−P)·G) for a right answer and P·S / (P·S + (1−P)·(1−G)) for a wrong
    // one, then the chance to have learnt it at that answer, P + (1−P)·T,
    // at most mostKnown.
    double afterAnswer(double known, bool right) const;
    // The same in odds, O = P / (1−P), which needs no division:
    // O' = (O·L + T) / (1−T), with L = (1−S) / G after a right answer and
    // S / (1−G) after a wrong one, at most the odds of mostKnown.
    double oddsAfterAnswer(double odds, bool right) const;
    // The chance after `elapsedDays` without practice: above knownAtStart
    // the excess halves every forgettingHalfLifeDays; at or below it nothing
    // is forgotten. A negative span (a clock set back) forgets nothing.
    double forgotten(double known, double elapsedDays) const;

private:
    TracingParameters p_;
    // L / (1−T) for a right and a wrong answer, T / (1−T), and the odds of
    // mostKnown.
    double rightFactor_, wrongFactor_, learntOdds_, mostOdds_;
};

// The rules of the lesson and which items exercise which of their sides, as
// the catalogue tells them, laid out to be looked up at once. What the
// catalogue says is checked: a rule without a key, with a key given before
// or with no name is left out, and so is a rule of an item that is not one
// of the rules, is one of another kind than the item, is given twice, or
// has a side other than 0 and 1.
class RuleTable {
public:
    explicit RuleTable(const LessonCatalogue& lesson);

    int count() const { return int(rules_.size()); }
    // The rule at 0 .. count() − 1.
    const LessonRule& rule(int index) const { return rules_.at(index); }
    // The index of the rule with `key`; −1 for a key not of the lesson.
    int indexOf(const QString& key) const { return indexes_.value(key, -1); }

    // The sides of the rules that some item exercises, 0 .. sideCount() − 1.
    struct Side {
        int rule;
        int side; // 0 or 1
    };
    int sideCount() const { return int(sides_.size()); }
    const Side& side(int index) const { return sides_.at(index); }
    // The sides of one rule.
    QList<int> sidesOf(int rule) const;
    // The index of side `side` (0 or 1) of `rule`; −1 when no item
    // exercises it.
    int sideIndex(int rule, int side) const;

    // Every item of the lesson has a slot, 0 .. slotCount() − 1, in the
    // catalogue's order: nouns, verbs, sentences, each by index then person.
    int slotCount() const { return int(items_.size()); }
    // −1 for an item the catalogue does not have.
    int slotOf(const RecordItem& item) const;
    RecordItem itemAt(int slot) const { return items_.at(slot); }

    // The sides (indexes) that the item at `slot` exercises, one for each
    // rule it exercises.
    const int* sidesBegin(int slot) const { return exercised_.data() + firsts_[slot]; }
    const int* sidesEnd(int slot) const { return exercised_.data() + firsts_[slot + 1]; }
    // The side of `rule` that the item at `slot` exercises; −1 when it does
    // not exercise the rule.
    int sideAt(int slot, int rule) const;
    bool exercises(int slot, int rule) const { return sideAt(slot, rule) >= 0; }
    // Every item that exercises `rule`, in slot order.
    QList<RecordItem> itemsExercising(int rule) const;

    // A number that changes with whatever the table holds (the rules, their
    // keys and kinds, the items, which side of which rule each exercises),
    // the same in every run of the program: a stored mastery worked out
    // from another table (another version's lesson) is worked out again.
    qint64 fingerprint() const { return fingerprint_; }

private:
    struct KindSlots {
        ItemRange range;
        int first = 0; // the slot of its first item
    };

    QList<LessonRule> rules_;
    QHash<QString, int> indexes_;
    std::vector<Side> sides_;
    KindSlots kinds_[3];
    std::vector<RecordItem> items_;
    std::vector<int> firsts_;    // slot → its first entry in exercised_; one more at the end
    std::vector<int> exercised_; // the sides of every slot, one slot after the other
    qint64 fingerprint_ = 0;
};

// One answer as mastery reads it: an answer of the record with the rule
// that the record's journal says a wrong answer named.
struct RuleAnswer {
    RecordItem item;
    bool right = false;
    bool afterMiss = false; // a right answer to an item already missed in its run
    qint64 answeredAt = 0;
    QString rule; // the key of the rule a wrong answer named; empty when it named none
};

// What mastery knows of one side of a rule after the answers folded in so
// far; what a cache of mastery keeps.
struct RuleState {
    double known = 0;    // the chance that the side is known, just after lastAt
    qint64 lastAt = -1;  // the latest answer that was evidence of it; −1: none yet
    int attempts = 0;    // answers that were evidence of it
    int mistakes = 0;    // of those, wrong answers that named its rule

    friend bool operator==(const RuleState&, const RuleState&) = default;
};

// The latest time any stored value may hold: the end of the year 9999.
inline constexpr qint64 latestTime = 253'402'300'799'999;

// A stored state, checked before use: `known` finite and from 0 to 1,
// `lastAt` −1 with no attempts and from 0 to latestTime with some,
// attempts not negative, mistakes from 0 to attempts. Nothing when any
// check fails: the state is then worked out again from the answers.
std::optional<RuleState> checkedRuleState(const RuleState& stored);

// The mastery of every rule of a RuleTable, kept up to date answer by
// answer, and what the draw of rule practice needs to know of the items.
// A rule is as well known as its weakest side: back endings on every noun
// are right on all the back-vowel nouns, but tell nothing of the
// front-vowel ones.
class RuleMastery {
public:
    explicit RuleMastery(const RuleTable& rules, const KnowledgeTracing& tracing = KnowledgeTracing());

    const RuleTable& rules() const { return rules_; }
    const KnowledgeTracing& tracing() const { return tracing_; }

    // Folds one answer in; answers come in the order they were given.
    // Whether it was evidence of any rule. An answer about an item the table
    // does not have, or dated before 1970 or after latestTime, is none; a
    // wrong answer that names a rule its item does not exercise (a damaged
    // row, or a rule of another version) counts as naming none.
    bool answer(const RuleAnswer& answer);

    // The state of a side (RuleTable::side) after the answers folded in
    // (knownAtStart, no attempts, before any).
    RuleState sideState(int side) const;
    // Puts in a stored state, once checkedRuleState has passed it.
    void setSideState(int side, const RuleState& state);

    // The chance that the learner knows the rule at `now`: that of its
    // weakest side with attempts, less what has been forgotten in the whole
    // days since that side's latest answer; knownAtStart before any answer.
    double mastery(int rule, qint64 now) const;
    bool mastered(int rule, qint64 now) const { return mastery(rule, now) >= masteredAt; }
    // The chance that the learner knows one side of a rule at `now`.
    double sideMastery(int side, qint64 now) const;
    // The answers that were evidence of the rule, and the wrong ones among
    // them.
    int attempts(int rule) const;
    int mistakes(int rule) const;
    // The rules with attempts, the weakest first; rules of equal mastery in
    // the order of the table.
    QList<int> weakestFirst(qint64 now) const;

    // Whether the item was ever answered right at the first attempt of a
    // run; false for an item the table does not have.
    bool everRightFirst(const RecordItem& item) const;
    // Marks it so, for an item whose answers are not folded in again.
    void setEverRightFirst(const RecordItem& item);

    // Back to no answers at all.
    void clear();

    // What a cache of mastery keeps: every side with attempts, by its rule's
    // key, and the items ever right at the first attempt.
    StoredMastery stored() const;
    // Back to what `stored` holds. False, with no answers folded in, when
    // a side fails checkedRuleState, is not one of the table's, or comes
    // twice; items the table does not have are left out.
    bool restore(const StoredMastery& stored);

private:
    // A side's state with its chance kept in odds.
    struct Tracked {
        double odds;
        qint64 lastAt;
        int attempts, mistakes;
    };

    void evidence(int side, bool right, qint64 at);
    // The side's odds at `at`: forgotten for every whole day (24 hours)
    // since its latest answer, nothing before the first day is over.
    double oddsAt(const Tracked& tracked, qint64 at) const;

    const RuleTable& rules_;
    KnowledgeTracing tracing_;
    std::vector<Tracked> tracked_;      // by side
    std::vector<QList<int>> ruleSides_; // by rule
    std::vector<char> rightFirst_;      // by slot
};

} // namespace brelo
