// The benchmark of rule mastery: brelo_bench_rules [--learners N]
// [--days N] [--rounds N]. Prints "key value" lines for brelo_bench.
//
// Simulated learners (N, default 1000) who know every rule of the nouns but
// vowel harmony: on a noun with front-vowel endings they put the back
// ending ("kertom" for kertem) unless they remember that very word, and are
// otherwise right but for a slip now and then (one answer in 50 breaks
// another rule the item exercises, one in 50 is mistyped so that it names
// no rule). Each mistake with vowel harmony teaches them the rule with a
// chance of one in 50 (the program names the rule and explains it: a
// habit of long standing is slow to go); from then on they know it. A word
// they were corrected on they remember for a while: with the chance
// 2^(−t/h) t days later, h log-normal with a median of one day at the
// correction and 2.5 times as long after each time it was remembered. A
// word remembered is answered right whether the rule is known or not, so
// right answers to words met before tell less of the rule than new words
// do. Each learner draws from a generator of their own, seeded by their
// number, so every run prints the same figures.
//
// Day 0: exercise 1a, the 59 standard nouns in random order, each miss
// coming back after the others and then typed right. Figures: the answer
// from which on vowel harmony is below every other rule with attempts, for
// as long as the learner does not know it (learners who learnt it before it
// stood out are counted apart); and for the same answers traced with every
// rule as a whole (without its sides), against the program's tracing: the
// learners in whom vowel harmony is the weakest at the 15th answer, and the
// share of the answers from the 15th on, before the learner knows it, at
// which it reads mastered. Then, from the same state as the program's, once a day for
// N days (default 30), either
//   rule practice   a run of rule practice of the weakest rule
//                   (progress/rulepractice.h), in random order
//   word review     a review run of the nouns that are due, the most overdue
//                   first, at most 30 ("Review what is due")
// each miss coming back after the others. Figures: the answers (after day
// 0) until the learner knows vowel harmony and mastery says it is mastered
// from then on to the end; the learners whom mastery showed vowel harmony
// mastered at some answer while they did not know it (words remembered);
// and whether the other rules mastered after day 0 stayed mastered.
//
// The cost: the mastery of every rule worked out from 1,000,000 answers to
// items of the whole lesson (about one in eight wrong, most of those naming
// a rule), N rounds (default 5), each with a new tracing.

#include "app/lessontables.h"
#include "bench/median.h"
#include "drill/rulekeys.h"
#include "progress/recordkeeper.h"
#include "progress/reviewschedule.h"
#include "progress/rulemastery.h"
#include "progress/rulepractice.h"
#include "wordform/diagnosis.h"
#include "wordform/exercisedrules.h"
#include "wordform/nouns.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace brelo;

namespace {

using brelo::bench::median;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "brelo_bench_rules: %s\n", what);
    std::exit(1);
}

constexpr qint64 firstDay = 1'772'445'600'000; // a morning in March 2026
constexpr qint64 secondsApart = 6000;          // between two answers of a run
constexpr double slipChance = 0.02;
constexpr double typoChance = 0.02;
constexpr double learnChance = 0.02;
constexpr double wordGrowth = 2.5;

// What the simulation needs of one noun item. A wrong answer is what the
// drill would journal of it: the key of the rule it names, or none (empty).
struct NounItem {
    RecordItem item;
    QStringList slips; // a near-miss of each rule the item exercises
    bool backEndingWrong = false; // front-vowel endings, and vowel harmony decides them
    QString backEnding;
};

// The lesson's tables with every rule of one side only: the tracing of a
// rule as a whole, for comparison.
class OneSided final : public LessonCatalogue {
public:
    ItemRange items(ItemKind kind) const override { return lessonTables().items(kind); }
    QString name(const RecordItem& item) const override { return lessonTables().name(item); }
    QString meaning(const RecordItem& item) const override { return lessonTables().meaning(item); }
    QString answer(const RecordItem& item) const override { return lessonTables().answer(item); }
    QList<LessonRule> rules() const override { return lessonTables().rules(); }
    QList<ExercisedRule> rulesOf(const RecordItem& item) const override
    {
        QList<ExercisedRule> rules = lessonTables().rulesOf(item);
        for (ExercisedRule& rule : rules)
            rule.side = 0;
        return rules;
    }
};

