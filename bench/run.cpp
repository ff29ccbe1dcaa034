// The benchmark command. It builds nothing (building its target builds the
// programs it runs): it runs brelo_bench_bare, brelo_bench_driver and
// brelo_bench_history_data (found beside itself) as child processes, many
// times each and alternating so that they share the machine's noise, and
// prints a table of medians and ratios (each ratio the median of the rounds'
// ratios):
//
//   start-up   process start to the window shown: the child's whole life,
//              which ends at the window's first paint; the chooser run
//              includes the splash window's 800 ms timer, whose real wait
//              the driver reports and which is subtracted (the nominal
//              800 ms is shown too)
//   memory     peak resident set (ru_maxrss of wait4) of a run that opens
//              every window once, against a floor program that opens the
//              same windows with one label each (brelo_bench_floor), and
//              against the bare window
//   latency    one headless run of the driver's --latency mode: whole
//              extended runs answered right, the same runs with every item
//              missed once by a near-miss of the lesson's rules, and the time
//              the diagnosis of those wrong answers takes alone
//   features   what the learning record and speech cost an answer: the
//              driver's --answers runs without and with the feature (every
//              answer written to the record; "&Speak answers" on), the two
//              modes alternated round by round in one run, judged by the
//              ratio of their medians
//   history    a generated record of 10,000 runs (brelo_bench_history_data)
//              opened, its part on the user-interface thread and its check
//              for damage apart, then the history window opened from the
//              chooser; the history window once more with 100,000 runs
//   review     the review schedule with a simulated learner over 60 days,
//              against reviewing everything every day and against the rule
//              "latest run had a miss"; the memory states of every item of
//              the generated record worked out from all its answers
//              (brelo_bench_review); the chooser's Progress menu opened
//              with that record, its review counts made anew; a record of
//              about 1,000,000 answers without memory states opened from
//              the chooser, the windows' thread watched until the states
//              are known
//   rules      rule mastery with a simulated learner who breaks one rule:
//              when it stands out as the weakest, rule practice against word
//              review, the other rules; the mastery of every rule worked out
//              from a million answers (brelo_bench_rules)
//   speech     against a PulseAudio server of the benchmark's own with a
//              null sink: its cost per answer (above), on two processors, as
//              on the smallest desktop, and for comparison on the one
//              processor and on every processor; the driver's --speech
//              mode on two processors: the time from the Enter on a right
//              answer to the first samples handed to the sound server, for
//              words and for story sentences; then, on every processor, the
//              time from the Enter to the word's first sound heard at the
//              sink's monitor against the time from starting paplay on a
//              ready WAV file of the same word to the same, round by round
//              in one run
//
// The start-up runs are made twice, the second time with the learning record
// turned on in a temporary folder.
//
// Options: --runs N (rounds of the start-up and memory runs, at least 20;
// default 30; the features take 12 rounds); --raw also prints every run's figures; --short makes a few
// runs of every kind and judges no target: it only shows that every row
// still runs to the table (the test command runs it so).
//
// The children run with QT_QPA_PLATFORM=offscreen unless the environment sets
// a platform or has a display (then both on the platform the program would
// choose), and all on one processor but the speech runs.

#include "bench/median.h"
#include "kit/desktop.h"

#include <ftw.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using brelo::bench::median;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "brelo_bench: %s\n", what.c_str());
    std::exit(1);
}

std::string ownFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        fail("cannot find where brelo_bench lies");
    path[length] = '\0';
    std::string folder(path);
    return folder.substr(0, folder.rfind('/'));
}

// Date, processors, processor model and kernel, for the record of a run.
std::string machine()
{
    std::string model = "unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                model = line.substr(line.find_first_not_of(' ', colon + 1));
            break;
        }
    }
    utsname system{};
    uname(&system);
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    return std::string(date) + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " x " + model + ", Linux " +
           system.release;
}

struct Outcome {
    double milliseconds;
    long maxRssKiB;
};

// Starts `command` (found on the PATH when `searchPath`) with no input and
// its output thrown away, its standard output to `output` if given; 0, or
// the error of posix_spawn.
int spawn(const std::vector<std::string>& command, pid_t* child, int output = -1, bool searchPath = false,
          char** environment = environ)
{
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int error = (searchPath ? posix_spawnp : posix_spawn)(child, argv[0], &actions, nullptr, argv.data(),
                                                                 environment);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Runs one child from the moment before it is spawned to the moment it has
// been reaped. Its output goes to /dev/null, or to `output` if given.
Outcome runChild(const std::vector<std::string>& command, int output = -1)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = spawn(command, &child, output);
    if (error != 0)
        fail("cannot start " + command[0] + ": " + std::strerror(error));
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            fail("wait4 failed");
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& part : command)
            line += part + ' ';
        fail("child failed (status " + std::to_string(status) + "): " + line +
             "-- run it by hand to see its messages");
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

