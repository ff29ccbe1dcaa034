// The learning record under the soak: troubles dealt to its file, and the
// ledger of the answers the file must hold.

#include "record.h"

#include "progress/progressmodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brelo::soak {

namespace {

// The page size of the program's SQLite files.
constexpr qint64 pageBytes = 4096;

QString companion(const QString& file, const char* suffix)
{
    return file + QLatin1String(suffix);
}

bool writeWhole(const QString& path, const QByteArray& content)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size()
        && out.flush();
}

QByteArray randomBytes(std::mt19937& random, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

// Overwrites one to three pages after the first (which holds the header)
// with random bytes; false when the file has no such page. The draws do
// not depend on the file's size, only where they land does.
bool damagePages(QByteArray& content, std::mt19937& random)
{
    const qint64 pages = content.size() / pageBytes;
    if (pages < 2)
        return false;
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    for (int i = 0; i < count; ++i) {
        const double at = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        const qint64 page = std::min<qint64>(pages - 1, 1 + qint64(at * double(pages - 1)));
        const QByteArray junk = randomBytes(random, pageBytes);
        content.replace(page * pageBytes, pageBytes, junk);
    }
    return true;
}

// Folds the write-ahead log into the file and empties it, as any program
// that opens the file may do. How much of the log the program's own
// connections have folded in already depends on when their threads ended;
// afterwards the file is the same in every run of a seed.
void foldLog(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

bool writeProcFile(const char* path, const QByteArray& content)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A user and mount namespace of the process's own, the user being root in it.
bool enterUserNamespace(uid_t user, gid_t group)
{
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeProcFile("/proc/self/setgroups", "deny")
        && writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(user) + " 1")
        && writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(group) + " 1");
}

} // namespace

