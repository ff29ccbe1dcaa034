// The program's side of the benchmarks. It links the program's window
// library and starts the windows exactly as main does, through the same
// start-up function, then stops at a chosen point:
//
//   --until splash    at the first paint of the splash window
//   --until chooser   at the first paint of the chooser (the splash window's
//                     800 ms timer included)
//   --all-windows     after splash, chooser, About box, b09d1 and b09d4 have
//                     each been opened and painted once, in the order a
//                     learner meets them (for peak memory)
//   --latency [--draw-runs N]
//                     headless: whole extended runs of 1a and of exercise 2
//                     answered right with Enter, each answer timed from the
//                     Enter to the next prompt painted; the same runs again
//                     with every item answered first with a near-miss of the
//                     lesson's rules, the wrong answer timed from the Enter to
//                     the status line painted with its diagnosis, and the
//                     diagnosis itself timed alone; then the redraw attempts
//                     of N more extended 1a runs
//   --history N       headless: the record opened and checked, what the
//                     history window reads of it timed alone (the runs with
//                     the items missed most, and the Rules part), then the
//                     history window opened N times from the chooser's menu,
//                     each time timed from the click to the window's first
//                     paint (needs --record)
//   --review-menu N   headless: the chooser's "&Progress" menu opened N times
//                     with the record open, each time timed from the popup
//                     to the menu's first paint with its review counts made
//                     anew (needs --record)
//   --open-record     headless: the record (one whose memory states are to be
//                     worked out) opened from the chooser, on every
//                     processor: the longest wait of the windows' thread
//                     between two ticks of a 1 ms timer, from just before the
//                     opening to the moment the states are known, and how
//                     long they took (needs --record)
//   --answers [--speak]
//                     headless: the extended runs of 1a and of exercise 2
//                     answered right, timed as --latency times them; with
//                     --speak, "&Speak answers" on, against the sound server
//                     that PULSE_SERVER names. brelo_bench runs it without
//                     and with a feature (--record, --speak), round by round
//   --speech          headless, with the sound server that PULSE_SERVER
//                     names and "&Speak answers" on, each answer waiting for
//                     its sound: the time from the Enter to the first samples
//                     handed to the sound server, for the words of an
//                     extended 1a run and for the sentences of the story in
//                     both persons
//   --first-sample N MONITOR
//                     headless, with the sound server that PULSE_SERVER
//                     names, whose sink's monitor source MONITOR is recorded
//                     (parec): N rounds of two runs in turn, the time from
//                     the Enter on a right answer of 1a with "&Speak answers"
//                     on to its first sound heard at the monitor, and the time
//                     from starting paplay on a ready WAV file of the same
//                     word (made by the synthesizer's own command) to its
//                     first sound heard there
//   --record FOLDER   with any of the above: the learning record is kept in
//                     FOLDER, where brelo_bench has turned it on
//
// The process ends with std::_Exit so that no teardown is timed or counted.
// The latency mode prints "key value" lines for brelo_bench to read.

#include "app/alap.h"
#include "app/lessontables.h"
#include "app/program.h"
#include "app/sobre.h"
#include "app/startup.h"
#include "bench/median.h"
#include "kit/desktop.h"
#include "kit/feedback.h"
#include "kit/randomsource.h"
#include "progress/progresshistory.h"
#include "progress/rulehistory.h"
#include "rewrite/b09d4.h"
#include "rewrite/story.h"
#include "speech/modulespeech.h"
#include "speech/speech.h"
#include "speech/spokentext.h"
#include "wordform/b09d1.h"
#include "wordform/diagnosis.h"
#include "wordform/wordformstate.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace brelo;

namespace {

using brelo::bench::median;

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "brelo_bench_driver: %s\n", what);
    std::fflush(stderr);
    std::_Exit(2);
}

// Watches the paint events of the whole application and calls back once the
// first paint of the awaited window (known by its object name) has run. The
// callback is queued behind the paint, so it runs when the window has been
// painted and flushed.
class FirstPaint : public QObject {
public:
    void await(const QString& windowName, std::function<void()> then)
    {
        name_ = windowName;
        then_ = std::move(then);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (then_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->isVisible() && window->objectName() == name_) {
                std::function<void()> then = std::move(then_);
                then_ = nullptr;
                QTimer::singleShot(0, std::move(then));
            }
        }
        return false;
    }

private:
    QString name_;
    std::function<void()> then_;
};

// One step of a run through the windows: what to do, and the window whose
// first paint ends the step.
struct Step {
    std::function<void()> action;
    QString window;
};

// How long the splash window's Timer1 really waited, from the end of the
// start-up call (the timer starts at the end of the splash window's load) to
// its timeout: a precise timer, which should keep to the millisecond, but is
// late by as much as the program keeps the event loop busy. The chooser's
// figure subtracts this wait, not a fixed 800 ms. It is printed for
// brelo_bench as "splash_wait_ms" (stdout is flushed at the exit).
class SplashWait : public QObject {
public:
    // Called right after start-up, while the timer runs.
    void watch(QTimer* timer)
    {
        started_ = Clock::now();
        if (!timer || !timer->isActive())
            fail("the splash window's timer is not running");
        timer->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && !fired_) {
            fired_ = true;
            const Clock::time_point now = Clock::now();
            std::printf("splash_wait_ms %.3f\n", std::chrono::duration<double, std::milli>(now - started_).count());
        }
        return false;
    }

