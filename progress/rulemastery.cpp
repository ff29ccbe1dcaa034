/*
 * Estimates from answers how well each rule is known. RuleTable numbers the lesson's items as
 * slots and each pair of a rule and a side that some item exercises as a side; RuleMastery holds
 * one estimate per side and one flag per slot, in vectors indexed by those numbers. An answer is
 * led from item to slot to sides, where the old estimate is first aged by oddsAt and then updated
 * by KnowledgeTracing. Estimates are kept as odds, so that an update is one multiplication and one
 * addition, and become chances only when read or aged. For storage, rule keys replace the indexes.
 */
#include "progress/rulemastery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelo {

namespace {

constexpr qint64 dayMs = 24 * 3600 * 1000LL;

double oddsOf(double chance)
{
    return chance / (1 - chance);
}

double chanceOf(double odds)
{
    return odds / (1 + odds);
}

// The ends 0 and 1 are refused, which keeps the divisions in KnowledgeTracing and oddsOf finite.
bool chance(double p)
{
    return std::isfinite(p) && p > 0 && p < 1;
}

// More items than any lesson has: a range beyond it is taken for none.
constexpr qint64 mostSlots = 1'000'000;

// FNV-1a over 64 bits: the same in every run and every build, as a stored
// number must be (Qt's own hashes are seeded anew in each run).
class Fingerprint {
public:
    void add(qint64 value)
    {
        // Bytes are taken by shifting, lowest first, so the result does not depend on the
        // machine's byte order.
        for (int byte = 0; byte < 8; ++byte)
            mix(quint8(quint64(value) >> (8 * byte)));
    }
    void add(const QString& text)
    {
        for (char byte : text.toUtf8())
            mix(quint8(byte));
        // The closing zero keeps "ab", "c" apart from "a", "bc".
        mix(0);
    }
    qint64 value() const { return qint64(hash_); }

private:
    void mix(quint8 byte)
    {
        hash_ = (hash_ ^ byte) * 0x100000001b3ULL;
    }
    quint64 hash_ = 0xcbf29ce484222325ULL;
};

} // namespace

// With guessed + slipped below 1, a right answer is likelier from someone who knows the rule, so
// right answers raise the odds and wrong ones lower them before learning is added.
bool TracingParameters::valid() const
{
    return chance(knownAtStart) && chance(learnt) && chance(guessed) && chance(slipped) && chance(mostKnown)
           && mostKnown > knownAtStart && guessed + slipped < 1 && std::isfinite(forgettingHalfLifeDays)
           && forgettingHalfLifeDays > 0;
}

// Parameters that are not valid are replaced as a whole by the defaults. The factors read p_, so
// p_ must be declared before them in the class. Dividing by 1 - learnt folds the chance of
// learning after the answer into the factor; learntOdds_ is the rest of that step.
KnowledgeTracing::KnowledgeTracing(const TracingParameters& parameters)
    : p_(parameters.valid() ? parameters : TracingParameters())
    , rightFactor_((1 - p_.slipped) / p_.guessed / (1 - p_.learnt))
    , wrongFactor_(p_.slipped / (1 - p_.guessed) / (1 - p_.learnt))
    , learntOdds_(oddsOf(p_.learnt))
    , mostOdds_(oddsOf(p_.mostKnown))
{
}

double KnowledgeTracing::afterAnswer(double known, bool right) const
{
    // Odds cannot hold a certainty of knowing: it counts as mostKnown.
    if (!(known < 1))
        return afterAnswer(p_.mostKnown, right);
    return chanceOf(oddsAfterAnswer(oddsOf(std::max(known, 0.0)), right));
}

// With learnt 0.1, guessed 0.2 and slipped 0.1 the factors are 5 and about 0.139, and learntOdds_
// is about 0.111. From odds 1 (chance 0.5) a right answer gives 5.11, a chance of 0.84, and a
// wrong one 0.25, a chance of 0.2, unless mostOdds_ caps them.
double KnowledgeTracing::oddsAfterAnswer(double odds, bool right) const
{
    return std::min(odds * (right ? rightFactor_ : wrongFactor_) + learntOdds_, mostOdds_);
}

// Only the part above knownAtStart fades: with a start of 0.2, a chance of 0.8 is 0.5 after one
// half-life. A chance at or below the start stays, since forgetting must not raise it.
double KnowledgeTracing::forgotten(double known, double elapsedDays) const
{
    if (known <= p_.knownAtStart || !(elapsedDays > 0))
        return known;
    return p_.knownAtStart + (known - p_.knownAtStart) * std::exp2(-elapsedDays / p_.forgettingHalfLifeDays);
}

