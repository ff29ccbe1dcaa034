// The benchmark of the review schedule: brelo_bench_review [--days N]
// [--record FILE [--rounds N]]. Prints "key value" lines for brelo_bench.
//
// The quality of the schedule, with a simulated learner that is not the
// schedule's memory model: every item has a true half-life h in days, and
// the learner recalls it t days after they last saw it with probability
// 2^(−t/h) (an exponential forgetting curve, where the model has a power
// curve). The first study gives every item its own h (log-normal, median 10
// days) and its own gain a (log-normal, median 15); a recall multiplies h by
// 1 + a·t/h, so that a recall after a long wait strengthens the memory more
// than one soon after (the spacing effect); a miss halves h, though never
// below half of what the first study gave (the drill shows the right answer
// and has it typed). Every change carries log-normal noise. All draws come
// from one generator with a fixed seed, so every run prints the same
// figures.
//
// The learner has the whole lesson once on day 0 (465 nouns in their
// persons, 74 verbs, 24 sentences of the story in two persons, about one in
// five missed), then comes once a day for the same number of days, always
// at the same hour, and reviews by one of three rules:
//   schedule     every item due by the review schedule at the target
//   everything   every item, every day
//   missed       every item whose latest answer was a miss, the rule of
//                "Practise my mistakes"; alone it lets the rest fade, so it
//                is paired with the whole lesson again every k days, k the
//                largest that keeps the learner's recall at least the
//                schedule's
// The learner's recall on a day is the mean, over all items, of their true
// recall probability before that day's review; the figure is its mean over
// the days after day 0.
//
// With --record FILE the cost of the memory states: every answer of the
// record read in the order written, folded into the schedule and the states
// written into the file, as the program does when a record has none; N times
// (default 5), on all the processors the program would have (brelo_bench
// keeps its children on one).

#include "progress/memoryrebuild.h"
#include "progress/reviewschedule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace brelo;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "brelo_bench_review: %s\n", what);
    std::exit(1);
}

// The items of the lesson.
std::vector<RecordItem> lessonItems()
{
    std::vector<RecordItem> items;
    for (int person = 1; person <= 3; ++person) {
        for (int noun = 0; noun < 155; ++noun)
            items.push_back({ItemKind::Noun, noun, person});
    }
    for (int verb = 0; verb < 74; ++verb)
        items.push_back({ItemKind::Verb, verb, 0});
    for (int person : {3, 1}) {
        for (int sentence = 0; sentence < 12; ++sentence)
            items.push_back({ItemKind::Sentence, sentence, person});
    }
    return items;
}

enum class Rule { Schedule, Everything, Missed };

// How the simulated learner's memory grows after a recall.
enum class Growth {
    Spaced,  // by 1 + a·t/h
    Doubled, // doubled, however long it was
};

struct Outcome {
    int reviews = 0;        // after day 0
    int recalled = 0;
    double learnerRecall = 0; // mean over the days after day 0
    double recalledShare() const { return reviews > 0 ? double(recalled) / reviews : 0; }
};

class Learner {
public:
    Learner(std::size_t items, Growth growth)
        : random_(2026)
        , growth_(growth)
    {
        std::lognormal_distribution<double> firstHalfLife(std::log(10.0), 0.8);
        std::lognormal_distribution<double> gain(std::log(15.0), 0.5);
        for (std::size_t i = 0; i < items; ++i) {
            const double h = firstHalfLife(random_);
            memories_.push_back({h, h, gain(random_), 0});
        }
    }

    // The learner meets the item for the first time.
    bool study(std::size_t item, double day)
    {
        Memory& m = memories_[item];
        const bool right = uniform_(random_) < 0.8;
        if (!right)
            lapse(m);
        m.seenAt = day;
        return right;
    }

    bool answer(std::size_t item, double day)
    {
        Memory& m = memories_[item];
        const double elapsed = day - m.seenAt;
        const bool right = uniform_(random_) < std::exp2(-elapsed / m.halfLife);
        if (right)
            m.halfLife *= (growth_ == Growth::Doubled ? 2.0 : 1.0 + m.gain * elapsed / m.halfLife) * noise();
        else
            lapse(m);
        m.seenAt = day;
        return right;
    }

    double meanRecall(double day) const
    {
        double sum = 0;
        for (const Memory& m : memories_)
            sum += std::exp2(-(day - m.seenAt) / m.halfLife);
        return sum / double(memories_.size());
    }

private:
    struct Memory {
        double halfLife;
        double firstHalfLife;
        double gain;
        double seenAt;
    };

    double noise() { return std::exp(noise_(random_)); }
    void lapse(Memory& m) { m.halfLife = std::max(m.halfLife / 2, m.firstHalfLife / 2) * noise(); }

    std::mt19937_64 random_;
    Growth growth_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
    std::normal_distribution<double> noise_{0.0, 0.3};
    std::vector<Memory> memories_;
};