class Lesson {
public:
    Lesson()
        : table_(lessonTables())
        , oneSidedTable_(OneSided())
        , harmony_(table_.indexOf(ruleKey(ItemKind::Noun, Rule::VowelHarmony)))
    {
        if (harmony_ < 0)
            fail("the lesson has no vowel harmony");
        for (int index = 0; index < wordform::nounCount; ++index) {
            for (int person = 1; person <= 3; ++person) {
                const bool front = wordform::nounRuleSide(Rule::VowelHarmony, index, person) == 0;
                NounItem noun{{ItemKind::Noun, index, person}, {}, false, {}};
                QList<Rule> seen;
                for (const NearMiss& nearMiss : wordform::nounNearMisses(index, person)) {
                    if (seen.contains(nearMiss.rule))
                        continue;
                    seen.append(nearMiss.rule);
                    const std::optional<Diagnosis> diagnosis =
                        wordform::diagnoseNoun(index, person, nearMiss.answer);
                    const QString mistake = diagnosis ? ruleKey(ItemKind::Noun, diagnosis->rule) : QString();
                    noun.slips.append(mistake);
                    if (front && nearMiss.rule == Rule::VowelHarmony) {
                        noun.backEndingWrong = true;
                        noun.backEnding = mistake;
                    }
                }
                nouns_.push_back(noun);
            }
        }
    }

    const RuleTable& table() const { return table_; }
    const RuleTable& oneSidedTable() const { return oneSidedTable_; }
    int harmony() const { return harmony_; }
    const NounItem& noun(const RecordItem& item) const { return nouns_[std::size_t(table_.slotOf(item))]; }
    // The noun rules, vowel harmony among them.
    QList<int> nounRules() const
    {
        QList<int> rules;
        for (int rule = 0; rule < table_.count(); ++rule) {
            if (table_.rule(rule).kind == ItemKind::Noun)
                rules.append(rule);
        }
        return rules;
    }

private:
    RuleTable table_;
    RuleTable oneSidedTable_;
    int harmony_;
    std::vector<NounItem> nouns_; // by slot: the nouns come first
};

class Learner {
public:
    explicit Learner(unsigned seed)
        : random_(seed)
    {
    }

    bool knowsHarmony() const { return knowsHarmony_; }

    // The first answer to a noun in a run: right (nothing), or the mistake
    // made.
    std::optional<QString> answer(const NounItem& noun, double day)
    {
        if (noun.backEndingWrong && !knowsHarmony_) {
            Word& word = words_[noun.item];
            if (word.halfLife > 0 && uniform() < std::exp2(-(day - word.seenAt) / word.halfLife)) {
                word.halfLife *= wordGrowth;
                word.seenAt = day;
                return std::nullopt;
            }
            if (uniform() < learnChance)
                knowsHarmony_ = true;
            return noun.backEnding;
        }
        const double draw = uniform();
        if (draw < slipChance && !noun.slips.empty())
            return noun.slips[qsizetype(random_() % std::uint64_t(noun.slips.size()))];
        if (draw < slipChance + typoChance)
            return QString();
        return std::nullopt;
    }

    // After a miss, the right form typed when the noun comes back.
    void corrected(const NounItem& noun, double day)
    {
        Word& word = words_[noun.item];
        word.halfLife = firstHalfLife_(random_);
        word.seenAt = day;
    }

    std::mt19937_64& random() { return random_; }

private:
    struct Word {
        double halfLife = 0; // days; 0: never corrected
        double seenAt = 0;
    };

    double uniform() { return uniform_(random_); }

    std::mt19937_64 random_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
    std::lognormal_distribution<double> firstHalfLife_{0.0, 0.5};
    bool knowsHarmony_ = false;
    QHash<RecordItem, Word> words_;
};

// One answer as the figures need it: the mastery of every noun rule just
// after it, which of them had attempts, and whether the learner then knew
// vowel harmony.
struct Sample {
    std::vector<double> mastery; // by the noun rules' order
    std::vector<bool> practised;
    int harmonyMistakes;
    bool knowsHarmony;
};

struct World {
    const Lesson& lesson;
    Learner learner;
    RuleMastery mastery;
    ReviewSchedule schedule;
    qint64 run = 0;
    std::vector<Sample> samples;

    World(const Lesson& of, unsigned seed, const RuleTable& table)
        : lesson(of)
        , learner(seed)
        , mastery(table)
    {
    }