bool enterPrivateMounts(QString* why)
{
    if (unshare(CLONE_NEWNS) != 0) {
        // Without the right to mount, a user namespace of its own gives it,
        // entered once a child has shown that it works: a process left in one
        // without a mapping of its user could not touch its own files.
        const uid_t user = getuid();
        const gid_t group = getgid();
        const pid_t probe = fork();
        if (probe == 0)
            _exit(enterUserNamespace(user, group) && mount("tmpfs", "/tmp", "tmpfs", 0, "size=1m") == 0 ? 0 : 1);
        int status = 1;
        if (probe < 0 || waitpid(probe, &status, 0) != probe || !WIFEXITED(status) || WEXITSTATUS(status) != 0
            || !enterUserNamespace(user, group)) {
            *why = QStringLiteral("neither the right to mount nor a user namespace of its own");
            return false;
        }
    }
    // Nothing mounted here is seen outside.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QStringLiteral("mounts cannot be made private (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool mountSmallFileSystem(const QString& folder, int megabytes, QString* why)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0700";
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        *why = QStringLiteral("no file system of its own (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void unmountFileSystem(const QString& folder)
{
    umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// ---------------------------------------------------------------------------
// Troubles

const char* RecordTrouble::name(Kind kind)
{
    switch (kind) {
    case Kind::Garbage:
        return "the file replaced by random bytes";
    case Kind::DamagedCopy:
        return "the file replaced by a damaged copy";
    case Kind::DamagedInPlace:
        return "pages of the file overwritten";
    case Kind::Removed:
        return "the file removed";
    case Kind::Locked:
        return "the file locked by another process";
    case Kind::Full:
        return "the file system full";
    case Kind::Link:
        return "the file moved and a link put in its place";
    }
    return "?";
}

RecordTrouble::RecordTrouble(QString file, bool canFill, QString locker)
    : file_(std::move(file))
    , canFill_(canFill)
    , locker_(std::move(locker))
{
}

RecordTrouble::~RecordTrouble()
{
    lift();
}

void RecordTrouble::removeCompanions()
{
    QFile::remove(companion(file_, "-wal"));
    QFile::remove(companion(file_, "-shm"));
}

bool RecordTrouble::replaceWith(const QByteArray& content)
{
    const QString fresh = companion(file_, ".soak-new");
    if (!writeWhole(fresh, content) || std::rename(QFile::encodeName(fresh), QFile::encodeName(file_)) != 0) {
        QFile::remove(fresh);
        return false;
    }
    // The companions belonged to the file that was there.
    removeCompanions();
    return true;
}

bool RecordTrouble::deal(Kind kind, std::mt19937& random)
{
    if (lasting_)
        return false;
    const QFileInfo record(file_);
    // A record file that the program made, not a link of the soak's.
    if (!record.exists() || record.isSymLink())
        return false;
    // What depends on the file's size and its log's starts from the same file.
    if (kind == Kind::DamagedCopy || kind == Kind::DamagedInPlace || kind == Kind::Full)
        foldLog(file_);
    switch (kind) {
    case Kind::Garbage:
        return replaceWith(randomBytes(random, std::uniform_int_distribution<qint64>(100, 3 * pageBytes)(random)));
    case Kind::DamagedCopy:
    case Kind::DamagedInPlace: {
        QFile in(file_);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray content = in.readAll();
        in.close();
        if (!damagePages(content, random))
            return false;
        if (kind == Kind::DamagedCopy)
            return replaceWith(content);
        QFile inPlace(file_);
        // Written over where it lies: the same file, as a failing disk leaves it.
        return inPlace.open(QIODevice::ReadWrite) && inPlace.write(content) == content.size() && inPlace.flush();
    }
    case Kind::Removed:
        removeCompanions();
        return QFile::remove(file_);
    case Kind::Locked: {
        auto holder = std::make_unique<QProcess>();
        holder->start(locker_, {file_});
        if (!holder->waitForReadyRead(10000) || !holder->readLine().startsWith("locked")) {
            holder->kill();
            holder->waitForFinished(5000);
            return false;
        }
        lockHolder_ = std::move(holder);
        break;
    }
    case Kind::Full: {
        if (!canFill_)
            return false;
        QFile filler(QFileInfo(file_).dir().filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        // Whatever room is left is taken, down to the last page.
        for (qint64 block = 1 << 20; block >= pageBytes / 4; block /= 4) {
            const QByteArray bytes(block, 'x');
            while (filler.write(bytes) == block && filler.flush()) {
            }
        }
        break;
    }
    case Kind::Link: {
        const QString moved = QFileInfo(file_).dir().filePath(QStringLiteral("moved.sqlite"));
        for (const char* suffix : {"-wal", "-shm"})
            std::rename(QFile::encodeName(companion(file_, suffix)), QFile::encodeName(companion(moved, suffix)));
        if (std::rename(QFile::encodeName(file_), QFile::encodeName(moved)) != 0)
            return false;
        if (!QFile::link(QStringLiteral("moved.sqlite"), file_)) {
            std::rename(QFile::encodeName(moved), QFile::encodeName(file_));
            return false;
        }
        break;
    }
    }
    lasting_ = kind;
    return true;
}

void RecordTrouble::lift()
{
    if (!lasting_)
        return;
    switch (*lasting_) {
    case Kind::Locked:
        lockHolder_->closeWriteChannel();
        if (!lockHolder_->waitForFinished(10000))
            lockHolder_->kill();
        lockHolder_->waitForFinished(5000);
        lockHolder_.reset();
        break;
    case Kind::Full:
        QFile::remove(QFileInfo(file_).dir().filePath(QStringLiteral("filler")));
        break;
    case Kind::Link: {
        // The file put back in the link's place, as the learner would.
        const QString moved = QFileInfo(file_).dir().filePath(QStringLiteral("moved.sqlite"));
        std::rename(QFile::encodeName(moved), QFile::encodeName(file_));
        for (const char* suffix : {"-wal", "-shm"})
            std::rename(QFile::encodeName(companion(moved, suffix)), QFile::encodeName(companion(file_, suffix)));
        break;
    }
    default:
        break;
    }
    lasting_.reset();
}

// ---------------------------------------------------------------------------
// The ledger

void RecordLedger::answered(const RecordItem& item, bool right)
{
    answers_.append({item, right, false});
}

void RecordLedger::solutionShown(const RecordItem& item)
{
    answers_.append({item, false, true});
}

void RecordLedger::contentGone()
{
    baseGone_ = true;
    neededFrom_ = answers_.size();
}

void RecordLedger::fileGone()
{
    contentGone();
    damagedBySoak_ = false;
    doomed_ = false;
}

void RecordLedger::damaged(bool replaced)
{
    if (replaced)
        contentGone();
    damagedBySoak_ = true;
    doomed_ = true;
}

bool RecordLedger::toldUnreadable()
{
    if (!damagedBySoak_)
        return false;
    fileGone();
    return true;
}

QString RecordLedger::check(const QString& file)
{
    // What the file holds, read from a copy, so that nothing the check does
    // changes what the next program run finds.
    int answers = 0;
    QHash<RecordItem, int> wrong;
    bool readable = true;
    if (QFileInfo::exists(file)) {
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("record.sqlite"));
        QFile::copy(file, copy);
        if (QFileInfo::exists(companion(file, "-wal")))
            QFile::copy(companion(file, "-wal"), companion(copy, "-wal"));
        QString why;
        ProgressModule* module = progressModule(&why);
        if (!module)
            return QStringLiteral("the check of the record cannot load the record's module: %1").arg(why);
        std::unique_ptr<LearningRecord> record = module->createRecord(copy);
        const LearningRecord::Opened opened = record->open();
        readable = opened.ok && opened.keptAs.isEmpty()
            && record->fileCheck()() != LearningRecord::Problem::Unreadable;
        if (readable) {
            for (const RecordedRun& run : record->runs())
                answers += run.answers;
            for (const MissedItem& missed : record->missedMost(-1))
                wrong[missed.item] += missed.count;
            readable = record->problem() != LearningRecord::Problem::Unreadable;
        }
        if (!readable && !damagedBySoak_)
            return QStringLiteral("after the program run, the record's file cannot be read, and nothing but the "
                                  "program has written it");
    }

    QString fault;
    if (readable) {
        // What must be there: what the last check found (unless it has gone
        // since), and every answer since it went, but those the learner was
        // told could not be saved while a trouble stayed to the end.
        // Pages overwritten may have taken any answer with them.
        const qsizetype end = toldCannotSave_ && staysFrom_ >= 0 ? staysFrom_ : answers_.size();
        const bool baseNeeded = !baseGone_ && !damagedBySoak_;
        int needed = baseNeeded ? baseAnswers_ : 0;
        int possible = baseAnswers_;
        QHash<RecordItem, int> neededWrong = baseNeeded ? baseWrong_ : QHash<RecordItem, int>();
        QHash<RecordItem, int> possibleWrong = baseWrong_;
        for (qsizetype i = 0; i < answers_.size(); ++i) {
            const Answer& answer = answers_.at(i);
            const bool required = !answer.optional && !doomed_ && i >= neededFrom_ && i < end;
            needed += required ? 1 : 0;
            ++possible;
            if (!answer.right) {
                neededWrong[answer.item] += required ? 1 : 0;
                ++possibleWrong[answer.item];
            }
        }
        if (answers < needed || answers > possible)
            fault = QStringLiteral("after the program run, the record's file holds %1 answers; the learner gave %2 "
                                   "in this program run with the solutions shown (%3 of them to be there), and "
                                   "the file held %4 before")
                        .arg(answers)
                        .arg(answers_.size())
                        .arg(needed - (baseNeeded ? baseAnswers_ : 0))
                        .arg(baseAnswers_);
        QSet<RecordItem> items;
        for (auto it = possibleWrong.cbegin(); it != possibleWrong.cend(); ++it)
            items.insert(it.key());
        for (auto it = wrong.cbegin(); it != wrong.cend(); ++it)
            items.insert(it.key());
        for (const RecordItem& item : items) {
            const int found = wrong.value(item);
            if (fault.isEmpty() && (found < neededWrong.value(item) || found > possibleWrong.value(item)))
                fault = QStringLiteral("after the program run, the record's file holds %1 wrong answers to item %2 "
                                       "(kind %3, person %4); between %5 and %6 were to be there")
                            .arg(found)
                            .arg(item.index)
                            .arg(int(item.kind))
                            .arg(item.person)
                            .arg(neededWrong.value(item))
                            .arg(possibleWrong.value(item));
        }
    }

    // The next program run starts from what is there now.
    baseAnswers_ = readable ? answers : 0;
    baseWrong_ = readable ? wrong : QHash<RecordItem, int>();
    // A damaged file that reads as a sound one did no harm.
    damagedBySoak_ = damagedBySoak_ && !readable;
    doomed_ = damagedBySoak_;
    baseGone_ = false;
    answers_.clear();
    neededFrom_ = 0;
    troubleFrom_ = 0;
    staysFrom_ = -1;
    toldCannotSave_ = false;
    return fault;
}

} // namespace brelo::soak
