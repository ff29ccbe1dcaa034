#pragma once

#include "progress/learningrecord.h"
#include "progress/reviewschedule.h"

#include <QSqlQuery>
#include <QString>

#include <memory>

namespace brelo {

// The learning record in one SQLite file (Qt's QSQLITE driver): WAL journal,
// a schema version in PRAGMA user_version, prepared statements only, a busy
// timeout so that two copies of the program can write at once. The folder is
// created for the user alone (0700) and so is the file (0600).
class SqliteLearningRecord final : public LearningRecord {
public:
    // The version of the schema this code writes. A file of an older version
    // is migrated step by step; a newer one is set aside.
    static constexpr int schemaVersion = 2;

    explicit SqliteLearningRecord(QString file);
    ~SqliteLearningRecord() override;
    SqliteLearningRecord(const SqliteLearningRecord&) = delete;
    SqliteLearningRecord& operator=(const SqliteLearningRecord&) = delete;

    Opened open() override;
    Opened startAfresh() override;
    qint64 startRun(const RunStart& run) override;
    bool recordAnswer(qint64 run, const CheckedAnswer& answer) override;
    bool finishRun(qint64 run, qint64 endedAt) override;
    QList<RecordItem> dueItems(ItemKind kind) override;
    int dueCount(ItemKind kind) override;
    QList<StoredMemory> memories() override;
    void setTargetRecall(double target) override;
    QList<RecordedRun> runs() override;
    QList<MissedItem> missedMost(int limit) override;
    bool forget() override;
    Problem problem() const override { return problem_; }
    QString problemText() const override { return problemText_; }

    QString file() const { return file_; }
    bool isOpen() const;
    // How large the file may grow, in pages of 4 KiB, from now on: a write
    // beyond fails as it does on a full disk.
    bool limitSize(int pages);

    // The name an unreadable file is kept under: beside it, with the time of
    // day, e.g. record.sqlite.unreadable-20261223-141502.
    static QString keptName(const QString& file, qint64 now);

private:
    struct Statements;

    bool connect();
    void close();
    // Checks the schema, migrates an older one and makes the cache of the
    // review schedule where it is missing. False with the problem set when
    // the file cannot be used.
    bool prepareSchema();
    bool migrate(int from);
    bool prepareStatements();
    // The cache of the review schedule: worked out from every answer where
    // it is empty or older, brought up to date where answers were left out
    // of it.
    bool prepareMemoryCache();
    bool rebuildMemoryCache(qint64 lastAnswer);
    bool foldAnswersAfter(qint64 folded);
    // An answer's part of the cache, in the answer's transaction: the
    // item's memory state, the run's count of due items, the last answer
    // folded.
    bool updateMemory(qint64 run, qint64 answerId, const CheckedAnswer& answer);
    void bindMemory(const RecordItem& item, const ItemMemory& memory);
    bool setAside(QString* keptAs);
    bool exec(QSqlQuery& query);
    bool exec(const QString& statement);
    // Runs `body` in one write transaction; rolls back when it fails.
    template <class Body>
    bool inTransaction(Body&& body);
    void fail(const QSqlQuery& query);
    void fail(Problem problem, const QString& text);
    QSqlQuery query() const;

    QString file_;
    QString connection_;
    std::unique_ptr<Statements> statements_;
    ReviewSchedule schedule_; // the rules of the cache and the target recall
    Problem problem_ = Problem::None;
    QString problemText_;
};

} // namespace brelo