    // One run of the drill on `items`, in that order; each miss comes back
    // after the others and is typed right.
    void play(const QList<RecordItem>& items, int day)
    {
        ++run;
        qint64 time = firstDay + day * ReviewSchedule::dayMs;
        QList<RecordItem> missed;
        auto give = [&](const RecordItem& item, bool afterMiss) {
            time += secondsApart;
            const NounItem& noun = lesson.noun(item);
            std::optional<QString> mistake;
            if (!afterMiss)
                mistake = learner.answer(noun, double(time - firstDay) / double(ReviewSchedule::dayMs));
            else
                learner.corrected(noun, double(time - firstDay) / double(ReviewSchedule::dayMs));
            mastery.answer({item, !mistake, afterMiss, time, mistake.value_or(QString())});
            schedule.answer(item, run, !mistake, time);
            if (mistake)
                missed.append(item);
            Sample sample{{}, {}, mastery.mistakes(lesson.harmony()), learner.knowsHarmony()};
            for (int rule : nounRules) {
                sample.mastery.push_back(mastery.mastery(rule, time));
                sample.practised.push_back(mastery.attempts(rule) > 0);
            }
            samples.push_back(sample);
        };
        for (const RecordItem& item : items)
            give(item, false);
        for (const RecordItem& item : missed)
            give(item, true);
    }

    QList<RecordItem> shuffled(QList<RecordItem> items)
    {
        std::shuffle(items.begin(), items.end(), learner.random());
        return items;
    }

    qint64 morning(int day) const { return firstDay + day * ReviewSchedule::dayMs; }

    QList<int> nounRules = lesson.nounRules();
};

enum class Strategy { RulePractice, WordReview };

struct Practice {
    int answersToKnown = -1;    // until the learner knows the rule; 0: before; -1: not within the days
    int answersToMastered = -1; // until it is mastered for good; -1: not within the days
    bool knewRule = false;      // the learner knew it by the end
    bool falselyMastered = false; // mastered at some answer before the learner knew it
    // The other rules mastered when practice began: whether every one of
    // them stayed mastered at every answer, and the lowest mastery any of
    // them fell to.
    bool othersStayed = true;
    double othersLowest = 1;
    bool othersAtEnd = true; // and were mastered at the end
};

Practice practise(World world, Strategy strategy, int days)
{
    const std::size_t before = world.samples.size();
    const std::vector<double> atStart = world.samples.back().mastery;
    for (int day = 1; day <= days; ++day) {
        const qint64 now = world.morning(day);
        if (strategy == Strategy::RulePractice) {
            const QList<int> weakest = world.mastery.weakestFirst(now);
            if (!weakest.isEmpty())
                world.play(world.shuffled(rulePracticeItems(weakest.first(), world.mastery, world.schedule, now)),
                           day);
        } else {
            world.play(world.schedule.due(ItemKind::Noun, now, RecordKeeper::reviewRunSize), day);
        }
    }
    const std::vector<Sample> samples(world.samples.begin() + std::ptrdiff_t(before), world.samples.end());
    const std::size_t harmony = std::size_t(world.nounRules.indexOf(world.lesson.harmony()));
    Practice practice;
    for (std::size_t i = samples.size(); i-- > 0;) {
        if (samples[i].mastery[harmony] < masteredAt)
            break;
        practice.answersToMastered = int(i) + 1;
    }
    if (world.samples[before - 1].knowsHarmony)
        practice.answersToKnown = 0;
    for (std::size_t i = 0; i < samples.size() && practice.answersToKnown < 0; ++i) {
        if (samples[i].knowsHarmony)
            practice.answersToKnown = int(i) + 1;
    }
    practice.knewRule = !samples.empty() && samples.back().knowsHarmony;
    for (const Sample& sample : samples)
        practice.falselyMastered = practice.falselyMastered || (!sample.knowsHarmony && sample.mastery[harmony] >= masteredAt);
    for (std::size_t rule = 0; rule < atStart.size(); ++rule) {
        if (rule == harmony || atStart[rule] < masteredAt)
            continue;
        for (const Sample& sample : samples) {
            practice.othersLowest = std::min(practice.othersLowest, sample.mastery[rule]);
            practice.othersStayed = practice.othersStayed && sample.mastery[rule] >= masteredAt;
        }
        practice.othersAtEnd = practice.othersAtEnd && (samples.empty() || samples.back().mastery[rule] >= masteredAt);
    }
    return practice;
}

// Whether vowel harmony (at `harmony` of the noun rules) is below every
// other rule with attempts.
bool harmonyWeakest(const Sample& sample, std::size_t harmony)
{
    bool below = sample.practised[harmony];
    for (std::size_t rule = 0; rule < sample.mastery.size(); ++rule) {
        if (rule != harmony && sample.practised[rule] && sample.mastery[rule] <= sample.mastery[harmony])
            below = false;
    }
    return below;
}

