#pragma once

#include "progress/learningrecord.h"
#include "progress/lessoncatalogue.h"
#include "progress/reviewschedule.h"
#include "progress/rulemastery.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace brelo {

// Where the learning record lives: the settings file that says whether the
// learner wants it kept, and the record's own file.
struct RecordPlace {
    QString settingsFile;
    QString recordFile;

    bool isSet() const { return !settingsFile.isEmpty() && !recordFile.isEmpty(); }
    // The user's configuration folder and data folder.
    static RecordPlace standard();
    // Both files in one folder (for tests and the benchmark).
    static RecordPlace inFolder(const QString& folder);
};

// Keeps the learning record when the learner asks for it ("&Remember my
// progress"), and nothing at all otherwise: while it is off nothing is
// written anywhere. The record is opened when it is first needed, never
// during start-up, and then checked for damage on a thread of its own.
//
// Every write (a run's start, an answer, a run's end) is queued and written
// at once; one that fails stays queued and is written with the next one (or
// a moment later, while another program keeps the file busy: no answer
// waits for that program), so that a busy, full or unwritable file loses
// nothing while the program runs. What the program wrote since it opened
// the file goes into the new record when the file turns out damaged. Before
// each use the keeper makes sure the file is still the one it opened: after
// a Forget (or a new record) in another copy of the program it goes on in
// the new file and tells changed().
//
// What goes wrong is told to the learner in plain words, through problem():
// a record that cannot be read (kept aside, a new one started), progress
// that cannot be saved now (the drills go on, and what is stored is still
// read), a record of a newer version (left alone), a wrong clock, once.
//
// The record's time never runs backwards: an answer whose clock reads
// earlier than the latest answer stored, or earlier than the day this
// version was built, is dated at that latest answer (or that day), and the
// answers after it move on from there as the clock does.
class RecordKeeper : public QObject {
    Q_OBJECT
public:
    // Makes the stored record for a file; null when the part of the program
    // that stores it cannot be loaded (`why` then says what is wrong).
    using RecordFactory = std::function<std::unique_ptr<LearningRecord>(const QString& file, QString* why)>;

    // `lesson`: the items the drills have, which alone are counted, offered
    // and drawn.
    RecordKeeper(RecordPlace place, RecordFactory factory, const LessonCatalogue& lesson, QObject* parent = nullptr);
    ~RecordKeeper() override;

    // Whether the program has a place to keep a record at all.
    bool available() const { return place_.isSet() && factory_ != nullptr; }
    const RecordPlace& place() const { return place_; }

    // The learner's choice, remembered in the settings file (off when the
    // file says nothing).
    bool remembering() const;
    // Turning it on is remembered and opens the record; turning it off stops
    // recording and keeps what is stored.
    void setRemembering(bool on);

    // Opens the record if the learner wants it and it is not open yet (and
    // then tells changed()). False when it is not wanted or cannot be
    // opened.
    bool ensureOpen();
    bool isOpen() const { return record_ != nullptr; }
    // Whether the verdict of the check of the file opened last is still to
    // be taken in.
    bool checking() const;
    // Whether the memory states of the open record are known: at once when
    // the file's are up to date, else once they have been worked out off
    // the windows' thread. Until then no review count is shown.
    bool statesKnown() const { return record_ && statesKnown_; }
    // Whether the record at the record's place was written by a newer
    // version, which this one may not write: it is left alone, Forget
    // included.
    bool newerRecord() const { return newerRecord_; }

    // Items whose latest run had a wrong answer to them, among those the
    // drills have (0 and empty while the record is not open).
    int dueCount(ItemKind kind);
    QList<RecordItem> dueItems(ItemKind kind);
    QList<RecordedRun> runs();
    // The items the drills have that were missed most, most first.
    QList<MissedItem> missedMost(int limit);
    // The items of one kind that the drills have.
    ItemRange offeredItems(ItemKind kind) const { return lesson_.items(kind); }

    // The review schedule. An item is due for review when its predicted
    // recall has fallen below the target recall, or at once after a miss;
    // only items the drills have are. 0 and empty while the record is not
    // open.
    int reviewCount(ItemKind kind);
    // The items of one review run: the most overdue first, at most
    // reviewRunSize.
    QList<RecordItem> reviewItems(ItemKind kind);
    // How many items fall due on each of `days` days, today first (today
    // with those due already).
    QList<int> forecast(int days);
    // The items' memory states and the mastery of the rules are read from
    // the record again when next needed, as another copy of the program may
    // have recorded answers.
    void reloadSchedule() { scheduleStale_ = masteryStale_ = true; }
    static constexpr int reviewRunSize = 30;

