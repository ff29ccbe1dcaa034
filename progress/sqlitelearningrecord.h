#pragma once

#include "progress/learningrecord.h"
#include "progress/recordvalues.h"
#include "progress/reviewschedule.h"
#include "progress/rulemastery.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;

namespace brelo {

// The learning record in one SQLite file (Qt's QSQLITE driver): WAL journal,
// folded into the file on a thread of its own, a schema version in PRAGMA
// user_version, prepared statements only, a short busy timeout so that two
// copies of the program can write at once without a long wait when another
// program holds the file. The folder is for the
// user alone (0700) and so are the file and its -wal and -shm companions
// (0600): made so, or tightened when found open to others. None of the
// three files may be a symbolic link.
//
// Besides the runs and the answers it keeps a journal of the wrong answers
// (what the learner wrote, the rule the program named), and two caches
// worked out from them: the items' memory states and the mastery of the
// rules.
//
// Versions: PRAGMA user_version holds the record version of the file, that
// of the newest program that made or migrated its schema; PRAGMA
// application_id holds applicationTag plus the oldest record version that
// may write the file (a file without the tag, as older programs made them:
// its own version). A file of an older version is migrated step by step; a
// newer one that this version may write is used as it is, never migrated
// or changed in its schema; a newer one that it may not write is left
// alone altogether.
class SqliteLearningRecord final : public LearningRecord {
public:
    // The record version this code writes, and the oldest version that may
    // write a file of it.
    static constexpr int schemaVersion = 3;
    static constexpr int oldestWriter = 2;
    // "BRL" in the application id's three high bytes: a record of this
    // program; the low byte is the oldest record version that may write it.
    static constexpr int applicationTag = 0x42524C00;
    // The first record version with the journal of mistakes, the mastery
    // of the rules and the counts that the history reads without the
    // answers.
    static constexpr int journalVersion = 3;

    // The record in `file`, as the programs of record version `version`
    // (from oldestWriter to schemaVersion) keep it: their schema, and only
    // what they write. The tests of versions taking turns use an older one.
    explicit SqliteLearningRecord(QString file, int version = schemaVersion);
    ~SqliteLearningRecord() override;
    SqliteLearningRecord(const SqliteLearningRecord&) = delete;
    SqliteLearningRecord& operator=(const SqliteLearningRecord&) = delete;

    Opened open() override;
    Opened startAfresh() override;
    bool fileReplaced() const override;
    std::function<Problem()> fileCheck() const override;
    std::function<WorkedOutStates()> stateWork(bool anew) const override;
    std::function<WorkedOutMastery()> masteryWork(bool anew) const override;
    void stopWork() override;
    bool statesUpToDate() const override { return statesUpToDate_; }
    bool masteryUpToDate() const override { return masteryUpToDate_; }
    bool statesDamaged() override { return std::exchange(statesDamaged_, false); }
    std::optional<qint64> latestAnswerAt() const override { return latestAnswerAt_; }
    qint64 startRun(const RunStart& run) override;
    bool recordAnswer(qint64 run, const CheckedAnswer& answer) override;
    bool finishRun(qint64 run, qint64 endedAt) override;
    QList<RecordItem> dueItems(ItemKind kind, const ItemRange& offered) override;
    int dueCount(ItemKind kind, const ItemRange& offered) override;
    QList<StoredMemory> memories() override;
    void setRules(std::shared_ptr<const RuleTable> rules) override;
    StoredMastery mastery(bool withItems) override;
    QList<JournalEntry> latestMistakes(const QString& rule, int limit) override;
    void setTargetRecall(double target) override;
    void setClock(std::function<qint64()> clock) override { clock_ = std::move(clock); }
    QList<RecordedRun> runs() override;
    QList<MissedItem> missedMost(int limit) override;
    bool forget() override;
    Problem problem() const override { return problem_; }
    QString problemText() const override { return problemText_; }
    QString problemRemedy() const override { return problemRemedy_; }

    QString file() const { return file_; }
    bool isOpen() const;
    // How large the file may grow, in pages of 4 KiB, from now on: a write
    // beyond fails as it does on a full disk.
    bool limitSize(int pages);

    // The name an unreadable file is kept under: beside it, with the time of
    // day, e.g. record.sqlite.unreadable-20261223-141502.
    static QString keptName(const QString& file, qint64 now);

    // The longest name of the record file, in bytes, that SQLite can open:
    // its limit of 512 for a path, less the "-journal" it appends.
    static constexpr int longestPath = 512 - 8;

    // Reads the whole file for damage (PRAGMA quick_check) through a
    // connection of its own; any thread.
    static Problem checkFile(const QString& file);

    // What one answer adds to the items its run missed and to those of
    // them that it also had right at the first attempt of a showing (they
    // came back and left the drill's pool), which the record keeps with the
    // run for RecordedRun::items: given whether the run had missed the
    // answer's item before, and had it right at the first attempt of a
    // showing before.
    struct ItemCounts {
        int missed = 0;
        int back = 0;
    };
    static ItemCounts itemCountsStep(bool right, bool afterMiss, bool missedBefore, bool rightFirstBefore);