private:
    Clock::time_point started_;
    bool fired_ = false;
};

void runSteps(FirstPaint& watch, std::vector<Step>& steps, std::size_t next)
{
    if (next == steps.size()) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    watch.await(steps[next].window, [&watch, &steps, next] { runSteps(watch, steps, next + 1); });
    steps[next].action();
}

// --- answer latency -----------------------------------------------------

// Sees the paint events of one control.
class PaintFlag : public QObject {
public:
    explicit PaintFlag(QWidget* control)
    {
        control->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Answers every message box at once and counts them.
class CountingFeedback : public Feedback {
public:
    void beep() override { ++beeps; }
    int boxes = 0;
    int beeps = 0;

protected:
    void showMessage(QWidget*, const QString&, const QString&, Icon) override { ++boxes; }
    bool showQuestion(QWidget*, const QString&, const QString&) override
    {
        ++boxes;
        return false;
    }
};

// Where the learning record is kept; none unless --record is given. The
// benchmark has turned it on there, as a learner's earlier "&Remember my
// progress" leaves it.
RecordPlace recordPlace;

// One run of the program for the latency and history modes, with a fixed seed.
struct Run {
    Run()
        : random(1)
        , program(feedback, random, recordPlace)
    {
        program.setQuitAction([] {});
    }
    CountingFeedback feedback;
    RandomSource random;
    Program program;
};

// Enter in a control, as the keyboard gives it: a press and a release sent
// to the control, which pass on to its window when the control leaves the key
// alone. (Qt's test library would do the same, but linking it would make the
// driver load one library more than the program does and so slow down its
// start-up figures.)
void pressEnter(QWidget* control)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(control, &release);
}

void clickButton(QWidget* window, const char* name)
{
    auto* button = window ? window->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    if (!button || !button->isEnabled() || !button->isVisible())
        fail("a button to click is missing, hidden or disabled");
    button->click();
}

struct LatencyResult {
    std::vector<double> milliseconds; // one per right answer that led to a next prompt
    std::vector<double> wrongMilliseconds; // one per wrong answer, to its status line painted
    std::vector<double> diagnosisMilliseconds; // the diagnosis of each wrong answer alone
    long long drawAttempts = 0;
    int answers = 0;
};

// A near-miss of the item that names a rule, or else any near-miss.
QString nearMissOf(const QList<NearMiss>& nearMisses)
{
    for (const NearMiss& nearMiss : nearMisses) {
        if (onlyRuleOf(nearMisses, nearMiss.answer))
            return nearMiss.answer;
    }
    if (nearMisses.isEmpty())
        fail("an item has no near-miss");
    return nearMisses.first().answer;
}

// Runs the extended variant of the exercise the window serves, from "&Start"
// to completion, typing each expected answer into the answer box (not timed)
// and pressing Enter in it (timed up to the next prompt painted). With
// `missFirst`, every item is answered at its first showing with a near-miss
// (timed up to the status line painted), and then right.
LatencyResult timedRun(Run& run, int expectedItems, bool missFirst)
{
    B09d1* window = run.program.b09d1();
    if (!window)
        fail("the word-form drill window is not open");
    auto* answerBox = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* prompt = window->findChild<QLabel*>(QStringLiteral("Label8"));
    auto* plus = window->findChild<QPushButton*>(QStringLiteral("Command9"));
    auto* start = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    if (!answerBox || !prompt || !plus || !start)
        fail("a control of the drill window is missing");
    wordform::WordFormState& state = run.program.wordFormState();
    const bool nouns = run.program.shared().exerciseCode != 5;

    plus->click();
    QCoreApplication::processEvents();
    PaintFlag promptPaint(prompt);
    PaintFlag statusPaint(window->statusLine());
    const long long attemptsBefore = window->drawAttempts();
    start->click();
    if (state.targetCount != expectedItems)
        fail("the extended run did not start");

    LatencyResult result;
    std::vector<bool> missed(std::size_t(expectedItems), false);
    run.feedback.boxes = 0;
    run.feedback.beeps = 0;
    // Enter in the answer box with `text` in it, timed until `painted`.
    auto timedEnter = [&](const QString& text, PaintFlag& painted) {
        answerBox->setText(text);
        // Everything the edit set off is painted before the clock starts.
        QCoreApplication::processEvents();
        painted.painted = false;
        const Clock::time_point enter = Clock::now();
        pressEnter(answerBox);
        ++result.answers;
        if (state.targetCount == 0)
            return -1.0; // the last answer ends in the completion message, not a prompt
        const Clock::time_point limit = enter + std::chrono::seconds(5);
        while (!painted.painted) {
            QCoreApplication::processEvents();
            if (Clock::now() > limit)
                fail("the answer was never shown");
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - enter).count();
    };
    while (state.targetCount != 0) {
        const int index = state.itemIndex;
        if (missFirst && !missed[std::size_t(index)]) {
            missed[std::size_t(index)] = true;
            const QList<NearMiss> nearMisses =
                nouns ? wordform::nounNearMisses(index, state.person) : wordform::verbNearMisses(index);
            const QString wrong = nearMissOf(nearMisses);
            // The diagnosis alone, as the window makes it after the box.
            constexpr int repeats = 20;
            const Clock::time_point begin = Clock::now();
            bool named = false;
            for (int k = 0; k < repeats; ++k) {
                named = nouns ? wordform::diagnoseNoun(index, state.person, wrong).has_value()
                              : wordform::diagnoseVerb(index, wrong).has_value();
            }
            result.diagnosisMilliseconds.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / repeats);
            if (!named && onlyRuleOf(nearMisses, wrong))
                fail("a near-miss of one rule was not diagnosed");
            result.wrongMilliseconds.push_back(timedEnter(wrong, statusPaint));
        }
        const double ms = timedEnter(state.expectedAnswer, promptPaint);
        if (ms >= 0)
            result.milliseconds.push_back(ms);
        if (result.answers > 4 * expectedItems)
            fail("more answers than a run can take: an answer was not taken");
    }
    const int misses = int(result.wrongMilliseconds.size());
    if (run.feedback.boxes != misses + 1 || run.feedback.beeps != misses || (missFirst && misses != expectedItems)
        || (!missFirst && result.answers != expectedItems))
        fail("the run did not complete with one message after every item answered");
    result.drawAttempts = window->drawAttempts() - attemptsBefore;
    return result;
}

