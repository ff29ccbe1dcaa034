#include "progress/sqlitelearningrecord.h"

#include "progress/memoryrebuild.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <iterator>

namespace brelo {

namespace {

// SQLite's result codes that matter here (QSQLITE reports them as the
// native error code).
constexpr int sqlitePermission = 3;
constexpr int sqliteBusy = 5;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteIoError = 10;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteFull = 13;
constexpr int sqliteCannotOpen = 14;
constexpr int sqliteNotADatabase = 26;

constexpr int busyTimeoutMs = 5000;

// Up to this many answers missing from the memory states are folded in one
// by one; beyond, the states are worked out anew from every answer.
constexpr qint64 answersFoldedOneByOne = 1000;

QString kindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Noun:
        return QStringLiteral("noun");
    case ItemKind::Verb:
        return QStringLiteral("verb");
    case ItemKind::Sentence:
        break;
    }
    return QStringLiteral("sentence");
}

ItemKind kindOf(const QString& name)
{
    if (name == QLatin1String("noun"))
        return ItemKind::Noun;
    if (name == QLatin1String("verb"))
        return ItemKind::Verb;
    return ItemKind::Sentence;
}

// The steps from one schema version to the next; step n turns version n
// into version n + 1. Version 0 is an empty file.
const char* const migrations[] = {
    // 0 → 1
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY,"
    " exercise TEXT NOT NULL,"
    " variant TEXT NOT NULL,"
    " started_at INTEGER NOT NULL,"
    " ended_at INTEGER,"
    " last_answer_at INTEGER,"
    " answers INTEGER NOT NULL DEFAULT 0,"
    " first_attempt_right INTEGER NOT NULL DEFAULT 0,"
    " misses INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE answers ("
    " id INTEGER PRIMARY KEY,"
    " run_id INTEGER NOT NULL REFERENCES runs(id),"
    " kind TEXT NOT NULL,"
    " item INTEGER NOT NULL,"
    " person INTEGER NOT NULL,"
    " right INTEGER NOT NULL,"
    " after_miss INTEGER NOT NULL,"
    " answered_at INTEGER NOT NULL);"
    "CREATE INDEX answers_wrong ON answers(kind, item, person) WHERE right = 0;"
    // One row per item: the latest run that checked it and whether that run
    // had a wrong answer to it. Kept in the answer's own transaction.
    "CREATE TABLE items ("
    " kind TEXT NOT NULL,"
    " item INTEGER NOT NULL,"
    " person INTEGER NOT NULL,"
    " last_run INTEGER NOT NULL,"
    " missed_in_last_run INTEGER NOT NULL,"
    " PRIMARY KEY (kind, item, person)) WITHOUT ROWID;"
    "CREATE INDEX items_due ON items(kind) WHERE missed_in_last_run = 1;",
    // 1 → 2: the review schedule's cache, made by memoryCacheTables below;
    // it is filled from the answers when the record is opened.
    "",
};
static_assert(std::size(migrations) == SqliteLearningRecord::schemaVersion);

// The tables every record of the schema has.
const QStringList tablesOfTheSchema = {QStringLiteral("answers"), QStringLiteral("items"), QStringLiteral("runs")};

// The cache of the review schedule: every item's memory state, what each
// run told of it, and which rules and answers the states were worked out
// from. Worked out again from the answers when any of it is missing or
// older, so a file that lacks these tables is still a record.
const char* const memoryCacheTables =
    "CREATE TABLE IF NOT EXISTS memories ("
    " kind TEXT NOT NULL,"
    " item INTEGER NOT NULL,"
    " person INTEGER NOT NULL,"
    " stability REAL NOT NULL,"
    " difficulty REAL NOT NULL,"
    " reviewed_at INTEGER NOT NULL,"
    " run INTEGER NOT NULL,"
    " lapsed INTEGER NOT NULL,"
    " PRIMARY KEY (kind, item, person)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS run_reviews ("
    " run_id INTEGER PRIMARY KEY,"
    " due INTEGER NOT NULL,"
    " recalled INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS memory_cache ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " rules INTEGER NOT NULL,"
    " last_answer INTEGER NOT NULL);";
