// brelo_soak --seed N --events M [--trace] [--sound-server]
//
// Runs the whole program headless under a seeded random learner for M
// events and checks the program after every one. A failure prints the seed,
// the event number and the last events, and exits non-zero; the same seed
// and event count replay it. Speech has no sound server, unless
// --sound-server starts one of the soak's own (PulseAudio with a null sink).

#include "soak.h"
#include "sound/pulseserver.h"

#include <QApplication>
#include <QByteArray>
#include <QMap>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using namespace brelo::soak;

constexpr int hangSeconds = 20;

std::uint64_t soakSeed = 0;
EventLog* soakLog = nullptr;
// Options besides seed and events that a replay must repeat.

// The first line of a crash report, made once: a signal handler can write
// it but must not build it.
char crashHeader[256];

// Only write and strlen on buffers filled beforehand: the crash may have struck while a lock or
// the heap was held, and stdio or an allocation could then block here for ever.
[[maybe_unused]] void writeCrashReport()
{
    ssize_t written = write(STDERR_FILENO, crashHeader, std::strlen(crashHeader));
    if (soakLog)
        written = write(STDERR_FILENO, soakLog->snapshot(), std::strlen(soakLog->snapshot()));
    (void)written;
}

#if !defined(__SANITIZE_ADDRESS__)
void onFatalSignal(int signal)
{
    writeCrashReport();
    // With the default action back, raising the signal again ends the process by that signal, so
    // the caller sees the true cause of death and not a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// The steady clock, because a change of the system's time must neither fake a hang nor hide one.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Aborts the run when one event takes longer than hangSeconds.
class Watchdog {
public:
    Watchdog()
        : thread_([this] { watch(); })
    {
    }
    ~Watchdog()
    {
        // Joining is required, since destroying a joinable std::thread terminates the process. It
        // waits at most for the rest of one 200 ms sleep.
        stop_ = true;
        thread_.join();
    }
    void begin() { started_ = nowMs(); }
    void end() { started_ = -1; }

private:
    // Polls on a thread of its own, as the main thread is the one that may be stuck. Looking every
    // 200 ms, it reports a hang about 20 to 20.2 s after begin().
    void watch()
    {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Read once into a local: if end() stored -1 between the test and the subtraction, the
            // difference would become the whole clock value and pass for a hang.
            const long long started = started_;
            if (started >= 0 && nowMs() - started > hangSeconds * 1000) {
                const long long number = soakLog->current();
                std::fprintf(stderr,
                             "\nSOAK HANG: event %lld has taken more than %d s, seed %llu "
                             "(replay: brelo_soak --seed %llu --events %lld --trace)\nlast events:\n%s",
                             number, hangSeconds, static_cast<unsigned long long>(soakSeed),
                             static_cast<unsigned long long>(soakSeed), number, soakLog->recent().c_str());
                std::fflush(stderr);
                // Reported already; no second report from the crash handler.
                std::signal(SIGABRT, SIG_DFL);
                // A stuck main thread cannot be made to return, so the whole process is ended from
                // here.
                std::abort();
            }
        }
    }

    // Milliseconds at which the current event began, or -1 between events, when nothing is timed.
    // Both atomics stand before thread_ because members are initialised in order of declaration
    // and the thread reads them at once.
    std::atomic<long long> started_{-1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Qt's own warnings, gathered and shown once each at the end instead of
// flooding the log.
QMap<QString, long long>* qtMessages = nullptr;

// Counts messages by their full text, so two that differ in a single number are separate entries.
// A fatal one is printed at once, since the process ends before the summary; its abort also raises
// SIGABRT, for which main installs the crash report in builds without the sanitizer.
void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(text));
        std::abort();
    }
    if (qtMessages)
        ++(*qtMessages)[text];
}