Outcome simulate(Rule rule, int days, Growth growth = Growth::Spaced, int wholeLessonEvery = 0)
{
    const std::vector<RecordItem> items = lessonItems();
    Learner learner(items.size(), growth);
    ReviewSchedule schedule(defaultTargetRecall);
    std::vector<bool> missedLast(items.size(), false);
    const qint64 firstDay = 1'772'445'600'000; // a morning in March 2026
    qint64 run = 0;
    Outcome outcome;
    auto give = [&](std::size_t i, int day, bool first) {
        const double when = day;
        const bool right = first ? learner.study(i, when) : learner.answer(i, when);
        schedule.answer(items[i], run, right, firstDay + day * ReviewSchedule::dayMs);
        missedLast[i] = !right;
        if (!first) {
            ++outcome.reviews;
            outcome.recalled += right;
        }
    };
    for (int day = 0; day < days; ++day) {
        ++run;
        if (day == 0) {
            for (std::size_t i = 0; i < items.size(); ++i)
                give(i, day, true);
            continue;
        }
        outcome.learnerRecall += learner.meanRecall(day);
        const qint64 now = firstDay + day * ReviewSchedule::dayMs;
        std::vector<std::size_t> today;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool review = rule == Rule::Everything
                                || (rule == Rule::Schedule && schedule.isDue(schedule.memory(items[i]), now))
                                || (rule == Rule::Missed
                                    && (missedLast[i] || (wholeLessonEvery > 0 && day % wholeLessonEvery == 0)));
            if (review)
                today.push_back(i);
        }
        for (std::size_t i : today)
            give(i, day, false);
    }
    outcome.learnerRecall /= std::max(days - 1, 1);
    return outcome;
}

void printOutcome(const char* name, const Outcome& outcome)
{
    std::printf("review.%s.reviews %d\n", name, outcome.reviews);
    std::printf("review.%s.recalled_share %.4f\n", name, outcome.recalledShare());
    std::printf("review.%s.learner_recall %.4f\n", name, outcome.learnerRecall);
}

void simulation(int days)
{
    std::printf("review.items %zu\nreview.days %d\nreview.target %.2f\n", lessonItems().size(), days,
                defaultTargetRecall);
    const Outcome scheduled = simulate(Rule::Schedule, days);
    printOutcome("schedule", scheduled);
    printOutcome("everything", simulate(Rule::Everything, days));
    // The rule of today with the whole lesson as seldom as the schedule's
    // recall allows.
    for (int every = days - 1; every >= 1; --every) {
        const Outcome missed = simulate(Rule::Missed, days, Growth::Spaced, every);
        if (missed.learnerRecall >= scheduled.learnerRecall || every == 1) {
            printOutcome("missed", missed);
            std::printf("review.missed.whole_lesson_every %d\n", every);
            break;
        }
    }
    printOutcome("doubling", simulate(Rule::Schedule, days, Growth::Doubled));
}

void stateCost(const QString& file, int rounds)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long processor = 0; processor < sysconf(_SC_NPROCESSORS_ONLN) && processor < CPU_SETSIZE; ++processor)
        CPU_SET(int(processor), &all);
    sched_setaffinity(0, sizeof all, &all);

    std::vector<double> times, readTimes;
    std::size_t answers = 0;
    qsizetype items = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int round = 0; round < rounds; ++round) {
        // The answers read and folded alone, then the whole work as the
        // program does it: read, folded and written into the file.
        QElapsedTimer timer;
        timer.start();
        int code = 0;
        const StoredAnswers read = readAnswers(file, {TimeBounds(), now}, &code);
        if (code != 0)
            fail("cannot read the answers");
        readTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        answers = 0;
        for (const std::vector<StoredAnswer>& part : read)
            answers += part.size();
        timer.restart();
        StatesWork work;
        work.file = file;
        work.now = now;
        work.anew = true;
        const StatesOutcome outcome = workOutStates(work);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (outcome.code != 0 || !outcome.stored)
            fail("cannot work out the memory states");
        items = outcome.states.size();
    }
    std::sort(times.begin(), times.end());
    std::sort(readTimes.begin(), readTimes.end());
    std::printf("states.answers %zu\nstates.items %lld\nstates.median_ms %.2f\nstates.worst_ms %.2f\n"
                "states.read_median_ms %.2f\n",
                answers, static_cast<long long>(items), times[times.size() / 2], times.back(),
                readTimes[readTimes.size() / 2]);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int days = 60;
    int rounds = 5;
    QString record;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--days") == 0 && i + 1 < argc)
            days = std::max(2, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            fail("usage: brelo_bench_review [--days N] [--record FILE [--rounds N]]");
    }
    simulation(days);
    if (!record.isEmpty())
        stateCost(record, rounds);
    return 0;
}
