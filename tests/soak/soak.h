#pragma once
// The random-input soak of the whole program: a seeded driver that acts as
// a careless (and now and then a diligent) learner in whatever window is
// open, and a checker that looks at the program after every event.

#include "kit/feedback.h"
#include "kit/randomsource.h"
#include "record.h"
#include "speech/speech.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>

class QWidget;

namespace brelo {
class B09d1;
class B09d4;
class DrillWindow;
class FormWindow;
class Program;
class RunRecord;
} // namespace brelo

namespace brelo::soak {

// Speech for one program run, handing everything to the soak's one speech:
// its verdict on the sound server is made once, before the first event,
// instead of in every program run, which would cost each run the second
// that finding no server takes.
class SharedSpeech : public Speech {
public:
    explicit SharedSpeech(Speech& speech);
    void say(const QString& lessonText, bool slow) override { speech_.say(lessonText, slow); }
    void tone() override { speech_.tone(); }
    void prepare() override { speech_.prepare(); }
    Trouble trouble() const override { return speech_.trouble(); }

private:
    Speech& speech_;
};

// The last events, for the failure report. The watchdog thread reads it
// while the main thread may be stuck inside an event.
class EventLog {
public:
    void begin(long long number, const std::string& what);
    // The last events, oldest first, one per line.
    std::string recent() const;
    long long current() const;
    // The same lines as plain bytes, rewritten at every begin(), for a
    // signal handler, which must not lock or allocate.
    const char* snapshot() const { return snapshot_; }

private:
    mutable std::mutex mutex_;
    char snapshot_[8192] = {};
    std::deque<std::string> lines_;
    long long current_ = 0;
};

// The program's own message boxes, answered by the learner: every box is a
// real modal QMessageBox with its own event loop, and `answer` closes it
// from inside that loop (by OK, Enter, Escape or its close box). Before the
// box is answered, `whileOpen` runs what may happen while a box is open:
// the splash window's closing timer, for one.
class SoakFeedback : public BoxFeedback {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
        QString asker; // object name of the window that showed the box
    };

    void beep() override { ++beeps; }

    QList<Box> boxes;     // since the checker last took them
    QStringList problems; // boxes that did not behave as modal boxes
    long long beeps = 0;
    std::function<void()> whileOpen;
    std::function<void(QWidget* box)> answer;

protected:
    void showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    void showInformativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                const QString& title, Icon icon) override;
    bool showQuestion(QWidget* parent, const QString& text, const QString& title) override;

private:
    // Records and answers the box on top, once.
    void serveBoxes();
    void afterBox();

    QSet<const QWidget*> served_;
};

// What the driver tells the checker about the event just done.
struct EventFacts {
    enum class Kind { Other, CloseBox };
    Kind kind = Kind::Other;
    QString window; // object name of the window acted in
    int drillOrChooserOpenBefore = 0;
    QPointer<QWidget> chooserBefore; // the chooser open before the event, if any
    bool pasteCut = false; // the event pasted more than the answer box had room for
    QPointer<QWidget> tabbedFrom; // the control of the history window that Tab was pressed in
};

// The invariants. check() returns an empty text when all hold, else what
// broke.
class Checker {
public:
    Checker();

    QString check(Program& program, const QList<SoakFeedback::Box>& boxes, const EventFacts& facts);
    // After a program run has been torn down: no window of it may be left.
    QString checkTornDown();

    // How many of the chooser and the two drill windows are open.
    static int drillOrChooserOpen(Program& program);

    // A drill window's story box is no longer only the program's from the
    // moment the learner typed into it, until the next start of a run.
    static void markStoryTouched(B09d4* window);

private:
    QString checkWindows(Program& program, const EventFacts& facts);
    // No answer box holds more than its bound; a paste cut at it is told.
    QString checkAnswerBoxes(Program& program, const EventFacts& facts);
    QString checkB09d1(Program& program, B09d1* window);
    QString checkB09d4(Program& program, B09d4* window);
    QString checkReviewStory(const QString& text);
    QString checkHistory(Program& program, const EventFacts& facts);
    QString checkBox(const SoakFeedback::Box& box);

    QSet<QString> formsOfPerson_[4]; // accepted noun forms by person 1..3
    QSet<QString> infinitives_;
    QHash<QString, int> storyLines_; // every line of the story, either person, and its sentence
};

// Tallies printed at the end, so that a run shows what it reached.
struct Tally {
    long long events = 0, programRuns = 0, rightAnswersTyped = 0, pastes = 0, cutPastes = 0, closeBoxes = 0;
    long long boxes = 0, wrongBoxes = 0, capitalBoxes = 0, solutionBoxes = 0, helpBoxes = 0, aboutBoxes = 0;
    long long wordFormCompletions[6] = {}; // by exercise code 1..5
    long long wordFormPlusCompletions = 0;
    long long rewriteCompletions[2] = {}; // third person, first person
    long long timerInsideBox = 0;
    long long progressItems = 0, practiceRuns = 0, historyWindows = 0, recordBoxes = 0;
    long long reviewRuns[3] = {}; // by kind: nouns, verbs, story
    long long targetRecalls = 0;
    long long historyKeys = 0, historyTabsFromTable = 0, historyWheels = 0, historyClicks = 0;
    long long speechItems = 0;
    long long troubles[RecordTrouble::kindCount] = {};
    long long unreadableBoxes = 0, cannotSaveBoxes = 0, otherRecordBoxes = 0;
    long long clockJumps = 0;
    long long answersRecorded = 0, recordChecks = 0, answersInFile = 0;
    QString fileSystem; // the record's: a small one of the soak's own, or why not
};

