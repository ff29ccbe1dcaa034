/*
 * Picks the items for a run that practises one rule, and words the list of rules to choose from.
 * Both tasks only read the mastery and the schedule, and nothing is kept between calls. The draw
 * makes one candidate for each item that exercises the rule, gives it a sort key and keeps the
 * lowest; the choices follow weakestFirst and join shownRuleName with masteryPercent.
 */
#include "progress/rulepractice.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace brelo {

QList<RecordItem> rulePracticeItems(int rule, const RuleMastery& mastery, const ReviewSchedule& schedule,
                                    qint64 now, int size)
{
    if (rule < 0 || rule >= mastery.rules().count() || size <= 0)
        return {};
    // Compared as numbers in the sort below, so the order of these names is part of the order of
    // the draw.
    enum Standing { NeverRightFirst, Due, NeverAnswered, Known };
    struct Candidate {
        double sideMastery; // the weakest side first
        Standing standing;
        double order; // within its standing, the lowest first
        int position;
        RecordItem item;
    };
    std::vector<Candidate> candidates;
    const RuleTable& table = mastery.rules();
    const QList<RecordItem> items = table.itemsExercising(rule);
    for (int position = 0; position < items.size(); ++position) {
        const RecordItem& item = items[position];
        const ItemMemory memory = schedule.memory(item);
        const int side = table.sideAt(table.slotOf(item), rule);
        // Starts as Known with order 0; a never answered item keeps that 0, so only its position
        // places it among its like.
        Candidate candidate{mastery.sideMastery(side, now), Known, 0, position, item};
        if (!memory.answered()) {
            candidate.standing = NeverAnswered;
        } else if (!mastery.everRightFirst(item)) {
            candidate.standing = NeverRightFirst;
            candidate.order = double(memory.reviewedAt);
        } else if (schedule.isDue(memory, now)) {
            candidate.standing = Due;
            candidate.order = double(schedule.dueAt(memory));
        } else {
            candidate.order = double(schedule.dueAt(memory));
        }
        candidates.push_back(candidate);
    }
    const auto taken = std::min<std::size_t>(std::size_t(size), candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(taken), candidates.end(),
                      [](const Candidate& a, const Candidate& b) {
                          // The side's mastery outranks the standing: a Known item of a side at
                          // 0.4 comes before a NeverRightFirst one of a side at 0.6. Positions
                          // differ, so no two candidates tie and the result does not depend on
                          // partial_sort, which is not stable.
                          return std::tie(a.sideMastery, a.standing, a.order, a.position)
                                 < std::tie(b.sideMastery, b.standing, b.order, b.position);
                      });
    QList<RecordItem> run;
    for (std::size_t i = 0; i < taken; ++i)
        run.append(candidates[i].item);
    return run;
}

int masteryPercent(double mastery)
{
    // 0.9499 gives 94, where rounding to the nearest would show 95 for a rule still below
    // masteredAt.
    return int(std::floor(std::clamp(mastery, 0.0, 1.0) * 100));
}

QString shownRuleName(const RuleTable& rules, int rule)
{
    const LessonRule& named = rules.rule(rule);
    for (int other = 0; other < rules.count(); ++other) {
        if (other != rule && rules.rule(other).name == named.name) {
            const char* whose = named.kind == ItemKind::Noun   ? " of nouns"
                                : named.kind == ItemKind::Verb ? " of verbs"
                                                               : " of the story";
            return named.name + QLatin1String(whose);
        }
    }
    return named.name;
}

QList<RuleChoice> rulePracticeChoices(const RuleMastery& mastery, qint64 now)
{
    QList<RuleChoice> choices;
    for (int rule : mastery.weakestFirst(now))
        choices.append({rule, QStringLiteral("%1 (%2 %)")
                                  .arg(shownRuleName(mastery.rules(), rule))
                                  .arg(masteryPercent(mastery.mastery(rule, now)))});
    return choices;
}

} // namespace brelo