    // The rules of the lesson as the record traces them, made when first
    // needed.
    const RuleTable& ruleTable() { return *sharedRuleTable(); }
    // Starts making the rule table on a thread of its own that runs only
    // when the windows' thread does not (working out which rules each item
    // exercises takes a few milliseconds), so that the record's opening
    // finds it made.
    void prepareRuleTable();
    // Whether the mastery of the rules of the open record is known: at once
    // when the file's is up to date, else once it has been worked out off
    // the windows' thread, with the memory states.
    bool masteryKnown() const { return record_ && masteryKnown_; }
    // The mastery of every rule as the record holds it; null while it is
    // not known.
    const RuleMastery* mastery();
    // The items of a run that practises `rule` (an index of ruleTable()),
    // at most rulePracticeSize (progress/rulepractice.h); empty while the
    // mastery or the memory states are not known.
    QList<RecordItem> rulePracticeItems(int rule);
    // How many wrong answers named the rule with `key`, this one included
    // just after it is recorded; 0 while the mastery is not known.
    int timesBroken(const QString& key);
    // The latest wrong answers that named the rule with `key`, newest first,
    // at most `limit`, only of items the drills have.
    QList<JournalEntry> latestMistakes(const QString& key, int limit);

    // The learner's target recall in percent, remembered in the settings
    // file (90 when the file says nothing); one of targetRecallChoices.
    // It can be chosen only while the record is kept.
    int targetRecallPercent() const;
    void setTargetRecall(int percent);
    static constexpr int targetRecallChoices[] = {80, 85, 90, 95};

    // Deletes the stored record. Recording goes on if it is on, into a new
    // record.
    bool forget();

    // A run of a drill begins; the handle to pass with its answers, 0 when
    // nothing is recorded.
    qint64 runStarted(const QString& exercise, const QString& variant);
    // An answer the drill checked in the run of `run`; each is written at
    // once, in a transaction of its own. A wrong one goes into the journal
    // with what the learner `written` and the key of the `rule` the program
    // named (empty for none).
    void answerChecked(qint64 run, const RecordItem& item, bool right, bool afterMiss,
                       const QString& written = QString(), const QString& rule = QString());
    // The run of `run` is complete.
    void runFinished(qint64 run);
    // How many writes wait for the file to take them.
    int unwritten() const { return int(unwritten_.size()); }

    // Where a test may hold the work off the windows' thread: each result
    // found there (the memory states, the check's verdict) is handed to the
    // hook, on that thread, with what keeps it for the windows' thread; it
    // is kept when the hook calls that, which it must do once. Set before
    // the record is opened.
    enum class WorkStep { StatesWorkedOut, FileChecked };
    using WorkHook = std::function<void(WorkStep step, const std::function<void()>& keep)>;
    void setWorkHook(WorkHook hook) { workHook_ = std::move(hook); }

    // Milliseconds since the epoch; the system clock unless a test sets one.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    qint64 now() const { return clock_(); }
    // The day this version of the program was built (midnight UTC): a clock
    // that reads earlier is wrong. Tests with clocks of their own set it.
    void setBuiltAt(qint64 builtAt) { builtAt_ = builtAt; }
    static qint64 buildDay();

    // How long another program may keep the file busy before the learner is
    // told; until then the answers wait without a word.
    static constexpr qint64 busyPatienceMs = 10000;
    // While another program keeps the file busy, what waits is written
    // again every so often without waiting for the next answer, and a
    // record that could not be opened is opened again no more often than
    // that.
    static constexpr qint64 retryMs = 1000;
    // A soak that replays event for event turns the tries on a timer off:
    // then only the next write or read tries again.
    void setRetrying(bool on);

    // The words the learner is told when a record could not be read, when
    // progress cannot be saved (what happened, what to do about it), and
    // when the choice to remember cannot be kept.
    static QString unreadableText(const QString& keptAs);
    static QString cannotSaveText(const QString& what, const QString& remedy);
    // Remembering turned off while `answers` still wait for the file.
    static QString notKeptText(const QString& what, int answers);
    static QString newerText(const QString& file);
    static QString wrongClockText(qint64 clock, qint64 builtAt);
    static QString futureAnswersText(qint64 latest);
    static QString stillLinkedText(const QString& what, const QString& remedy);

Q_SIGNALS:
    // Something the learner must be told; each kind of trouble is told once.
    void problem(const QString& text);
    // The record's content changed (an answer, a forgotten record, turned on
    // or off), so due counts may differ.
    void changed();

private:
    // One write of a run, kept until the record has taken it.
    struct Write {
        enum class Kind { Start, Answer, Finish };
        Kind kind = Kind::Start;
        qint64 run = 0;  // the handle of the run
        RunStart start;  // to write the run anew into another file
        CheckedAnswer answer;
        qint64 at = 0;   // the end of a run
    };
    struct FileWork;