// A child's standard output, kept in an unlinked temporary file.
class Capture {
public:
    Capture()
    {
        char name[] = "/tmp/brelo_bench_XXXXXX";
        file_ = mkstemp(name);
        if (file_ < 0)
            fail("cannot make a temporary file");
        unlink(name);
    }
    ~Capture() { close(file_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Empties the file for the next child.
    int fresh()
    {
        if (ftruncate(file_, 0) != 0 || lseek(file_, 0, SEEK_SET) != 0)
            fail("cannot empty the temporary file");
        return file_;
    }
    std::string text() const
    {
        lseek(file_, 0, SEEK_SET);
        std::string all;
        char buffer[4096];
        ssize_t got;
        while ((got = read(file_, buffer, sizeof buffer)) > 0)
            all.append(buffer, std::size_t(got));
        return all;
    }

private:
    int file_;
};

// The "key value" lines of a driver's output.
std::map<std::string, double> parseFigures(const std::string& text)
{
    std::map<std::string, double> figures;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos)
            figures[line.substr(0, blank)] = std::strtod(line.c_str() + blank + 1, nullptr);
        at = end + 1;
    }
    return figures;
}

// Runs the driver in one of its headless modes and reads its figures.
std::map<std::string, double> driverFigures(const std::vector<std::string>& command)
{
    Capture output;
    runChild(command, output.fresh());
    return parseFigures(output.text());
}

// A new folder /tmp/brelo_bench_<what>_XXXXXX.
std::string temporaryFolder(const std::string& what)
{
    std::string name = "/tmp/brelo_bench_" + what + "_XXXXXX";
    if (!mkdtemp(name.data()))
        fail("cannot make a temporary folder");
    return name;
}

// Removes a folder with what it holds.
void removeFolder(const std::string& path)
{
    nftw(path.c_str(), [](const char* file, const struct stat*, int, FTW*) { return remove(file); }, 8,
         FTW_DEPTH | FTW_PHYS);
}

// Starts a command found on the PATH with its output thrown away; its
// process id, or -1 when it cannot be started.
pid_t spawnQuiet(const std::vector<std::string>& command, char** environment)
{
    pid_t child = -1;
    return spawn(command, &child, -1, true, environment) == 0 ? child : -1;
}

int waitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PulseAudio server of the benchmark's own, on a socket in a temporary
// folder, with one null sink; stopped and removed at the end.
class SoundServer {
public:
    SoundServer()
        : folder_(temporaryFolder("sound"))
        , address_("unix:" + folder_ + "/native")
    {
        std::vector<std::string> environment;
        for (char** each = environ; *each; ++each) {
            const std::string entry = *each;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 && entry.rfind("PULSE_", 0) != 0)
                environment.push_back(entry);
        }
        for (const char* variable : {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME="})
            environment.push_back(variable + folder_);
        std::vector<char*> pointers;
        for (std::string& entry : environment)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
        server_ = spawnQuiet({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                              "--disable-shm=yes", "--system=no", "-F", "/dev/null",
                              "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder_ + "/native",
                              "--load=module-null-sink sink_name=bench"},
                             pointers.data());
        for (int tries = 0; server_ > 0 && tries < 400; ++tries) {
            const pid_t ask = spawnQuiet({"pactl", "-s", address_, "info"}, environ);
            if (ask > 0 && waitFor(ask) == 0) {
                ready_ = true;
                break;
            }
            usleep(50000);
        }
    }
    ~SoundServer()
    {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitFor(server_);
        }
        removeFolder(folder_);
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }
    // The monitor source of its sink.
    static std::string monitor() { return "bench.monitor"; }

private:
    std::string folder_;
    std::string address_;
    pid_t server_ = -1;
    bool ready_ = false;
};

