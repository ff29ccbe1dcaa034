#include "progress/sqlitelearningrecord.h"

#include "progress/memoryrebuild.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brelo {

namespace {

// SQLite's result codes that matter here. QSQLITE reports the extended code
// as the native error code; its low byte is the primary code.
constexpr int sqlitePermission = 3;
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteNoMemory = 7;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteIoError = 10;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteFull = 13;
constexpr int sqliteCannotOpen = 14;
constexpr int sqliteNotADatabase = 26;
// A file shorter than its own header or journal says: damage, not a failing disk.
constexpr int sqliteShortRead = sqliteIoError | (2 << 8);

// How long a write waits for another program's write lock. Two copies of
// this program hold it for a fraction of a millisecond per answer; a lock
// held longer is not waited out on the user-interface thread: the keeper
// keeps the answer and writes it with the next one.
constexpr int busyTimeoutMs = 250;
// The check at opening runs on a thread of its own and may wait longer.
constexpr int checkBusyTimeoutMs = 5000;
// So may the memory states when they are worked out at opening, which
// another copy of the program may be doing at the same moment.
constexpr int memoryBusyTimeoutMs = 5000;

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
    // 1 → 2: the cache of the review schedule: every item's memory state,
    // what each run told of it, and which rules and answers the states were
    // worked out from. Empty here; worked out from the answers when the
    // record is opened, and anew whenever it is empty or older.
    "CREATE TABLE memories ("
    " kind TEXT NOT NULL,"
    " item INTEGER NOT NULL,"
    " person INTEGER NOT NULL,"
    " stability REAL NOT NULL,"
    " difficulty REAL NOT NULL,"
    " reviewed_at INTEGER NOT NULL,"
    " run INTEGER NOT NULL,"
    " lapsed INTEGER NOT NULL,"
    " PRIMARY KEY (kind, item, person)) WITHOUT ROWID;"
    "CREATE TABLE run_reviews ("
    " run_id INTEGER PRIMARY KEY,"
    " due INTEGER NOT NULL,"
    " recalled INTEGER NOT NULL);"
    "CREATE TABLE memory_cache ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " rules INTEGER NOT NULL,"
    " last_answer INTEGER NOT NULL);",
};
static_assert(std::size(migrations) == SqliteLearningRecord::schemaVersion);

QString newConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("brelo-record-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Every table and index of a database with the columns of each table, one
// text per object, in a fixed order: what tells the program's schema from
// another one with the same table names.
const char schemaQuery[] =
    "SELECT type, name, tbl_name,"
    " (SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ', ')"
    "  FROM (SELECT * FROM pragma_table_info(m.name) ORDER BY cid))"
    " FROM sqlite_master AS m WHERE name NOT LIKE 'sqlite%' ORDER BY type, name";

bool readObjects(QSqlQuery& query, QStringList* objects)
{
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(schemaQuery)))
        return false;
    while (query.next()) {
        objects->append(QStringLiteral("%1 %2 on %3: %4")
                            .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                 query.value(3).toString()));
    }
    return !query.lastError().isValid();
}

// The objects that the migrations up to `version` make, from an empty
// database in memory.
QStringList expectedObjects(int version)
{
    static QMutex mutex;
    static QHash<int, QStringList> made;
    const QMutexLocker lock(&mutex);
    if (const auto known = made.constFind(version); known != made.cend())
        return *known;
    const QString name = newConnectionName();
    QStringList objects;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            for (int step = 0; step < version; ++step) {
                for (const QString& statement :
                     QString::fromLatin1(migrations[step]).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    QSqlQuery(db).exec(statement);
            }
            QSqlQuery read(db);
            readObjects(read, &objects);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    made.insert(version, objects);
    return objects;
}

SqliteLearningRecord::FileIdentity identityOf(const QString& file)
{
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return {};
    return {quint64(status.st_dev), quint64(status.st_ino), true};
}

void logLine(const QString& file, const QString& message)
{
    std::fprintf(stderr, "brelo: learning record %s: %s\n", qPrintable(file), qPrintable(message.simplified()));
}

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == sqliteCorrupt || primary == sqliteNotADatabase || code == sqliteShortRead;
}