    // Device and inode of a file.
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool valid = false;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

private:
    struct Statements;
    struct Schema;
    class LogFolder;
    enum class Judgement {
        Current,
        New,
        Older,
        Foreign,
        Newer,         // this version may not write it
        NewerWritable, // this version may write it as it is
    };

    // The record's folder and file exist, are the user's alone and are no
    // links; the file is made when it is missing.
    bool preparePlace();
    bool connect();
    // SQLite's own connection under Qt's, for reads of many rows.
    sqlite3* connectionHandle() const;
    // When the file cannot be written (a full disk, a medium that can only
    // be read), it is still read, as it is: without its journal's index,
    // which could not be made. True when it is open so.
    bool openForReading();
    // A write to a file open only for reading: it is opened for writing
    // again first; false, with the problem that kept it from it, when it
    // still cannot be written.
    bool writable();
    // The file's header, as SQLite keeps it in its first 100 bytes: a
    // header the database cannot use is damage.
    bool headerIsSound();
    void close();
    // Judges the schema and creates or migrates it. False with the problem
    // set when the file cannot be used.
    bool prepareSchema();
    bool readSchema(Schema* schema);
    Judgement judge(const Schema& schema) const;
    bool migrate(int from);
    bool prepareStatements();
    // What the open file says of itself that every answer needs: whether
    // its memory states are up to date, the bounds of its times, its latest
    // answer.
    bool readFacts();
    // An answer's part of the cache, in the answer's transaction: the
    // item's memory state, the run's count of due items, the last answer
    // folded. A stored state that the model cannot take, or a state that
    // cannot be written, is dropped and the states are to be worked out
    // anew: the answer itself is written all the same.
    bool updateMemory(qint64 run, qint64 answerId, const CheckedAnswer& answer);
    bool dropStates();
    // The answer's part of the journal and of the mastery of the rules, in
    // the answer's transaction, where the stored mastery is up to date; a
    // stored side that cannot be is dropped with the rest of that cache,
    // to be worked out anew.
    bool writeJournal(qint64 answerId, const CheckedAnswer& answer);
    bool updateMastery(qint64 run, qint64 answerId, const CheckedAnswer& answer);
    bool dropMastery();
    // The time an answer counts at for the caches: none before the record's
    // first possible time, and one stored later than now as given now.
    qint64 countedTime(qint64 answeredAt, qint64 since) const;
    bool keepsJournal() const { return version_ >= journalVersion; }
    void bindMemory(const RecordItem& item, const ItemMemory& memory);
    // What the answer adds to its run's items, from the run's answers so far.
    bool countItem(qint64 run, const CheckedAnswer& answer, ItemCounts* counted);
    // The items of those `runs` whose counts the file does not hold, or not
    // believably, worked out from their answers (RecordedRun::items).
    bool workOutItems(QList<RecordedRun>& runs, const QList<qsizetype>& uncounted);
    bool setAside(QString* keptAs);
    bool exec(QSqlQuery& query);
    bool exec(const QString& statement);
    // Runs `body` in one write transaction; rolls back when it fails.
    template <class Body>
    bool inTransaction(Body&& body);
    // A call begins with no problem.
    void clearProblem();
    void fail(const QSqlError& error, const QString& doing);
    void fail(const QSqlQuery& query);
    void fail(Problem problem, const QString& text, const QString& remedy);
    // The file of the record (or its folder) that cannot be written.
    QString unwritableName() const;
    // Whether the disk of the record's folder has no room left, or can only
    // be read.
    bool diskIsFull() const;
    bool diskIsReadOnly() const;
    // After a query's rows: false, with the problem set, when reading them
    // met an error.
    bool readToTheEnd(const QSqlQuery& query);
    // The database's own words, on one line of standard error.
    void log(const QString& message) const;
    QSqlQuery query() const;

    QString file_;
    int version_;
    QString connection_;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<LogFolder> logFolder_; // while the file is open for writing
    // Set to stop the work made since it was made.
    std::shared_ptr<std::atomic<bool>> workStop_ = std::make_shared<std::atomic<bool>>(false);
    ReviewSchedule schedule_; // the rules of the cache and the target recall
    std::function<qint64()> clock_;
    FileIdentity identity_; // of the file open now
    TimeBounds bounds_;
    bool hasRuns_ = false;
    // Some run has none of the counts the history keeps; the first work on
    // the mastery after the opening counts them.
    mutable bool countsMissing_ = false;
    std::optional<qint64> latestAnswerAt_;
    bool statesUpToDate_ = false;
    bool statesDamaged_ = false;
    std::shared_ptr<const RuleTable> rules_;
    std::unique_ptr<RuleMastery> tracing_; // folds one answer into the sides it reads
    bool masteryUpToDate_ = false;
    bool readOnly_ = false;
    // Why the file open for reading could not be written.
    QString writeProblemText_;
    QString writeProblemRemedy_;
    mutable QString lastLogged_;
    Problem problem_ = Problem::None;
    QString problemText_;
    QString problemRemedy_;
};

} // namespace brelo