// The redraw attempts of `count` more extended runs of the window's exercise,
// each after "&Restart" with its own seed; nothing is timed or painted.
std::vector<long long> drawRuns(Run& run, int count)
{
    B09d1* window = run.program.b09d1();
    auto* answerBox = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* start = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    wordform::WordFormState& state = run.program.wordFormState();
    std::vector<long long> attempts;
    for (int seed = 1; seed <= count; ++seed) {
        run.program.random().reseed(std::uint64_t(1000 + seed));
        const long long before = window->drawAttempts();
        start->click();
        int answers = 0;
        while (state.targetCount != 0 && answers <= 155) {
            answerBox->setText(state.expectedAnswer);
            pressEnter(answerBox);
            ++answers;
        }
        if (answers != 155)
            fail("an extended run did not take 155 answers");
        attempts.push_back(window->drawAttempts() - before);
        QCoreApplication::processEvents();
    }
    return attempts;
}


double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void report(const char* exercise, const LatencyResult& result)
{
    std::printf("latency.%s.answers %d\n", exercise, result.answers);
    std::printf("latency.%s.samples %zu\n", exercise, result.milliseconds.size());
    std::printf("latency.%s.median_ms %.4f\n", exercise, median(result.milliseconds));
    std::printf("latency.%s.worst_ms %.4f\n", exercise, worst(result.milliseconds));
}

// A run with every item missed once: all its answers, its wrong answers, and
// the diagnosis alone.
void reportMisses(const char* exercise, const LatencyResult& result)
{
    std::vector<double> all = result.milliseconds;
    all.insert(all.end(), result.wrongMilliseconds.begin(), result.wrongMilliseconds.end());
    std::printf("missed.%s.samples %zu\n", exercise, all.size());
    std::printf("missed.%s.median_ms %.4f\n", exercise, median(all));
    std::printf("missed.%s.worst_ms %.4f\n", exercise, worst(all));
    std::printf("missed.%s.wrong_samples %zu\n", exercise, result.wrongMilliseconds.size());
    std::printf("missed.%s.wrong_median_ms %.4f\n", exercise, median(result.wrongMilliseconds));
    std::printf("missed.%s.diagnosis_median_ms %.5f\n", exercise, median(result.diagnosisMilliseconds));
    std::printf("missed.%s.diagnosis_worst_ms %.5f\n", exercise, worst(result.diagnosisMilliseconds));
}

// The program started as main starts it, the splash window's time cut short.
void toChooser(Run& run)
{
    startProgram(run.program);
    QCoreApplication::processEvents();
    run.program.sobre()->onTimer1();
    if (!run.program.alap())
        fail("the chooser did not open");
}

// What the program does in the moment between the chooser shown and the
// record opened (it opens the record 100 ms after the chooser is shown):
// among it, the rule table is made on a thread that runs only while the
// windows' thread waits. The record is then opened by the driver, half-way
// through that moment, so that its opening is timed alone.
void untilTheRecordIsOpened(Run& run)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(50);
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (run.program.records().isOpen())
        fail("the learning record was opened before its moment");
}