QString writableRemedy()
{
    return QStringLiteral("Make sure that the folder and the files in it belong to you and can be written.");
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

struct SqliteLearningRecord::Schema {
    int version = 0;
    QStringList objects;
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
    identity_ = {};
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

void SqliteLearningRecord::clearProblem()
{
    problem_ = Problem::None;
    problemText_.clear();
    problemRemedy_.clear();
}

void SqliteLearningRecord::log(const QString& message) const
{
    // A full disk fails every answer the same way: said once.
    if (message == lastLogged_)
        return;
    lastLogged_ = message;
    logLine(file_, message);
}

void SqliteLearningRecord::fail(Problem problem, const QString& text, const QString& remedy)
{
    problem_ = problem;
    problemText_ = text;
    problemRemedy_ = remedy;
}

void SqliteLearningRecord::fail(const QSqlError& error, const QString& doing)
{
    const int code = error.nativeErrorCode().toInt();
    log(QStringLiteral("%1: %2 (SQLite code %3)").arg(doing, error.text()).arg(code));
    if (isDamage(code)) {
        fail(Problem::Unreadable, QStringLiteral("the file %1 is damaged").arg(file_),
             QStringLiteral("The program keeps it aside and starts a new record."));
        return;
    }
    switch (code & 0xff) {
    case sqliteFull:
        fail(Problem::CannotSave, QStringLiteral("the disk is full"), QStringLiteral("Free some space on the disk."));
        return;
    case sqliteBusy:
    case sqliteLocked:
        fail(Problem::Busy, QStringLiteral("another program is using the file %1").arg(file_),
             QStringLiteral("Close the program that keeps it busy."));
        return;
    case sqlitePermission:
    case sqliteReadOnly:
    case sqliteCannotOpen:
        fail(Problem::CannotSave, QStringLiteral("the program may not write to the file %1").arg(file_),
             writableRemedy());
        return;
    case sqliteIoError:
        fail(Problem::CannotSave, QStringLiteral("the disk reported an error with the file %1").arg(file_),
             QStringLiteral("Check the disk, or free some space on it."));
        return;
    case sqliteNoMemory:
        fail(Problem::CannotSave, QStringLiteral("the computer is short of memory"),
             QStringLiteral("Close some other programs."));
        return;
    default:
        fail(Problem::CannotSave, QStringLiteral("an unexpected error occurred with the file %1").arg(file_),
             QStringLiteral("If it happens again, end the program and start it anew."));
    }
}

void SqliteLearningRecord::fail(const QSqlQuery& failed)
{
    fail(failed.lastError(), failed.lastQuery());
}

bool SqliteLearningRecord::readToTheEnd(const QSqlQuery& query)
{
    if (!query.lastError().isValid())
        return true;
    fail(query);
    return false;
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
        fail(Problem::CannotSave, QStringLiteral("the record is not open"),
             QStringLiteral("End the program and start it anew."));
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
    const QString remedy = problemRemedy_;
    query().exec(QStringLiteral("ROLLBACK"));
    fail(problem, text, remedy);
    return false;
}

bool SqliteLearningRecord::preparePlace()
{
    const QFileInfo info(file_);
    const QString path = info.absoluteFilePath();
    if (QFile::encodeName(path).size() > longestPath) {
        fail(Problem::CannotSave,
             QStringLiteral("the name of the folder where it is kept is too long for the program's database "
                            "(the whole name of the file may have at most %1 bytes)")
                 .arg(longestPath),
             QStringLiteral("Let the program keep it in a folder with a shorter name: set XDG_DATA_HOME to "
                            "such a folder before you start the program."));
        return false;
    }
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        fail(Problem::CannotSave, QStringLiteral("the folder %1 cannot be created").arg(folder),
             QStringLiteral("Make sure that the folders above it belong to you and can be written."));
        return false;
    }
    // The folder and the files are the user's alone, also when an older
    // version or another program left them open to others.
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat status {};
    if (::stat(folderName.constData(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(folderName.constData(), status.st_mode & 0700);
    bool exists = false;
    for (const QString& name : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const QByteArray encoded = QFile::encodeName(name);
        if (::lstat(encoded.constData(), &status) != 0)
            continue;
        exists = exists || name == path;
        if (S_ISLNK(status.st_mode)) {
            // Written through, a link would overwrite whatever it points to,
            // and deleting it would forget nothing.
            fail(Problem::CannotSave,
                 QStringLiteral("the file %1 is a symbolic link to %2, and the program writes through no link")
                     .arg(name, QFileInfo(name).symLinkTarget()),
                 QStringLiteral("Delete the link, or put the file it points to in its place; the program then "
                                "records your progress there."));
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            fail(Problem::CannotSave, QStringLiteral("%1 is not a file").arg(name),
                 QStringLiteral("Move it out of the folder; the program then starts a new record."));
            return false;
        }
        if ((status.st_mode & 077) != 0)
            ::chmod(encoded.constData(), status.st_mode & 0600);
    }
    if (!exists) {
        // Made here, for the user alone; SQLite gives its -wal and -shm files
        // the same mode. Another copy of the program may make it at the same
        // moment: then it is simply there.
        const int made = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                S_IRUSR | S_IWUSR);
        if (made >= 0) {
            ::close(made);
        } else if (errno == ENOSPC) {
            fail(Problem::CannotSave, QStringLiteral("the disk is full"), QStringLiteral("Free some space on the disk."));
            return false;
        } else if (errno != EEXIST) {
            fail(Problem::CannotSave, QStringLiteral("the program may not write in the folder %1").arg(folder),
                 writableRemedy());
            return false;
        }
    }
    return true;
}

bool SqliteLearningRecord::connect()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        fail(db.lastError(), QStringLiteral("opening"));
        return false;
    }
    identity_ = identityOf(file_);
    return true;
}

bool SqliteLearningRecord::readSchema(Schema* schema)
{
    QSqlQuery version = query();
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        fail(version);
        return false;
    }
    schema->version = version.value(0).toInt();
    version.finish();
    schema->objects.clear();
    QSqlQuery objects = query();
    if (!readObjects(objects, &schema->objects)) {
        fail(objects);
        return false;
    }
    return true;
}