// The answers of the first run before the learner knows vowel harmony.
std::size_t notKnownYet(const World& world)
{
    std::size_t end = 0;
    while (end < world.samples.size() && !world.samples[end].knowsHarmony)
        ++end;
    return end;
}

// The answer of the first run from which on vowel harmony is the weakest
// rule for as long as the learner does not know it; 0 when it is not so by
// the time they learn it or the run ends.
int weakestFrom(const World& world)
{
    const std::size_t harmony = std::size_t(world.nounRules.indexOf(world.lesson.harmony()));
    int from = 0;
    for (std::size_t i = notKnownYet(world); i-- > 0;) {
        if (!harmonyWeakest(world.samples[i], harmony))
            break;
        from = int(i) + 1;
    }
    return from;
}

// What the first run shows of vowel harmony from its 15th answer on, while
// the learner does not know it: whether it is the weakest rule at the 15th,
// and at how many of those answers it reads mastered.
struct FromFifteenth {
    bool counted = false; // the learner did not know it at the 15th answer
    bool weakest = false;
    int answers = 0;
    int mastered = 0;
};

FromFifteenth fromFifteenth(const World& world)
{
    const std::size_t harmony = std::size_t(world.nounRules.indexOf(world.lesson.harmony()));
    const std::size_t end = notKnownYet(world);
    FromFifteenth figures;
    if (end < 15)
        return figures;
    figures.counted = true;
    figures.weakest = harmonyWeakest(world.samples[14], harmony);
    for (std::size_t i = 14; i < end; ++i) {
        ++figures.answers;
        figures.mastered += world.samples[i].mastery[harmony] >= masteredAt;
    }
    return figures;
}


// The answers until the learner knows the rule and mastery says so for
// good; never (more than any) when either is not so by the end, or mastery
// says so of a rule the learner does not know.
double untilMasteredAndKnown(const Practice& practice)
{
    if (practice.answersToMastered < 0 || !practice.knewRule)
        return std::numeric_limits<double>::infinity();
    return std::max(practice.answersToMastered, practice.answersToKnown);
}

double orNever(int answers)
{
    return answers < 0 ? std::numeric_limits<double>::infinity() : answers;
}

void simulation(int learners, int days)
{
    const Lesson lesson;
    QList<RecordItem> standard;
    for (int index = 0; index < wordform::standardNounCount; ++index)
        standard.append({ItemKind::Noun, index, 1});
    std::vector<double> found, practiceAnswers, reviewAnswers, practiceKnown, reviewKnown, othersLowest;
    int worstFrom = 0, worstFirstMistake = 0;
    struct {
        int counted = 0, weakest = 0, answers = 0, mastered = 0;
    } sides, whole;
    int notFound = 0, practiceFewer = 0, reviewFewer = 0, practiceFalse = 0, reviewFalse = 0, othersStayed = 0, othersAtEnd = 0;
    for (int number = 1; number <= learners; ++number) {
        World world(lesson, unsigned(number), lesson.table());
        world.play(world.shuffled(standard), 0);
        // The same learner, the same answers, every rule traced as a whole.
        World oneSided(lesson, unsigned(number), lesson.oneSidedTable());
        oneSided.play(oneSided.shuffled(standard), 0);
        for (auto [of, into] : {std::pair{&world, &sides}, std::pair{&oneSided, &whole}}) {
            const FromFifteenth figures = fromFifteenth(*of);
            into->counted += figures.counted;
            into->weakest += figures.weakest;
            into->answers += figures.answers;
            into->mastered += figures.mastered;
        }
        const int from = weakestFrom(world);
        if (from > 0) {
            found.push_back(from);
            if (from > worstFrom) {
                worstFrom = from;
                worstFirstMistake = 0;
                while (world.samples[std::size_t(worstFirstMistake)].harmonyMistakes == 0)
                    ++worstFirstMistake;
                ++worstFirstMistake;
            }
        } else {
            ++notFound;
        }

        const Practice practice = practise(world, Strategy::RulePractice, days);
        const Practice review = practise(world, Strategy::WordReview, days);
        practiceAnswers.push_back(untilMasteredAndKnown(practice));
        reviewAnswers.push_back(untilMasteredAndKnown(review));
        practiceKnown.push_back(orNever(practice.answersToKnown));
        reviewKnown.push_back(orNever(review.answersToKnown));
        practiceFewer += untilMasteredAndKnown(practice) < untilMasteredAndKnown(review);
        reviewFewer += untilMasteredAndKnown(review) < untilMasteredAndKnown(practice);
        practiceFalse += practice.falselyMastered;
        reviewFalse += review.falselyMastered;
        othersStayed += practice.othersStayed;
        othersAtEnd += practice.othersAtEnd;
        othersLowest.push_back(practice.othersLowest);
    }
    std::printf("rules.learners %d\nrules.days %d\n", learners, days);
    std::sort(found.begin(), found.end());
    const auto within = std::upper_bound(found.begin(), found.end(), 15.0) - found.begin();
    std::printf("rules.weakest_from.median %.1f\nrules.weakest_from.p99 %.0f\nrules.weakest_from.worst %d\n"
                "rules.weakest_from.worst_first_mistake %d\nrules.weakest_found %zu\nrules.weakest_within_15 %ld\n"
                "rules.weakest_not_found %d\n",
                median(found), found.empty() ? 0.0 : found[found.size() * 99 / 100], worstFrom, worstFirstMistake,
                found.size(), long(within), notFound);
    for (auto [name, of] : {std::pair{"sides", &sides}, std::pair{"whole", &whole}}) {
        std::printf("rules.%s.weakest_at_15 %.4f\nrules.%s.mastered_from_15 %.4f\n", name,
                    double(of->weakest) / std::max(of->counted, 1), name,
                    double(of->mastered) / std::max(of->answers, 1));
    }
    std::printf("rules.practice.answers_median %.1f\nrules.review.answers_median %.1f\n", median(practiceAnswers),
                median(reviewAnswers));
    std::printf("rules.practice.known_median %.1f\nrules.review.known_median %.1f\n", median(practiceKnown),
                median(reviewKnown));
    std::printf("rules.practice.fewer %d\nrules.review.fewer %d\n", practiceFewer, reviewFewer);
    std::printf("rules.practice.falsely_mastered %d\nrules.review.falsely_mastered %d\n", practiceFalse, reviewFalse);
    std::printf("rules.practice.others_at_end %d\n", othersAtEnd);
    std::printf("rules.practice.others_stayed %d\nrules.practice.others_lowest.median %.4f\n"
                "rules.practice.others_lowest.worst %.4f\n",
                othersStayed, median(othersLowest), *std::min_element(othersLowest.begin(), othersLowest.end()));
}