// Lays the lesson out flat: the sides of slot s are the entries of exercised_ from firsts_[s] up
// to firsts_[s + 1]. Hence firsts_ starts with 0 and gets one more entry after each item, also
// after one without rules.
RuleTable::RuleTable(const LessonCatalogue& lesson)
{
    for (const LessonRule& rule : lesson.rules()) {
        // A repeated key keeps its first rule, so that each key has one index and indexes have no
        // gaps.
        if (rule.key.isEmpty() || rule.name.isEmpty() || indexes_.contains(rule.key))
            continue;
        indexes_.insert(rule.key, int(rules_.size()));
        rules_.append(rule);
    }
    QHash<std::pair<int, int>, int> sideIndexes;
    firsts_.push_back(0);
    for (ItemKind kind : {ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence}) {
        KindSlots& slots = kinds_[static_cast<int>(kind)];
        const ItemRange range = lesson.items(kind);
        // Counted in 64 bits, and the size is tested by division, so that extreme ranges cannot
        // overflow. With 6 persons up to 166,666 indexes pass.
        const qint64 persons = qint64(range.lastPerson) - range.firstPerson + 1;
        if (range.count <= 0 || persons <= 0 || persons > mostSlots || range.count > mostSlots / persons)
            continue;
        slots.range = range;
        slots.first = int(items_.size());
        for (int index = 0; index < range.count; ++index) {
            for (int person = range.firstPerson; person <= range.lastPerson; ++person) {
                const RecordItem item{kind, index, person};
                items_.push_back(item);
                QList<int> seen;
                for (const ExercisedRule& exercised : lesson.rulesOf(item)) {
                    const int rule = indexOf(exercised.key);
                    // An item takes a rule only once, with the first side listed, and only a rule
                    // of its own kind. sideAt relies on this when it returns the first match.
                    if (rule < 0 || rules_.at(rule).kind != kind || exercised.side < 0 || exercised.side > 1
                        || seen.contains(rule))
                        continue;
                    seen.append(rule);
                    // Sides are numbered in the order items first use them, so a side's number can
                    // change with the lesson; stored() therefore writes key and side instead.
                    const std::pair key{rule, exercised.side};
                    if (!sideIndexes.contains(key)) {
                        sideIndexes.insert(key, int(sides_.size()));
                        sides_.push_back({rule, exercised.side});
                    }
                    exercised_.push_back(sideIndexes.value(key));
                }
                firsts_.push_back(int(exercised_.size()));
            }
        }
    }
    // Covers the keys and kinds of the rules, the items and the sides they exercise, all in order.
    // Names are left out, so renaming a rule keeps the number.
    Fingerprint print;
    for (const LessonRule& rule : rules_) {
        print.add(rule.key);
        print.add(static_cast<int>(rule.kind));
    }
    for (std::size_t slot = 0; slot < items_.size(); ++slot) {
        const RecordItem& item = items_[slot];
        print.add(static_cast<int>(item.kind));
        print.add(item.index);
        print.add(item.person);
        for (const int* side = sidesBegin(int(slot)); side != sidesEnd(int(slot)); ++side) {
            print.add(rules_.at(sides_[*side].rule).key);
            print.add(sides_[*side].side);
        }
        // Marks the end of an item's sides, so that they cannot run into the next item's fields.
        print.add(-1);
    }
    fingerprint_ = print.value();
}

// A negative rule matches nothing and gives -1, so restore() can pass on the index of an unknown
// key unchecked.
int RuleTable::sideIndex(int rule, int side) const
{
    for (int index = 0; index < sideCount(); ++index) {
        if (sides_[index].rule == rule && sides_[index].side == side)
            return index;
    }
    return -1;
}

QList<int> RuleTable::sidesOf(int rule) const
{
    QList<int> sides;
    for (int side = 0; side < sideCount(); ++side) {
        if (sides_[side].rule == rule)
            sides.append(side);
    }
    return sides;
}

int RuleTable::slotOf(const RecordItem& item) const
{
    const int kind = static_cast<int>(item.kind);
    if (kind < 0 || kind > 2)
        return -1;
    const KindSlots& slots = kinds_[kind];
    if (!slots.range.contains(item))
        return -1;
    const int persons = slots.range.lastPerson - slots.range.firstPerson + 1;
    // Follows the loops of the constructor, with persons innermost. For persons 1 to 6 and a first
    // slot of 100, index 2 with person 3 is at 100 + 12 + 2 = 114.
    return slots.first + item.index * persons + (item.person - slots.range.firstPerson);
}