const QStringList memoryCacheTableNames = {QStringLiteral("memories"), QStringLiteral("memory_cache"),
                                           QStringLiteral("run_reviews")};

QString newConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("brelo-record-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// The statements of every answer, prepared once per connection.
struct SqliteLearningRecord::Statements {
    explicit Statements(const QSqlDatabase& db)
        : begin(db)
        , commit(db)
        , insertAnswer(db)
        , countAnswer(db)
        , markItem(db)
        , readMemory(db)
        , writeMemory(db)
        , countReview(db)
        , foldedAnswer(db)
    {
    }
    QSqlQuery begin;
    QSqlQuery commit;
    QSqlQuery insertAnswer;
    QSqlQuery countAnswer;
    QSqlQuery markItem;
    QSqlQuery readMemory;
    QSqlQuery writeMemory;
    QSqlQuery countReview;
    QSqlQuery foldedAnswer;
};

SqliteLearningRecord::SqliteLearningRecord(QString file)
    : file_(std::move(file))
    , connection_(newConnectionName())
{
}

SqliteLearningRecord::~SqliteLearningRecord()
{
    close();
}

QSqlQuery SqliteLearningRecord::query() const
{
    return QSqlQuery(QSqlDatabase::database(connection_, false));
}

bool SqliteLearningRecord::isOpen() const
{
    return statements_ != nullptr;
}

void SqliteLearningRecord::close()
{
    statements_.reset();
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

void SqliteLearningRecord::fail(Problem problem, const QString& text)
{
    problem_ = problem;
    problemText_ = text;
}

void SqliteLearningRecord::fail(const QSqlQuery& failed)
{
    const QSqlError error = failed.lastError();
    const int code = error.nativeErrorCode().toInt();
    switch (code) {
    case sqliteCorrupt:
    case sqliteNotADatabase:
        fail(Problem::Unreadable, QStringLiteral("the file %1 is damaged or is not a progress record").arg(file_));
        return;
    case sqliteFull:
        fail(Problem::CannotSave, QStringLiteral("the disk is full"));
        return;
    case sqliteBusy:
        fail(Problem::CannotSave, QStringLiteral("another program kept the file %1 busy").arg(file_));
        return;
    case sqlitePermission:
    case sqliteReadOnly:
    case sqliteIoError:
    case sqliteCannotOpen:
        fail(Problem::CannotSave, QStringLiteral("the file %1 cannot be written").arg(file_));
        return;
    default:
        fail(Problem::CannotSave, error.text());
    }
}

bool SqliteLearningRecord::exec(QSqlQuery& statement)
{
    if (statement.exec())
        return true;
    fail(statement);
    return false;
}

bool SqliteLearningRecord::exec(const QString& statement)
{
    QSqlQuery q = query();
    if (q.exec(statement))
        return true;
    fail(q);
    return false;
}

template <class Body>
bool SqliteLearningRecord::inTransaction(Body&& body)
{
    if (!QSqlDatabase::contains(connection_)) {
        fail(Problem::CannotSave, QStringLiteral("the record is not open"));
        return false;
    }
    // IMMEDIATE takes the write lock at once, waiting out another writer
    // through the busy timeout instead of failing halfway.
    const bool begun = statements_ ? exec(statements_->begin) : exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!begun)
        return false;
    if (body() && (statements_ ? exec(statements_->commit) : exec(QStringLiteral("COMMIT"))))
        return true;
    const Problem problem = problem_;
    const QString text = problemText_;
    query().exec(QStringLiteral("ROLLBACK"));
    fail(problem, text);
    return false;
}

bool SqliteLearningRecord::connect()
{
    const QFileInfo info(file_);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            fail(Problem::CannotSave, QStringLiteral("the folder %1 cannot be created").arg(folder));
            return false;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!info.exists()) {
        // Made here, for the user alone; SQLite gives its journal files the
        // same permissions.
        QFile created(file_);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            fail(Problem::CannotSave, QStringLiteral("the folder %1 cannot be written").arg(folder));
            return false;
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        fail(Problem::CannotSave, QStringLiteral("the file %1 cannot be opened").arg(file_));
        return false;
    }
    return true;
}