// Exercise 1a opened from the chooser.
void openExercise1a(Run& run)
{
    toChooser(run);
    run.program.openExercise(run.program.alap(), 1);
    if (!run.program.b09d1())
        fail("exercise 1a did not open");
    QCoreApplication::processEvents();
    // The closed chooser goes, as it does once the click that closed it
    // returns to the event loop; processEvents alone keeps it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void latency(int drawRunCount)
{
    Run run;
    openExercise1a(run);

    const LatencyResult nouns = timedRun(run, 155, false);
    const LatencyResult missedNouns = timedRun(run, 155, true);

    // Exercise 2 through the window's own switch button, as a learner goes.
    clickButton(run.program.b09d1(), "Command6");
    if (run.program.shared().exerciseCode != 5)
        fail("the switch to exercise 2 failed");
    const LatencyResult verbs = timedRun(run, 74, false);
    const LatencyResult missedVerbs = timedRun(run, 74, true);

    report("1a", nouns);
    report("2", verbs);
    reportMisses("1a", missedNouns);
    reportMisses("2", missedVerbs);
    std::printf("draws.1a.one_run %lld\n", nouns.drawAttempts);

    // Back to 1a extended for the further runs of the draw count.
    clickButton(run.program.b09d1(), "Command10");
    clickButton(run.program.b09d1(), "Command9");
    const std::vector<long long> attempts = drawRuns(run, drawRunCount);
    double sum = 0;
    for (long long a : attempts)
        sum += double(a);
    const double mean = attempts.empty() ? 0 : sum / double(attempts.size());
    double squares = 0;
    for (long long a : attempts)
        squares += (double(a) - mean) * (double(a) - mean);
    std::printf("draws.1a.runs %zu\n", attempts.size());
    std::printf("draws.1a.mean %.2f\n", mean);
    std::printf("draws.1a.sd %.2f\n", attempts.size() > 1 ? std::sqrt(squares / double(attempts.size() - 1)) : 0.0);

    // The expectation: with m entries left of 155 an item takes 155/m
    // attempts on average (a geometric wait), so a whole run takes
    // 155 * H(155); its variance is the sum of (1 - p) / p^2, p = m/155.
    double expectation = 0;
    double variance = 0;
    for (int left = 1; left <= 155; ++left) {
        const double p = double(left) / 155.0;
        expectation += 1.0 / p;
        variance += (1.0 - p) / (p * p);
    }
    std::printf("draws.1a.expected %.4f\n", expectation);
    std::printf("draws.1a.expected_sd %.4f\n", std::sqrt(variance));
    std::fflush(stdout);
    std::_Exit(0);
}

// Waits until the speech's sound server has been handed samples later than
// `afterNs` on the monotonic clock; when they were handed, in nanoseconds.
qint64 awaitSound(Speech& speech, qint64 afterNs)
{
    qint64 started = 0;
    const QMetaObject::Connection watching =
        QObject::connect(&speech, &Speech::soundStarted, [&started](qint64 clockNs) { started = clockNs; });
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (started <= afterNs) {
        QCoreApplication::processEvents();
        if (Clock::now() > limit || !speech.canSpeak())
            fail("no sound reached the sound server");
    }
    QObject::disconnect(watching);
    return started;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Enter in `answerBox` with `text` in it; the milliseconds from the Enter to
// the first samples of the answer at the sound server.
double enterToSound(Run& run, QLineEdit* answerBox, const QString& text)
{
    answerBox->setText(text);
    QCoreApplication::processEvents();
    const qint64 enter = nowNs();
    pressEnter(answerBox);
    return double(awaitSound(run.program.speech(), enter) - enter) / 1e6;
}

void reportDelays(const char* what, const std::vector<double>& milliseconds)
{
    std::printf("sound.%s.samples %zu\n", what, milliseconds.size());
    std::printf("sound.%s.median_ms %.3f\n", what, median(milliseconds));
    std::printf("sound.%s.worst_ms %.3f\n", what, worst(milliseconds));
}

// Speaks once and waits for the sound: the sound process is started and has
// said something before anything is timed, as after the first answer of a
// session.
void warmUpSpeech(Run& run)
{
    const qint64 before = nowNs();
    run.program.speech().say(QStringLiteral("ablak"), false);
    awaitSound(run.program.speech(), before);
}

void answers(bool speak)
{
    Run run;
    // Only in memory: the driver keeps no settings.
    run.program.speechChoices().setSpeakAnswers(speak);
    openExercise1a(run);
    if (speak)
        warmUpSpeech(run);
    const LatencyResult nouns = timedRun(run, 155, false);
    clickButton(run.program.b09d1(), "Command6");
    if (run.program.shared().exerciseCode != 5)
        fail("the switch to exercise 2 failed");
    const LatencyResult verbs = timedRun(run, 74, false);
    report("1a", nouns);
    report("2", verbs);
    std::fflush(stdout);
    std::_Exit(0);
}

void speakingRuns()
{
    Run run;
    // Only in memory: the driver keeps no settings.
    run.program.speechChoices().setSpeakAnswers(true);
    openExercise1a(run);
    warmUpSpeech(run);

    B09d1* words = run.program.b09d1();
    auto* answerBox = words->findChild<QLineEdit*>(QStringLiteral("Text1"));
    wordform::WordFormState& state = run.program.wordFormState();
    clickButton(words, "Command9"); // "&Plus"
    clickButton(words, "Command1"); // "&Start"
    std::vector<double> wordDelays;
    while (state.targetCount != 0)
        wordDelays.push_back(enterToSound(run, answerBox, state.expectedAnswer));

    run.program.openExercise(words, 6, B09d1::exercise4Heading());
    B09d4* story = run.program.b09d4();
    if (!story)
        fail("exercise 4 did not open");
    auto* gap = story->findChild<QLineEdit*>(QStringLiteral("Text1"));
    std::vector<double> sentenceDelays;
    for (bool firstPerson : {false, true}) {
        if (firstPerson)
            clickButton(story, "Plus");
        clickButton(story, "Command1");
        for (int i = 0; i < rewrite::sentenceCount; ++i)
            sentenceDelays.push_back(enterToSound(run, gap, rewrite::storyAnswer(i, firstPerson)));
    }
    reportDelays("word", wordDelays);
    reportDelays("sentence", sentenceDelays);
    std::fflush(stdout);
    std::_Exit(0);
}

// --- first sound heard, against paplay --------------------------------------

// Starts `command` from the PATH with its standard output to `output` (or
// thrown away); its process id.
pid_t spawnFromPath(const std::vector<std::string>& command, int output = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const std::string& each : command)
        arguments.push_back(const_cast<char*>(each.c_str()));
    arguments.push_back(nullptr);
    pid_t child = -1;
    const int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail("a command of the first-sample runs cannot be started");
    return child;
}

// The monitor of the sound server's sink, recorded by parec at a low
// latency while it plays. Each block is stamped with the moment it arrived;
// a block with a sample beyond a quiet room's level holds sound. Both runs
// of a round are heard here alike, so what lies between the sink and this
// process weighs on both, and so does the word's own silence before its
// first sound (the same samples for both, made by the same synthesizer at
// the same rate). A null sink mixes ahead of what it plays, and shows a
// block at its monitor when it mixes it: the moment heard is the moment the
// server mixed the word's first sound.
class Monitor {
public:
    // A sample beyond this is sound.
    static constexpr int soundLevel = 500;

    explicit Monitor(const std::string& source)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            fail("no pipe for the recorder");
        recorder_ = spawnFromPath({"parec", "-d", source, "--raw", "--format=s16le", "--rate=22050", "--channels=1",
                                   "--latency-msec=5"},
                                  ends[1]);
        close(ends[1]);
        input_ = ends[0];
        reader_ = std::thread([this] { read(); });
    }
    ~Monitor()
    {
        kill(recorder_, SIGTERM);
        waitpid(recorder_, nullptr, 0);
        reader_.join();
        close(input_);
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // When the first block with sound that arrived after `afterNs` came;
    // 0 if none has come within `waitMs`.
    qint64 soundAfter(qint64 afterNs, int waitMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        qint64 found = 0;
        arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
            found = lastSoundNs_ > afterNs ? firstSoundSince(afterNs) : 0;
            return found != 0;
        });
        return found;
    }
    // Waits until nothing has been heard for `quietMs`, with blocks arriving.
    void waitForQuiet(int quietMs)
    {
        const qint64 limit = nowNs() + 20'000'000'000;
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                const qint64 now = nowNs();
                if (lastBlockNs_ > now - 50'000'000 && lastSoundNs_ < now - qint64(quietMs) * 1'000'000)
                    return;
            }
            if (nowNs() > limit)
                fail("the sound server's monitor does not go quiet");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    void read()
    {
        std::vector<qint16> samples(4096);
        for (;;) {
            const ssize_t n = ::read(input_, samples.data(), samples.size() * sizeof(qint16));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            const qint64 at = nowNs();
            const bool sound = std::any_of(samples.begin(), samples.begin() + n / 2,
                                           [](qint16 value) { return std::abs(int(value)) > soundLevel; });
            const std::lock_guard<std::mutex> lock(mutex_);
            lastBlockNs_ = at;
            if (sound) {
                lastSoundNs_ = at;
                soundBlocks_.push_back(at);
            }
            arrived_.notify_all();
        }
    }
    // With the lock held.
    qint64 firstSoundSince(qint64 afterNs) const
    {
        const auto first = std::upper_bound(soundBlocks_.begin(), soundBlocks_.end(), afterNs);
        return first == soundBlocks_.end() ? 0 : *first;
    }

    pid_t recorder_ = -1;
    int input_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<qint64> soundBlocks_;
    qint64 lastBlockNs_ = 0;
    qint64 lastSoundNs_ = 0;
};