SqliteLearningRecord::Judgement SqliteLearningRecord::judge(const Schema& schema) const
{
    if (schema.version < 0)
        return Judgement::Foreign;
    if (schema.version > schemaVersion)
        return Judgement::Newer;
    if (schema.version == 0)
        return schema.objects.isEmpty() ? Judgement::New : Judgement::Foreign;
    if (schema.objects != expectedObjects(schema.version))
        return Judgement::Foreign;
    return schema.version == schemaVersion ? Judgement::Current : Judgement::Older;
}

bool SqliteLearningRecord::prepareSchema()
{
    // The version and the objects are read in one transaction, so that
    // they belong together even while another copy is making the file.
    Schema found;
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    const bool read = readSchema(&found);
    query().exec(read ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!read)
        return false;
    Judgement verdict = judge(found);
    // An empty file is made in WAL mode at once, so that making it holds
    // the write lock for one append and not for a journal's writes and
    // syncs. Another copy switching it at the same moment makes this fail
    // at once, without waiting: then that copy makes it in WAL mode.
    if (verdict == Judgement::New)
        query().exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (verdict == Judgement::New || verdict == Judgement::Older) {
        // Made or migrated under the write lock, and judged once more under
        // it: another copy of the program may have done it meanwhile.
        const bool done = inTransaction([&] {
            if (!readSchema(&found))
                return false;
            verdict = judge(found);
            return verdict == Judgement::New || verdict == Judgement::Older ? migrate(found.version) : true;
        });
        if (!done)
            return false;
    }
    if (verdict == Judgement::Foreign) {
        log(QStringLiteral("schema version %1, objects: %2").arg(found.version).arg(found.objects.join(QStringLiteral("; "))));
        fail(Problem::Unreadable, QStringLiteral("the file %1 is not a progress record of this program").arg(file_),
             QString());
        return false;
    }
    if (verdict == Judgement::Newer) {
        fail(Problem::Unreadable,
             QStringLiteral("the file %1 was written by a newer version of the program").arg(file_), QString());
        return false;
    }
    // Only a file judged to be a record is switched to WAL: a writer does
    // not block readers, and a commit is one append.
    QSqlQuery journal = query();
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        fail(journal);
        return false;
    }
    journal.finish();
    // In WAL mode NORMAL loses nothing when the program is killed; only a
    // power cut may lose the last answers.
    return exec(QStringLiteral("PRAGMA synchronous = NORMAL")) && exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