bool SqliteLearningRecord::prepareSchema()
{
    QSqlQuery version = query();
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        fail(version);
        return false;
    }
    const int found = version.value(0).toInt();
    version.finish();

    QSqlQuery tables = query();
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        fail(tables);
        return false;
    }
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    tables.finish();

    const bool empty = names.isEmpty();
    for (const QString& cache : memoryCacheTableNames)
        names.removeOne(cache);
    const bool ours = names == tablesOfTheSchema;
    if (found > schemaVersion) {
        fail(Problem::Unreadable,
             QStringLiteral("the file %1 was written by a newer version of the program").arg(file_));
        return false;
    }
    if ((found == 0 && !empty) || (found > 0 && !ours)) {
        fail(Problem::Unreadable, QStringLiteral("the file %1 is not a progress record").arg(file_));
        return false;
    }
    // WAL: a writer does not block readers, and a commit is one append.
    QSqlQuery journal = query();
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        fail(journal);
        return false;
    }
    journal.finish();
    // In WAL mode NORMAL loses nothing when the program is killed; only a
    // power cut may lose the last answers.
    if (!exec(QStringLiteral("PRAGMA synchronous = NORMAL")) || !exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    if (found != schemaVersion && !migrate(found))
        return false;
    return inTransaction([&] {
        for (const QString& statement :
             QString::fromLatin1(memoryCacheTables).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!exec(statement))
                return false;
        }
        return true;
    });
}

bool SqliteLearningRecord::prepareMemoryCache()
{
    return inTransaction([&] {
        QSqlQuery cache = query();
        if (!cache.exec(QStringLiteral("SELECT (SELECT rules FROM memory_cache), (SELECT last_answer FROM "
                                       "memory_cache), (SELECT coalesce(max(id), 0) FROM answers)"))
            || !cache.next()) {
            fail(cache);
            return false;
        }
        const bool found = !cache.value(0).isNull();
        const int rules = cache.value(0).toInt();
        const qint64 folded = cache.value(1).toLongLong();
        const qint64 last = cache.value(2).toLongLong();
        cache.finish();
        // Answers left out one by one are few; more are worked in anew.
        if (!found || rules != memoryRulesVersion || folded > last || last - folded > answersFoldedOneByOne)
            return rebuildMemoryCache(last);
        return folded == last || foldAnswersAfter(folded);
    });
}