void firstSample(int rounds, const std::string& monitorSource)
{
    Run run;
    // Only in memory: the driver keeps no settings.
    run.program.speechChoices().setSpeakAnswers(true);
    openExercise1a(run);
    B09d1* words = run.program.b09d1();
    auto* answerBox = words->findChild<QLineEdit*>(QStringLiteral("Text1"));
    wordform::WordFormState& state = run.program.wordFormState();
    clickButton(words, "Command1");
    Monitor heard(monitorSource);
    // A null sink just woken by the recorder may have mixed up to two
    // seconds ahead; then it plays what comes at once.
    const qint64 settled = nowNs() + 2'500'000'000;
    while (nowNs() < settled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The sound process is started and has said something before anything
    // is timed, as after the first answer of a session.
    const qint64 before = nowNs();
    run.program.speech().say(QStringLiteral("ablak"), false);
    while (!heard.soundAfter(before, 5)) {
        QCoreApplication::processEvents();
        if (nowNs() - before > 10'000'000'000)
            fail("no sound was heard at the sound server's monitor");
    }
    const QTemporaryDir wavs;
    std::vector<double> program, floor;
    for (int round = 0; round < rounds && state.targetCount != 0; ++round) {
        const QString answer = state.expectedAnswer;
        const QString wav = wavs.filePath(QStringLiteral("%1.wav").arg(round));
        QProcess synthesizer;
        synthesizer.start(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-v"), QStringLiteral("hu"), QStringLiteral("-s"),
                           QString::number(ModuleSpeech::normalRate), QStringLiteral("-w"), wav,
                           brelo::speech::spokenText(answer)});
        if (!synthesizer.waitForFinished(30000) || synthesizer.exitCode() != 0)
            fail("espeak-ng cannot write the WAV file");
        const auto enter = [&] {
            heard.waitForQuiet(300);
            answerBox->setText(answer);
            QCoreApplication::processEvents();
            const qint64 at = nowNs();
            pressEnter(answerBox);
            qint64 sound = 0;
            while (!(sound = heard.soundAfter(at, 1))) {
                QCoreApplication::processEvents();
                if (nowNs() - at > 5'000'000'000)
                    fail("an answer was not heard at the sound server's monitor");
            }
            program.push_back(double(sound - at) / 1e6);
        };
        const auto paplay = [&] {
            heard.waitForQuiet(300);
            const qint64 at = nowNs();
            const pid_t player = spawnFromPath({"paplay", wav.toStdString()});
            const qint64 sound = heard.soundAfter(at, 5000);
            waitpid(player, nullptr, 0);
            if (!sound)
                fail("paplay was not heard at the sound server's monitor");
            floor.push_back(double(sound - at) / 1e6);
        };
        // Neither always goes first.
        if (round % 2 == 0) {
            enter();
            paplay();
        } else {
            paplay();
            enter();
        }
    }
    std::printf("first.rounds %zu\n", program.size());
    std::printf("first.enter.median_ms %.3f\n", median(program));
    std::printf("first.enter.worst_ms %.3f\n", worst(program));
    std::printf("first.paplay.median_ms %.3f\n", median(floor));
    std::printf("first.paplay.worst_ms %.3f\n", worst(floor));
    std::fflush(stdout);
    std::_Exit(0);
}

// Opens the history window `count` times from the chooser's menu; each time
// from the click to the end of the window's first paint.
void history(int count)
{
    Run run;
    toChooser(run);
    untilTheRecordIsOpened(run);
    // Opening the record: its part on the user-interface thread, then the
    // check of the whole file for damage on a thread of its own, waited for
    // so that it does not share the machine with the openings of the window.
    const Clock::time_point opening = Clock::now();
    if (!run.program.records().ensureOpen())
        fail("the learning record cannot be opened");
    const Clock::time_point opened = Clock::now();
    while (run.program.records().checking()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (Clock::now() > opened + std::chrono::seconds(60))
            fail("the check of the learning record never ended");
    }
    std::printf("history.open_ms %.3f\n", std::chrono::duration<double, std::milli>(opened - opening).count());
    std::printf("history.check_ms %.3f\n", std::chrono::duration<double, std::milli>(Clock::now() - opened).count());
    // What the window needs of the record, read alone: its part of an opening.
    std::vector<double> reads;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point begin = Clock::now();
        const qsizetype runs = run.program.records().runs().size();
        const qsizetype missed = run.program.records().missedMost(historyMissedItems).size();
        reads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (runs == 0 || missed < 0)
            fail("the record has no runs");
    }
    std::printf("history.read_ms %.3f\n", median(reads));
    // The Rules part's: the mastery and the latest mistakes with each rule.
    std::vector<double> ruleReads;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point begin = Clock::now();
        if (!run.program.records().mastery())
            fail("the mastery of the rules is not known");
        for (const LessonRule& rule : lessonTables().rules())
            run.program.records().latestMistakes(rule.key, historyRuleMistakes);
        ruleReads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::printf("history.rules_read_ms %.3f\n", median(ruleReads));
    FirstPaint watch;
    qApp->installEventFilter(&watch);
    QAction* item = run.program.alap()->historyItem();
    std::vector<double> milliseconds;
    for (int i = 0; i < count; ++i) {
        bool painted = false;
        watch.await(QStringLiteral("history"), [&painted] { painted = true; });
        const Clock::time_point click = Clock::now();
        item->trigger();
        const Clock::time_point limit = click + std::chrono::seconds(20);
        while (!painted) {
            QCoreApplication::processEvents();
            if (Clock::now() > limit)
                fail("the history window was never painted");
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - click).count());
        if (QWidget* window = run.program.history())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("history.runs %lld\n", static_cast<long long>(run.program.records().runs().size()));
    std::printf("history.openings %zu\n", milliseconds.size());
    std::printf("history.median_ms %.3f\n", median(milliseconds));
    std::printf("history.worst_ms %.3f\n", *std::max_element(milliseconds.begin(), milliseconds.end()));
    std::fflush(stdout);
    std::_Exit(0);
}

// Opens the chooser's "&Progress" menu `count` times, the record open and
// its memory states read: each time from the popup to the end of the menu's
// first paint, the review counts made anew as the menu opens.
void reviewMenu(int count)
{
    Run run;
    toChooser(run);
    RecordKeeper& records = run.program.records();
    if (!records.ensureOpen())
        fail("the learning record cannot be opened");
    // The generated runs reach years ahead: the menu is opened a month after
    // the last of them.
    const QList<RecordedRun> runs = records.runs();
    const qint64 later = (runs.isEmpty() ? 0 : runs.last().lastAnswerAt) + 30 * 24 * 3600 * 1000LL;
    records.setClock([later] { return later; });
    FirstPaint watch;
    qApp->installEventFilter(&watch);
    Alap* chooser = run.program.alap();
    QMenu* menu = chooser->progressMenu();
    std::vector<double> milliseconds;
    for (int i = 0; i < count; ++i) {
        bool painted = false;
        watch.await(menu->objectName(), [&painted] { painted = true; });
        const Clock::time_point open = Clock::now();
        menu->popup(chooser->mapToGlobal(QPoint(20, 20)));
        const Clock::time_point limit = open + std::chrono::seconds(20);
        while (!painted) {
            QCoreApplication::processEvents();
            if (Clock::now() > limit)
                fail("the menu was never painted");
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - open).count());
        menu->hide();
        QCoreApplication::processEvents();
    }
    std::printf("menu.review_nouns %d\n", records.reviewCount(ItemKind::Noun));
    std::printf("menu.openings %zu\n", milliseconds.size());
    std::printf("menu.median_ms %.3f\n", median(milliseconds));
    std::printf("menu.worst_ms %.3f\n", *std::max_element(milliseconds.begin(), milliseconds.end()));
    std::fflush(stdout);
    std::_Exit(0);
}