bool SqliteLearningRecord::migrate(int from)
{
    for (int step = from; step < schemaVersion; ++step) {
        for (const QString& statement :
             QString::fromLatin1(migrations[step]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!exec(statement))
                return false;
        }
    }
    return exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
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

bool SqliteLearningRecord::prepareMemoryCache()
{
    // Another copy may be working them out at this moment: its write lock
    // is waited for, here only.
    const auto patience = [&](int ms) { return exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms)); };
    if (!patience(memoryBusyTimeoutMs))
        return false;
    const bool prepared = inTransaction([&] {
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
    return patience(busyTimeoutMs) && prepared;
}

bool SqliteLearningRecord::rebuildMemoryCache(qint64 lastAnswer)
{
    // Read on connections of their own: they see what is committed, and
    // this connection's write lock keeps it so until the states are written.
    int code = 0;
    const StoredAnswers answers = readAnswers(file_, &code);
    if (code != 0) {
        fail(QSqlError(QString(), QStringLiteral("SQLite code %1").arg(code), QSqlError::StatementError,
                       QString::number(code)),
             QStringLiteral("reading the answers"));
        return false;
    }
    ReviewSchedule rebuilt(schedule_.targetRecall(), schedule_.model());
    QHash<qint64, RunReview> reviews;
    foldAnswers(answers, &rebuilt, &reviews);
    if (!exec(QStringLiteral("DELETE FROM memories")) || !exec(QStringLiteral("DELETE FROM run_reviews"))
        || !exec(QStringLiteral("DELETE FROM memory_cache")))
        return false;
    for (auto it = rebuilt.items().cbegin(); it != rebuilt.items().cend(); ++it) {
        bindMemory(it.key(), it.value());
        if (!exec(statements_->writeMemory))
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
    if (!readToTheEnd(select))
        return false;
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
    s.readMemory.bindValue(0, kindName(answer.item.kind));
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
    } else if (!readToTheEnd(s.readMemory)) {
        return false;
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
    // Another copy of the program may have set this file aside already, or
    // forgotten it, and made a new record in its place: that one stays.
    if (!identity_.valid || identityOf(file_) != identity_) {
        close();
        return true;
    }
    // Moved while still open, so that closing it neither copies its journal
    // into it nor deletes the journal: SQLite leaves a file that has moved
    // as it is. The journal belongs to the file it was written for; the
    // shared-memory index is rebuilt from it.
    const QString kept = keptName(file_, QDateTime::currentMSecsSinceEpoch());
    const bool moved = QFile::rename(file_, kept);
    const QString wal = file_ + QStringLiteral("-wal");
    if (moved && QFileInfo::exists(wal))
        QFile::rename(wal, kept + QStringLiteral("-wal"));
    close();
    if (!moved) {
        fail(Problem::CannotSave, QStringLiteral("the damaged file %1 cannot be moved aside").arg(file_),
             writableRemedy());
        return false;
    }
    QFile::remove(file_ + QStringLiteral("-shm"));
    const QString keptWal = kept + QStringLiteral("-wal");
    if (QFileInfo::exists(keptWal) && QFileInfo(keptWal).size() == 0)
        QFile::remove(keptWal);
    *keptAs = kept;
    return true;
}

LearningRecord::Opened SqliteLearningRecord::open()
{
    close();
    clearProblem();
    if (!preparePlace() || !connect()) {
        close();
        return {};
    }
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
    clearProblem();
    if (!preparePlace() || !connect() || !prepareSchema() || !prepareStatements() || !prepareMemoryCache()) {
        close();
        return {false, kept};
    }
    return {true, kept};
}

bool SqliteLearningRecord::fileReplaced() const
{
    return identity_.valid && identityOf(file_) != identity_;
}

std::function<LearningRecord::Problem()> SqliteLearningRecord::fileCheck() const
{
    return [file = file_] { return checkFile(file); };
}

LearningRecord::Problem SqliteLearningRecord::checkFile(const QString& file)
{
    const QString name = newConnectionName();
    Problem found = Problem::None;
    QString report;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_READONLY").arg(checkBusyTimeoutMs));
        if (db.open()) {
            QSqlQuery check(db);
            check.setForwardOnly(true);
            QStringList lines;
            if (check.exec(QStringLiteral("PRAGMA quick_check"))) {
                while (check.next())
                    lines.append(check.value(0).toString());
            }
            if (check.lastError().isValid()) {
                report = check.lastError().text();
                if (isDamage(check.lastError().nativeErrorCode().toInt()))
                    found = Problem::Unreadable;
            } else if (lines != QStringList{QStringLiteral("ok")}) {
                report = lines.join(QStringLiteral("; "));
                found = Problem::Unreadable;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!report.isEmpty())
        logLine(file, QStringLiteral("check: ") + report);
    return found;
}

qint64 SqliteLearningRecord::startRun(const RunStart& run)
{
    clearProblem();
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
    clearProblem();
    if (!isOpen()) {
        fail(Problem::CannotSave, QStringLiteral("the record is not open"),
             QStringLiteral("End the program and start it anew."));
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
    clearProblem();
    return inTransaction([&] {
        QSqlQuery update = query();
        update.prepare(QStringLiteral("UPDATE runs SET ended_at = ? WHERE id = ?"));
        update.addBindValue(endedAt);
        update.addBindValue(run);
        return exec(update);
    });
}

QList<RecordItem> SqliteLearningRecord::dueItems(ItemKind kind, const ItemRange& offered)
{
    clearProblem();
    QList<RecordItem> due;
    if (!isOpen())
        return due;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT item, person FROM items WHERE kind = ? AND missed_in_last_run = 1 "
                                  "AND item >= 0 AND item < ? AND person BETWEEN ? AND ? ORDER BY item, person"));
    select.addBindValue(kindName(kind));
    select.addBindValue(offered.count);
    select.addBindValue(offered.firstPerson);
    select.addBindValue(offered.lastPerson);
    if (!exec(select))
        return due;
    while (select.next())
        due.append({kind, select.value(0).toInt(), select.value(1).toInt()});
    if (!readToTheEnd(select))
        due.clear();
    return due;
}

int SqliteLearningRecord::dueCount(ItemKind kind, const ItemRange& offered)
{
    clearProblem();
    if (!isOpen())
        return 0;
    QSqlQuery count = query();
    count.prepare(QStringLiteral("SELECT count(*) FROM items WHERE kind = ? AND missed_in_last_run = 1 "
                                 "AND item >= 0 AND item < ? AND person BETWEEN ? AND ?"));
    count.addBindValue(kindName(kind));
    count.addBindValue(offered.count);
    count.addBindValue(offered.firstPerson);
    count.addBindValue(offered.lastPerson);
    if (!exec(count))
        return 0;
    if (!count.next()) {
        readToTheEnd(count);
        return 0;
    }
    return count.value(0).toInt();
}

QList<RecordedRun> SqliteLearningRecord::runs()
{
    clearProblem();
    QList<RecordedRun> all;
    if (!isOpen())
        return all;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    // By id, the order they were recorded in: the clock may go backwards.
    select.prepare(QStringLiteral(
        "SELECT id, exercise, variant, started_at, ended_at, last_answer_at, answers, first_attempt_right, misses, "
        "coalesce(due, 0), coalesce(recalled, 0) FROM runs LEFT JOIN run_reviews ON run_id = id ORDER BY id"));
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
    if (!readToTheEnd(select) || !workOutItems(all))
        all.clear();
    return all;
}

// What the answers of one run tell beside its counts.
struct SqliteLearningRecord::RunAnswers {
    int wrong = 0;        // wrong answers found
    int items = 0;        // items missed, by index and person
    int nouns = 0;        // the same by index alone
    qint64 firstWrong = 0; // the ids of the first and the last wrong answer
    qint64 lastWrong = 0;
    // For an unfinished run of nouns or verbs, from all its answers: the
    // answers found, and the items missed that a later answer right at the
    // first attempt of a showing took out of the drill's pool.
    int answers = -1;
    int back = 0;
};

namespace {

// The story's sentences are asked once each, in the order of the story.
bool storyRun(const RecordedRun& run)
{
    return run.exercise == QLatin1String("4");
}

// In these runs the person of a noun is drawn afresh at every showing, so
// an item missed comes back as the same noun in another person.
bool personDrawnEachShowing(const RecordedRun& run)
{
    return run.exercise == QLatin1String("1a-c")
        && (run.variant == QLatin1String("standard") || run.variant == QLatin1String("extended"));
}

} // namespace

bool SqliteLearningRecord::readRunsAnswers(const QString& from, QHash<qint64, RunAnswers>* found)
{
    // Per item of a run (by index alone where the person is drawn at every
    // showing): its answers, whether one was wrong, and whether one was
    // right at the first attempt of a showing.
    QSqlQuery select = query();
    select.setForwardOnly(true);
    if (!select.exec(QStringLiteral(
            "SELECT run, sum(answers), sum(missed AND back) FROM ("
            " SELECT run, CASE WHEN byNoun THEN item ELSE item * 4 + person END AS key, count(*) AS answers,"
            " max(right = 0) AS missed, max(right = 1 AND after_miss = 0) AS back FROM %1 GROUP BY run, key)"
            " GROUP BY run")
                         .arg(from))) {
        fail(select);
        return false;
    }
    while (select.next()) {
        RunAnswers& run = (*found)[select.value(0).toLongLong()];
        run.answers = select.value(1).toInt();
        run.back = select.value(2).toInt();
    }
    return readToTheEnd(select);
}

// The counts kept with a run say how many answers were right at the first
// attempt of a showing (firstAttemptRight), not how many items it asked:
// in the word-form drill an item missed comes back until such an answer
// takes it out of the pool; a sentence of the story is asked once. So a
// finished run of nouns or verbs asked firstAttemptRight items and had
// right those of them never missed; a run of the story asked its sentences
// right at the first attempt and those missed. Both need only the run's
// wrong answers, a tenth of all or so, read straight from the table. An
// unfinished run of nouns or verbs may have left items missed that had not
// come back yet; its answers are read in full, from the stretch of the
// table its wrong answers lie in (a run's answers follow each other, unless
// another copy of the program answered at the same time: then from the
// whole table). A run whose wrong answers found are not as many as it
// counted keeps the figure of its counts.
bool SqliteLearningRecord::workOutItems(QList<RecordedRun>& runs)
{
    QHash<qint64, RunAnswers> found;
    QSqlQuery wrong = query();
    wrong.setForwardOnly(true);
    if (!wrong.exec(QStringLiteral(
            "SELECT run_id, sum(wrong), sum(persons), count(*), min(first), max(last) FROM ("
            " SELECT run_id, item, count(DISTINCT person) AS persons, count(*) AS wrong, min(id) AS first,"
            " max(id) AS last FROM answers NOT INDEXED WHERE right = 0 GROUP BY run_id, item)"
            " GROUP BY run_id"))) {
        fail(wrong);
        return false;
    }
    while (wrong.next()) {
        RunAnswers& run = found[wrong.value(0).toLongLong()];
        run.wrong = wrong.value(1).toInt();
        run.items = wrong.value(2).toInt();
        run.nouns = wrong.value(3).toInt();
        run.firstWrong = wrong.value(4).toLongLong();
        run.lastWrong = wrong.value(5).toLongLong();
    }
    if (!readToTheEnd(wrong))
        return false;

    // The unfinished runs of nouns and verbs with a miss, and the stretch of
    // the table that holds all their answers if they follow each other.
    QStringList stretches;
    for (const RecordedRun& run : runs) {
        const auto misses = found.constFind(run.id);
        if (run.finished() || storyRun(run) || misses == found.cend())
            continue;
        stretches.append(QStringLiteral("(%1,%2,%3,%4)")
                             .arg(run.id)
                             .arg(misses->lastWrong - run.answers + 1)
                             .arg(misses->firstWrong + run.answers - 1)
                             .arg(personDrawnEachShowing(run) ? 1 : 0));
    }
    if (!stretches.isEmpty()) {
        // NOT INDEXED: through the rowid, never through an index made for the
        // query over the whole table.
        const QString stretched = QStringLiteral(
            "(WITH stretches(run, first, last, byNoun) AS (VALUES %1) SELECT run, byNoun, item, person, right, "
            "after_miss FROM stretches CROSS JOIN answers NOT INDEXED ON answers.id BETWEEN first AND last "
            "AND +answers.run_id = run)");
        if (!readRunsAnswers(stretched.arg(stretches.join(u',')), &found))
            return false;
        QStringList spread;
        QStringList spreadByNoun;
        for (const RecordedRun& run : runs) {
            const auto answers = found.constFind(run.id);
            if (answers == found.cend() || answers->answers < 0 || answers->answers == run.answers)
                continue;
            spread.append(QString::number(run.id));
            if (personDrawnEachShowing(run))
                spreadByNoun.append(QString::number(run.id));
        }
        if (!spread.isEmpty()) {
            const QString everywhere = QStringLiteral(
                "(SELECT run_id AS run, run_id IN (%2) AS byNoun, item, person, right, after_miss FROM answers "
                "NOT INDEXED WHERE run_id IN (%1))");
            if (!readRunsAnswers(everywhere.arg(spread.join(u','), spreadByNoun.join(u',')), &found))
                return false;
        }
    }

    for (RecordedRun& run : runs) {
        const RunAnswers answers = found.value(run.id);
        if (answers.wrong != run.misses)
            continue;
        const int missed = personDrawnEachShowing(run) ? answers.nouns : answers.items;
        int back = 0; // items missed that then left the pool
        if (missed > 0 && !storyRun(run)) {
            if (run.finished())
                back = missed;
            else if (answers.answers == run.answers)
                back = answers.back;
            else
                continue;
        }
        const int rightFirst = run.firstAttemptRight - back;
        const int items = run.firstAttemptRight + missed - back;
        if (rightFirst < 0 || rightFirst > items || run.firstAttemptRight > run.answers)
            continue;
        run.items = items;
        run.itemsRightFirst = rightFirst;
    }
    return true;
}

QList<StoredMemory> SqliteLearningRecord::memories()
{
    clearProblem();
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
    if (!readToTheEnd(select))
        all.clear();
    return all;
}

void SqliteLearningRecord::setTargetRecall(double target)
{
    schedule_.setTargetRecall(target);
}

QList<MissedItem> SqliteLearningRecord::missedMost(int limit)
{
    clearProblem();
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
    if (!readToTheEnd(select))
        missed.clear();
    return missed;
}

bool SqliteLearningRecord::forget()
{
    clearProblem();
    const QString names[] = {file_, file_ + QStringLiteral("-wal"), file_ + QStringLiteral("-shm")};
    for (const QString& name : names) {
        if (QFileInfo(name).isSymLink()) {
            fail(Problem::CannotSave,
                 QStringLiteral("the file %1 is a symbolic link to %2, and the program deletes nothing through a "
                                "link")
                     .arg(name, QFileInfo(name).symLinkTarget()),
                 QStringLiteral("Nothing has been deleted. Delete the link and the file it points to yourself."));
            return false;
        }
    }
    close();
    bool removed = true;
    for (const QString& name : names) {
        if (QFileInfo::exists(name) && !QFile::remove(name))
            removed = false;
    }
    if (!removed)
        fail(Problem::CannotSave, QStringLiteral("the file %1 cannot be deleted").arg(file_), writableRemedy());
    return removed;
}

bool SqliteLearningRecord::limitSize(int pages)
{
    return isOpen() && exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

} // namespace brelo