bool SqliteLearningRecord::rebuildMemoryCache(qint64 lastAnswer)
{
    // Read on connections of their own: they see what is committed, and
    // this connection's write lock keeps it so until the states are written.
    int code = 0;
    const StoredAnswers answers = readAnswers(file_, &code);
    if (code != 0) {
        const bool damaged = code == sqliteCorrupt || code == sqliteNotADatabase;
        fail(damaged ? Problem::Unreadable : Problem::CannotSave,
             damaged ? QStringLiteral("the file %1 is damaged or is not a progress record").arg(file_)
                     : QStringLiteral("the file %1 cannot be read").arg(file_));
        return false;
    }
    ReviewSchedule rebuilt(schedule_.targetRecall(), schedule_.model());
    QHash<qint64, RunReview> reviews;
    foldAnswers(answers, &rebuilt, &reviews);
    if (!exec(QStringLiteral("DELETE FROM memories")) || !exec(QStringLiteral("DELETE FROM run_reviews"))
        || !exec(QStringLiteral("DELETE FROM memory_cache")))
        return false;
    QSqlQuery& memory = statements_->writeMemory;
    for (auto it = rebuilt.items().cbegin(); it != rebuilt.items().cend(); ++it) {
        bindMemory(it.key(), it.value());
        if (!exec(memory))
            return false;
    }
    QSqlQuery review = query();
    review.prepare(QStringLiteral("INSERT INTO run_reviews (run_id, due, recalled) VALUES (?, ?, ?)"));
    for (auto it = reviews.cbegin(); it != reviews.cend(); ++it) {
        review.addBindValue(it.key());
        review.addBindValue(it.value().due);
        review.addBindValue(it.value().recalled);
        if (!exec(review))
            return false;
    }
    QSqlQuery cache = query();
    cache.prepare(QStringLiteral("INSERT INTO memory_cache (id, rules, last_answer) VALUES (1, ?, ?)"));
    cache.addBindValue(memoryRulesVersion);
    cache.addBindValue(lastAnswer);
    return exec(cache);
}

bool SqliteLearningRecord::foldAnswersAfter(qint64 folded)
{
    // Answers left out of the states (a copy of the program killed between
    // the two, or an older cache): few, so one by one.
    struct Missing {
        qint64 id;
        qint64 run;
        CheckedAnswer answer;
    };
    QList<Missing> missing;
    qint64 last = folded;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral(
        "SELECT id, run_id, kind, item, person, right, answered_at FROM answers WHERE id > ? ORDER BY id"));
    select.addBindValue(folded);
    if (!exec(select))
        return false;
    while (select.next()) {
        last = select.value(0).toLongLong();
        // Kinds this program does not know are left out, as by the rebuild.
        const QString kind = select.value(2).toString();
        if (kindName(kindOf(kind)) != kind)
            continue;
        Missing m{select.value(0).toLongLong(), select.value(1).toLongLong(), {}};
        m.answer.item = {kindOf(kind), select.value(3).toInt(), select.value(4).toInt()};
        m.answer.right = select.value(5).toInt() != 0;
        m.answer.answeredAt = select.value(6).toLongLong();
        missing.append(m);
    }
    select.finish();
    for (const Missing& m : missing) {
        if (!updateMemory(m.run, m.id, m.answer))
            return false;
    }
    statements_->foldedAnswer.bindValue(0, last);
    return exec(statements_->foldedAnswer);
}

void SqliteLearningRecord::bindMemory(const RecordItem& item, const ItemMemory& memory)
{
    QSqlQuery& write = statements_->writeMemory;
    write.bindValue(0, kindName(item.kind));
    write.bindValue(1, item.index);
    write.bindValue(2, item.person);
    write.bindValue(3, memory.state.stability);
    write.bindValue(4, memory.state.difficulty);
    write.bindValue(5, memory.reviewedAt);
    write.bindValue(6, memory.run);
    write.bindValue(7, memory.lapsed ? 1 : 0);
}

bool SqliteLearningRecord::updateMemory(qint64 run, qint64 answerId, const CheckedAnswer& answer)
{
    Statements& s = *statements_;
    const QString kind = kindName(answer.item.kind);
    s.readMemory.bindValue(0, kind);
    s.readMemory.bindValue(1, answer.item.index);
    s.readMemory.bindValue(2, answer.item.person);
    if (!exec(s.readMemory))
        return false;
    ItemMemory before;
    if (s.readMemory.next()) {
        before.state = {s.readMemory.value(0).toDouble(), s.readMemory.value(1).toDouble()};
        before.reviewedAt = s.readMemory.value(2).toLongLong();
        before.run = s.readMemory.value(3).toLongLong();
        before.lapsed = s.readMemory.value(4).toInt() != 0;
    }
    s.readMemory.finish();
    s.foldedAnswer.bindValue(0, answerId);
    if (!exec(s.foldedAnswer))
        return false;
    const ItemMemory after = schedule_.next(before, run, answer.right, answer.answeredAt);
    if (after == before)
        return true;
    bindMemory(answer.item, after);
    if (!exec(s.writeMemory))
        return false;
    if (!schedule_.isDue(before, answer.answeredAt))
        return true;
    s.countReview.bindValue(0, run);
    s.countReview.bindValue(1, answer.right ? 1 : 0);
    return exec(s.countReview);
}