int RuleTable::sideAt(int slot, int rule) const
{
    for (const int* side = sidesBegin(slot); side != sidesEnd(slot); ++side) {
        if (sides_[*side].rule == rule)
            return *side;
    }
    return -1;
}

// Goes through every slot at each call; the items come in slot order, by index and then by person.
QList<RecordItem> RuleTable::itemsExercising(int rule) const
{
    QList<RecordItem> items;
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (exercises(slot, rule))
            items.append(items_[slot]);
    }
    return items;
}

std::optional<RuleState> checkedRuleState(const RuleState& stored)
{
    if (!std::isfinite(stored.known) || stored.known < 0 || stored.known > 1 || stored.attempts < 0
        || stored.mistakes < 0 || stored.mistakes > stored.attempts)
        return std::nullopt;
    // lastAt is -1 exactly when there are no attempts, because oddsAt takes a negative lastAt to
    // mean never answered.
    if (stored.attempts == 0 ? stored.lastAt != -1 : stored.lastAt < 0 || stored.lastAt > latestTime)
        return std::nullopt;
    return stored;
}

RuleMastery::RuleMastery(const RuleTable& rules, const KnowledgeTracing& tracing)
    : rules_(rules)
    , tracing_(tracing)
    , ruleSides_(std::size_t(rules.count()))
{
    // sidesOf searches all sides, so its results are kept here for mastery() and the counts, which
    // ask for them often.
    for (int rule = 0; rule < rules.count(); ++rule)
        ruleSides_[std::size_t(rule)] = rules.sidesOf(rule);
    clear();
}

void RuleMastery::clear()
{
    tracked_.assign(rules_.sideCount(), Tracked{oddsOf(tracing_.parameters().knownAtStart), -1, 0, 0});
    rightFirst_.assign(rules_.slotCount(), 0);
}

// Returns whether the answer was evidence. A right answer counts for every side of the item, a
// wrong one only for the rule it names, and only if the item exercises that rule.
bool RuleMastery::answer(const RuleAnswer& answer)
{
    const int slot = rules_.slotOf(answer.item);
    if (slot < 0 || answer.answeredAt < 0 || answer.answeredAt > latestTime)
        return false;
    if (answer.right) {
        // A right retry proves nothing. afterMiss is tested only here, so a wrong retry that names
        // a rule still counts. An item without rules leaves before its rightFirst_ flag is set.
        if (answer.afterMiss || rules_.sidesBegin(slot) == rules_.sidesEnd(slot))
            return false;
        rightFirst_[slot] = 1;
        for (const int* side = rules_.sidesBegin(slot); side != rules_.sidesEnd(slot); ++side)
            evidence(*side, true, answer.answeredAt);
        return true;
    }
    if (answer.rule.isEmpty())
        return false;
    const int side = rules_.sideAt(slot, rules_.indexOf(answer.rule));
    if (side < 0)
        return false;
    evidence(side, false, answer.answeredAt);
    return true;
}

void RuleMastery::evidence(int side, bool right, qint64 at)
{
    Tracked& tracked = tracked_[side];
    // Ages the odds from the old lastAt, so this has to come before lastAt is moved on.
    tracked.odds = tracing_.oddsAfterAnswer(oddsAt(tracked, at), right);
    // A clock set back forgets nothing, then or later.
    tracked.lastAt = std::max(tracked.lastAt, at);
    // A stored count may stand at the most an int holds.
    if (tracked.attempts < std::numeric_limits<int>::max()) {
        ++tracked.attempts;
        tracked.mistakes += right ? 0 : 1;
    }
}

double RuleMastery::oddsAt(const Tracked& tracked, qint64 at) const
{
    // Most answers come less than a day after the one before; they forget
    // nothing, and cost no power of two.
    const qint64 elapsed = std::clamp<qint64>(at, 0, latestTime) - tracked.lastAt;
    if (tracked.lastAt < 0 || elapsed < dayMs)
        return tracked.odds;
    // The integer division counts whole days: 47 hours are 1 day.
    return oddsOf(tracing_.forgotten(chanceOf(tracked.odds), double(elapsed / dayMs)));
}

// The chance as it stood at lastAt, without later forgetting; sideMastery gives it as of `now`.
RuleState RuleMastery::sideState(int side) const
{
    const Tracked& tracked = tracked_.at(side);
    return {chanceOf(tracked.odds), tracked.lastAt, tracked.attempts, tracked.mistakes};
}

