#pragma once

#include "progress/learningrecord.h"
#include "progress/recordvalues.h"
#include "progress/reviewschedule.h"
#include "progress/rulemastery.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace brelo {

// Set when the work is to end: it then waits no longer for another
// program's write lock, and gives up what it could not store.
using WorkStop = std::shared_ptr<const std::atomic<bool>>;

// One stored answer as the review schedule and the mastery of the rules
// need it.
struct StoredAnswer {
    qint64 run = 0;
    qint64 answeredAt = 0;
    RecordItem item;
    bool right = false;
    // Read with the journal only: a right answer after a miss in its run
    // (or with a flag that is none), and the rule the journal says a wrong
    // answer named, as its index in the RuleTable; −1 for none.
    bool afterMiss = false;
    qint16 rule = -1;
};

// Working out the memory states of every item, and the mastery of the
// rules, from every stored answer, as when a record has none, older ones or
// damaged ones: a long record (10,000 runs, 750,000 answers) is read and
// folded on a few threads at once, off the windows' thread.

// The answers of a record in parts; one part after the other, in the order
// the answers were written.
using StoredAnswers = std::vector<std::vector<StoredAnswer>>;

// Which answers are read, and how their times count for the schedule.
struct AnswerReading {
    TimeBounds bounds;
    // An answer stored later than this counts as given now.
    qint64 now = std::numeric_limits<qint64>::max();
    // The last id read.
    qint64 upTo = std::numeric_limits<qint64>::max();
    // Read as it is, without locks: a file that cannot be written now.
    bool immutable = false;
    // With the journal of mistakes, whose rules are named by their index in
    // this table; without one the answers' afterMiss and rule are not read.
    const RuleTable* rules = nullptr;
};

// Every answer of the record in `file` with an id up to `reading.upTo`, in
// the order they were written. Rows whose values the program cannot have
// written (a kind it does not know, a time out of bounds, a value that is no
// integer) are left out. The record's time never runs backwards: an answer
// dated earlier than the one before it counts as given with it, and one
// dated later than now as given now. It reads through SQLite's own
// interface, on read-only connections of its own, and a long record in parts
// at once: 750,000 answers come so in a fraction of the time QSqlQuery would
// take. Those connections need the SQLite library that Qt's driver uses (the
// system's, as on Debian). `code` is set to SQLite's result code: 0 when
// every row was read.
StoredAnswers readAnswers(const QString& file, const AnswerReading& reading, int* code);

// What the answers of one run told of the schedule: how many of the items
// they graded were due, and how many of those were recalled.
struct RunReview {
    int due = 0;
    int recalled = 0;
    friend bool operator==(const RunReview&, const RunReview&) = default;
};

// Folds `answers` into `schedule` (which holds no item yet), and with `runs`
// counts what each run told. A long record is folded on a few threads, each
// taking its share of the items.
void foldAnswers(const StoredAnswers& answers, ReviewSchedule* schedule,
                 QHash<qint64, RunReview>* runs = nullptr);

// Folds answers, read with the journal of the mastery's table, into the
// mastery of the rules, one after the other. A right answer to an item
// that was missed earlier in its run (it came back after other items) is no
// evidence, as one straight after the miss is not: the learner has been
// told.
class MasteryFold {
public:
    explicit MasteryFold(RuleMastery* mastery);
    void add(const StoredAnswer& answer);
    void add(const StoredAnswers& answers);

private:
    RuleMastery* mastery_;
    std::vector<qint64> missedIn_; // by slot: the run of the item's latest wrong answer
};

// The memory states of a record brought up to date in its file, on any
// thread, through connections of its own.
struct StatesWork {
    QString file;
    double targetRecall = defaultTargetRecall;
    LearnerDays days;
    qint64 now = 0;
    // Worked out anew even when the file says they are up to date (a
    // damaged state was found).
    bool anew = false;
    // The file cannot be written now: it is read as it is, without locks,
    // and the states are not stored.
    bool readOnly = false;
    WorkStop stop;
};

struct StatesOutcome {
    // SQLite's result code of what failed; 0 when nothing did.
    int code = 0;
    // The states were worked out anew (else the file's were up to date).
    bool workedOut = false;
    // Those states are in the file; when it could not take them (it cannot
    // be written now), they are only here.
    bool stored = false;
    QHash<RecordItem, ItemMemory> states;
};

// When the file's states are missing, worked out by other rules, behind its
// answers, or `work.anew` asks it: every answer is read without holding the
// write lock, folded, and the states written in one short transaction, with
// the answers that came in meanwhile folded in too.
StatesOutcome workOutStates(const StatesWork& work);

// The mastery of the rules of a record brought up to date in its file, in
// the same way, on any thread.
struct MasteryWork {
    QString file;
    // The rules whose mastery the file keeps.
    std::shared_ptr<const RuleTable> rules;
    // Statements that write, in one transaction before the mastery, what
    // the file keeps beside it and lacks (the counts of the runs an older
    // version wrote); none when it lacks nothing.
    QStringList catchUp;
    qint64 now = 0;
    bool anew = false;
    bool readOnly = false;
    WorkStop stop;
};

struct MasteryOutcome {
    int code = 0;
    bool workedOut = false;
    bool stored = false;
    StoredMastery mastery;
};

// When the file's mastery is missing, worked out by other rules or from
// another table of the lesson, behind its answers, or `work.anew` asks it:
// worked out from every answer and the journal, as the states are.
MasteryOutcome workOutMastery(const MasteryWork& work);

} // namespace brelo