bool SqliteLearningRecord::migrate(int from)
{
    return inTransaction([&] {
        for (int step = from; step < schemaVersion; ++step) {
            for (const QString& statement :
                 QString::fromLatin1(migrations[step]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (!exec(statement))
                    return false;
            }
        }
        return exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    });
}

bool SqliteLearningRecord::prepareStatements()
{
    statements_ = std::make_unique<Statements>(QSqlDatabase::database(connection_, false));
    Statements& s = *statements_;
    const bool prepared = s.begin.prepare(QStringLiteral("BEGIN IMMEDIATE"))
        && s.commit.prepare(QStringLiteral("COMMIT"))
        && s.insertAnswer.prepare(QStringLiteral(
            "INSERT INTO answers (run_id, kind, item, person, right, after_miss, answered_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)"))
        && s.countAnswer.prepare(QStringLiteral(
            "UPDATE runs SET answers = answers + 1, first_attempt_right = first_attempt_right + ?, "
            "misses = misses + ?, last_answer_at = ? WHERE id = ?"))
        // The latest run decides: a later run starts the item afresh, the
        // same run can only add a miss, an earlier one (another copy of the
        // program still at it) changes nothing.
        && s.markItem.prepare(QStringLiteral(
            "INSERT INTO items (kind, item, person, last_run, missed_in_last_run) "
            "VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (kind, item, person) DO UPDATE SET "
            "missed_in_last_run = CASE WHEN excluded.last_run > last_run THEN excluded.missed_in_last_run "
            "WHEN excluded.last_run = last_run THEN max(missed_in_last_run, excluded.missed_in_last_run) "
            "ELSE missed_in_last_run END, "
            "last_run = max(last_run, excluded.last_run)"))
        && s.readMemory.prepare(QStringLiteral(
            "SELECT stability, difficulty, reviewed_at, run, lapsed FROM memories WHERE kind = ? AND item = ? "
            "AND person = ?"))
        && s.writeMemory.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO memories (kind, item, person, stability, difficulty, reviewed_at, run, lapsed) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
        && s.countReview.prepare(QStringLiteral(
            "INSERT INTO run_reviews (run_id, due, recalled) VALUES (?, 1, ?) "
            "ON CONFLICT (run_id) DO UPDATE SET due = due + 1, recalled = recalled + excluded.recalled"))
        && s.foldedAnswer.prepare(
            QStringLiteral("UPDATE memory_cache SET last_answer = max(last_answer, ?) WHERE id = 1"));
    if (!prepared) {
        for (QSqlQuery* q : {&s.begin, &s.commit, &s.insertAnswer, &s.countAnswer, &s.markItem, &s.readMemory,
                             &s.writeMemory, &s.countReview, &s.foldedAnswer}) {
            if (q->lastError().isValid()) {
                fail(*q);
                break;
            }
        }
        statements_.reset();
        return false;
    }
    return true;
}

QString SqliteLearningRecord::keptName(const QString& file, qint64 now)
{
    const QString stamp = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("%1.unreadable-%2").arg(file, stamp);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1.unreadable-%2-%3").arg(file, stamp).arg(n);
    return name;
}

bool SqliteLearningRecord::setAside(QString* keptAs)
{
    close();
    const QString kept = keptName(file_, QDateTime::currentMSecsSinceEpoch());
    if (!QFile::rename(file_, kept)) {
        fail(Problem::CannotSave, QStringLiteral("the file %1 cannot be renamed").arg(file_));
        return false;
    }
    // The journal belongs to the file it was written for; the shared-memory
    // index is rebuilt from it.
    const QString wal = file_ + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        QFile::rename(wal, kept + QStringLiteral("-wal"));
    QFile::remove(file_ + QStringLiteral("-shm"));
    *keptAs = kept;
    return true;
}

LearningRecord::Opened SqliteLearningRecord::open()
{
    close();
    problem_ = Problem::None;
    problemText_.clear();
    if (!connect())
        return {};
    if (prepareSchema() && prepareStatements() && prepareMemoryCache())
        return {true, QString()};
    if (problem_ != Problem::Unreadable) {
        close();
        return {};
    }
    return startAfresh();
}

LearningRecord::Opened SqliteLearningRecord::startAfresh()
{
    QString kept;
    if (!setAside(&kept))
        return {};
    problem_ = Problem::None;
    problemText_.clear();
    if (!connect() || !prepareSchema() || !prepareStatements() || !prepareMemoryCache()) {
        close();
        return {false, kept};
    }
    return {true, kept};
}

qint64 SqliteLearningRecord::startRun(const RunStart& run)
{
    qint64 id = -1;
    const bool written = inTransaction([&] {
        QSqlQuery insert = query();
        insert.prepare(QStringLiteral("INSERT INTO runs (exercise, variant, started_at) VALUES (?, ?, ?)"));
        insert.addBindValue(run.exercise);
        insert.addBindValue(run.variant);
        insert.addBindValue(run.startedAt);
        if (!exec(insert))
            return false;
        id = insert.lastInsertId().toLongLong();
        return true;
    });
    return written ? id : -1;
}

bool SqliteLearningRecord::recordAnswer(qint64 run, const CheckedAnswer& answer)
{
    if (!isOpen()) {
        fail(Problem::CannotSave, QStringLiteral("the record is not open"));
        return false;
    }
    return inTransaction([&] {
        Statements& s = *statements_;
        const QString kind = kindName(answer.item.kind);
        const int wrong = answer.right ? 0 : 1;
        s.insertAnswer.bindValue(0, run);
        s.insertAnswer.bindValue(1, kind);
        s.insertAnswer.bindValue(2, answer.item.index);
        s.insertAnswer.bindValue(3, answer.item.person);
        s.insertAnswer.bindValue(4, answer.right ? 1 : 0);
        s.insertAnswer.bindValue(5, answer.afterMiss ? 1 : 0);
        s.insertAnswer.bindValue(6, answer.answeredAt);
        s.countAnswer.bindValue(0, answer.right && !answer.afterMiss ? 1 : 0);
        s.countAnswer.bindValue(1, wrong);
        s.countAnswer.bindValue(2, answer.answeredAt);
        s.countAnswer.bindValue(3, run);
        s.markItem.bindValue(0, kind);
        s.markItem.bindValue(1, answer.item.index);
        s.markItem.bindValue(2, answer.item.person);
        s.markItem.bindValue(3, run);
        s.markItem.bindValue(4, wrong);
        return exec(s.insertAnswer) && exec(s.countAnswer) && exec(s.markItem)
               && updateMemory(run, s.insertAnswer.lastInsertId().toLongLong(), answer);
    });
}

bool SqliteLearningRecord::finishRun(qint64 run, qint64 endedAt)
{
    return inTransaction([&] {
        QSqlQuery update = query();
        update.prepare(QStringLiteral("UPDATE runs SET ended_at = ? WHERE id = ?"));
        update.addBindValue(endedAt);
        update.addBindValue(run);
        return exec(update);
    });
}

QList<RecordItem> SqliteLearningRecord::dueItems(ItemKind kind)
{
    QList<RecordItem> due;
    if (!isOpen())
        return due;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral(
        "SELECT item, person FROM items WHERE kind = ? AND missed_in_last_run = 1 ORDER BY item, person"));
    select.addBindValue(kindName(kind));
    if (!exec(select))
        return due;
    while (select.next())
        due.append({kind, select.value(0).toInt(), select.value(1).toInt()});
    return due;
}