// A temporary folder in which the learning record is turned on, as a
// learner's "Remember my progress" leaves it; removed with what it holds.
class RecordFolder {
public:
    RecordFolder()
        : path_(temporaryFolder("record"))
    {
        std::ofstream settings(path_ + "/settings.conf");
        settings << "[progress]\nremember=true\n";
        if (!settings)
            fail("cannot write " + path_ + "/settings.conf");
    }
    ~RecordFolder() { removeFolder(path_); }
    RecordFolder(const RecordFolder&) = delete;
    RecordFolder& operator=(const RecordFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file() const { return path_ + "/record.sqlite"; }

private:
    std::string path_;
};

double figure(const std::map<std::string, double>& figures, const std::string& key)
{
    const auto found = figures.find(key);
    if (found == figures.end())
        fail("a driver run did not report " + key);
    return found->second;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct Row {
    std::string measure;
    std::string value;
    std::string target;
    std::string verdict; // "ok", "NOT", or empty for a figure without target or a short run
};

// How much a run of the benchmark does: the full run whose figures the
// README quotes, or the short one of the test command, which only shows that
// every row runs. A row takes its sizes from here (or from scaled()) and its
// verdict from verdict(), so that the short run runs it too, cheaply.
struct Extent {
    bool brief = false;
    int rounds = 30;       // of the start-up and memory runs
    int warmUpRounds = 2;  // before them, not counted
    int drawRuns = 30;     // seeded extended 1a runs for the redraw count
    int featureRounds = 12; // of each feature's runs without and with it
    int historyRuns = 10000;
    int largeHistoryRuns = 100000;
    int historyOpenings = 11;
    int statelessRuns = 13400; // about 1,000,000 answers

    static Extent shortRun()
    {
        Extent extent;
        extent.brief = true;
        extent.rounds = 3;
        extent.warmUpRounds = 0;
        extent.drawRuns = 2;
        extent.featureRounds = 1;
        extent.historyRuns = 200;
        extent.largeHistoryRuns = 400;
        extent.historyOpenings = 2;
        extent.statelessRuns = 200;
        return extent;
    }

    int scaled(int full, int inShortRun) const { return brief ? inShortRun : full; }
    // "ok" or "NOT" against a target; nothing in a short run, whose few runs
    // say nothing about a target.
    std::string verdict(bool holds) const
    {
        if (brief)
            return std::string();
        return holds ? "ok" : "NOT";
    }
};

void printTable(const std::vector<Row>& rows)
{
    std::size_t widths[3] = {7, 5, 6};
    for (const Row& row : rows) {
        widths[0] = std::max(widths[0], row.measure.size());
        widths[1] = std::max(widths[1], row.value.size());
        widths[2] = std::max(widths[2], row.target.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        std::printf("| %-*s | %*s | %-*s | %-3s |\n", int(widths[0]), a.c_str(), int(widths[1]), b.c_str(),
                    int(widths[2]), c.c_str(), d.c_str());
    };
    line("Measure", "Value", "Target", "");
    std::printf("|%s|%s:|%s|-----|\n", std::string(widths[0] + 2, '-').c_str(),
                std::string(widths[1] + 1, '-').c_str(), std::string(widths[2] + 2, '-').c_str());
    for (const Row& row : rows)
        line(row.measure, row.value, row.target, row.verdict);
}

std::string percent(double share)
{
    return fixed(100.0 * share, 1) + " %";
}

// The review schedule's rows: the simulated learner's figures and the cost
// of the memory states of the generated record of `runs` runs.
void addReviewRows(std::vector<Row>& rows, const std::map<std::string, double>& review, const std::string& runs,
                   const std::function<std::string(bool)>& verdict)
{
    const double target = figure(review, "review.target");
    const std::string learner = "simulated learner, " + fixed(figure(review, "review.items"), 0) + " items, " +
                                fixed(figure(review, "review.days"), 0) + " days";
    const double recalled = figure(review, "review.schedule.recalled_share");
    rows.push_back({"review schedule, " + learner + ": reviewed items recalled", percent(recalled),
                    percent(target) + " +/- 5 points", verdict(std::fabs(recalled - target) <= 0.05)});
    const double reviews = figure(review, "review.schedule.reviews");
    const double everything = figure(review, "review.everything.reviews");
    rows.push_back({"  its reviews after day 0 (everything every day: " + fixed(everything, 0) + ")",
                    fixed(reviews, 0) + " = " + percent(reviews / everything), "<= 25 %",
                    verdict(reviews <= 0.25 * everything)});
    const double missed = figure(review, "review.missed.reviews");
    rows.push_back({"  the rule \"latest run had a miss\" for the same recall (whole lesson every " +
                        fixed(figure(review, "review.missed.whole_lesson_every"), 0) + " days)",
                    fixed(missed, 0) + " reviews", "more than " + fixed(reviews, 0), verdict(missed > reviews)});
    rows.push_back({"  learner's recall, mean of the days: schedule / everything / that rule",
                    percent(figure(review, "review.schedule.learner_recall")) + " / " +
                        percent(figure(review, "review.everything.learner_recall")) + " / " +
                        percent(figure(review, "review.missed.learner_recall")),
                    "", ""});
    rows.push_back({"  a learner whose memory only doubles at a recall: reviewed items recalled",
                    percent(figure(review, "review.doubling.recalled_share")), "", ""});
    const std::string states = "memory states of every item from " + fixed(figure(review, "states.answers"), 0) +
                               " answers (" + runs + " runs)";
    const double statesMedian = figure(review, "states.median_ms");
    rows.push_back({states + ": median", fixed(statesMedian, 1) + " ms", "< 100 ms", verdict(statesMedian < 100)});
    rows.push_back({states + ": worst", fixed(figure(review, "states.worst_ms"), 1) + " ms", "", ""});
}

// The rows of rule mastery: the simulated learner who breaks vowel harmony
// and the cost over a million answers.
void addRuleRows(std::vector<Row>& rows, const std::map<std::string, double>& rules,
                 const std::function<std::string(bool)>& verdict)
{
    const double p99 = figure(rules, "rules.weakest_from.p99");
    rows.push_back({"rule mastery, " + fixed(figure(rules, "rules.learners"), 0) +
                        " learners breaking vowel harmony: weakest from answer (median)",
                    fixed(figure(rules, "rules.weakest_from.median"), 0), "", ""});
    rows.push_back({"  the same for 99 % of them / for the last",
                    fixed(p99, 0) + " / " + fixed(figure(rules, "rules.weakest_from.worst"), 0), "99 % <= 15",
                    verdict(p99 <= 15)});
    rows.push_back({"  weakest at the 15th answer: sides traced apart / each rule as a whole",
                    percent(figure(rules, "rules.sides.weakest_at_15")) + " / " +
                        percent(figure(rules, "rules.whole.weakest_at_15")),
                    "", ""});
    rows.push_back({"  read mastered from the 15th answer on, not yet known: sides apart / whole",
                    percent(figure(rules, "rules.sides.mastered_from_15")) + " / " +
                        percent(figure(rules, "rules.whole.mastered_from_15")),
                    "", ""});
    const double practice = figure(rules, "rules.practice.answers_median");
    const double review = figure(rules, "rules.review.answers_median");
    rows.push_back({"  answers to mastered and known in " + fixed(figure(rules, "rules.days"), 0) +
                        " days: rule practice / word review (median)",
                    fixed(practice, 1) + " / " + fixed(review, 1), "practice fewer", verdict(practice < review)});
    rows.push_back({"  learners who needed fewer answers: rule practice / word review",
                    fixed(figure(rules, "rules.practice.fewer"), 0) + " / " + fixed(figure(rules, "rules.review.fewer"), 0),
                    "", ""});
    rows.push_back({"  learners shown it mastered before they knew it: rule practice / word review",
                    fixed(figure(rules, "rules.practice.falsely_mastered"), 0) + " / " +
                        fixed(figure(rules, "rules.review.falsely_mastered"), 0),
                    "", ""});
    const double atEnd = figure(rules, "rules.practice.others_at_end") / figure(rules, "rules.learners");
    rows.push_back({"  other rules mastered after the first run: still so after rule practice",
                    percent(atEnd), ">= 99 %", verdict(atEnd >= 0.99)});
    rows.push_back({"  the same at every answer; the lowest any of them fell to",
                    percent(figure(rules, "rules.practice.others_stayed") / figure(rules, "rules.learners")) + "; " +
                        percent(figure(rules, "rules.practice.others_lowest.worst")),
                    "", ""});
    const std::string cost = "mastery of every rule from " + fixed(figure(rules, "mastery.answers"), 0) + " answers";
    const double costMedian = figure(rules, "mastery.median_ms");
    rows.push_back({cost + ": median", fixed(costMedian, 1) + " ms", "< 50 ms", verdict(costMedian < 50)});
    rows.push_back({cost + ": worst", fixed(figure(rules, "mastery.worst_ms"), 1) + " ms", "", ""});
}

// The answer latency without and with a feature: the same child run in the
// two modes (`command(false)` and `command(true)`), alternated round by
// round, each round in the other order than the one before, so that a slow
// minute of the shared machine slows both alike.
struct SideBySide {
    int rounds = 0;
    // By mode (0 without, 1 with), by exercise: each run's median, and the
    // worst answer of all runs.
    std::map<std::string, std::vector<double>> medians[2];
    std::map<std::string, double> worst[2];

    double medianOf(bool on, const std::string& exercise) const { return median(medians[on].at(exercise)); }
    double ratio(const std::string& exercise) const { return medianOf(true, exercise) / medianOf(false, exercise); }
};

SideBySide sideBySide(int rounds, const std::function<std::vector<std::string>(bool on)>& command,
                      const std::vector<std::string>& exercises)
{
    SideBySide result;
    result.rounds = rounds;
    for (int round = 0; round < rounds; ++round) {
        for (const bool on : {round % 2 == 1, round % 2 == 0}) {
            const std::map<std::string, double> figures = driverFigures(command(on));
            for (const std::string& exercise : exercises) {
                const std::string key = "latency." + exercise;
                result.medians[on][exercise].push_back(figure(figures, key + ".median_ms"));
                result.worst[on][exercise] = std::max(result.worst[on][exercise], figure(figures, key + ".worst_ms"));
            }
        }
    }
    return result;
}

// A feature may add at most half of what an answer takes without it.
constexpr double featureRatioTarget = 1.5;

// The rows of one feature's cost for `exercise`: the two medians, their
// ratio (judged) and the worst answer with the feature.
void addSideBySideRows(std::vector<Row>& rows, const SideBySide& runs, const std::string& exercise,
                       const std::string& feature, const std::string& where,
                       const std::function<std::string(bool)>& verdict)
{
    const double off = runs.medianOf(false, exercise);
    const double on = runs.medianOf(true, exercise);
    rows.push_back({"answer latency " + exercise + " extended, " + feature + " off / on" + where + ": medians of " +
                        std::to_string(runs.rounds) + " rounds",
                    fixed(off, 3) + " / " + fixed(on, 3) + " ms", "", ""});
    rows.push_back({"  " + feature + " on / off: ratio of the medians (" + fixed(on - off, 3) + " ms an answer)",
                    fixed(runs.ratio(exercise), 2), "<= " + fixed(featureRatioTarget, 2),
                    verdict(runs.ratio(exercise) <= featureRatioTarget)});
    const double worst = runs.worst[1].at(exercise);
    rows.push_back({"  " + feature + " on: worst answer of the rounds", fixed(worst, 3) + " ms", "< 10 ms",
                    verdict(worst < 10.0)});
}

} // namespace

int main(int argc, char* argv[])
{
    Extent extent;
    std::optional<int> rounds;
    bool raw = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--raw") == 0) {
            raw = true;
        } else if (std::strcmp(argv[i], "--short") == 0) {
            extent = Extent::shortRun();
        } else {
            std::fprintf(stderr, "usage: brelo_bench [--runs N] [--raw] [--short]   (N >= 20)\n");
            return 64;
        }
    }
    if (rounds) {
        if (extent.brief)
            fail("--runs and --short do not go together");
        if (*rounds < 20)
            fail("--runs must be at least 20");
        extent.rounds = *rounds;
    }