void printQtMessages()
{
    if (!qtMessages || qtMessages->isEmpty())
        return;
    std::printf("  Qt messages:\n");
    for (auto it = qtMessages->cbegin(); it != qtMessages->cend(); ++it)
        std::printf("    %lldx %s\n", it.value(), qPrintable(it.key()));
}

int usage()
{
    std::fprintf(stderr, "usage: brelo_soak --seed N --events M [--trace] [--sound-server]\n");
    return 2;
}

void printTally(const Tally& t)
{
    std::printf("brelo_soak: %lld events, %lld program runs, %lld right answers given, %lld pastes (%lld cut at "
                "the bound), %lld close boxes\n",
                t.events, t.programRuns, t.rightAnswersTyped, t.pastes, t.cutPastes, t.closeBoxes);
    std::printf("  message boxes %lld: wrong %lld, capitals %lld, solution %lld, help %lld, about %lld\n", t.boxes,
                t.wrongBoxes, t.capitalBoxes, t.solutionBoxes, t.helpBoxes, t.aboutBoxes);
    // Indexed by exercise code, which starts at 1; entry 0 is therefore not printed.
    std::printf("  completed runs: 1a %lld, 1b %lld, 1c %lld, 1a-c %lld, 2 %lld (extended %lld); "
                "4 third person %lld, first person %lld\n",
                t.wordFormCompletions[1], t.wordFormCompletions[2], t.wordFormCompletions[3],
                t.wordFormCompletions[4], t.wordFormCompletions[5], t.wordFormPlusCompletions,
                t.rewriteCompletions[0], t.rewriteCompletions[1]);
    std::printf("  splash timer fired while a box was open: %lld\n", t.timerInsideBox);
    std::printf("  learning record: %lld menu items (%lld practice runs, review runs %lld nouns, %lld verbs, "
                "%lld story, %lld target recalls, %lld history windows), %lld boxes\n",
                t.progressItems, t.practiceRuns, t.reviewRuns[0], t.reviewRuns[1], t.reviewRuns[2], t.targetRecalls,
                t.historyWindows, t.recordBoxes);
    std::printf("  history window: %lld keys (%lld Tabs from the runs), %lld wheels, %lld clicks\n", t.historyKeys,
                t.historyTabsFromTable, t.historyWheels, t.historyClicks);
    std::printf("  record's file on %s; troubles:", qPrintable(t.fileSystem));
    // The tally is indexed by the enum's value, so a kind added to RecordTrouble must also raise
    // kindCount, or it is missing here.
    for (int kind = 0; kind < RecordTrouble::kindCount; ++kind)
        std::printf("%s %s %lld", kind ? "," : "", RecordTrouble::name(RecordTrouble::Kind(kind)), t.troubles[kind]);
    std::printf("\n  told: %lld could not be read, %lld cannot be saved, %lld other; %lld clock jumps\n",
                t.unreadableBoxes, t.cannotSaveBoxes, t.otherRecordBoxes, t.clockJumps);
    std::printf("  %lld answers to be recorded, %lld checks of the file, %lld answers in it at the last\n",
                t.answersRecorded, t.recordChecks, t.answersInFile);
    std::printf("  speech items chosen: %lld\n", t.speechItems);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts: a mount namespace of the soak's own, for
    // the record's small file system.
    QString noMounts;
    const bool ownMounts = enterPrivateMounts(&noMounts);
    // Must be set before the QApplication is constructed, which loads the platform plugin. A value
    // from the caller wins, so the soak can also be watched on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    bool haveSeed = false;
    long long events = -1;
    bool trace = false;
    bool soundServer = false;
    // Qt has already taken out the options it knows itself, such as -platform, so these do not end
    // in the usage text.
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        bool ok = true;
        // An option given last without its value fails the size test and falls through to the
        // final branch, which prints the usage.
        if (argument == QLatin1String("--seed") && i + 1 < arguments.size()) {
            soakSeed = arguments.at(++i).toULongLong(&ok);
            haveSeed = ok;
        } else if (argument == QLatin1String("--events") && i + 1 < arguments.size()) {
            events = arguments.at(++i).toLongLong(&ok);
        } else if (argument == QLatin1String("--trace")) {
            trace = true;
        } else if (argument == QLatin1String("--sound-server")) {
            soundServer = true;
        } else {
            ok = false;
        }
        if (!ok)
            return usage();
    }
    // Both numbers are required. "--events 0" is accepted: the loop is skipped and only the
    // driver's finish() is checked.
    if (!haveSeed || events < 0)
        return usage();

    // Speech's sound server: the soak's own, or none at all, not even the
    // desktop's.
    brelo::test::PulseServer server;
    if (soundServer) {
        const QString trouble = server.start();
        if (!trouble.isEmpty()) {
            std::fprintf(stderr, "brelo_soak: %s\n", qPrintable(trouble));
            return 1;
        }
        // Set before the Driver is built, whose speech looks for the server through this variable.
        qputenv("PULSE_SERVER", server.address());
    } else {
        qputenv("PULSE_SERVER", "unix:/nonexistent/brelo-soak/native");
    }

    std::printf("brelo_soak: seed %llu, %lld events, %s\n", static_cast<unsigned long long>(soakSeed), events,
                soundServer ? "speech with a sound server of its own" : "speech without a sound server");
    // An abort need not flush stdio, so without this the line could be lost when output goes to a
    // file or pipe.
    std::fflush(stdout);

    EventLog log;
    soakLog = &log;
    // Filled before the handlers are installed. Two seeds of 20 digits, the longest possible,
    // bring the text to about 185 of the 256 bytes.
    std::snprintf(crashHeader, sizeof crashHeader,
                  "\nSOAK CRASH (or sanitizer report above), seed %llu; replay: brelo_soak --seed %llu "
                  "--events <the last event below> --trace\nlast events, the latest last:\n",
                  static_cast<unsigned long long>(soakSeed), static_cast<unsigned long long>(soakSeed));