int SqliteLearningRecord::dueCount(ItemKind kind)
{
    if (!isOpen())
        return 0;
    QSqlQuery count = query();
    count.prepare(QStringLiteral("SELECT count(*) FROM items WHERE kind = ? AND missed_in_last_run = 1"));
    count.addBindValue(kindName(kind));
    if (!exec(count) || !count.next())
        return 0;
    return count.value(0).toInt();
}

QList<RecordedRun> SqliteLearningRecord::runs()
{
    QList<RecordedRun> all;
    if (!isOpen())
        return all;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral(
        "SELECT id, exercise, variant, started_at, ended_at, last_answer_at, answers, first_attempt_right, misses, "
        "coalesce(due, 0), coalesce(recalled, 0) FROM runs LEFT JOIN run_reviews ON run_id = id "
        "ORDER BY started_at, id"));
    if (!exec(select))
        return all;
    while (select.next()) {
        RecordedRun run;
        run.id = select.value(0).toLongLong();
        run.exercise = select.value(1).toString();
        run.variant = select.value(2).toString();
        run.startedAt = select.value(3).toLongLong();
        run.endedAt = select.value(4).isNull() ? -1 : select.value(4).toLongLong();
        run.lastAnswerAt = select.value(5).isNull() ? -1 : select.value(5).toLongLong();
        run.answers = select.value(6).toInt();
        run.firstAttemptRight = select.value(7).toInt();
        run.misses = select.value(8).toInt();
        run.dueAsked = select.value(9).toInt();
        run.dueRecalled = select.value(10).toInt();
        all.append(run);
    }
    return all;
}

