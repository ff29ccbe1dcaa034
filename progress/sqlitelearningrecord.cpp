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
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlDriver>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
constexpr int sqliteTooBig = 18;
constexpr int sqliteConstraint = 19;
constexpr int sqliteMismatch = 20;
constexpr int sqliteRange = 25;
constexpr int sqliteNotADatabase = 26;
// A file shorter than its own header or journal says: damage, not a failing disk.
constexpr int sqliteShortRead = sqliteIoError | (2 << 8);

// How long a write waits for another program's write lock. Two copies of
// this program hold it for a fraction of a millisecond per answer; a lock
// held longer is not waited out on the user-interface thread: the keeper
// keeps the answer and writes it a moment later.
constexpr int busyTimeoutMs = 20;
// How many pages the write-ahead log may hold before it is folded into the
// file, off the user-interface thread (SQLite's own default).
constexpr int foldLogAfterPages = 1000;
// A log folded on that thread can be emptied only once no commit has come
// since the fold began, which a learner's pace leaves time for; commits in
// a burst that keep it from that fold it themselves once it is this long.
constexpr int foldLogHereAfterPages = 10 * foldLogAfterPages;
// The check at opening runs on a thread of its own and may wait longer.
constexpr int checkBusyTimeoutMs = 5000;
// The most answers a run can hold; a count beyond is no count the program
// wrote.
constexpr qint64 mostAnswersInARun = 10'000'000;
// Less room than this on the record's disk is a full disk.
constexpr quint64 leastRoomBytes = 64 * 1024;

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

// The exercises and variants a run can have; a newer version may add
// variants, each a short lower-case word.
bool isExercise(const QString& exercise)
{
    static const QStringList exercises = {QStringLiteral("1a"), QStringLiteral("1b"), QStringLiteral("1c"),
                                          QStringLiteral("1a-c"), QStringLiteral("2"), QStringLiteral("4")};
    return exercises.contains(exercise);
}