    bool openRecord();
    // The open record is the file at its place, with the results of the
    // work on it taken in; false when none is open.
    bool current();
    // The work on the open file off the windows' thread: its memory states
    // worked out where they are not up to date (or `anew`), then, with
    // `check`, the check of the whole file for damage.
    void startWork(bool check, bool anew);
    void takeResults();
    // Waits for the work off the windows' thread to end, before the file is
    // moved aside or deleted: that work opens the file by its name, and a
    // connection opened just before would find the journal of the file
    // that comes next under that name, or make one for the file deleted.
    void endWork(LearningRecord* record);
    void tryAgain();
    // Damaged memory states met in reading are worked out anew.
    void reworkDamagedStates();
    // The time an answer or a run is recorded at.
    qint64 recordTime();
    void tellOnce(bool* told, const QString& text);
    // The file found damaged is set aside and a new record started, which
    // is to take what was written since the damaged file was opened.
    void startAfresh();
    // Writes what is queued, in order, as far as the record takes it.
    void flush();
    bool write(const Write& write);
    // A read that may find the file damaged or failing.
    template <class Read>
    auto read(Read&& read) -> decltype(read(std::declval<LearningRecord&>()));
    // Tells what went wrong with the last call of `record`, if it is to be
    // told now.
    void report(const LearningRecord& record);
    void tellCannotSave(const QString& what, const QString& remedy);
    // What the keeper knows of the open file goes: the ids of runs in it,
    // the writes waiting for its check, the check itself.
    void leaveOpenFile();
    // The memory states of the open record, read again after any change.
    const ReviewSchedule& schedule();
    const std::shared_ptr<const RuleTable>& sharedRuleTable();

    RecordPlace place_;
    RecordFactory factory_;
    const LessonCatalogue& lesson_;
    std::unique_ptr<LearningRecord> record_;
    std::function<qint64()> clock_;
    mutable int remembering_ = -1; // -1 until the settings are read
    mutable int targetPercent_ = -1; // -1 until the settings are read
    ReviewSchedule schedule_;
    bool scheduleStale_ = true;
    bool statesKnown_ = false;
    // States worked out that the file could not take.
    std::optional<QList<StoredMemory>> unstoredStates_;
    std::shared_ptr<const RuleTable> ruleTable_;
    QThread* ruleTableMaker_ = nullptr;
    std::shared_ptr<const RuleTable> madeRuleTable_; // by ruleTableMaker_
    std::unique_ptr<RuleMastery> mastery_;
    bool masteryStale_ = true;
    bool masteryItemsRead_ = false; // mastery_ knows the items ever right at the first attempt
    bool masteryKnown_ = false;
    std::optional<StoredMastery> unstoredMastery_;
    qint64 builtAt_ = buildDay();
    qint64 lastClock_ = -1; // the clock when the last answer was dated
    qint64 lastTime_ = 0;   // the time it was dated at
    bool newerRecord_ = false;
    QString newerSeen_; // the size and time of the newer record when it was seen
    bool toldNewer_ = false;
    bool toldClock_ = false;
    bool toldFuture_ = false;
    qint64 activeRun_ = 0; // the handle of the run under way, 0 for none
    RunStart activeStart_;
    qint64 lastHandle_ = 0;
    QList<Write> unwritten_;   // not yet taken by the record
    // Taken by the open file since it was opened: into a new record, should
    // the file turn out damaged.
    QList<Write> takenByFile_;
    QHash<qint64, qint64> runIds_; // run handle → id in the open file
    std::shared_ptr<FileWork> work_; // on the open file, while it runs
    std::vector<QThread*> workThreads_;
    WorkHook workHook_;
    qint64 busySince_ = -1;
    qint64 openFailedAt_ = -1; // the clock when the file was last too busy to open
    QString lastTrouble_;      // why the file took no write last
    QTimer retry_;
    bool retrying_ = true;
    bool flushing_ = false;
    bool toldCannotSave_ = false;
};

} // namespace brelo