// Opens the record from the chooser, as the program does a moment after the
// chooser is shown, and watches the windows' thread until the memory states
// are known: the longest time between two ticks of a 1 ms timer is the
// longest any frame would have waited.
void openRecord()
{
    // On every processor, as the program has them on a desktop.
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long processor = 0; processor < sysconf(_SC_NPROCESSORS_ONLN) && processor < CPU_SETSIZE; ++processor)
        CPU_SET(int(processor), &all);
    sched_setaffinity(0, sizeof all, &all);
    static Run run;
    toChooser(run);
    untilTheRecordIsOpened(run);
    RecordKeeper& records = run.program.records();
    static Clock::time_point lastTick;
    static double longestWait = 0;
    static auto* ticks = new QTimer;
    ticks->setTimerType(Qt::PreciseTimer);
    ticks->setInterval(1);
    QObject::connect(ticks, &QTimer::timeout, [] {
        const Clock::time_point now = Clock::now();
        longestWait = std::max(longestWait, std::chrono::duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
    });
    QTimer::singleShot(0, [&records] {
        ticks->start();
        lastTick = Clock::now();
        const Clock::time_point opening = lastTick;
        if (!records.ensureOpen())
            fail("the learning record cannot be opened");
        const Clock::time_point opened = Clock::now();
        if (records.statesKnown())
            fail("the record's memory states were up to date: nothing to work out");
        auto* watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, [&records, opening, opened] {
            if (!records.statesKnown()) {
                if (Clock::now() > opening + std::chrono::seconds(60))
                    fail("the memory states were never worked out");
                return;
            }
            const Clock::time_point known = Clock::now();
            long long answers = 0;
            for (const RecordedRun& each : records.runs())
                answers += each.answers;
            std::printf("open.answers %lld\n", answers);
            std::printf("open.ensure_ms %.3f\n", std::chrono::duration<double, std::milli>(opened - opening).count());
            std::printf("open.states_ms %.3f\n", std::chrono::duration<double, std::milli>(known - opening).count());
            std::printf("open.longest_wait_ms %.3f\n", longestWait);
            std::fflush(stdout);
            std::_Exit(0);
        });
        watch->start(0);
    });
}