class Driver {
public:
    // `soundServer`: speech has a sound server (else none, and the soak
    // waits until speech knows it before the first event).
    // `ownMounts`: the soak runs in a mount namespace of its own, so that
    // the record can lie on a small file system that it fills now and then.
    Driver(std::uint64_t seed, EventLog& log, bool trace, bool soundServer, bool ownMounts);
    ~Driver();

    // One learner event, then the invariants. Returns the broken invariant,
    // or an empty text.
    QString step(long long number);
    // Ends the last program run and checks that nothing of it is left.
    QString finish();

    const Tally& tally() const { return tally_; }

private:
    // Program runs.
    void startRun();
    QString endRun();

    // Choice helpers on the driver's own generator.
    int pick(int lo, int hi);
    bool chance(double p);
    template <class T>
    T* pickFrom(const QList<T*>& items);

    // The learner's actions. Each one names itself in the log (announce)
    // before it sends its input.
    void announce(const std::string& what);
    void act();
    // The splash or About window's timers: fired directly, or by waiting.
    bool letTimePass(FormWindow* window);
    void actInSplash(FormWindow* splash);
    void actInPopup(QWidget* popup);
    void clickButton(FormWindow* window);
    void clickPicture(FormWindow* window);
    void clickTextBox(FormWindow* window);
    // A visible, enabled text box of the window, or null.
    QWidget* pickTextBox(FormWindow* window);
    void typeCharacter(FormWindow* window);
    void pressKey(FormWindow* window);
    void paste(FormWindow* window);
    void closeBox(FormWindow* window);
    void triggerMenuItem(FormWindow* window);
    // The history window, when it is open: the learner moves through it with
    // the keyboard, the wheel and the mouse, and now and then closes it.
    bool actInHistory();
    void closeHistory();
    void diligentStep(FormWindow* window);
    void answerWordForm(B09d1* window);
    void answerRewrite(B09d4* window);

    // Input primitives.
    QWidget* keyTarget(FormWindow* window);
    void typeText(QWidget* target, const QString& text, bool useSubstituteKeys);
    void typeOne(QWidget* target, QChar character);
    void pasteInto(QWidget* target, const QString& text);
    QString pasteText(FormWindow* window);
    // Before a key or paste reaches `target`: typing into the story box
    // takes it out of the story check until the next start.
    void noteTyping(QWidget* target, bool plainEnter = false);
    void settle();
    static bool buttonHeldDown();
    void traceState();

    FormWindow* actingWindow();
    QList<FormWindow*> openWindows() const;
    QString rightWordFormAnswer(B09d1* window);
    QString rightRewriteAnswer();

    void onBoxOpen();
    void answerBox(QWidget* box);
    void tallyBoxes(const QList<SoakFeedback::Box>& boxes);

    // Speech's verdict on the sound server, waited for when there is none.
    void awaitSpeech();
    // Now and then something happens to the record's file; a lasting
    // trouble ends after a while.
    void troubleTheRecord();
    void dealTrouble(RecordTrouble::Kind kind);
    // The answers the drills checked in the event just done, for the
    // ledger; `boxes`: the boxes of the event.
    struct DrillSnapshot {
        QPointer<DrillWindow> window;
        RecordItem item;
        int answers = 0;
        int misses = 0;
    };
    QList<DrillSnapshot> drillSnapshots() const;
    void noteAnswers(const QList<DrillSnapshot>& before, const QList<SoakFeedback::Box>& boxes);
    // What the record's boxes of an event say; a fault when one tells of
    // something that did not happen.
    QString noteRecordBoxes(const QList<SoakFeedback::Box>& boxes);
    static const RunRecord* runRecordOf(const DrillWindow* window);

    std::mt19937 rng_;
    EventLog& log_;
    bool trace_;
    bool soundServer_;
    RandomSource random_; // the program's one generator, seeded once
    SoakFeedback feedback_;
    std::unique_ptr<Speech> speech_; // the program's speech, for every program run
    // The learning record of every program run of the soak, so that what
    // one run records the next one practises and reviews: in a folder of
    // its own, on a small file system of the soak's own where there is one.
    QTemporaryDir recordHome_;
    QString recordFolder_;
    bool ownFileSystem_ = false;
    std::unique_ptr<RecordTrouble> trouble_;
    long long troubleEnds_ = 0; // the event that lifts a lasting trouble
    RecordLedger ledger_;
    // The record's clock: it moves on with every event, and by hours or
    // days between runs, so that items fall due.
    qint64 clock_ = 0;
    // Whether the run of the drill window open is kept by the record.
    QPointer<DrillWindow> trackedDrill_;
    bool drillRecorded_ = false;
    QPointer<QWidget> chooserSeen_; // the chooser whose record the soak has opened
    QPointer<FormWindow> front_;    // the window in front, as the soak follows it
    std::unique_ptr<Program> program_;
    Checker checker_;
    Tally tally_;
    bool ended_ = false;
    int diligence_ = 0;  // events left of a diligent stretch
    long long number_ = 0;
    EventFacts facts_;
};

} // namespace brelo::soak