// A million answers to items of the whole lesson.
std::vector<RuleAnswer> manyAnswers(const RuleTable& table, std::size_t count)
{
    std::mt19937_64 random(2026);
    std::vector<int> slots;
    for (int slot = 0; slot < table.slotCount(); ++slot) {
        if (table.sidesBegin(slot) != table.sidesEnd(slot))
            slots.push_back(slot);
    }
    std::vector<RuleAnswer> answers;
    answers.reserve(count);
    qint64 time = firstDay;
    for (std::size_t i = 0; i < count; ++i) {
        const int slot = slots[random() % slots.size()];
        time += secondsApart;
        RuleAnswer answer{table.itemAt(slot), true, false, time, QString()};
        const unsigned draw = unsigned(random() % 100);
        if (draw < 5) {
            answer.afterMiss = true;
        } else if (draw < 17) {
            answer.right = false;
            const int* sides = table.sidesBegin(slot);
            const auto count = std::size_t(table.sidesEnd(slot) - sides);
            if (draw < 14)
                answer.rule = table.rule(table.side(sides[random() % count]).rule).key;
        }
        answers.push_back(answer);
    }
    return answers;
}

void cost(int rounds)
{
    QElapsedTimer timer;
    timer.start();
    const RuleTable table(lessonTables());
    const double tableMs = double(timer.nsecsElapsed()) / 1e6;
    const std::vector<RuleAnswer> answers = manyAnswers(table, 1'000'000);
    std::vector<double> times;
    double sum = 0; // printed, so that no round's work can be left out
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        RuleMastery mastery(table);
        for (const RuleAnswer& answer : answers)
            mastery.answer(answer);
        const qint64 now = answers.back().answeredAt;
        for (int rule = 0; rule < table.count(); ++rule)
            sum += mastery.mastery(rule, now);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("mastery.answers %zu\nmastery.rules %d\nmastery.table_ms %.2f\nmastery.median_ms %.2f\n"
                "mastery.worst_ms %.2f\nmastery.mean_sum %.3f\n",
                answers.size(), table.count(), tableMs, median(times), times.back(), sum / rounds);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int learners = 1000;
    int days = 30;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--learners") == 0 && i + 1 < argc)
            learners = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--days") == 0 && i + 1 < argc)
            days = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            fail("usage: brelo_bench_rules [--learners N] [--days N] [--rounds N]");
    }
    simulation(learners, days);
    cost(rounds);
    return 0;
}
