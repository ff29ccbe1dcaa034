#include "progress/sqlitelearningrecord.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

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
};
static_assert(std::size(migrations) == SqliteLearningRecord::schemaVersion);

const QStringList tablesOfTheSchema = {QStringLiteral("answers"), QStringLiteral("items"), QStringLiteral("runs")};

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
    {
    }
    QSqlQuery begin;
    QSqlQuery commit;
    QSqlQuery insertAnswer;
    QSqlQuery countAnswer;
    QSqlQuery markItem;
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
    return found == schemaVersion || migrate(found);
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
            "last_run = max(last_run, excluded.last_run)"));
    if (!prepared) {
        for (QSqlQuery* q : {&s.begin, &s.commit, &s.insertAnswer, &s.countAnswer, &s.markItem}) {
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
    if (prepareSchema() && prepareStatements())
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
    if (!connect() || !prepareSchema() || !prepareStatements()) {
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
        return exec(s.insertAnswer) && exec(s.countAnswer) && exec(s.markItem);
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
        "SELECT id, exercise, variant, started_at, ended_at, last_answer_at, answers, first_attempt_right, misses "
        "FROM runs ORDER BY started_at, id"));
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
        all.append(run);
    }
    return all;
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