void RuleMastery::setSideState(int side, const RuleState& state)
{
    if (side < 0 || side >= rules_.sideCount())
        return;
    // A stored chance of 1 would divide by zero in oddsOf, so it is lowered to mostKnown. A NaN
    // would pass the clamp; restore() sorts it out beforehand through checkedRuleState.
    const double known = std::clamp(state.known, 0.0, tracing_.parameters().mostKnown);
    tracked_[side] = {oddsOf(known), state.lastAt, state.attempts, state.mistakes};
}

double RuleMastery::sideMastery(int side, qint64 now) const
{
    return chanceOf(oddsAt(tracked_.at(side), now));
}

// A rule is known as well as its weakest answered side: odds of 4 and 1 give 0.5, not 0.8. Sides
// without answers are passed over. The starting -1 means none found yet, as real odds are not
// negative.
double RuleMastery::mastery(int rule, qint64 now) const
{
    double odds = -1;
    for (int side : ruleSides_.at(rule)) {
        const Tracked& tracked = tracked_[side];
        if (tracked.attempts > 0 && (odds < 0 || oddsAt(tracked, now) < odds))
            odds = oddsAt(tracked, now);
    }
    return odds < 0 ? tracing_.parameters().knownAtStart : chanceOf(odds);
}

int RuleMastery::attempts(int rule) const
{
    // Each count may reach the most an int holds, so they are added in 64 bits and the sum is
    // capped.
    qint64 sum = 0;
    for (int side : ruleSides_.at(rule))
        sum += tracked_[side].attempts;
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

int RuleMastery::mistakes(int rule) const
{
    qint64 sum = 0;
    for (int side : ruleSides_.at(rule))
        sum += tracked_[side].mistakes;
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

QList<int> RuleMastery::weakestFirst(qint64 now) const
{
    struct Ranked {
        double mastery;
        int rule;
    };
    std::vector<Ranked> ranked;
    for (int rule = 0; rule < rules_.count(); ++rule) {
        // Rules without answers are left out, as their mastery would be just the starting chance.
        if (attempts(rule) > 0)
            ranked.push_back({mastery(rule, now), rule});
    }
    // The stable sort leaves equally known rules in the table's order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.mastery < b.mastery; });
    QList<int> rules;
    for (const Ranked& r : ranked)
        rules.append(r.rule);
    return rules;
}

bool RuleMastery::everRightFirst(const RecordItem& item) const
{
    const int slot = rules_.slotOf(item);
    return slot >= 0 && rightFirst_[slot] != 0;
}

StoredMastery RuleMastery::stored() const
{
    StoredMastery stored;
    for (int side = 0; side < rules_.sideCount(); ++side) {
        const RuleState state = sideState(side);
        // Untouched sides are not written; restore() gets them back from clear().
        if (state.attempts > 0)
            stored.sides.append({rules_.rule(rules_.side(side).rule).key, rules_.side(side).side, state.known,
                                 state.lastAt, state.attempts, state.mistakes});
    }
    for (int slot = 0; slot < rules_.slotCount(); ++slot) {
        if (rightFirst_[slot])
            stored.rightFirst.append(rules_.itemAt(slot));
    }
    return stored;
}

// Sides are taken all or none: one unknown, unsound or repeated side clears everything and gives
// false. The state from before the call is lost either way, so after a failure the caller starts
// from an empty mastery.
bool RuleMastery::restore(const StoredMastery& stored)
{
    clear();
    std::vector<char> seen(rules_.sideCount(), 0);
    for (const StoredRuleSide& side : stored.sides) {
        const int index = rules_.sideIndex(rules_.indexOf(side.rule), side.side);
        const std::optional<RuleState> state =
            checkedRuleState({side.known, side.lastAt, side.attempts, side.mistakes});
        if (index < 0 || !state || seen[index]) {
            clear();
            return false;
        }
        seen[index] = 1;
        setSideState(index, *state);
    }
    // Unlike an unknown side, an item the table does not have is passed over without failing the
    // restore.
    for (const RecordItem& item : stored.rightFirst)
        setEverRightFirst(item);
    return true;
}

// Sets the flag alone and adds no evidence; only clear() takes it back.
void RuleMastery::setEverRightFirst(const RecordItem& item)
{
    const int slot = rules_.slotOf(item);
    if (slot >= 0)
        rightFirst_[slot] = 1;
}

} // namespace brelo
