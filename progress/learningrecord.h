#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// The learning record: what a learner answered over many runs of the
// program, kept only when the learner asks for it. This header is the
// contract between the program and the part that stores the record (an
// SQLite file, loaded when it is first needed); it holds values and the
// interface only, nothing that has to be linked.
namespace brelo {

class RuleTable;

// What an answer was about.
enum class ItemKind { Noun, Verb, Sentence };

// One item of the drills. Nouns are told apart by their person too: kert
// for "my" and kert for "his/her" are two items.
struct RecordItem {
    ItemKind kind = ItemKind::Noun;
    int index = 0;  // noun 0..154, verb 0..73, sentence 0..11
    int person = 0; // nouns 1..3; verbs 0; sentences 3 (third-person story) or 1 (first person)

    friend bool operator==(const RecordItem&, const RecordItem&) = default;
};

inline size_t qHash(const RecordItem& item, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(item.kind), item.index, item.person);
}

// The items of one kind that the drills have: indexes 0 to count - 1, each
// with a person from firstPerson to lastPerson. A record may hold others (one
// written by a later version with more words, or a damaged row); they stay
// in the file as they are but are never offered.
struct ItemRange {
    int count = 0;
    int firstPerson = 0;
    int lastPerson = 0;

    bool contains(const RecordItem& item) const
    {
        return item.index >= 0 && item.index < count && item.person >= firstPerson && item.person <= lastPerson;
    }
};

// The start of a run of one exercise.
struct RunStart {
    QString exercise; // "1a", "1b", "1c", "1a-c", "2" or "4"
    QString variant;  // "standard", "extended", "practice" or "review"
    qint64 startedAt = 0; // milliseconds since the epoch, UTC
};

// One answer that the drill checked during a run.
struct CheckedAnswer {
    RecordItem item;
    bool right = false;
    bool afterMiss = false; // a right answer to an item already missed in this run
    qint64 answeredAt = 0;
    // A wrong answer goes into the record's journal of mistakes: what the
    // learner wrote (journalText() of it) and the key of the rule of the
    // lesson that the program named ("noun-vowel-harmony", drill/rulekeys.h),
    // empty when it named none.
    QString written;
    QString rule;
};

// The most characters of a wrong answer the journal keeps, as many as an
// answer box holds.
inline constexpr int journalTextLength = 300;