void usage()
{
    std::fprintf(stderr, "usage: brelo_bench_driver --until splash|chooser | --all-windows | --latency [--draw-runs N]"
                         " | --answers [--speak] | --history N | --review-menu N | --open-record | --speech"
                         " | --first-sample N MONITOR   [--record FOLDER]\n");
    std::_Exit(64);
}

} // namespace

int main(int argc, char* argv[])
{
    enum class Mode {
        None, Splash, Chooser, AllWindows, Latency, Answers, History, ReviewMenu, OpenRecord, Speech, FirstSample
    };
    Mode mode = Mode::None;
    bool speak = false;
    int firstSampleRounds = 0;
    std::string monitorSource;
    int drawRunCount = 30;
    int historyOpenings = 0;
    int menuOpenings = 0;
    QString recordFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--until" && i + 1 < argc) {
            const std::string until = argv[++i];
            if (until == "splash")
                mode = Mode::Splash;
            else if (until == "chooser")
                mode = Mode::Chooser;
            else
                usage();
        } else if (arg == "--all-windows") {
            mode = Mode::AllWindows;
        } else if (arg == "--latency") {
            mode = Mode::Latency;
        } else if (arg == "--speech") {
            mode = Mode::Speech;
        } else if (arg == "--first-sample" && i + 2 < argc) {
            mode = Mode::FirstSample;
            firstSampleRounds = std::max(1, std::atoi(argv[++i]));
            monitorSource = argv[++i];
        } else if (arg == "--answers") {
            mode = Mode::Answers;
        } else if (arg == "--speak") {
            speak = true;
        } else if (arg == "--draw-runs" && i + 1 < argc) {
            drawRunCount = std::atoi(argv[++i]);
        } else if (arg == "--history" && i + 1 < argc) {
            mode = Mode::History;
            historyOpenings = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--review-menu" && i + 1 < argc) {
            mode = Mode::ReviewMenu;
            menuOpenings = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--open-record") {
            mode = Mode::OpenRecord;
        } else if (arg == "--record" && i + 1 < argc) {
            recordFolder = QString::fromLocal8Bit(argv[++i]);
        } else {
            usage();
        }
    }
    if ((mode == Mode::History || mode == Mode::ReviewMenu || mode == Mode::OpenRecord) && recordFolder.isEmpty())
        usage();
    if (mode == Mode::None || (speak && mode != Mode::Answers))
        usage();
    if (mode == Mode::Latency || mode == Mode::Answers || mode == Mode::History || mode == Mode::ReviewMenu
        || mode == Mode::OpenRecord || mode == Mode::Speech || mode == Mode::FirstSample)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // From here on as in main.
    choosePlatform();
    QApplication application(argc, argv);
    setDesktopIdentity();

    // After the names: they decide where settings would be looked for.
    if (!recordFolder.isEmpty())
        recordPlace = RecordPlace::inFolder(recordFolder);

    if (mode == Mode::Latency) {
        QTimer::singleShot(0, [drawRunCount] { latency(drawRunCount); });
        return QApplication::exec();
    }
    if (mode == Mode::Answers) {
        QTimer::singleShot(0, [speak] { answers(speak); });
        return QApplication::exec();
    }
    if (mode == Mode::History) {
        QTimer::singleShot(0, [historyOpenings] { history(historyOpenings); });
        return QApplication::exec();
    }
    if (mode == Mode::ReviewMenu) {
        QTimer::singleShot(0, [menuOpenings] { reviewMenu(menuOpenings); });
        return QApplication::exec();
    }
    if (mode == Mode::OpenRecord) {
        QTimer::singleShot(0, [] { openRecord(); });
        return QApplication::exec();
    }
    if (mode == Mode::Speech) {
        QTimer::singleShot(0, [] { speakingRuns(); });
        return QApplication::exec();
    }
    if (mode == Mode::FirstSample) {
        QTimer::singleShot(0, [firstSampleRounds, monitorSource] { firstSample(firstSampleRounds, monitorSource); });
        return QApplication::exec();
    }

    FirstPaint watch;
    application.installEventFilter(&watch);
    BoxFeedback feedback;
    RandomSource random;
    Program program(feedback, random, recordPlace);

    SplashWait splashWait;
    std::vector<Step> steps;
    if (mode == Mode::Splash) {
        steps.push_back({[&program] { startProgram(program); }, QStringLiteral("sobre")});
    } else if (mode == Mode::Chooser) {
        steps.push_back({[&program, &splashWait] {
                             startProgram(program);
                             splashWait.watch(program.sobre()->timer1());
                         },
                         QStringLiteral("alap")});
    } else {
        // Each window once, the chooser brought by the splash window's timer
        // as in a real start.
        steps.push_back({[&program] { startProgram(program); }, QStringLiteral("sobre")});
        steps.push_back({[] {}, QStringLiteral("alap")});
        steps.push_back({[&program] { program.alap()->findChild<QAction*>(QStringLiteral("mnuabout"))->trigger(); },
                         QStringLiteral("sobre")});
        steps.push_back({[&program] {
                             program.sobre()->okButton()->click();
                             program.openExercise(program.alap(), 1);
                         },
                         QStringLiteral("b09d1")});
        steps.push_back({[&program] { program.b09d1()->exercise4Clicked(); }, QStringLiteral("b09d4")});
    }
    runSteps(watch, steps, 0);
    return QApplication::exec();
}