bool isVariant(const QString& variant)
{
    return !variant.isEmpty() && variant.size() <= 20
           && std::all_of(variant.cbegin(), variant.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// Whether the run of `runs` counts its items by noun alone: those that draw
// a noun's person afresh at every showing, where an item missed comes back
// as the same noun in another person.
QString countsByNoun(const QString& runs)
{
    return QStringLiteral("(%1.exercise = '1a-c' AND %1.variant IN ('standard', 'extended'))").arg(runs);
}

// What the runs' answers that `where` selects (of `a`, joined with their
// run `r`) tell of their items, per run: its first answer, its answers,
// its wrong answers, the items it missed and those of them that it also had
// right at the first attempt of a showing (RecordedRun::items). The same is
// kept with every answer (itemCountsStep); this works it out at once.
QString itemsFromAnswers(const QString& where)
{
    return QStringLiteral(
               "SELECT run, min(first) AS first, sum(answers) AS answers, sum(wrong) AS wrong, sum(missed) AS missed,"
               " sum(missed AND back) AS back"
               " FROM (SELECT a.run_id AS run, min(a.id) AS first, count(*) AS answers, sum(a.right = 0) AS wrong,"
               "  max(a.right = 0) AS missed, max(a.right = 1 AND a.after_miss = 0) AS back"
               "  FROM answers AS a NOT INDEXED JOIN runs AS r ON r.id = a.run_id %1"
               "  GROUP BY a.run_id, CASE WHEN %2 THEN a.item ELSE a.item * 4 + a.person END)"
               " GROUP BY run")
        .arg(where, countsByNoun(QStringLiteral("r")));
}

// The counts the history keeps with each run and item, written from the
// answers where an older version wrote runs without them (a record migrated
// from it, or runs it wrote since): a run whose wrong answers found are not
// as many as it counted (or, left unfinished in the word-form drill, whose
// answers) keeps the figure of its counts; every item's wrong answers are
// counted again. A scan of every answer, so it is done off the windows'
// thread, once; until then the history works the counts out as it opens.
QStringList countsFromAnswers()
{
    return {QStringLiteral("UPDATE runs SET first_answer = counted.first, items_missed = counted.missed, "
                           "items_back = counted.back FROM (%1) AS counted WHERE runs.id = counted.run "
                           "AND runs.items_missed IS NULL AND counted.wrong = runs.misses "
                           "AND (counted.answers = runs.answers OR runs.ended_at IS NOT NULL OR runs.exercise = '4')")
                .arg(itemsFromAnswers(QStringLiteral("WHERE r.items_missed IS NULL"))),
            QStringLiteral("UPDATE runs SET items_missed = CASE WHEN misses = 0 THEN 0 ELSE -1 END, "
                           "items_back = CASE WHEN misses = 0 THEN 0 ELSE -1 END WHERE items_missed IS NULL"),
            // Through the index of wrong answers.
            QStringLiteral("UPDATE items SET wrong = (SELECT count(*) FROM answers AS a WHERE a.right = 0 "
                           "AND a.kind = items.kind AND a.item = items.item AND a.person = items.person), "
                           "first_wrong = (SELECT min(a.id) FROM answers AS a WHERE a.right = 0 "
                           "AND a.kind = items.kind AND a.item = items.item AND a.person = items.person)")};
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
    // 2 → 3: the journal of mistakes, one row per wrong answer: what the
    // learner wrote and the key of the rule the program named (NULL for
    // none); an older version's wrong answers have none. Then the cache of
    // the mastery of the rules: the state of each side of a rule, the items
    // ever right at the first attempt of a run, and which rules, which
    // table of the lesson and which answers it was worked out from. Empty
    // here; worked out from the answers when the record is opened, and
    // anew whenever it is empty, older or behind.
    "CREATE TABLE mistakes ("
    " answer_id INTEGER PRIMARY KEY REFERENCES answers(id),"
    " written TEXT NOT NULL,"
    " rule TEXT);"
    "CREATE INDEX mistakes_rule ON mistakes(rule) WHERE rule IS NOT NULL;"
    "CREATE TABLE rule_sides ("
    " rule TEXT NOT NULL,"
    " side INTEGER NOT NULL,"
    " known REAL NOT NULL,"
    " last_at INTEGER NOT NULL,"
    " attempts INTEGER NOT NULL,"
    " mistakes INTEGER NOT NULL,"
    " PRIMARY KEY (rule, side)) WITHOUT ROWID;"
    "CREATE TABLE rule_right_first ("
    " kind TEXT NOT NULL,"
    " item INTEGER NOT NULL,"
    " person INTEGER NOT NULL,"
    " PRIMARY KEY (kind, item, person)) WITHOUT ROWID;"
    "CREATE TABLE rule_cache ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " rules INTEGER NOT NULL,"
    " lesson INTEGER NOT NULL,"
    " last_answer INTEGER NOT NULL);"
    // What the history shows, kept with every answer so that it is read
    // without the answers: each run's first answer, the items it missed and
    // those of them that came back right at the first attempt of a showing
    // (-1 for both when its answers were not all there; NULL for a run that
    // an older version wrote, which is worked out from its answers), and
    // each item's wrong answers with the first of them. Filled from the
    // answers when an older record is migrated.
    "ALTER TABLE runs ADD COLUMN first_answer INTEGER;"
    "ALTER TABLE runs ADD COLUMN items_missed INTEGER;"
    "ALTER TABLE runs ADD COLUMN items_back INTEGER;"
    "CREATE INDEX runs_uncounted ON runs(id) WHERE items_missed IS NULL;"
    "ALTER TABLE items ADD COLUMN wrong INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE items ADD COLUMN first_wrong INTEGER;",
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

// Whether the objects of a newer file hold those of `expected`: every table
// and index, each table with its columns first, as a migration that only
// adds leaves them (new tables, new indexes, new columns at the end).
bool holdsObjects(const QStringList& found, const QStringList& expected)
{
    return std::all_of(expected.cbegin(), expected.cend(), [&found](const QString& object) {
        return std::any_of(found.cbegin(), found.cend(), [&object](const QString& there) {
            return there == object || (there.startsWith(object) && there.at(object.size()) == QLatin1Char(','));
        });
    });
}

// The oldest record version that may write a file, from its application id
// and its own version; -1 when the id is another program's or does not
// agree with the version.
int oldestWriterOf(qint64 applicationId, int version)
{
    if (applicationId == 0)
        return version; // made before the versions were kept: only it and later ones
    if ((applicationId & ~0xffLL) != SqliteLearningRecord::applicationTag)
        return -1;
    const int oldest = int(applicationId & 0xff);
    return oldest >= 1 && oldest <= version ? oldest : -1;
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

// The file refused a write for what it holds (a constraint, a value of the
// wrong kind), not for the disk.
bool isRefusal(int code)
{
    const int primary = code & 0xff;
    return primary == sqliteConstraint || primary == sqliteMismatch || primary == sqliteRange
           || primary == sqliteTooBig;
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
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
        , insertMistake(db)
        , ruleHeader(db)
        , readSide(db)
        , writeSide(db)
        , markRightFirst(db)
        , foldedRule(db)
        , missedInRun(db)
        , itemBefore(db)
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
    // The journal and the mastery of the rules, from record version 3 on.
    QSqlQuery insertMistake;
    QSqlQuery ruleHeader;
    QSqlQuery readSide;
    QSqlQuery writeSide;
    QSqlQuery markRightFirst;
    QSqlQuery foldedRule;
    QSqlQuery missedInRun;
    QSqlQuery itemBefore;
};

struct SqliteLearningRecord::Schema {
    int version = 0;
    qint64 applicationId = 0;
    QStringList objects;
};

SqliteLearningRecord::SqliteLearningRecord(QString file, int version)
    : file_(std::move(file))
    , version_(std::clamp(version, oldestWriter, schemaVersion))
    , connection_(newConnectionName())
    , clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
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

// Folds the write-ahead log into the file on a thread of its own, with a
// connection of its own, when a commit has left the log long: a fold
// writes pages all over the file and flushes it, which no answer waits
// for. The fold is PASSIVE: it never waits for a reader or a writer and
// never blocks one, and a log it could not fold whole is folded again
// after a later commit. The connection is opened, and has read the file,
// at once beside the record's own, so that it folds the log of that file
// and no other that comes under its name later.
class SqliteLearningRecord::LogFolder {
public:
    // Null when the connection cannot be had; then SQLite folds the log as
    // it does by default, at a commit.
    static std::unique_ptr<LogFolder> beside(sqlite3* record, const QString& file)
    {
        sqlite3* own = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr)
                != SQLITE_OK
            || sqlite3_exec(own, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(own);
            return nullptr;
        }
        return std::unique_ptr<LogFolder>(new LogFolder(record, own));
    }
    ~LogFolder()
    {
        sqlite3_wal_hook(record_, nullptr, nullptr);
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        thread_.join();
        sqlite3_close(own_);
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

private:
    LogFolder(sqlite3* record, sqlite3* own)
        : record_(record)
        , own_(own)
        , thread_([this] { run(); })
    {
        // In the place of SQLite's folding at a commit, on the thread that
        // commits.
        sqlite3_wal_hook(record_, &LogFolder::committed, this);
    }
    static int committed(void* folder, sqlite3* record, const char*, int pages)
    {
        if (pages >= foldLogHereAfterPages)
            sqlite3_wal_checkpoint_v2(record, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else if (pages >= foldLogAfterPages)
            static_cast<LogFolder*>(folder)->ask();
        return SQLITE_OK;
    }
    void ask()
    {
        {
            const std::lock_guard lock(mutex_);
            asked_ = true;
        }
        wake_.notify_one();
    }
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return asked_ || ending_; });
            if (ending_)
                return;
            asked_ = false;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* record_;
    sqlite3* own_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
    bool ending_ = false;
    std::thread thread_;
};

void SqliteLearningRecord::close()
{
    logFolder_.reset();
    statements_.reset();
    identity_ = {};
    readOnly_ = false;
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
    if (isRefusal(code)) {
        fail(Problem::Refused, QStringLiteral("the file %1 refused a value it holds").arg(file_),
             QStringLiteral("The program writes it anew."));
        return;
    }
    const bool full = (code & 0xff) == sqliteFull || ((code & 0xff) == sqliteIoError && diskIsFull());
    if (full) {
        fail(Problem::CannotSave, QStringLiteral("the disk is full"), QStringLiteral("Free some space on the disk."));
        return;
    }
    switch (code & 0xff) {
    case sqliteBusy:
    case sqliteLocked:
        fail(Problem::Busy, QStringLiteral("another program is using the file %1").arg(file_),
             QStringLiteral("Close the program that keeps it busy."));
        return;
    case sqlitePermission:
    case sqliteReadOnly:
    case sqliteCannotOpen: {
        if (diskIsReadOnly()) {
            fail(Problem::CannotSave,
                 QStringLiteral("the disk that holds the file %1 can only be read now").arg(file_),
                 QStringLiteral("Make the disk writable again, or let the program keep its record on another: set "
                                "XDG_DATA_HOME to a folder there before you start the program."));
            return;
        }
        const QString name = unwritableName();
        fail(Problem::CannotSave,
             name == QFileInfo(file_).absolutePath()
                 ? QStringLiteral("the program may not write in the folder %1").arg(name)
                 : QStringLiteral("the program may not write to the file %1").arg(name),
             name == file_ ? writableRemedy()
                           : QStringLiteral("Make sure that it belongs to you and can be written, or delete it while "
                                            "the program is not running."));
        return;
    }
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

QString SqliteLearningRecord::unwritableName() const
{
    // A leftover -wal or -shm that another user or a read-only moment left
    // behind keeps the record from being written as much as the file does.
    for (const QString& name : {file_, file_ + QStringLiteral("-wal"), file_ + QStringLiteral("-shm")}) {
        const QByteArray encoded = QFile::encodeName(name);
        if (::access(encoded.constData(), F_OK) == 0 && ::access(encoded.constData(), W_OK) != 0)
            return name;
    }
    const QString folder = QFileInfo(file_).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return folder;
    return file_;
}

bool SqliteLearningRecord::diskIsReadOnly() const
{
    struct statvfs disk {};
    return ::statvfs(QFile::encodeName(QFileInfo(file_).absolutePath()).constData(), &disk) == 0
           && (disk.f_flag & ST_RDONLY) != 0;
}

bool SqliteLearningRecord::diskIsFull() const
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(QFileInfo(file_).absolutePath()).constData(), &disk) != 0)
        return false;
    return quint64(disk.f_bavail) * quint64(disk.f_frsize) < leastRoomBytes;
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
    return headerIsSound();
}

bool SqliteLearningRecord::openForReading()
{
    if (QFileInfo(file_).size() < 100)
        return false;
    const QString text = problemText_;
    const QString remedy = problemRemedy_;
    close();
    clearProblem();
    // Immutable: read without the locks and the journal's index that a file
    // that cannot be written cannot have. What a journal left behind holds
    // is not read, and no one else can write the file meanwhile.
    QString uri = QUrl::fromLocalFile(QFileInfo(file_).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(uri + QStringLiteral("?immutable=1"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    Schema found;
    bool read = db.open();
    if (read) {
        identity_ = identityOf(file_);
        read = headerIsSound() && readSchema(&found)
               && (judge(found) == Judgement::Current || judge(found) == Judgement::NewerWritable)
               && prepareStatements() && readFacts();
    }
    if (!read) {
        close();
        fail(Problem::CannotSave, text, remedy);
        return false;
    }
    readOnly_ = true;
    writeProblemText_ = text;
    writeProblemRemedy_ = remedy;
    return true;
}

bool SqliteLearningRecord::writable()
{
    if (!readOnly_)
        return true;
    close();
    clearProblem();
    if (connect() && prepareSchema() && prepareStatements() && readFacts())
        return true;
    if (problem_ == Problem::CannotSave)
        openForReading();
    fail(Problem::CannotSave, writeProblemText_, writeProblemRemedy_);
    return false;
}

sqlite3* SqliteLearningRecord::connectionHandle() const
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.constData())
                                                                         : nullptr;
}

bool SqliteLearningRecord::headerIsSound()
{
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly))
        return true; // SQLite says what is wrong with it
    const QByteArray header = file.read(100);
    // A file still empty, or shorter than a header: SQLite judges it.
    if (header.size() < 100)
        return true;
    const quint32 pageSize = bigEndian(header, 16, 2);
    const bool sound = header.startsWith(QByteArray("SQLite format 3\0", 16))
                       && (pageSize == 1 || (pageSize >= 512 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0))
                       && (header.at(18) == 1 || header.at(18) == 2) && (header.at(19) == 1 || header.at(19) == 2)
                       && quint8(header.at(21)) == 64 && quint8(header.at(22)) == 32 && quint8(header.at(23)) == 32
                       && bigEndian(header, 44, 4) <= 4 && bigEndian(header, 56, 4) <= 3;
    if (sound)
        return true;
    log(QStringLiteral("header: %1").arg(QString::fromLatin1(header.toHex())));
    fail(Problem::Unreadable, QStringLiteral("the file %1 is damaged").arg(file_),
         QStringLiteral("The program keeps it aside and starts a new record."));
    return false;
}

bool SqliteLearningRecord::readSchema(Schema* schema)
{
    QSqlQuery version = query();
    if (!version.exec(QStringLiteral("SELECT * FROM pragma_user_version, pragma_application_id")) || !version.next()) {
        fail(version);
        return false;
    }
    schema->version = version.value(0).toInt();
    schema->applicationId = version.value(1).toLongLong();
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
    if (schema.version == 0)
        return schema.objects.isEmpty() && schema.applicationId == 0 ? Judgement::New : Judgement::Foreign;
    const int oldest = oldestWriterOf(schema.applicationId, schema.version);
    if (oldest < 0)
        return Judgement::Foreign;
    if (schema.version > version_) {
        // Written by a newer version: used as it is where that version lets
        // this one write it and kept what this one writes.
        return oldest <= version_ && holdsObjects(schema.objects, expectedObjects(version_))
                   ? Judgement::NewerWritable
                   : Judgement::Newer;
    }
    if (schema.objects != expectedObjects(schema.version))
        return Judgement::Foreign;
    return schema.version == version_ ? Judgement::Current : Judgement::Older;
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
        log(QStringLiteral("schema version %1, application id %2, objects: %3")
                .arg(found.version)
                .arg(found.applicationId)
                .arg(found.objects.join(QStringLiteral("; "))));
        fail(Problem::Unreadable, QStringLiteral("the file %1 is not a progress record of this program").arg(file_),
             QString());
        return false;
    }
    if (verdict == Judgement::Newer) {
        log(QStringLiteral("record version %1, application id %2").arg(found.version).arg(found.applicationId));
        fail(Problem::Newer, QStringLiteral("the file %1 was written by a newer version of the program").arg(file_),
             QStringLiteral("Update the program to go on with it."));
        return false;
    }
    // Only a file judged to be a record is switched to WAL: a writer does
    // not block readers, and a commit is one append. A file already in WAL
    // mode is left as it is, so that one on a disk that cannot be written
    // now is still read.
    QSqlQuery journal = query();
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode")) || !journal.next()) {
        fail(journal);
        return false;
    }
    const bool wal = journal.value(0).toString() == QLatin1String("wal");
    journal.finish();
    if (!wal && journal.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        journal.finish();
    // In WAL mode NORMAL loses nothing when the program is killed; only a
    // power cut may lose the answers since the log was last folded.
    if (!exec(QStringLiteral("PRAGMA synchronous = NORMAL")) || !exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    const QVariant handle = QSqlDatabase::database(connection_, false).driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        logFolder_ = LogFolder::beside(*static_cast<sqlite3* const*>(handle.constData()), file_);
    return true;
}

bool SqliteLearningRecord::migrate(int from)
{
    for (int step = from; step < version_; ++step) {
        for (const QString& statement :
             QString::fromLatin1(migrations[step]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!exec(statement))
                return false;
        }
    }
    // A new record's states are up to date: there is no answer yet.
    if (from == 0
        && !exec(QStringLiteral("INSERT INTO memory_cache (id, rules, last_answer) VALUES (1, %1, 0)")
                     .arg(memoryRulesVersion)))
        return false;
    // So is its mastery, where it keeps one.
    if (from == 0 && keepsJournal() && rules_
        && !exec(QStringLiteral("INSERT INTO rule_cache (id, rules, lesson, last_answer) VALUES (1, %1, %2, 0)")
                     .arg(ruleMasteryVersion)
                     .arg(rules_->fingerprint())))
        return false;
    return exec(QStringLiteral("PRAGMA application_id = %1").arg(applicationTag + oldestWriter))
           && exec(QStringLiteral("PRAGMA user_version = %1").arg(version_));
}

bool SqliteLearningRecord::prepareStatements()
{
    statements_ = std::make_unique<Statements>(QSqlDatabase::database(connection_, false));
    Statements& s = *statements_;
    // The latest run decides: a later run starts the item afresh, the same
    // run can only add a miss, an earlier one (another copy of the program
    // still at it) changes nothing.
    const QString latestRunDecides = QStringLiteral(
        "missed_in_last_run = CASE WHEN excluded.last_run > last_run THEN excluded.missed_in_last_run "
        "WHEN excluded.last_run = last_run THEN max(missed_in_last_run, excluded.missed_in_last_run) "
        "ELSE missed_in_last_run END, last_run = max(last_run, excluded.last_run)");
    const bool prepared = s.begin.prepare(QStringLiteral("BEGIN IMMEDIATE"))
        && s.commit.prepare(QStringLiteral("COMMIT"))
        && s.insertAnswer.prepare(QStringLiteral(
            "INSERT INTO answers (run_id, kind, item, person, right, after_miss, answered_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)"))
        && s.countAnswer.prepare(QStringLiteral(
            "UPDATE runs SET answers = answers + 1, first_attempt_right = first_attempt_right + ?, "
            "misses = misses + ?, last_answer_at = ?%1 WHERE id = ?")
                                     .arg(keepsJournal() ? QStringLiteral(", items_missed = items_missed + ?, items_back = "
                                                                          "items_back + ?, first_answer = "
                                                                          "coalesce(first_answer, ?)")
                                                         : QString()))
        && s.markItem.prepare(
            keepsJournal()
                ? QStringLiteral("INSERT INTO items (kind, item, person, last_run, missed_in_last_run, wrong, first_wrong) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (kind, item, person) DO UPDATE SET %1, wrong = wrong + excluded.wrong, "
                                 "first_wrong = coalesce(first_wrong, excluded.first_wrong)")
                      .arg(latestRunDecides)
                : QStringLiteral("INSERT INTO items (kind, item, person, last_run, missed_in_last_run) "
                                 "VALUES (?, ?, ?, ?, ?) ON CONFLICT (kind, item, person) DO UPDATE SET %1")
                      .arg(latestRunDecides))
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
            QStringLiteral("UPDATE memory_cache SET last_answer = max(last_answer, ?) WHERE id = 1"))
        && (!keepsJournal()
            || (s.insertMistake.prepare(
                    QStringLiteral("INSERT INTO mistakes (answer_id, written, rule) VALUES (?, coalesce(?, ''), ?)"))
                // The mastery is up to date when it has folded every answer
                // before this one.
                && s.ruleHeader.prepare(QStringLiteral(
                    "SELECT rules, lesson, last_answer, (SELECT coalesce(max(id), 0) FROM answers WHERE id < ?) "
                    "FROM rule_cache WHERE id = 1"))
                && s.readSide.prepare(QStringLiteral(
                    "SELECT known, last_at, attempts, mistakes FROM rule_sides WHERE rule = ? AND side = ?"))
                && s.writeSide.prepare(QStringLiteral(
                    "INSERT OR REPLACE INTO rule_sides (rule, side, known, last_at, attempts, mistakes) "
                    "VALUES (?, ?, ?, ?, ?, ?)"))
                && s.markRightFirst.prepare(
                    QStringLiteral("INSERT OR IGNORE INTO rule_right_first (kind, item, person) VALUES (?, ?, ?)"))
                && s.foldedRule.prepare(QStringLiteral("UPDATE rule_cache SET last_answer = ? WHERE id = 1"))
                // Through the index of wrong answers.
                && s.missedInRun.prepare(QStringLiteral(
                    "SELECT EXISTS (SELECT 1 FROM answers WHERE kind = ? AND item = ? AND person = ? AND right = 0 "
                    "AND run_id = ?)"))
                // Whether the run has missed the item before, and had it right
                // at the first attempt of a showing: from the run's own
                // answers, through the rowid from its first.
                && s.itemBefore.prepare(QStringLiteral(
                    "SELECT coalesce(max(a.right = 0), 0), coalesce(max(a.right = 1 AND a.after_miss = 0), 0) "
                    "FROM runs AS r CROSS JOIN answers AS a NOT INDEXED ON a.id >= r.first_answer "
                    "AND +a.run_id = r.id AND a.kind = ? AND a.item = ? AND (a.person = ? OR %1) WHERE r.id = ?")
                                            .arg(countsByNoun(QStringLiteral("r"))))));
    if (!prepared) {
        for (QSqlQuery* q : {&s.begin, &s.commit, &s.insertAnswer, &s.countAnswer, &s.markItem, &s.readMemory,
                             &s.writeMemory, &s.countReview, &s.foldedAnswer, &s.insertMistake, &s.ruleHeader,
                             &s.readSide, &s.writeSide, &s.markRightFirst, &s.foldedRule, &s.missedInRun,
                             &s.itemBefore}) {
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

bool SqliteLearningRecord::readFacts()
{
    // Each from an end of a table's tree or a row of its own: no scan.
    QSqlQuery facts = query();
    facts.prepare(QStringLiteral(
            "SELECT (SELECT rules FROM memory_cache WHERE id = 1), (SELECT last_answer FROM memory_cache WHERE id = 1),"
            " (SELECT coalesce(max(id), 0) FROM answers), (SELECT started_at FROM runs ORDER BY id LIMIT 1),"
            " (SELECT count(*) FROM (SELECT 1 FROM runs LIMIT 1)),"
            " (SELECT answered_at FROM answers ORDER BY id DESC LIMIT 1),"
            " (SELECT count(*) FROM memories WHERE reviewed_at > ?)")
        + (keepsJournal() ? QStringLiteral(", (SELECT rules FROM rule_cache WHERE id = 1),"
                                           " (SELECT lesson FROM rule_cache WHERE id = 1),"
                                           " (SELECT last_answer FROM rule_cache WHERE id = 1),"
                                           " EXISTS (SELECT 1 FROM runs WHERE items_missed IS NULL)")
                          : QString()));
    facts.addBindValue(clock_());
    if (!facts.exec() || !facts.next()) {
        fail(facts);
        return false;
    }
    const std::optional<qint64> rules = storedInteger(facts.value(0));
    const std::optional<qint64> folded = storedInteger(facts.value(1));
    const std::optional<qint64> last = storedInteger(facts.value(2));
    // States graded later than now (the clock was ahead, or is behind now)
    // are worked out anew, their answers counted as given now.
    statesUpToDate_ = rules == memoryRulesVersion && folded && folded == last && facts.value(6).toInt() == 0;
    // Without the rules there is no mastery to work out.
    masteryUpToDate_ = !keepsJournal() || !rules_
                       || (storedInteger(facts.value(7)) == ruleMasteryVersion
                           && storedInteger(facts.value(8)) == rules_->fingerprint() && last
                           && storedInteger(facts.value(9)) == last);
    // Runs without the history's counts (an older version wrote them): the
    // work that brings the mastery up to date counts them first.
    countsMissing_ = keepsJournal() && facts.value(10).toInt() != 0;
    masteryUpToDate_ = masteryUpToDate_ && !countsMissing_;
    bounds_ = TimeBounds::forRecord(storedInteger(facts.value(3)), clock_());
    hasRuns_ = facts.value(4).toInt() > 0;
    latestAnswerAt_ = checkedTime(facts.value(5), bounds_);
    statesDamaged_ = false;
    return true;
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
    bool sound = true;
    if (s.readMemory.next()) {
        const std::optional<double> stability = storedReal(s.readMemory.value(0));
        const std::optional<double> difficulty = storedReal(s.readMemory.value(1));
        const std::optional<qint64> reviewedAt = checkedTime(s.readMemory.value(2), bounds_);
        const std::optional<qint64> graded = checkedId(s.readMemory.value(3));
        const std::optional<bool> lapsed = checkedFlag(s.readMemory.value(4));
        sound = stability && difficulty && reviewedAt && graded && lapsed;
        if (sound) {
            before = {{*stability, *difficulty}, *reviewedAt, *graded, *lapsed};
            sound = isSound(before, bounds_);
        }
    } else if (!readToTheEnd(s.readMemory)) {
        return false;
    }
    s.readMemory.finish();
    if (!sound)
        return dropStates();
    s.foldedAnswer.bindValue(0, answerId);
    if (!exec(s.foldedAnswer))
        return false;
    // For the schedule an answer stored later than now was given now, and
    // none before the answer that graded the item last.
    const qint64 at = countedTime(answer.answeredAt, before.answered() ? before.reviewedAt : bounds_.earliest);
    const ItemMemory after = schedule_.next(before, run, answer.right, at);
    if (after == before)
        return true;
    if (!isSound(after, bounds_))
        return dropStates();
    bindMemory(answer.item, after);
    if (!exec(s.writeMemory))
        return false;
    if (!schedule_.isDue(before, at))
        return true;
    s.countReview.bindValue(0, run);
    s.countReview.bindValue(1, answer.right ? 1 : 0);
    return exec(s.countReview);
}

qint64 SqliteLearningRecord::countedTime(qint64 answeredAt, qint64 since) const
{
    return std::min(std::max(answeredAt, since), std::max(clock_(), since));
}

bool SqliteLearningRecord::writeJournal(qint64 answerId, const CheckedAnswer& answer)
{
    if (answer.right)
        return true;
    QSqlQuery& insert = statements_->insertMistake;
    insert.bindValue(0, answerId);
    insert.bindValue(1, journalText(answer.written));
    insert.bindValue(2, answer.rule.isEmpty() ? QVariant() : QVariant(answer.rule));
    return exec(insert);
}

namespace {

// A side's state as stored from `first` on (known, last_at, attempts,
// mistakes), checked: nothing when the program cannot have written it.
std::optional<RuleState> readRuleState(const QSqlQuery& row, int first, const TimeBounds& bounds)
{
    const std::optional<double> known = storedReal(row.value(first));
    const std::optional<qint64> lastAt = storedInteger(row.value(first + 1));
    const std::optional<int> attempts = checkedCount(row.value(first + 2), std::numeric_limits<int>::max());
    const std::optional<int> mistakes = checkedCount(row.value(first + 3), std::numeric_limits<int>::max());
    if (!known || !lastAt || !attempts || !mistakes)
        return std::nullopt;
    const std::optional<RuleState> state = checkedRuleState({*known, *lastAt, *attempts, *mistakes});
    if (!state || (state->attempts > 0 && !bounds.contains(state->lastAt)))
        return std::nullopt;
    return state;
}

} // namespace

bool SqliteLearningRecord::updateMastery(qint64 run, qint64 answerId, const CheckedAnswer& answer)
{
    if (!rules_)
        return true;
    Statements& s = *statements_;
    s.ruleHeader.bindValue(0, answerId);
    if (!exec(s.ruleHeader))
        return false;
    if (!s.ruleHeader.next()) {
        // None: it is worked out anew.
        masteryUpToDate_ = false;
        return readToTheEnd(s.ruleHeader);
    }
    const bool upToDate = storedInteger(s.ruleHeader.value(0)) == ruleMasteryVersion
                          && storedInteger(s.ruleHeader.value(1)) == rules_->fingerprint()
                          && storedInteger(s.ruleHeader.value(2)) == storedInteger(s.ruleHeader.value(3));
    s.ruleHeader.finish();
    // Behind (another version wrote answers) or older: the work after
    // opening, or the next, works it out with this answer.
    masteryUpToDate_ = upToDate;
    if (!upToDate)
        return true;
    // A right answer to an item missed earlier in the run, when it came
    // back, is no evidence, as one straight after the miss is not.
    bool afterMiss = answer.afterMiss;
    if (answer.right && !afterMiss) {
        s.missedInRun.bindValue(0, kindName(answer.item.kind));
        s.missedInRun.bindValue(1, answer.item.index);
        s.missedInRun.bindValue(2, answer.item.person);
        s.missedInRun.bindValue(3, run);
        if (!exec(s.missedInRun))
            return false;
        afterMiss = s.missedInRun.next() && s.missedInRun.value(0).toInt() == 1;
        if (!readToTheEnd(s.missedInRun))
            return false;
        s.missedInRun.finish();
    }
    // The sides this answer is evidence of, as mastery counts it.
    const RuleTable& table = *rules_;
    const int slot = table.slotOf(answer.item);
    QList<int> sides;
    if (slot >= 0 && answer.right && !afterMiss)
        sides = QList<int>(table.sidesBegin(slot), table.sidesEnd(slot));
    else if (slot >= 0 && !answer.right && table.sideAt(slot, table.indexOf(answer.rule)) >= 0)
        sides = {table.sideAt(slot, table.indexOf(answer.rule))};
    tracing_->clear();
    for (int side : sides) {
        const QString& key = table.rule(table.side(side).rule).key;
        s.readSide.bindValue(0, key);
        s.readSide.bindValue(1, table.side(side).side);
        if (!exec(s.readSide))
            return false;
        const bool found = s.readSide.next();
        const std::optional<RuleState> state =
            found ? readRuleState(s.readSide, 0, bounds_) : std::optional<RuleState>(RuleState());
        if (!found && !readToTheEnd(s.readSide))
            return false;
        s.readSide.finish();
        if (!state)
            return dropMastery();
        if (found)
            tracing_->setSideState(side, *state);
    }
    tracing_->answer({answer.item, answer.right, afterMiss, countedTime(answer.answeredAt, bounds_.earliest),
                      answer.rule});
    for (int side : sides) {
        const RuleState state = tracing_->sideState(side);
        s.writeSide.bindValue(0, table.rule(table.side(side).rule).key);
        s.writeSide.bindValue(1, table.side(side).side);
        s.writeSide.bindValue(2, state.known);
        s.writeSide.bindValue(3, state.lastAt);
        s.writeSide.bindValue(4, state.attempts);
        s.writeSide.bindValue(5, state.mistakes);
        if (!exec(s.writeSide))
            return false;
    }
    if (answer.right && !sides.isEmpty()) {
        s.markRightFirst.bindValue(0, kindName(answer.item.kind));
        s.markRightFirst.bindValue(1, answer.item.index);
        s.markRightFirst.bindValue(2, answer.item.person);
        if (!exec(s.markRightFirst))
            return false;
    }
    s.foldedRule.bindValue(0, answerId);
    return exec(s.foldedRule);
}

bool SqliteLearningRecord::dropMastery()
{
    // Without its header the mastery is worked out anew from the answers.
    statesDamaged_ = true;
    masteryUpToDate_ = false;
    return exec(QStringLiteral("DELETE FROM rule_cache"));
}

void SqliteLearningRecord::setRules(std::shared_ptr<const RuleTable> rules)
{
    rules_ = std::move(rules);
    tracing_ = rules_ ? std::make_unique<RuleMastery>(*rules_) : nullptr;
}

StoredMastery SqliteLearningRecord::mastery(bool withItems)
{
    clearProblem();
    StoredMastery stored;
    if (!isOpen() || !keepsJournal() || !rules_)
        return stored;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    if (!select.exec(QStringLiteral("SELECT rule, side, known, last_at, attempts, mistakes FROM rule_sides"))) {
        fail(select);
        return stored;
    }
    while (select.next()) {
        const QVariant key = select.value(0);
        const std::optional<qint64> side = storedInteger(select.value(1));
        const std::optional<RuleState> state = readRuleState(select, 2, bounds_);
        // A side of this table's rules, each once (the key is the table's).
        const bool known = key.typeId() == QMetaType::QString && side && (*side == 0 || *side == 1)
                           && rules_->sideIndex(rules_->indexOf(key.toString()), int(*side)) >= 0;
        if (!known || !state) {
            statesDamaged_ = true;
            continue;
        }
        stored.sides.append(
            {key.toString(), int(*side), state->known, state->lastAt, state->attempts, state->mistakes});
    }
    if (!readToTheEnd(select))
        return {};
    if (!withItems)
        return stored;
    QSqlQuery items = query();
    items.setForwardOnly(true);
    if (!items.exec(QStringLiteral("SELECT kind, item, person FROM rule_right_first"))) {
        fail(items);
        return {};
    }
    while (items.next()) {
        const std::optional<ItemKind> kind = checkedKind(items.value(0));
        const std::optional<int> index = checkedIndex(items.value(1));
        const std::optional<int> person = checkedIndex(items.value(2));
        if (kind && index && person)
            stored.rightFirst.append({*kind, *index, *person});
        else
            statesDamaged_ = true;
    }
    if (!readToTheEnd(items))
        return {};
    return stored;
}

QList<JournalEntry> SqliteLearningRecord::latestMistakes(const QString& rule, int limit)
{
    clearProblem();
    QList<JournalEntry> entries;
    if (!isOpen() || !keepsJournal() || limit <= 0)
        return entries;
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT kind, item, person, answered_at, written FROM mistakes "
                                  "JOIN answers ON answers.id = answer_id WHERE rule = ? ORDER BY answer_id DESC "
                                  "LIMIT ?"));
    select.addBindValue(rule);
    select.addBindValue(limit);
    if (!exec(select))
        return entries;
    while (select.next()) {
        const std::optional<ItemKind> kind = checkedKind(select.value(0));
        const std::optional<int> index = checkedIndex(select.value(1));
        const std::optional<int> person = checkedIndex(select.value(2));
        const std::optional<qint64> at = checkedTime(select.value(3), bounds_);
        const QVariant written = select.value(4);
        // A text the journal cannot have taken is not shown.
        if (kind && index && person && at && written.typeId() == QMetaType::QString
            && written.toString() == journalText(written.toString()))
            entries.append({{*kind, *index, *person}, *at, written.toString(), rule});
    }
    if (!readToTheEnd(select))
        entries.clear();
    return entries;
}

bool SqliteLearningRecord::dropStates()
{
    // Without their header the states are worked out anew from the answers.
    statesDamaged_ = true;
    statesUpToDate_ = false;
    return exec(QStringLiteral("DELETE FROM memory_cache"));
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
    // Its log is folded no more, before its name goes to another file.
    logFolder_.reset();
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
    if (!preparePlace()) {
        close();
        return {};
    }
    if (connect() && prepareSchema() && prepareStatements() && readFacts())
        return {true, QString()};
    if (problem_ == Problem::CannotSave && openForReading())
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
    if (!preparePlace() || !connect() || !prepareSchema() || !prepareStatements() || !readFacts()) {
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

std::function<LearningRecord::WorkedOutStates()> SqliteLearningRecord::stateWork(bool anew) const
{
    // What the opening found out of date is worked out, whatever the file's
    // header of the states says.
    return [work = StatesWork{file_, schedule_.targetRecall(), schedule_.days(), clock_(), anew || !statesUpToDate_,
                              readOnly_, workStop_}] {
        const StatesOutcome outcome = workOutStates(work);
        if (outcome.code != 0)
            logLine(work.file, QStringLiteral("memory states: SQLite code %1").arg(outcome.code));
        WorkedOutStates found{outcome.workedOut, outcome.stored, {}};
        for (auto it = outcome.states.cbegin(); it != outcome.states.cend(); ++it)
            found.states.append({it.key(), it.value().state.stability, it.value().state.difficulty,
                                 it.value().reviewedAt, it.value().run, it.value().lapsed});
        return found;
    };
}

std::function<LearningRecord::WorkedOutMastery()> SqliteLearningRecord::masteryWork(bool anew) const
{
    // A record that keeps no mastery has none to work out.
    return [work = MasteryWork{file_, keepsJournal() ? rules_ : nullptr,
                               std::exchange(countsMissing_, false) ? countsFromAnswers() : QStringList(), clock_(),
                               anew || !masteryUpToDate_, readOnly_, workStop_}] {
        const MasteryOutcome outcome = workOutMastery(work);
        if (outcome.code != 0)
            logLine(work.file, QStringLiteral("mastery of the rules: SQLite code %1").arg(outcome.code));
        return WorkedOutMastery{outcome.workedOut, outcome.stored, outcome.mastery};
    };
}

void SqliteLearningRecord::stopWork()
{
    workStop_->store(true);
    workStop_ = std::make_shared<std::atomic<bool>>(false);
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
    if (!writable())
        return -1;
    qint64 id = -1;
    const bool written = inTransaction([&] {
        QSqlQuery insert = query();
        insert.prepare(keepsJournal() ? QStringLiteral("INSERT INTO runs (exercise, variant, started_at, items_missed, "
                                                       "items_back) VALUES (?, ?, ?, 0, 0)")
                                      : QStringLiteral("INSERT INTO runs (exercise, variant, started_at) VALUES (?, ?, ?)"));
        insert.addBindValue(run.exercise);
        insert.addBindValue(run.variant);
        insert.addBindValue(run.startedAt);
        if (!exec(insert))
            return false;
        id = insert.lastInsertId().toLongLong();
        return true;
    });
    if (written && !hasRuns_) {
        // The record's times begin with its first run.
        hasRuns_ = true;
        bounds_ = TimeBounds::forRecord(run.startedAt, clock_());
    }
    return written ? id : -1;
}

bool SqliteLearningRecord::recordAnswer(qint64 run, const CheckedAnswer& answer)
{
    clearProblem();
    if (!writable())
        return false;
    if (!isOpen()) {
        fail(Problem::CannotSave, QStringLiteral("the record is not open"),
             QStringLiteral("End the program and start it anew."));
        return false;
    }
    const bool written = inTransaction([&] {
        Statements& s = *statements_;
        const QString kind = kindName(answer.item.kind);
        const int wrong = answer.right ? 0 : 1;
        ItemCounts counted;
        if (keepsJournal() && !countItem(run, answer, &counted))
            return false;
        s.insertAnswer.bindValue(0, run);
        s.insertAnswer.bindValue(1, kind);
        s.insertAnswer.bindValue(2, answer.item.index);
        s.insertAnswer.bindValue(3, answer.item.person);
        s.insertAnswer.bindValue(4, answer.right ? 1 : 0);
        s.insertAnswer.bindValue(5, answer.afterMiss ? 1 : 0);
        s.insertAnswer.bindValue(6, answer.answeredAt);
        if (!exec(s.insertAnswer))
            return false;
        const qint64 answerId = s.insertAnswer.lastInsertId().toLongLong();
        int bound = 0;
        s.countAnswer.bindValue(bound++, answer.right && !answer.afterMiss ? 1 : 0);
        s.countAnswer.bindValue(bound++, wrong);
        s.countAnswer.bindValue(bound++, answer.answeredAt);
        if (keepsJournal()) {
            s.countAnswer.bindValue(bound++, counted.missed);
            s.countAnswer.bindValue(bound++, counted.back);
            s.countAnswer.bindValue(bound++, answerId);
        }
        s.countAnswer.bindValue(bound, run);
        s.markItem.bindValue(0, kind);
        s.markItem.bindValue(1, answer.item.index);
        s.markItem.bindValue(2, answer.item.person);
        s.markItem.bindValue(3, run);
        s.markItem.bindValue(4, wrong);
        if (keepsJournal()) {
            s.markItem.bindValue(5, wrong);
            s.markItem.bindValue(6, answer.right ? QVariant() : QVariant(answerId));
        }
        if (!exec(s.countAnswer) || !exec(s.markItem))
            return false;
        // A wrong answer's text and rule are part of it.
        if (keepsJournal() && !writeJournal(answerId, answer))
            return false;
        // The answer is what the record is; its memory state and the
        // mastery of the rules are derived. A value the file will not take
        // is dropped with its cache and worked out anew later, and the answer
        // is written all the same.
        const auto derived = [this](const QString& name, const auto& update, const auto& drop) {
            if (!exec(QStringLiteral("SAVEPOINT ") + name))
                return false;
            if (update())
                return exec(QStringLiteral("RELEASE ") + name);
            if (problem_ != Problem::Refused)
                return false;
            clearProblem();
            return exec(QStringLiteral("ROLLBACK TO ") + name) && exec(QStringLiteral("RELEASE ") + name) && drop();
        };
        return derived(QStringLiteral("states"), [&] { return updateMemory(run, answerId, answer); },
                       [this] { return dropStates(); })
               && (!keepsJournal()
                   || derived(QStringLiteral("rules"), [&] { return updateMastery(run, answerId, answer); },
                              [this] { return dropMastery(); }));
    });
    if (written)
        latestAnswerAt_ = answer.answeredAt;
    return written;
}

SqliteLearningRecord::ItemCounts SqliteLearningRecord::itemCountsStep(bool right, bool afterMiss, bool missedBefore,
                                                                   bool rightFirstBefore)
{
    if (!right)
        return missedBefore ? ItemCounts{} : ItemCounts{1, rightFirstBefore ? 1 : 0};
    return !afterMiss && missedBefore && !rightFirstBefore ? ItemCounts{0, 1} : ItemCounts{};
}

bool SqliteLearningRecord::countItem(qint64 run, const CheckedAnswer& answer, ItemCounts* counted)
{
    QSqlQuery& before = statements_->itemBefore;
    before.bindValue(0, kindName(answer.item.kind));
    before.bindValue(1, answer.item.index);
    before.bindValue(2, answer.item.person);
    before.bindValue(3, run);
    if (!exec(before))
        return false;
    const bool found = before.next();
    if (!found && !readToTheEnd(before))
        return false;
    *counted = itemCountsStep(answer.right, answer.afterMiss, found && before.value(0).toInt() == 1,
                              found && before.value(1).toInt() == 1);
    before.finish();
    return true;
}

bool SqliteLearningRecord::finishRun(qint64 run, qint64 endedAt)
{
    clearProblem();
    if (!writable())
        return false;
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

namespace {

// The story's sentences are asked once each, in the order of the story.
bool storyRun(const RecordedRun& run)
{
    return run.exercise == QLatin1String("4");
}

// The items of a run and those right at the first attempt, from the items
// it missed and those of them that came back right at the first attempt of
// a showing; false when those cannot be the run's. Both -1: not known.
//
// The counts kept with a run say how many answers were right at the first
// attempt of a showing (firstAttemptRight), not how many items it asked:
// in the word-form drill an item missed comes back until such an answer
// takes it out of the pool, which a finished run has done for every item;
// a sentence of the story is asked once.
bool takeItems(RecordedRun* run, std::optional<qint64> missed, std::optional<qint64> back)
{
    if (!missed || !back)
        return false;
    if (*missed == -1 && *back == -1)
        return true;
    if (*back < 0 || *back > *missed || *missed > run->misses)
        return false;
    const qint64 cameBack = storyRun(*run) ? 0 : run->finished() ? *missed : *back;
    const qint64 rightFirst = run->firstAttemptRight - cameBack;
    const qint64 items = run->firstAttemptRight + *missed - cameBack;
    // Else the figure of its counts.
    if (rightFirst >= 0 && rightFirst <= items) {
        run->items = int(items);
        run->itemsRightFirst = int(rightFirst);
    }
    return true;
}

} // namespace

QList<RecordedRun> SqliteLearningRecord::runs()
{
    clearProblem();
    QList<RecordedRun> all;
    if (!isOpen())
        return all;
    // Read through SQLite's own interface on the record's connection: the
    // runs are many, and each value through Qt's classes costs more than
    // reading it.
    sqlite3* db = connectionHandle();
    if (!db) {
        fail(Problem::CannotSave, QStringLiteral("an unexpected error occurred with the file %1").arg(file_),
             QStringLiteral("If it happens again, end the program and start it anew."));
        return all;
    }
    // By id, the order they were recorded in: the clock may go backwards.
    const QByteArray sql = QByteArrayLiteral(
        "SELECT id, exercise, variant, started_at, ended_at, last_answer_at, answers, first_attempt_right, misses, "
        "coalesce(due, 0), coalesce(recalled, 0)")
        + (keepsJournal() ? QByteArrayLiteral(", items_missed, items_back") : QByteArray())
        + QByteArrayLiteral(" FROM runs LEFT JOIN run_reviews ON run_id = id ORDER BY id");
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> select(raw, sqlite3_finalize);
    // Each value taken once from the row; what is asked of a value then
    // takes no lock of the connection's, which only this thread uses.
    const auto integer = [row = raw](int column) -> std::optional<qint64> {
        sqlite3_value* value = sqlite3_column_value(row, column);
        return sqlite3_value_type(value) == SQLITE_INTEGER ? std::optional<qint64>(sqlite3_value_int64(value))
                                                           : std::nullopt;
    };
    // A time that is no time at the end of a run: none; a missing one: -1.
    const auto optionalTime = [&](int column) -> std::optional<qint64> {
        return sqlite3_value_type(sqlite3_column_value(raw, column)) == SQLITE_NULL
                   ? std::optional<qint64>(-1)
                   : checkedTime(integer(column), bounds_);
    };
    // The few texts of exercises and variants, each made and judged once.
    struct Name {
        QByteArray bytes;
        QString text;
        bool exercise, variant;
    };
    std::vector<Name> names;
    const auto name = [&](int column) -> const Name* {
        sqlite3_value* value = sqlite3_column_value(raw, column);
        if (sqlite3_value_type(value) != SQLITE_TEXT)
            return nullptr;
        const QByteArrayView bytes(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        for (const Name& known : names) {
            if (known.bytes == bytes)
                return &known;
        }
        // Texts beyond the few a record has are no names of its own.
        if (names.size() >= 64)
            return nullptr;
        const QString text = QString::fromUtf8(bytes);
        names.push_back({bytes.toByteArray(), text, isExercise(text), isVariant(text)});
        return &names.back();
    };
    names.reserve(64);
    if (sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM runs", -1, &count, nullptr) == SQLITE_OK) {
        if (sqlite3_step(count) == SQLITE_ROW)
            all.reserve(qsizetype(std::clamp<sqlite3_int64>(sqlite3_column_int64(count, 0), 0, 1'000'000)));
        sqlite3_finalize(count);
    }
    QList<qsizetype> uncounted;
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        if ((code = sqlite3_step(raw)) != SQLITE_ROW)
            break;
        const std::optional<qint64> id = checkedId(integer(0));
        const Name* exercise = name(1);
        const Name* variant = name(2);
        const std::optional<qint64> startedAt = checkedTime(integer(3), bounds_);
        const std::optional<qint64> endedAt = optionalTime(4);
        const std::optional<qint64> lastAnswerAt = optionalTime(5);
        const std::optional<int> answers = checkedCount(integer(6), mostAnswersInARun);
        if (!id || !exercise || !exercise->exercise || !variant || !variant->variant || !startedAt || !endedAt
            || !lastAnswerAt || !answers)
            continue;
        const std::optional<int> right = checkedCount(integer(7), *answers);
        const std::optional<int> misses = checkedCount(integer(8), *answers);
        if (!right || !misses)
            continue;
        RecordedRun run{*id, exercise->text, variant->text, *startedAt, *endedAt, *lastAnswerAt, *answers,
                        *right, *misses};
        // The counts of due items are derived: when they cannot be right,
        // they are not shown, and worked out anew.
        const std::optional<int> due = checkedCount(integer(9), *answers);
        const std::optional<int> recalled = due ? checkedCount(integer(10), *due) : std::nullopt;
        if (due && recalled) {
            run.dueAsked = *due;
            run.dueRecalled = *recalled;
        } else {
            statesDamaged_ = true;
        }
        // The items kept with the run; none that it cannot have, and none
        // at all from an older version: then from its answers.
        if (!keepsJournal() || !takeItems(&run, integer(11), integer(12)))
            uncounted.append(all.size());
        all.append(run);
    }
    if (code != SQLITE_DONE) {
        fail(QSqlError(QStringLiteral("reading the runs"), QString::fromUtf8(sqlite3_errmsg(db)),
                       QSqlError::StatementError, QString::number(sqlite3_extended_errcode(db))),
             QString::fromLatin1(sql));
        return {};
    }
    if (!workOutItems(all, uncounted))
        all.clear();
    return all;
}

bool SqliteLearningRecord::workOutItems(QList<RecordedRun>& runs, const QList<qsizetype>& uncounted)
{
    if (uncounted.isEmpty())
        return true;
    QHash<qint64, qsizetype> at;
    QStringList ids;
    for (qsizetype index : uncounted) {
        at.insert(runs.at(index).id, index);
        ids.append(QString::number(runs.at(index).id));
    }
    QSqlQuery select = query();
    select.setForwardOnly(true);
    if (!select.exec(itemsFromAnswers(QStringLiteral("WHERE a.run_id IN (%1)").arg(ids.join(u','))))) {
        fail(select);
        return false;
    }
    while (select.next()) {
        const auto found = at.constFind(select.value(0).toLongLong());
        if (found == at.cend())
            continue;
        RecordedRun& run = runs[*found];
        // A run whose wrong answers found are not as many as it counted (or,
        // left unfinished in the word-form drill, whose answers) keeps the
        // figure of its counts.
        if (select.value(3).toLongLong() == run.misses
            && (select.value(2).toLongLong() == run.answers || run.finished() || storyRun(run)))
            takeItems(&run, storedInteger(select.value(4)), storedInteger(select.value(5)));
    }
    return readToTheEnd(select);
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
        // Kinds a newer version may add are not damage.
        const std::optional<ItemKind> kind = checkedKind(select.value(0));
        if (!kind && select.value(0).typeId() == QMetaType::QString)
            continue;
        const std::optional<int> index = checkedIndex(select.value(1));
        const std::optional<int> person = checkedIndex(select.value(2));
        const std::optional<double> stability = storedReal(select.value(3));
        const std::optional<double> difficulty = storedReal(select.value(4));
        const std::optional<qint64> reviewedAt = checkedTime(select.value(5), bounds_);
        const std::optional<qint64> run = checkedId(select.value(6));
        const std::optional<bool> lapsed = checkedFlag(select.value(7));
        if (!kind || !index || !person || !stability || !difficulty || !reviewedAt || !run || !lapsed
            || !isSound({{*stability, *difficulty}, *reviewedAt, *run, *lapsed}, bounds_)) {
            statesDamaged_ = true;
            continue;
        }
        all.append({{*kind, *index, *person}, *stability, *difficulty, *reviewedAt, *run, *lapsed});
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
    // Each item's count of wrong answers is kept with it, but not by an
    // older version: where one wrote runs, or where a count kept cannot be
    // one of the record's, they are counted from the answers.
    bool kept = false;
    if (keepsJournal()) {
        QSqlQuery uncounted = query();
        if (!uncounted.exec(QStringLiteral(
                "SELECT EXISTS (SELECT 1 FROM runs WHERE items_missed IS NULL) OR EXISTS (SELECT 1 FROM items "
                "WHERE wrong != 0 AND (typeof(wrong) != 'integer' OR wrong < 0 OR typeof(first_wrong) != 'integer' "
                "OR first_wrong < 1 OR max(wrong, first_wrong) > (SELECT coalesce(max(id), 0) FROM answers)))"))
            || !uncounted.next()) {
            fail(uncounted);
            return missed;
        }
        kept = uncounted.value(0).toInt() == 0;
        uncounted.finish();
    }
    QSqlQuery select = query();
    select.setForwardOnly(true);
    select.prepare(kept ? QStringLiteral("SELECT kind, item, person, wrong FROM items WHERE wrong > 0 "
                                         "ORDER BY wrong DESC, first_wrong LIMIT ?")
                        : QStringLiteral("SELECT kind, item, person, count(*) AS wrong, min(id) AS first FROM answers "
                                         "WHERE right = 0 GROUP BY kind, item, person ORDER BY wrong DESC, first "
                                         "LIMIT ?"));
    select.addBindValue(limit);
    if (!exec(select))
        return missed;
    while (select.next()) {
        const std::optional<ItemKind> kind = checkedKind(select.value(0));
        const std::optional<int> index = checkedIndex(select.value(1));
        const std::optional<int> person = checkedIndex(select.value(2));
        const std::optional<int> count = checkedCount(select.value(3), std::numeric_limits<int>::max());
        if (kind && index && person && count)
            missed.append({{*kind, *index, *person}, *count});
    }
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
    struct stat status {};
    const bool linked = ::lstat(QFile::encodeName(file_).constData(), &status) == 0 && status.st_nlink > 1;
    bool removed = true;
    for (const QString& name : names) {
        if (QFileInfo::exists(name) && !QFile::remove(name))
            removed = false;
    }
    if (!removed) {
        fail(Problem::CannotSave, QStringLiteral("the file %1 cannot be deleted").arg(file_), writableRemedy());
    } else if (linked) {
        // Deleting a name deletes the data only with its last name.
        problemText_ = QStringLiteral("the file %1 had another name on the disk (a hard link), which still holds all "
                                      "the progress it recorded")
                           .arg(file_);
        problemRemedy_ = QStringLiteral("Delete that file too if you want it forgotten.");
    }
    return removed;
}

bool SqliteLearningRecord::limitSize(int pages)
{
    return isOpen() && exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

} // namespace brelo