// What the journal keeps of a wrong answer: the text trimmed and cut to at
// most journalTextLength characters, never between the two halves of a
// character written as a surrogate pair.
inline QString journalText(const QString& written)
{
    QString text = written.trimmed();
    if (text.size() > journalTextLength) {
        text.truncate(journalTextLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// A wrong answer as the journal holds it.
struct JournalEntry {
    RecordItem item;
    qint64 answeredAt = 0;
    QString written;
    QString rule; // the key of the rule named; empty for none
};

// A run as the record holds it, with its summary.
struct RecordedRun {
    qint64 id = 0;
    QString exercise, variant;
    qint64 startedAt = 0;
    qint64 endedAt = -1;     // -1: left unfinished
    qint64 lastAnswerAt = -1; // -1: no answer yet
    int answers = 0;
    int firstAttemptRight = 0;
    int misses = 0;
    // The items the run asked while they were due for review, and how many
    // of those it had right at the first attempt.
    int dueAsked = 0;
    int dueRecalled = 0;
    // The items the run asked, and how many of them it had right at the
    // first attempt (never missed, their solution never shown), worked out
    // from its answers; -1 when they cannot be, its answers not all being
    // there.
    int items = -1;
    int itemsRightFirst = -1;

    bool finished() const { return endedAt >= 0; }
    // The share of the run's items right at the first attempt, rounded to a
    // whole percent (0 without items). Where the items cannot be worked
    // out, the share of all its answers that were right at the first
    // attempt, the figure kept with the run.
    int percent() const
    {
        if (items >= 0)
            return items > 0 ? int((200LL * itemsRightFirst + items) / (2LL * items)) : 0;
        return answers > 0 ? int((200LL * firstAttemptRight + answers) / (2LL * answers)) : 0;
    }
    // The share of the due items asked that it had right, in the same way.
    int duePercent() const
    {
        return dueAsked > 0 ? int((200LL * dueRecalled + dueAsked) / (2LL * dueAsked)) : 0;
    }
    // From the start to the end, or to the last answer of an unfinished run.
    qint64 durationMs() const
    {
        const qint64 last = finished() ? endedAt : lastAnswerAt;
        return last > startedAt ? last - startedAt : 0;
    }
};

struct MissedItem {
    RecordItem item;
    int count = 0; // wrong answers to it over all runs
};

// An item's memory state as the record keeps it for the review schedule
// (see progress/reviewschedule.h): worked out from its answers, updated with
// every answer.
struct StoredMemory {
    RecordItem item;
    double stability = 0;  // days
    double difficulty = 0; // 1 to 10
    qint64 reviewedAt = 0; // the answer that graded it last
    qint64 run = 0;        // the run of that answer
    bool lapsed = false;   // that answer was a miss
};

// One side of a rule of the lesson as the record keeps its mastery (see
// progress/rulemastery.h): a cache, worked out from the answers and the
// journal, and updated with every answer.
struct StoredRuleSide {
    QString rule; // its key
    int side = 0;
    double known = 0;
    qint64 lastAt = -1;
    int attempts = 0;
    int mistakes = 0;
};

// The cache of the mastery of the rules: every side with attempts, and the
// items ever answered right at the first attempt of a run, which the draw
// of rule practice asks for.
struct StoredMastery {
    QList<StoredRuleSide> sides;
    QList<RecordItem> rightFirst;
};

// The stored record. Every call that writes is one transaction, so a
// program that is killed loses at most the answer being written.
class LearningRecord {
public:
    // What went wrong with the last call, in the terms the learner is told.
    enum class Problem {
        None,
        CannotSave, // the folder cannot be written, the disk is full, the file is a link, ...
        Unreadable, // the file is damaged or is not a record this program can read
        Busy,       // another program holds the file's write lock; trying again later may succeed
        Newer,      // a newer version of the program wrote the file, and this one may not write it
        Refused,    // the file refused the write for what it holds, not for the disk: mended by writing it anew
    };

    struct Opened {
        bool ok = false;
        // The file found was unreadable: it was kept under this name and a
        // new record was started.
        QString keptAs;
    };

    // The memory states as the work after opening found them.
    struct WorkedOutStates {
        // Worked out anew, since the file's were missing, older, behind its
        // answers or damaged; else the file's were up to date.
        bool workedOut = false;
        // Those are in the file; when it cannot be written now, they are
        // only here.
        bool stored = false;
        QList<StoredMemory> states;
    };
    // The same for the mastery of the rules.
    struct WorkedOutMastery {
        bool workedOut = false;
        bool stored = false;
        StoredMastery mastery;
    };

    virtual ~LearningRecord() = default;

    // Opens the record, creating it (and its folder) when there is none;
    // safe against another copy of the program doing the same at the same
    // moment. A file that is not a record this program can read (garbage,
    // another schema, a newer version) is moved aside and a new record
    // started. A record file that is a symbolic link is neither opened nor
    // written (CannotSave).
    virtual Opened open() = 0;
    // Moves the open file aside and starts a new record, for a file found
    // damaged while in use. When another copy of the program has already
    // replaced the file, the file now there is opened instead and nothing is
    // kept aside.
    virtual Opened startAfresh() = 0;
    // Whether the file at the record's place is no longer the one open: it
    // was deleted (a Forget in another copy of the program) or replaced.
    virtual bool fileReplaced() const = 0;
    // A check of the whole open file for damage (Unreadable when damaged,
    // None when sound or when it could not be told), to be run on any
    // thread: it reads through a connection of its own and uses nothing of
    // this object, which it may outlive.
    virtual std::function<Problem()> fileCheck() const = 0;
    // The memory states brought up to date, to be run on any thread as the
    // check is: worked out from every answer where the file's are missing,
    // older or behind its answers, or whatever the file says when `anew`.
    virtual std::function<WorkedOutStates()> stateWork(bool anew) const = 0;
    // The same for the mastery of the rules, from every answer and the
    // journal; where the file's is worked out from another table of the
    // lesson too.
    virtual std::function<WorkedOutMastery()> masteryWork(bool anew) const = 0;
    // The work that stateWork() and masteryWork() made so far waits no
    // longer for another program's write lock: what it could not store it
    // gives up. Before that work is waited for on the windows' thread.
    virtual void stopWork() = 0;
    // Whether the stored memory states were up to date when the file was
    // opened; when not, they are known only once stateWork() has worked
    // them out.
    virtual bool statesUpToDate() const = 0;
    // The same for the mastery of the rules.
    virtual bool masteryUpToDate() const = 0;
    // Whether a read met a memory state that the model cannot take, or a
    // stored mastery that cannot be; both are to be worked out anew.
    // Cleared by asking.
    virtual bool statesDamaged() = 0;
    // The time of the latest answer stored, as far as it can be believed
    // (none in an empty record).
    virtual std::optional<qint64> latestAnswerAt() const = 0;

    // A new run; its id, or -1 when it could not be written.
    virtual qint64 startRun(const RunStart& run) = 0;
    virtual bool recordAnswer(qint64 run, const CheckedAnswer& answer) = 0;
    virtual bool finishRun(qint64 run, qint64 endedAt) = 0;

    // The items of one kind within `offered` whose latest run had at least
    // one wrong answer to them, by index and person.
    virtual QList<RecordItem> dueItems(ItemKind kind, const ItemRange& offered) = 0;
    virtual int dueCount(ItemKind kind, const ItemRange& offered) = 0;
    // The memory state of every item that has been answered.
    virtual QList<StoredMemory> memories() = 0;
    // The rules of the lesson whose mastery the record keeps; to be set
    // before the record opens. Without them it keeps none, and its journal
    // only.
    virtual void setRules(std::shared_ptr<const RuleTable> rules) = 0;
    // The stored mastery of the rules, each side checked; `withItems` adds
    // the items ever right at the first attempt.
    virtual StoredMastery mastery(bool withItems) = 0;
    // The latest wrong answers that named `rule`, newest first, at most
    // `limit`.
    virtual QList<JournalEntry> latestMistakes(const QString& rule, int limit) = 0;
    // The target recall of the review schedule, which decides what was due
    // when a run asked it (0.8 to 0.95); to be set before the record opens.
    virtual void setTargetRecall(double target) = 0;
    // The clock that answers stored later than now are counted at, for the
    // schedule; the system's unless set.
    virtual void setClock(std::function<qint64()> clock) = 0;
    // Every run, in the order they were recorded.
    virtual QList<RecordedRun> runs() = 0;
    // The items with most wrong answers over all runs, most first; all of
    // them when `limit` is negative.
    virtual QList<MissedItem> missedMost(int limit) = 0;

    // Deletes the stored record, its journal of mistakes with the rest; the
    // next write starts a new one. When the
    // file has another name on the disk (a hard link), only this name is
    // deleted, and problemText() says that the other still holds it.
    virtual bool forget() = 0;

    virtual Problem problem() const = 0;
    // What went wrong, in plain words ("the disk is full"); the database's
    // own message goes to standard error, never here.
    virtual QString problemText() const = 0;
    // What the learner can do about it ("Free some space on the disk.").
    virtual QString problemRemedy() const = 0;
};

} // namespace brelo