    const std::string folder = ownFolder();
    const std::string bare = folder + "/brelo_bench_bare";
    const std::string floor = folder + "/brelo_bench_floor";
    const std::string driver = folder + "/brelo_bench_driver";
    const std::string historyData = folder + "/brelo_bench_history_data";
    const std::string review = folder + "/brelo_bench_review";
    const std::string rules = folder + "/brelo_bench_rules";
    for (const std::string& program : {bare, floor, driver, historyData, review, rules}) {
        if (access(program.c_str(), X_OK) != 0)
            fail(program + " is missing: build the target brelo_bench, which builds every program it runs");
    }
    const RecordFolder startRecord;
    // Started before the runs are kept on one processor, so that the sound
    // server runs where the system puts it, as on a desktop.
    const SoundServer soundServer;

    // All runs on one processor, the one this command started on: a child
    // that lands on a processor that has been idle starts a third slower,
    // which would be noise of the machine, not of the program.
    cpu_set_t everyProcessor;
    CPU_ZERO(&everyProcessor);
    sched_getaffinity(0, sizeof everyProcessor, &everyProcessor);
    const int processor = sched_getcpu();
    // That one and the next one the command may use, for speech.
    cpu_set_t twoProcessors;
    CPU_ZERO(&twoProcessors);
    if (processor >= 0) {
        CPU_SET(processor, &twoProcessors);
        for (int k = 1; k < CPU_SETSIZE; ++k) {
            const int other = (processor + k) % CPU_SETSIZE;
            if (CPU_ISSET(other, &everyProcessor)) {
                CPU_SET(other, &twoProcessors);
                break;
            }
        }
    }
    if (processor >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            std::fprintf(stderr, "brelo_bench: cannot keep the runs on one processor; the figures will be noisier\n");
    }

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                         (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    if ((!platform || !*platform) && !display)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else
        // The program's own choice, for the bare window too, so that both
        // run on the same platform.
        brelo::choosePlatform();
    platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("%s\n", machine().c_str());
    std::printf("Qt platform of the start-up and memory runs: %s; %d rounds on processor %d\n",
                platform && *platform ? platform : "the desktop's", extent.rounds, processor);
    if (extent.brief)
        std::printf("Short run: a few runs of each kind, no target judged (scripts/bench for the figures)\n");
    std::fflush(stdout);

    // The kinds of run, alternated; each round starts one further along so
    // that none always follows the same other.
    const std::vector<std::vector<std::string>> kinds = {
        {bare},
        {driver, "--until", "splash"},
        {driver, "--until", "chooser"},
        {driver, "--all-windows"},
        {driver, "--until", "splash", "--record", startRecord.path()},
        {driver, "--until", "chooser", "--record", startRecord.path()},
        {floor},
    };
    const std::size_t chooserKind = 2;
    const std::size_t allWindowsKind = 3;
    const std::size_t recordedSplashKind = 4;
    const std::size_t recordedChooserKind = 5;
    const std::size_t floorKind = 6;
    std::vector<std::vector<Outcome>> outcomes(kinds.size());
    std::vector<double> splashWaits;
    // Each chooser run's life less its timer's wait, by kind.
    std::map<std::size_t, std::vector<double>> chooserWork;
    Capture output;
    // The first rounds warm the caches and are not counted.
    for (int round = -extent.warmUpRounds; round < extent.rounds; ++round) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const std::size_t kind = (k + std::size_t(round + extent.warmUpRounds)) % kinds.size();
            const bool chooser = kind == chooserKind || kind == recordedChooserKind;
            const Outcome outcome = runChild(kinds[kind], chooser ? output.fresh() : -1);
            if (round < 0)
                continue;
            outcomes[kind].push_back(outcome);
            if (chooser) {
                const double wait = figure(parseFigures(output.text()), "splash_wait_ms");
                if (kind == chooserKind)
                    splashWaits.push_back(wait);
                chooserWork[kind].push_back(outcome.milliseconds - wait);
            }
        }
    }
    auto medianTime = [&](std::size_t kind) {
        std::vector<double> values;
        for (const Outcome& o : outcomes[kind])
            values.push_back(o.milliseconds);
        return median(values);
    };
    auto medianRss = [&](std::size_t kind) {
        std::vector<double> values;
        for (const Outcome& o : outcomes[kind])
            values.push_back(double(o.maxRssKiB));
        return median(values);
    };

    if (raw) {
        // Every counted run, in the order of the rounds.
        const char* names[] = {"bare", "splash", "chooser", "all-windows", "rec. splash", "rec. chooser", "floor"};
        static_assert(std::size(names) == 7);
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            std::printf("%-12s ms: ", names[kind]);
            for (const Outcome& o : outcomes[kind])
                std::printf(" %.1f", o.milliseconds);
            std::printf("\n%-12s KiB:", names[kind]);
            for (const Outcome& o : outcomes[kind])
                std::printf(" %ld", o.maxRssKiB);
            std::printf("\n");
        }
        std::printf("%-12s ms: ", "splash wait");
        for (double wait : splashWaits)
            std::printf(" %.1f", wait);
        std::printf("\n");
    }

    const double bareTime = medianTime(0);
    const double splashTime = medianTime(1);
    const double chooserLessNominal = medianTime(chooserKind) - 800.0;
    const double chooserTime = median(chooserWork[chooserKind]);
    const double splashWait = median(splashWaits);
    const double bareRss = medianRss(0);
    const double allRss = medianRss(allWindowsKind);
    const double floorRss = medianRss(floorKind);

    // The ratios are medians of the rounds' own ratios: the runs of one
    // round follow each other within a second, so a machine that is busier
    // for a while slows both sides of a ratio alike.
    std::vector<double> splashRatios, chooserRatios, memoryRatios, floorRatios, recordedSplashRatios,
        recordedChooserRatios;
    for (std::size_t round = 0; round < outcomes[0].size(); ++round) {
        const Outcome& bareRun = outcomes[0][round];
        splashRatios.push_back(outcomes[1][round].milliseconds / bareRun.milliseconds);
        chooserRatios.push_back(chooserWork[chooserKind][round] / bareRun.milliseconds);
        memoryRatios.push_back(double(outcomes[allWindowsKind][round].maxRssKiB) / double(bareRun.maxRssKiB));
        floorRatios.push_back(double(outcomes[allWindowsKind][round].maxRssKiB)
                              / double(outcomes[floorKind][round].maxRssKiB));
        recordedSplashRatios.push_back(outcomes[recordedSplashKind][round].milliseconds / bareRun.milliseconds);
        recordedChooserRatios.push_back(chooserWork[recordedChooserKind][round] / bareRun.milliseconds);
    }
    const double splashRatio = median(splashRatios);
    const double chooserRatio = median(chooserRatios);
    const double memoryRatio = median(memoryRatios);
    const double floorRatio = median(floorRatios);
    const double recordedSplashRatio = median(recordedSplashRatios);
    const double recordedChooserRatio = median(recordedChooserRatios);

    const std::map<std::string, double> latency =
        driverFigures({driver, "--latency", "--draw-runs", std::to_string(extent.drawRuns)});
    // The record's cost: every on-run writes a record of its own.
    std::unique_ptr<RecordFolder> answersRecord;
    const SideBySide recording = sideBySide(
        extent.featureRounds,
        [&](bool on) {
            answersRecord = std::make_unique<RecordFolder>();
            std::vector<std::string> command{driver, "--answers"};
            if (on)
                command.insert(command.end(), {"--record", answersRecord->path()});
            return command;
        },
        {"1a", "2"});
    answersRecord.reset();
    const RecordFolder historyRecord;
    runChild({historyData, historyRecord.file(), std::to_string(extent.historyRuns)});
    const std::map<std::string, double> history = driverFigures(
        {driver, "--history", std::to_string(extent.historyOpenings), "--record", historyRecord.path()});
    std::map<std::string, double> largeHistory;
    // A record ten times as long, for the history window only.
    {
        const RecordFolder largeRecord;
        runChild({historyData, largeRecord.file(), std::to_string(extent.largeHistoryRuns)});
        largeHistory = driverFigures(
            {driver, "--history", std::to_string(extent.historyOpenings), "--record", largeRecord.path()});
    }
    const std::map<std::string, double> reviewFigures = driverFigures(
        {review, "--rounds", std::to_string(extent.scaled(5, 1)), "--record", historyRecord.file()});
    const std::map<std::string, double> ruleFigures = driverFigures(
        {rules, "--learners", std::to_string(extent.scaled(1000, 50)), "--rounds", std::to_string(extent.scaled(5, 1))});
    const std::map<std::string, double> menu = driverFigures(
        {driver, "--review-menu", std::to_string(extent.scaled(21, 2)), "--record", historyRecord.path()});
    // A long record without memory states, as an older version's is, opened
    // from the chooser.
    const RecordFolder statelessRecord;
    runChild({historyData, statelessRecord.file(), std::to_string(extent.statelessRuns), "--without-states"});
    const std::map<std::string, double> opening =
        driverFigures({driver, "--open-record", "--record", statelessRecord.path()});
    // Speech on two processors, as on the smallest desktop, where the
    // synthesis thread and the sound process work beside the windows'
    // thread; for comparison on the one processor, where they take turns
    // with it, and on every processor of the machine, where other programs
    // run too on a shared one.
    std::map<std::string, double> speech, firstSound;
    SideBySide speakingOnOne, speaking, speakingOnEvery;
    if (soundServer.ready()) {
        setenv("PULSE_SERVER", soundServer.address().c_str(), 1);
        const auto speakingCommand = [&driver](bool on) {
            std::vector<std::string> command{driver, "--answers"};
            if (on)
                command.push_back("--speak");
            return command;
        };
        speakingOnOne = sideBySide(extent.featureRounds, speakingCommand, {"1a"});
        sched_setaffinity(0, sizeof twoProcessors, &twoProcessors);
        speaking = sideBySide(extent.featureRounds, speakingCommand, {"1a"});
        speech = driverFigures({driver, "--speech"});
        sched_setaffinity(0, sizeof everyProcessor, &everyProcessor);
        speakingOnEvery = sideBySide(extent.featureRounds, speakingCommand, {"1a"});
        firstSound = driverFigures(
            {driver, "--first-sample", std::to_string(extent.scaled(24, 2)), SoundServer::monitor()});
        unsetenv("PULSE_SERVER");
    }

    auto verdict = [&extent](bool holds) { return extent.verdict(holds); };
    std::vector<Row> rows;
    rows.push_back({"start-up: bare window shown", fixed(bareTime, 1) + " ms", "", ""});
    rows.push_back({"start-up: splash shown", fixed(splashTime, 1) + " ms", "", ""});
    rows.push_back({"start-up: chooser shown - 800 ms", fixed(chooserLessNominal, 1) + " ms", "", ""});
    rows.push_back({"splash timer's real wait (800 ms set)", fixed(splashWait, 1) + " ms", "800 +/- 10 ms",
                    verdict(std::fabs(splashWait - 800.0) <= 10.0)});
    rows.push_back({"start-up: chooser shown - that wait", fixed(chooserTime, 1) + " ms", "", ""});
    rows.push_back({"start-up ratio: splash / bare", fixed(splashRatio, 2), "<= 1.15", verdict(splashRatio <= 1.15)});
    rows.push_back(
        {"start-up ratio: chooser / bare", fixed(chooserRatio, 2), "<= 1.15", verdict(chooserRatio <= 1.15)});
    rows.push_back({"start-up ratio, recording on: splash / bare", fixed(recordedSplashRatio, 2), "<= 1.15",
                    verdict(recordedSplashRatio <= 1.15)});
    rows.push_back({"start-up ratio, recording on: chooser / bare", fixed(recordedChooserRatio, 2), "<= 1.15",
                    verdict(recordedChooserRatio <= 1.15)});
    rows.push_back({"peak memory: floor, the same windows with a label each", fixed(floorRss / 1024.0, 1) + " MiB",
                    "", ""});
    rows.push_back({"peak memory: every window once", fixed(allRss / 1024.0, 1) + " MiB", "", ""});
    rows.push_back({"peak memory ratio to the floor", fixed(floorRatio, 2), "<= 1.3", verdict(floorRatio <= 1.3)});
    rows.push_back({"  peak memory: bare window; ratio to it", fixed(bareRss / 1024.0, 1) + " MiB; " +
                    fixed(memoryRatio, 2), "", ""});
    for (const char* exercise : {"1a", "2"}) {
        const std::string key = std::string("latency.") + exercise;
        const std::string name = std::string("answer latency ") + exercise + " extended (" +
                                 fixed(figure(latency, key + ".samples"), 0) + " answers)";
        const double med = figure(latency, key + ".median_ms");
        const double worst = figure(latency, key + ".worst_ms");
        rows.push_back({name + ": median", fixed(med, 3) + " ms", "< 2 ms", verdict(med < 2.0)});
        rows.push_back({name + ": worst", fixed(worst, 3) + " ms", "< 10 ms", verdict(worst < 10.0)});
    }
    for (const char* exercise : {"1a", "2"})
        addSideBySideRows(rows, recording, exercise, "record", "", verdict);
    for (const char* exercise : {"1a", "2"}) {
        const std::string key = std::string("missed.") + exercise;
        const std::string name = std::string("answer latency ") + exercise + " extended, every item missed once (" +
                                 fixed(figure(latency, key + ".samples"), 0) + " answers)";
        const double med = figure(latency, key + ".median_ms");
        const double worst = figure(latency, key + ".worst_ms");
        rows.push_back({name + ": median", fixed(med, 3) + " ms", "< 2 ms", verdict(med < 2.0)});
        rows.push_back({name + ": worst", fixed(worst, 3) + " ms", "< 10 ms", verdict(worst < 10.0)});
        rows.push_back({std::string("  its wrong answers (") + fixed(figure(latency, key + ".wrong_samples"), 0) +
                            "): median",
                        fixed(figure(latency, key + ".wrong_median_ms"), 3) + " ms", "", ""});
        const double diagnosis = figure(latency, key + ".diagnosis_median_ms");
        const double diagnosisWorst = figure(latency, key + ".diagnosis_worst_ms");
        rows.push_back({std::string("diagnosis of a wrong answer in ") + exercise + ": median",
                        fixed(diagnosis, 4) + " ms", "< 1 ms", verdict(diagnosis < 1.0)});
        rows.push_back({std::string("diagnosis of a wrong answer in ") + exercise + ": worst",
                        fixed(diagnosisWorst, 4) + " ms", "< 1 ms", verdict(diagnosisWorst < 1.0)});
    }
    if (soundServer.ready()) {
        addSideBySideRows(rows, speaking, "1a", "Speak answers", ", two processors", verdict);
        for (const auto& [runs, where] : {std::pair{&speakingOnOne, "one processor"},
                                          std::pair{&speakingOnEvery, "every processor"}})
            rows.push_back({std::string("  the same on ") + where + ": medians off / on, ratio",
                            fixed(runs->medianOf(false, "1a"), 3) + " / " + fixed(runs->medianOf(true, "1a"), 3) +
                                " ms, " + fixed(runs->ratio("1a"), 2),
                            "", ""});
        for (const auto& [what, target] : {std::pair<std::string, double>{"word", 80}, {"sentence", 200}}) {
            const std::string key = "sound." + what;
            const std::string delayName = "Enter to first sample at the sound server, " +
                                      std::string(what == "word" ? "word" : "story sentence") + " (" +
                                      fixed(figure(speech, key + ".samples"), 0) + "): ";
            const double delay = figure(speech, key + ".median_ms");
            rows.push_back({delayName + "median", fixed(delay, 1) + " ms", "< " + fixed(target, 0) + " ms",
                            verdict(delay < target)});
            rows.push_back({delayName + "worst", fixed(figure(speech, key + ".worst_ms"), 1) + " ms", "", ""});
        }
        const double enter = figure(firstSound, "first.enter.median_ms");
        const double paplay = figure(firstSound, "first.paplay.median_ms");
        const double floorRatio = enter / paplay;
        rows.push_back({"first sound heard: Enter / paplay of a ready WAV file, same word and server (" +
                            fixed(figure(firstSound, "first.rounds"), 0) + " rounds): ratio of medians",
                        fixed(floorRatio, 2), "<= 1.3", verdict(floorRatio <= 1.3)});
        rows.push_back({"  Enter to the word's first sound heard: median / worst",
                        fixed(enter, 1) + " / " + fixed(figure(firstSound, "first.enter.worst_ms"), 1) + " ms", "",
                        ""});
        rows.push_back({"  paplay started to the same: median / worst",
                        fixed(paplay, 1) + " / " + fixed(figure(firstSound, "first.paplay.worst_ms"), 1) + " ms", "",
                        ""});
    } else {
        rows.push_back({"speech: no sound server could be started (pulseaudio, pactl)", "-", "", ""});
    }
    using HistoryTarget = std::pair<const std::map<std::string, double>*, double>;
    for (const auto& [figures, target] : {HistoryTarget{&history, 50.0}, HistoryTarget{&largeHistory, 150.0}}) {
        const double historyMedian = figure(*figures, "history.median_ms");
        const std::string historyName = "history window, " + fixed(figure(*figures, "history.runs"), 0) +
                                        " runs (" + fixed(figure(*figures, "history.openings"), 0) + " openings)";
        rows.push_back({historyName + ": median", fixed(historyMedian, 1) + " ms", "< " + fixed(target, 0) + " ms",
                        verdict(historyMedian < target)});
        rows.push_back({historyName + ": worst", fixed(figure(*figures, "history.worst_ms"), 1) + " ms", "", ""});
        rows.push_back({"  of it, reading the runs and the items missed most from the record",
                        fixed(figure(*figures, "history.read_ms"), 1) + " ms", "", ""});
        rows.push_back({"  of it, reading the Rules part: the mastery and the latest mistakes with each rule",
                        fixed(figure(*figures, "history.rules_read_ms"), 1) + " ms", "", ""});
    }
    const double recordOpening = figure(history, "history.open_ms");
    rows.push_back({"record of " + fixed(figure(history, "history.runs"), 0) + " runs opened: user-interface thread",
                    fixed(recordOpening, 1) + " ms", "< 16 ms", verdict(recordOpening < 16.0)});
    rows.push_back({"  then its check for damage, on a thread of its own",
                    fixed(figure(history, "history.check_ms"), 1) + " ms", "", ""});
    addReviewRows(rows, reviewFigures, fixed(figure(history, "history.runs"), 0), verdict);
    const double menuMedian = figure(menu, "menu.median_ms");
    const std::string menuName = "Progress menu with the review counts, " + fixed(figure(history, "history.runs"), 0) +
                                 " runs (" + fixed(figure(menu, "menu.openings"), 0) + " openings)";
    rows.push_back({menuName + ": median", fixed(menuMedian, 1) + " ms", "< 50 ms", verdict(menuMedian < 50.0)});
    rows.push_back({menuName + ": worst", fixed(figure(menu, "menu.worst_ms"), 1) + " ms", "", ""});
    const double longestWait = figure(opening, "open.longest_wait_ms");
    rows.push_back({"record of " + fixed(figure(opening, "open.answers"), 0) +
                        " answers, no memory states, opened: windows' thread's longest wait",
                    fixed(longestWait, 1) + " ms", "< 16 ms", verdict(longestWait < 16.0)});
    const double statesTime = figure(opening, "open.states_ms");
    rows.push_back({"  its memory states known, worked out off that thread", fixed(statesTime, 1) + " ms",
                    "< 100 ms", verdict(statesTime < 100.0)});
    addRuleRows(rows, ruleFigures, verdict);
    const double expected = figure(latency, "draws.1a.expected");
    const double expectedSd = figure(latency, "draws.1a.expected_sd");
    const double runs = figure(latency, "draws.1a.runs");
    const double mean = figure(latency, "draws.1a.mean");
    rows.push_back({"redraw attempts, one extended 1a run", fixed(figure(latency, "draws.1a.one_run"), 0),
                    "155*H(155) = " + fixed(expected, 1) + " (sd " + fixed(expectedSd, 0) + ")", ""});
    // The mean of n runs lies within three standard errors of the
    // expectation unless the draw is biased.
    const double standardError = expectedSd / std::sqrt(runs);
    rows.push_back({"redraw attempts, mean of " + fixed(runs, 0) + " more runs", fixed(mean, 1),
                    fixed(expected, 1) + " +/- " + fixed(3 * standardError, 1),
                    verdict(std::fabs(mean - expected) <= 3 * standardError)});

    std::printf("\n");
    printTable(rows);
    return 0;
}