#if defined(__SANITIZE_ADDRESS__)
    // After a sanitizer's report, say which seed and event led to it.
    __sanitizer_set_death_callback(writeCrashReport);
#else
    // SIGABRT is among them so that failed assertions and Qt's fatal messages also report the last
    // events.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onFatalSignal);
#endif

    QMap<QString, long long> messages;
    qtMessages = &messages;
    qInstallMessageHandler(onQtMessage);

    int status = 0;
    {
        // The watchdog is made first and so outlives the driver. The block ends both before the Qt
        // messages are printed, so that warnings from the driver's teardown are counted too.
        Watchdog watchdog;
        Driver driver(soakSeed, log, trace, soundServer, ownMounts);
        QString fault;
        long long number = 1;
        // The increment still runs after a failing step: if event 7 fails, number is 8 when the
        // loop ends, hence the number - 1 in the report.
        for (; number <= events && fault.isEmpty(); ++number) {
            watchdog.begin();
            fault = driver.step(number);
            watchdog.end();
        }
        // The closing checks run only after a clean run, so a first fault is not replaced by a
        // later one.
        if (fault.isEmpty()) {
            fault = driver.finish();
            number = events + 1;
        }
        if (!fault.isEmpty()) {
            std::fprintf(stderr,
                         "\nSOAK FAILURE at event %lld, seed %llu: %s\n"
                         "replay: brelo_soak --seed %llu --events %lld --trace\nlast events:\n%s",
                         number - 1, static_cast<unsigned long long>(soakSeed), qPrintable(fault),
                         static_cast<unsigned long long>(soakSeed), number - 1, log.recent().c_str());
            status = 1;
        }
        printTally(driver.tally());
    }
    printQtMessages();
    // The map is a local made after the application and is destroyed before it. Warnings from the
    // application's own teardown must no longer reach it, so they go to Qt's default handler
    // again.
    qInstallMessageHandler(nullptr);
    qtMessages = nullptr;
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