QList<StoredMemory> SqliteLearningRecord::memories()
{
    QList<StoredMemory> all;
    if (!isOpen())
        return all;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    if (!select.exec(QStringLiteral(
            "SELECT kind, item, person, stability, difficulty, reviewed_at, run, lapsed FROM memories"))) {
        fail(select);
        return all;
    }
    while (select.next()) {
        StoredMemory memory;
        memory.item = {kindOf(select.value(0).toString()), select.value(1).toInt(), select.value(2).toInt()};
        memory.stability = select.value(3).toDouble();
        memory.difficulty = select.value(4).toDouble();
        memory.reviewedAt = select.value(5).toLongLong();
        memory.run = select.value(6).toLongLong();
        memory.lapsed = select.value(7).toInt() != 0;
        all.append(memory);
    }
    return all;
}

void SqliteLearningRecord::setTargetRecall(double target)
{
    schedule_.setTargetRecall(target);
}

QList<MissedItem> SqliteLearningRecord::missedMost(int limit)
{
    QList<MissedItem> missed;
    if (!isOpen())
        return missed;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral(
        "SELECT kind, item, person, count(*) AS wrong, min(id) AS first FROM answers WHERE right = 0 "
        "GROUP BY kind, item, person ORDER BY wrong DESC, first LIMIT ?"));
    select.addBindValue(limit);
    if (!exec(select))
        return missed;
    while (select.next())
        missed.append({{kindOf(select.value(0).toString()), select.value(1).toInt(), select.value(2).toInt()},
                       select.value(3).toInt()});
    return missed;
}

bool SqliteLearningRecord::forget()
{
    close();
    bool removed = true;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString name = file_ + suffix;
        if (QFileInfo::exists(name) && !QFile::remove(name))
            removed = false;
    }
    if (!removed)
        fail(Problem::CannotSave, QStringLiteral("the file %1 cannot be deleted").arg(file_));
    return removed;
}

bool SqliteLearningRecord::limitSize(int pages)
{
    return isOpen() && exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

} // namespace brelo
