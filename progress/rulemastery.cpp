#include "progress/rulemastery.h"

#include <algorithm>
#include <cmath>

namespace brelo {

namespace {

constexpr double dayMs = 24 * 3600 * 1000.0;

bool chance(double p)
{
    return std::isfinite(p) && p > 0 && p < 1;
}

// More items than any lesson has: a range beyond it is taken for none.
constexpr qint64 mostSlots = 1'000'000;

} // namespace

bool TracingParameters::valid() const
{
    return chance(knownAtStart) && chance(learnt) && chance(guessed) && chance(slipped) && chance(mostKnown)
           && mostKnown > knownAtStart && guessed + slipped < 1 && std::isfinite(forgettingHalfLifeDays)
           && forgettingHalfLifeDays > 0;
}

KnowledgeTracing::KnowledgeTracing(const TracingParameters& parameters)
    : p_(parameters.valid() ? parameters : TracingParameters())
{
}

double KnowledgeTracing::afterAnswer(double known, bool right) const
{
    const double ifKnown = known * (right ? 1 - p_.slipped : p_.slipped);
    const double ifNot = (1 - known) * (right ? p_.guessed : 1 - p_.guessed);
    const double posterior = ifKnown / (ifKnown + ifNot);
    return std::min(posterior + (1 - posterior) * p_.learnt, p_.mostKnown);
}

double KnowledgeTracing::forgotten(double known, double elapsedDays) const
{
    if (known <= p_.knownAtStart || !(elapsedDays > 0))
        return known;
    return p_.knownAtStart + (known - p_.knownAtStart) * std::exp2(-elapsedDays / p_.forgettingHalfLifeDays);
}

RuleTable::RuleTable(const LessonCatalogue& lesson)
{
    for (const LessonRule& rule : lesson.rules()) {
        if (rule.key.isEmpty() || rule.name.isEmpty() || indexes_.contains(rule.key))
            continue;
        indexes_.insert(rule.key, int(rules_.size()));
        rules_.append(rule);
    }
    firsts_.push_back(0);
    for (ItemKind kind : {ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence}) {
        KindSlots& slots = kinds_[static_cast<int>(kind)];
        const ItemRange range = lesson.items(kind);
        const qint64 persons = qint64(range.lastPerson) - range.firstPerson + 1;
        if (range.count <= 0 || persons <= 0 || persons > mostSlots || range.count > mostSlots / persons)
            continue;
        slots.range = range;
        slots.first = int(items_.size());
        for (int index = 0; index < range.count; ++index) {
            for (int person = range.firstPerson; person <= range.lastPerson; ++person) {
                const RecordItem item{kind, index, person};
                items_.push_back(item);
                const std::size_t first = exercised_.size();
                for (const QString& key : lesson.rulesOf(item)) {
                    const int rule = indexOf(key);
                    if (rule >= 0 && rules_.at(rule).kind == kind
                        && std::find(exercised_.begin() + first, exercised_.end(), rule) == exercised_.end())
                        exercised_.push_back(rule);
                }
                firsts_.push_back(int(exercised_.size()));
            }
        }
    }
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
    return slots.first + item.index * persons + (item.person - slots.range.firstPerson);
}

bool RuleTable::exercises(int slot, int rule) const
{
    return std::find(rulesBegin(slot), rulesEnd(slot), rule) != rulesEnd(slot);
}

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
    if (stored.attempts == 0 ? stored.lastAt != -1 : stored.lastAt < 0 || stored.lastAt > latestTime)
        return std::nullopt;
    return stored;
}

RuleMastery::RuleMastery(const RuleTable& rules, const KnowledgeTracing& tracing)
    : rules_(rules)
    , tracing_(tracing)
{
    clear();
}

void RuleMastery::clear()
{
    states_.assign(rules_.count(), RuleState{tracing_.parameters().knownAtStart, -1, 0, 0});
    rightFirst_.assign(rules_.slotCount(), 0);
}

bool RuleMastery::answer(const RuleAnswer& answer)
{
    const int slot = rules_.slotOf(answer.item);
    if (slot < 0 || answer.answeredAt < 0 || answer.answeredAt > latestTime)
        return false;
    if (answer.right) {
        if (answer.afterMiss || rules_.rulesBegin(slot) == rules_.rulesEnd(slot))
            return false;
        rightFirst_[slot] = 1;
        for (const int* rule = rules_.rulesBegin(slot); rule != rules_.rulesEnd(slot); ++rule)
            evidence(*rule, true, answer.answeredAt);
        return true;
    }
    if (answer.rule.isEmpty())
        return false;
    const int rule = rules_.indexOf(answer.rule);
    if (rule < 0 || !rules_.exercises(slot, rule))
        return false;
    evidence(rule, false, answer.answeredAt);
    return true;
}

void RuleMastery::evidence(int rule, bool right, qint64 at)
{
    RuleState& state = states_[rule];
    double known = state.known;
    if (state.lastAt >= 0)
        known = tracing_.forgotten(known, double(at - state.lastAt) / dayMs);
    state.known = tracing_.afterAnswer(known, right);
    // A clock set back forgets nothing, then or later.
    state.lastAt = std::max(state.lastAt, at);
    ++state.attempts;
    state.mistakes += right ? 0 : 1;
}

void RuleMastery::setState(int rule, const RuleState& state)
{
    if (rule >= 0 && rule < rules_.count())
        states_[rule] = state;
}

double RuleMastery::mastery(int rule, qint64 now) const
{
    const RuleState& state = states_.at(rule);
    if (state.lastAt < 0)
        return state.known;
    const qint64 at = std::clamp<qint64>(now, 0, latestTime);
    return tracing_.forgotten(state.known, double(at - state.lastAt) / dayMs);
}

QList<int> RuleMastery::weakestFirst(qint64 now) const
{
    struct Ranked {
        double mastery;
        int rule;
    };
    std::vector<Ranked> ranked;
    for (int rule = 0; rule < rules_.count(); ++rule) {
        if (states_[rule].practised())
            ranked.push_back({mastery(rule, now), rule});
    }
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

void RuleMastery::setEverRightFirst(const RecordItem& item)
{
    const int slot = rules_.slotOf(item);
    if (slot >= 0)
        rightFirst_[slot] = 1;
}

} // namespace brelo
