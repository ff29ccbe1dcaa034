// The learning record in its SQLite file and the keeper around it: what a
// run writes, which items are due, and the bad cases: a file that cannot be
// read or is damaged, a link, a folder that cannot be written, a full disk,
// a file another program keeps busy, two writers at once, two copies of the
// program making the record at the same moment, and a Forget in one copy
// while another answers. Every test works on a real file in a temporary
// folder; the other copies are real processes.

#include "app/lessontables.h"
#include "progress/recordkeeper.h"
#include "progress/sqlitelearningrecord.h"
#include "recordsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

#include <sys/stat.h>

using namespace brelo;
using test::runSql;

namespace {

const RecordItem kert1{ItemKind::Noun, 44, 1};
const RecordItem kert3{ItemKind::Noun, 44, 3};
const RecordItem tukor2{ItemKind::Noun, 46, 2};
const RecordItem eszik{ItemKind::Verb, 11, 0};
const RecordItem sentence12{ItemKind::Sentence, 11, 3};
const ItemRange allNouns = lessonTables().items(ItemKind::Noun);
const ItemRange allVerbs = lessonTables().items(ItemKind::Verb);

// One answer of a scripted history: in which of the script's runs, to what,
// and whether it was right.
struct Step {
    int run;
    RecordItem item;
    bool right;
};

qint64 clockTick = 1'766'000'000'000;

CheckedAnswer answer(const RecordItem& item, bool right, bool afterMiss = false)
{
    return {item, right, afterMiss, ++clockTick};
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A keeper whose record is the SQLite record itself (no module), turned on.
struct Keeper {
    explicit Keeper(const QString& folder)
        : Keeper(RecordPlace::inFolder(folder))
    {
    }
    explicit Keeper(const RecordPlace& place)
        : keeper(place, [this](const QString& file, QString*) {
            auto made = std::make_unique<SqliteLearningRecord>(file);
            record = made.get();
            return made;
        }, lessonTables())
        , problems(&keeper, &RecordKeeper::problem)
    {
        keeper.setClock([] { return ++clockTick; });
        keeper.setRemembering(true);
    }
    QStringList told() const
    {
        QStringList texts;
        for (const QList<QVariant>& signal : problems)
            texts.append(signal.value(0).toString());
        return texts;
    }

    SqliteLearningRecord* record = nullptr;
    RecordKeeper keeper;
    QSignalSpy problems;
};

// Words of the database that must never reach the learner.
const QRegularExpression databaseWords(QStringLiteral("Unable to|SQL|column|table|PRAGMA|malformed|SQLite"));

mode_t modeOf(const QString& name)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What the keeper does with a file found at the record's place.
enum class Outcome {
    KeptAside, // set aside, told once; a new record takes the answers
    Offered,   // opened as it is
    Refused,   // not written at all, told once
};

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<RecordItem>)

class TestLearningRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsARunWithMisses();
    void dueItems_data();
    void dueItems();
    void runsComeInTheOrderRecorded();
    void filesAreTheUsersAlone_data();
    void filesAreTheUsersAlone();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void keeperTellsOfAnUnreadableFileOnce();
    void hostileFiles_data();
    void hostileFiles();
    void folderThatCannotBeWritten();
    void fullDisk();
    void fileKeptBusyByAnotherProgram();
    void offWritesNothing();
    void forgetDeletesTheRecord();
    void twoWritersAtOnce();
    void twoCopiesMakeTheRecordAtOnce();
    void forgetInAnotherCopy();
    void relativeFoldersAreIgnored_data();
    void relativeFoldersAreIgnored();
};

void TestLearningRecord::recordsARunWithMisses()
{
    QTemporaryDir dir;
    SqliteLearningRecord record(dir.filePath(QStringLiteral("record.sqlite")));
    QVERIFY(record.open().ok);
    const qint64 started = ++clockTick;
    const qint64 run = record.startRun({QStringLiteral("1a"), QStringLiteral("standard"), started});
    QVERIFY(run > 0);
    QVERIFY(record.recordAnswer(run, answer(kert1, false)));
    QVERIFY(record.recordAnswer(run, answer(kert1, true, true)));
    QVERIFY(record.recordAnswer(run, answer(tukor2, true)));
    QVERIFY(record.recordAnswer(run, answer(eszik, false)));
    QVERIFY(record.recordAnswer(run, answer(eszik, false)));
    QVERIFY(record.recordAnswer(run, answer(eszik, true, true)));
    const qint64 lastAnswer = clockTick;
    QVERIFY(record.finishRun(run, lastAnswer + 5));
    const qint64 unfinished = record.startRun({QStringLiteral("4"), QStringLiteral("extended"), ++clockTick});
    QVERIFY(record.recordAnswer(unfinished, answer(sentence12, false)));

    const QList<RecordedRun> runs = record.runs();
    QCOMPARE(runs.size(), 2);
    const RecordedRun& first = runs.at(0);
    QCOMPARE(first.exercise, QStringLiteral("1a"));
    QCOMPARE(first.variant, QStringLiteral("standard"));
    QCOMPARE(first.answers, 6);
    QCOMPARE(first.firstAttemptRight, 1);
    QCOMPARE(first.misses, 3);
    QCOMPARE(first.percent(), 17);
    QVERIFY(first.finished());
    QCOMPARE(first.durationMs(), lastAnswer + 5 - started);
    QVERIFY(!runs.at(1).finished());
    QCOMPARE(runs.at(1).answers, 1);

    const QList<MissedItem> missed = record.missedMost(10);
    QCOMPARE(missed.size(), 3);
    QCOMPARE(missed.at(0).item, eszik);
    QCOMPARE(missed.at(0).count, 2);
    QCOMPARE(missed.at(1).item, kert1);
    QCOMPARE(missed.at(2).item, sentence12);

    // Reopened, the same record.
    SqliteLearningRecord again(record.file());
    QVERIFY(again.open().ok);
    QCOMPARE(again.runs().size(), 2);
    QCOMPARE(test::sqlValue(record.file(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    QCOMPARE(test::sqlValue(record.file(), QStringLiteral("PRAGMA user_version")).toInt(),
             SqliteLearningRecord::schemaVersion);
}

void TestLearningRecord::dueItems_data()
{
    QTest::addColumn<int>("runCount");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<RecordItem>>("dueNouns");
    QTest::addColumn<QList<RecordItem>>("dueVerbs");

    using Items = QList<RecordItem>;
    QTest::newRow("a miss makes it due, even answered right later in the run")
        << 1 << QList<Step>{{0, kert1, false}, {0, kert1, true}, {0, tukor2, true}} << Items{kert1} << Items{};
    QTest::newRow("right at the first attempt in a later run clears it")
        << 2 << QList<Step>{{0, kert1, false}, {0, kert1, true}, {1, kert1, true}} << Items{} << Items{};
    QTest::newRow("missed again in the later run stays due")
        << 2 << QList<Step>{{0, kert1, false}, {1, kert1, false}, {1, kert1, true}} << Items{kert1} << Items{};
    QTest::newRow("a later run that does not meet it leaves it due")
        << 2 << QList<Step>{{0, kert1, false}, {1, tukor2, true}} << Items{kert1} << Items{};
    QTest::newRow("the person tells noun items apart")
        << 1 << QList<Step>{{0, kert1, false}, {0, kert3, true}} << Items{kert1} << Items{};
    QTest::newRow("nouns, verbs and sentences apart")
        << 1 << QList<Step>{{0, eszik, false}, {0, tukor2, false}, {0, sentence12, false}} << Items{tukor2}
        << Items{eszik};
    // Two copies of the program at once: the run started last decides, even
    // if the earlier one answers later.
    QTest::newRow("an earlier run's later answer does not clear it")
        << 2 << QList<Step>{{1, kert1, false}, {0, kert1, true}} << Items{kert1} << Items{};
    QTest::newRow("an earlier run's miss does not make it due")
        << 2 << QList<Step>{{1, kert1, true}, {0, kert1, false}} << Items{} << Items{};
}

void TestLearningRecord::dueItems()
{
    QFETCH(int, runCount);
    QFETCH(QList<Step>, steps);
    QFETCH(QList<RecordItem>, dueNouns);
    QFETCH(QList<RecordItem>, dueVerbs);

    QTemporaryDir dir;
    SqliteLearningRecord record(dir.filePath(QStringLiteral("record.sqlite")));
    QVERIFY(record.open().ok);
    QList<qint64> runs;
    for (int i = 0; i < runCount; ++i)
        runs.append(record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), ++clockTick}));
    QSet<int> missed;
    for (const Step& step : steps) {
        QVERIFY(record.recordAnswer(runs.at(step.run), answer(step.item, step.right, missed.contains(step.run))));
        if (!step.right)
            missed.insert(step.run);
    }
    QCOMPARE(record.dueItems(ItemKind::Noun, allNouns), dueNouns);
    QCOMPARE(record.dueItems(ItemKind::Verb, allVerbs), dueVerbs);
    QCOMPARE(record.dueCount(ItemKind::Noun, allNouns), dueNouns.size());
    QCOMPARE(record.dueCount(ItemKind::Verb, allVerbs), dueVerbs.size());
}

void TestLearningRecord::runsComeInTheOrderRecorded()
{
    // The clock was put back between the runs: the later run has the
    // earlier time, and still comes later.
    QTemporaryDir dir;
    SqliteLearningRecord record(dir.filePath(QStringLiteral("record.sqlite")));
    QVERIFY(record.open().ok);
    const qint64 first = record.startRun({QStringLiteral("1a"), QStringLiteral("standard"), 2'000'000'000'000});
    const qint64 second = record.startRun({QStringLiteral("2"), QStringLiteral("standard"), 1'000'000'000'000});
    const QList<RecordedRun> runs = record.runs();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).id, first);
    QCOMPARE(runs.at(1).id, second);
}

void TestLearningRecord::filesAreTheUsersAlone_data()
{
    QTest::addColumn<bool>("leftOpen");
    QTest::newRow("made by the program") << false;
    QTest::newRow("left open to others by another program") << true;
}

void TestLearningRecord::filesAreTheUsersAlone()
{
    QFETCH(bool, leftOpen);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data/brelo"));
    const QString file = folder + QStringLiteral("/record.sqlite");
    if (leftOpen) {
        {
            SqliteLearningRecord made(file);
            QVERIFY(made.open().ok);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
            QFile touched(name);
            QVERIFY(touched.open(QIODevice::Append));
            touched.close();
            QVERIFY(::chmod(QFile::encodeName(name).constData(), 0644) == 0);
        }
    }
    SqliteLearningRecord record(file);
    QVERIFY(record.open().ok);
    const qint64 run = record.startRun({QStringLiteral("2"), QStringLiteral("standard"), ++clockTick});
    QVERIFY(record.recordAnswer(run, answer(eszik, true)));
    QCOMPARE(modeOf(folder), mode_t(0700));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString name = file + QString::fromLatin1(suffix);
        QVERIFY2(modeOf(name) == 0600, qPrintable(QStringLiteral("%1: %2").arg(name).arg(modeOf(name), 0, 8)));
    }
}

void TestLearningRecord::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("another program's database") << "other schema";
    QTest::newRow("a newer version of the record") << "newer";
    QTest::newRow("a record cut short") << "cut short";
}

void TestLearningRecord::unreadableFileIsKeptAside()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    if (kind == QLatin1String("garbage")) {
        writeFile(file, QByteArray("This is not a database at all.\n").repeated(300));
    } else if (kind == QLatin1String("other schema")) {
        runSql(file, {QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"),
                      QStringLiteral("INSERT INTO notes (text) VALUES ('keep me')")});
    } else {
        {
            SqliteLearningRecord record(file);
            QVERIFY(record.open().ok);
            const qint64 run = record.startRun({QStringLiteral("1a"), QStringLiteral("standard"), ++clockTick});
            for (int i = 0; i < 300; ++i)
                QVERIFY(record.recordAnswer(run, answer(kert1, i % 3 != 0)));
        }
        if (kind == QLatin1String("newer")) {
            runSql(file, {QStringLiteral("PRAGMA user_version = %1").arg(SqliteLearningRecord::schemaVersion + 1)});
        } else {
            const QByteArray whole = readAll(file);
            QVERIFY(whole.size() > 8192);
            // The header and the first pages survive, the rest is lost.
            QByteArray cut = whole.left(whole.size() / 2);
            cut.replace(4096, 4096, QByteArray(4096, '\xA5'));
            writeFile(file, cut);
        }
    }
    const QByteArray before = readAll(file);

    SqliteLearningRecord record(file);
    const LearningRecord::Opened opened = record.open();
    QVERIFY2(opened.ok, qPrintable(record.problemText()));
    QVERIFY(!opened.keptAs.isEmpty());
    QCOMPARE(QFileInfo(opened.keptAs).absolutePath(), QFileInfo(file).absolutePath());
    QVERIFY(opened.keptAs.startsWith(file + QStringLiteral(".unreadable-")));
    // Nothing of the old file is lost, and the new record works.
    QCOMPARE(readAll(opened.keptAs), before);
    QVERIFY(record.runs().isEmpty());
    const qint64 run = record.startRun({QStringLiteral("2"), QStringLiteral("standard"), ++clockTick});
    QVERIFY(record.recordAnswer(run, answer(eszik, false)));
    QCOMPARE(record.dueItems(ItemKind::Verb, allVerbs), QList<RecordItem>{eszik});
}

void TestLearningRecord::keeperTellsOfAnUnreadableFileOnce()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("record.sqlite")), QByteArray(5000, 'x'));
    Keeper keeper(dir.path());
    QVERIFY(keeper.keeper.isOpen());
    QCOMPARE(keeper.told().size(), 1);
    QVERIFY(keeper.told().at(0).startsWith(QStringLiteral("The file that keeps your progress could not be read")));
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("record.sqlite.unreadable-*")});
    QCOMPARE(kept.size(), 1);
    QVERIFY(keeper.told().at(0).endsWith(dir.filePath(kept.at(0))));
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1b"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, tukor2, false, false);
    QCOMPARE(keeper.keeper.dueCount(ItemKind::Noun), 1);
    QCOMPARE(keeper.told().size(), 1);
}

void TestLearningRecord::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("the program's table names with other columns") << "other columns" << Outcome::KeptAside;
    QTest::newRow("a negative schema version") << "negative version" << Outcome::KeptAside;
    QTest::newRow("items outside the tables") << "items outside" << Outcome::Offered;
    QTest::newRow("a damaged page of runs") << "damaged runs" << Outcome::KeptAside;
    QTest::newRow("a damaged page of the items") << "damaged items" << Outcome::KeptAside;
    QTest::newRow("a damaged page of an index") << "damaged answers_wrong" << Outcome::KeptAside;
    QTest::newRow("an older file beside a newer -wal") << "older beside newer wal" << Outcome::KeptAside;
    QTest::newRow("a link to an empty file elsewhere") << "link" << Outcome::Refused;
    QTest::newRow("a name too long for the database") << "too long" << Outcome::Refused;
}

// Files at the record's place that another program, a later version or a
// failing disk left there, met by the keeper as the program meets them: each
// is told once in plain words, nothing of it is lost, and the learner's
// answers go on into a record that works.
void TestLearningRecord::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(Outcome, outcome);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QString folder = dir.path();
    if (kind == QLatin1String("too long")) {
        while (folder.size() + 14 <= SqliteLearningRecord::longestPath)
            folder += QLatin1Char('/') + QString(60, QLatin1Char('d'));
    }
    const QString file = folder + QStringLiteral("/record.sqlite");
    const QString wal = file + QStringLiteral("-wal");
    const QString target = elsewhere.filePath(QStringLiteral("notes"));

    // A record of this program with a few runs, closed.
    auto makeRecord = [&](int runs) {
        SqliteLearningRecord record(file);
        QVERIFY(record.open().ok);
        for (int i = 0; i < runs; ++i) {
            const qint64 run = record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), ++clockTick});
            QVERIFY(record.recordAnswer(run, answer({ItemKind::Noun, i % 155, 1 + i % 3}, i % 4 == 0)));
            QVERIFY(record.finishRun(run, ++clockTick));
        }
    };
    if (kind == QLatin1String("other columns")) {
        runSql(file, {QStringLiteral("CREATE TABLE answers (a)"), QStringLiteral("CREATE TABLE items (b)"),
                      QStringLiteral("CREATE TABLE runs (c)"), QStringLiteral("PRAGMA user_version = 1")});
    } else if (kind == QLatin1String("negative version")) {
        makeRecord(3);
        runSql(file, {QStringLiteral("PRAGMA user_version = -2")});
    } else if (kind == QLatin1String("items outside")) {
        // Written by a later version with more words, or damaged: noun 200,
        // a noun with person 7, verb 80; beside them one real noun is due.
        SqliteLearningRecord record(file);
        QVERIFY(record.open().ok);
        const qint64 run = record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), ++clockTick});
        for (const RecordItem& item :
             {RecordItem{ItemKind::Noun, 200, 1}, RecordItem{ItemKind::Noun, 5, 7}, RecordItem{ItemKind::Verb, 80, 0},
              tukor2}) {
            QVERIFY(record.recordAnswer(run, answer(item, false)));
            QVERIFY(record.recordAnswer(run, answer(item, false)));
        }
    } else if (kind.startsWith(QLatin1String("damaged "))) {
        makeRecord(400);
        QVERIFY(test::damagePage(file, kind.mid(8)));
    } else if (kind == QLatin1String("older beside newer wal")) {
        // A copy of the file from long ago, and the journal of today's
        // answers, not yet in the file, while the program that wrote them
        // runs.
        makeRecord(20);
        const QByteArray older = readAll(file);
        makeRecord(400);
        QByteArray newerWal;
        {
            SqliteLearningRecord record(file);
            QVERIFY(record.open().ok);
            for (int i = 0; i < 100; ++i) {
                const qint64 run = record.startRun({QStringLiteral("2"), QStringLiteral("standard"), ++clockTick});
                QVERIFY(record.recordAnswer(run, answer(eszik, false)));
            }
            newerWal = readAll(wal);
        }
        writeFile(file, older);
        writeFile(wal, newerWal);
    } else if (kind == QLatin1String("link")) {
        writeFile(target, QByteArray());
        QVERIFY(QFile::link(target, file));
    }
    const QByteArray before = readAll(file);
    const QByteArray walBefore = readAll(wal);

    Keeper keeper(RecordPlace{dir.filePath(QStringLiteral("settings.conf")), file});
    // An answer given at once, before the check of the file has answered.
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, kert1, false, false);
    QTRY_VERIFY(!keeper.keeper.checking());
    keeper.keeper.answerChecked(run, tukor2, true, false);

    const QStringList told = keeper.told();
    for (const QString& text : told)
        QVERIFY2(!text.contains(databaseWords), qPrintable(text));
    const QStringList kept = QDir(folder).entryList({QStringLiteral("record.sqlite.unreadable-*")});
    switch (outcome) {
    case Outcome::KeptAside: {
        QVERIFY2(kept.size() == 1 || (kept.size() == 2 && kept.at(1) == kept.at(0) + QStringLiteral("-wal")),
                 qPrintable(kept.join(QLatin1Char(' '))));
        const QString keptAs = QDir(folder).filePath(kept.at(0));
        QCOMPARE(told, QStringList{RecordKeeper::unreadableText(keptAs)});
        // Kept as it was found: never switched to WAL, nothing copied into
        // it; its journal, with what was written before the damage was
        // found, beside it.
        QCOMPARE(readAll(keptAs), before);
        QVERIFY(readAll(keptAs + QStringLiteral("-wal")).startsWith(walBefore));
        // The answers, the one that met the damage first, are in the new
        // record.
        QVERIFY(keeper.keeper.isOpen());
        QCOMPARE(keeper.keeper.unwritten(), 0);
        QCOMPARE(keeper.keeper.dueItems(ItemKind::Noun), QList<RecordItem>{kert1});
        QCOMPARE(keeper.keeper.runs().size(), 1);
        QCOMPARE(keeper.keeper.runs().at(0).answers, 2);
        QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        break;
    }
    case Outcome::Offered:
        QVERIFY(told.isEmpty());
        QVERIFY(kept.isEmpty());
        // Only what the drills have is offered and counted...
        QCOMPARE(keeper.keeper.dueItems(ItemKind::Noun), QList<RecordItem>{kert1});
        QCOMPARE(keeper.keeper.dueCount(ItemKind::Noun), 1);
        QCOMPARE(keeper.keeper.dueCount(ItemKind::Verb), 0);
        QCOMPARE(keeper.keeper.missedMost(10).size(), 2);
        QCOMPARE(keeper.keeper.missedMost(10).at(0).item, tukor2);
        // ... and the rest stays in the file as it was.
        QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM items WHERE missed_in_last_run = 1 AND "
                                                     "(item >= 155 OR person > 3 OR kind = 'verb')"))
                     .toInt(),
                 3);
        QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt(), 10);
        break;
    case Outcome::Refused:
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.at(0).startsWith(QStringLiteral("Your progress cannot be saved now: ")), qPrintable(told.at(0)));
        QVERIFY(!keeper.keeper.isOpen());
        QCOMPARE(keeper.keeper.unwritten(), 3);
        QVERIFY(kept.isEmpty());
        if (kind == QLatin1String("link")) {
            QVERIFY(told.at(0).contains(QStringLiteral("symbolic link to ") + target));
            // Forgetting through the link would forget nothing: it is
            // refused too, and the link and its file stay as they are.
            QVERIFY(!keeper.keeper.forget());
            QCOMPARE(keeper.told().size(), 2);
            QVERIFY(keeper.told().at(1).startsWith(QStringLiteral("Your progress could not be forgotten: ")));
            QVERIFY(keeper.told().at(1).contains(QStringLiteral("Nothing has been deleted.")));
            QVERIFY(QFileInfo(file).isSymLink());
            QCOMPARE(readAll(target), QByteArray());
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System), (QStringList{"record.sqlite", "settings.conf"}));
        } else {
            QVERIFY(told.at(0).contains(QStringLiteral("too long")));
            QVERIFY(!QFileInfo::exists(file));
        }
        break;
    }
}

void TestLearningRecord::folderThatCannotBeWritten()
{
    // A plain file stands where the record's folder should be: no one, not
    // even the superuser, can make the folder.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("data")), "in the way");
    RecordKeeper keeper(RecordPlace{dir.filePath(QStringLiteral("settings.conf")),
                                    dir.filePath(QStringLiteral("data/brelo/record.sqlite"))},
                        [](const QString& file, QString*) { return std::make_unique<SqliteLearningRecord>(file); },
                        lessonTables());
    QSignalSpy problems(&keeper, &RecordKeeper::problem);
    keeper.setRemembering(true);
    QVERIFY(!keeper.isOpen());
    QCOMPARE(problems.size(), 1);
    const QString text = problems.at(0).value(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("Your progress cannot be saved now: the folder ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("You can go on practising")));
    // The drills go on; nothing more is said.
    const qint64 run = keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.answerChecked(run, kert1, false, false);
    keeper.runFinished(run);
    QCOMPARE(keeper.dueCount(ItemKind::Noun), 0);
    QCOMPARE(problems.size(), 1);
    // The choice itself was remembered.
    QVERIFY(QSettings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat)
                .value(QStringLiteral("progress/remember"))
                .toBool());
}

void TestLearningRecord::fullDisk()
{
    QTemporaryDir dir;
    Keeper keeper(dir.path());
    QVERIFY(keeper.record);
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a-c"), QStringLiteral("extended"));
    keeper.keeper.answerChecked(run, kert1, false, false);
    // No page more: every further write finds the disk full.
    const int pages = test::sqlValue(keeper.record->file(), QStringLiteral("PRAGMA page_count")).toInt();
    QVERIFY(keeper.record->limitSize(pages));
    for (int i = 0; i < 200; ++i)
        keeper.keeper.answerChecked(run, {ItemKind::Noun, i % 155, 1 + i % 3}, false, false);
    QCOMPARE(keeper.told(), QStringList{RecordKeeper::cannotSaveText(QStringLiteral("the disk is full"),
                                                                       QStringLiteral("Free some space on the disk."))});
    // What was written before is all there, and writing goes on once there
    // is room again: with the answers given meanwhile, as the box said.
    QVERIFY(keeper.keeper.dueCount(ItemKind::Noun) >= 1);
    QVERIFY(keeper.keeper.unwritten() > 0);
    QVERIFY(keeper.record->limitSize(100000));
    keeper.keeper.answerChecked(run, tukor2, false, false);
    keeper.keeper.runFinished(run);
    QCOMPARE(keeper.keeper.unwritten(), 0);
    QVERIFY(keeper.keeper.dueItems(ItemKind::Noun).contains(tukor2));
    QCOMPARE(keeper.keeper.runs().value(0).finished(), true);
    QCOMPARE(keeper.keeper.runs().value(0).answers, 1 + 200 + 1);
    QCOMPARE(keeper.told().size(), 1);
    QCOMPARE(test::sqlValue(keeper.record->file(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestLearningRecord::fileKeptBusyByAnotherProgram()
{
    QTemporaryDir dir;
    Keeper keeper(dir.path());
    qint64 now = 1'800'000'000'000;
    keeper.keeper.setClock([&now] { return now; });
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, {ItemKind::Verb, 0, 0}, true, false);

    // Another program takes the write lock and keeps it.
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    const QString name = QStringLiteral("other program");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The answers wait without a word while the file may be free in a
        // moment...
        for (int verb = 1; verb <= 3; ++verb)
            keeper.keeper.answerChecked(run, {ItemKind::Verb, verb, 0}, false, false);
        QVERIFY(keeper.told().isEmpty());
        QCOMPARE(keeper.keeper.unwritten(), 3);
        // ... and the learner is told once it has been busy for long.
        now += RecordKeeper::busyPatienceMs;
        keeper.keeper.answerChecked(run, {ItemKind::Verb, 4, 0}, false, false);
        QCOMPARE(keeper.told().size(), 1);
        QVERIFY2(keeper.told().at(0).startsWith(QStringLiteral("Your progress cannot be saved now: another program is "
                                                                "using the file ")),
                 qPrintable(keeper.told().at(0)));
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Free again: the next answer takes every one kept with it.
    keeper.keeper.answerChecked(run, {ItemKind::Verb, 5, 0}, false, false);
    QCOMPARE(keeper.keeper.unwritten(), 0);
    QCOMPARE(keeper.keeper.dueCount(ItemKind::Verb), 5);
    QCOMPARE(keeper.keeper.runs().at(0).answers, 6);
    QCOMPARE(keeper.told().size(), 1);
}

void TestLearningRecord::offWritesNothing()
{
    QTemporaryDir dir;
    bool made = false;
    RecordKeeper keeper(RecordPlace::inFolder(dir.filePath(QStringLiteral("place"))),
                        [&made](const QString& file, QString*) {
                            made = true;
                            return std::make_unique<SqliteLearningRecord>(file);
                        },
                        lessonTables());
    QVERIFY(keeper.available());
    QVERIFY(!keeper.remembering());
    const qint64 run = keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    QCOMPARE(run, 0);
    keeper.answerChecked(run, kert1, false, false);
    keeper.runFinished(run);
    QCOMPARE(keeper.dueCount(ItemKind::Noun), 0);
    QVERIFY(keeper.runs().isEmpty());
    QVERIFY(!made);
    QVERIFY(QDir(dir.path()).isEmpty());

    // On, then off: what is stored stays, nothing more is written.
    keeper.setRemembering(true);
    const qint64 recorded = keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.answerChecked(recorded, kert1, false, false);
    keeper.setRemembering(false);
    keeper.answerChecked(recorded, tukor2, false, false);
    keeper.setRemembering(true);
    QCOMPARE(keeper.dueItems(ItemKind::Noun), QList<RecordItem>{kert1});
}

void TestLearningRecord::forgetDeletesTheRecord()
{
    QTemporaryDir dir;
    Keeper keeper(dir.path());
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, eszik, false, false);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("record.sqlite"))));
    QSignalSpy changed(&keeper.keeper, &RecordKeeper::changed);
    QVERIFY(keeper.keeper.forget());
    QVERIFY(changed.size() >= 1);
    for (const char* name : {"record.sqlite", "record.sqlite-wal", "record.sqlite-shm"})
        QVERIFY2(!QFileInfo::exists(dir.filePath(QString::fromLatin1(name))), name);
    // Still remembering: the next answer starts a new record.
    QCOMPARE(keeper.keeper.dueCount(ItemKind::Verb), 0);
    keeper.keeper.answerChecked(run, eszik, false, false); // a handle of the forgotten record
    const qint64 next = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(next, {ItemKind::Verb, 5, 0}, false, false);
    QCOMPARE(keeper.keeper.dueItems(ItemKind::Verb), (QList<RecordItem>{{ItemKind::Verb, 5, 0}}));
    QCOMPARE(keeper.keeper.runs().size(), 1);
    QVERIFY(keeper.told().isEmpty());
}

void TestLearningRecord::twoWritersAtOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    constexpr int answersEach = 300;
    // Two more copies of the program in processes of their own, all three
    // writing at the same time.
    QList<QProcess*> writers;
    for (int i = 0; i < 2; ++i) {
        auto* writer = new QProcess(this);
        writer->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--write-answers"), file, QString::number(answersEach)});
        writers.append(writer);
    }
    for (QProcess* writer : writers)
        QVERIFY(writer->waitForStarted());
    SqliteLearningRecord record(file);
    QVERIFY(record.open().ok);
    const qint64 run = record.startRun({QStringLiteral("1c"), QStringLiteral("standard"), ++clockTick});
    for (int i = 0; i < answersEach; ++i)
        QVERIFY2(record.recordAnswer(run, answer({ItemKind::Noun, i % 155, 3}, i % 2 == 0)),
                 qPrintable(record.problemText()));
    QVERIFY(record.finishRun(run, ++clockTick));
    for (QProcess* writer : writers) {
        QVERIFY(writer->waitForFinished(60000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
    }
    const QList<RecordedRun> runs = record.runs();
    QCOMPARE(runs.size(), 3);
    for (const RecordedRun& each : runs) {
        QCOMPARE(each.answers, answersEach);
        QVERIFY(each.finished());
    }
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt(), 3 * answersEach);
}

// Two copies of the program started at the same moment, with no record
// yet, both open it and record: many times, the second a little later each
// time, so that it meets the first at every step of making the file.
void TestLearningRecord::twoCopiesMakeTheRecordAtOnce()
{
    constexpr int attempts = 30;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QTemporaryDir dir;
        QSettings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat)
            .setValue(QStringLiteral("progress/remember"), true);
        QList<QProcess*> copies;
        for (int i = 0; i < 2; ++i) {
            auto* copy = new QProcess(this);
            copy->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-at-once"), dir.path()});
            copies.append(copy);
        }
        for (QProcess* copy : copies)
            QVERIFY(copy->waitForStarted());
        // Both wait for the same moment; the second starts 0 to 7 ms later.
        const qint64 at = (QDateTime::currentMSecsSinceEpoch() + 150) * 1000;
        for (int i = 0; i < 2; ++i) {
            copies.at(i)->write(QByteArray::number(at + i * (attempt % 15) * 500) + '\n');
            QVERIFY(copies.at(i)->waitForBytesWritten());
        }
        for (QProcess* copy : copies) {
            QVERIFY(copy->waitForFinished(60000));
            const QByteArray told = copy->readAllStandardOutput();
            QVERIFY2(copy->exitStatus() == QProcess::NormalExit && copy->exitCode() == 0 && told.isEmpty(),
                     qPrintable(QStringLiteral("attempt %1: %2 %3")
                                    .arg(attempt)
                                    .arg(QString::fromUtf8(told), QString::fromUtf8(copy->readAllStandardError()))));
            delete copy;
        }
        const QString file = dir.filePath(QStringLiteral("data/brelo/record.sqlite"));
        QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt(), 2);
        QVERIFY(QDir(dir.filePath(QStringLiteral("data/brelo"))).entryList({QStringLiteral("*unreadable*")}).isEmpty());
    }
}

// One copy of the program forgets the record while another is in the
// middle of a run: the other one goes on in the new record, and its counts
// are those of the new record.
void TestLearningRecord::forgetInAnotherCopy()
{
    QTemporaryDir dir;
    Keeper here(dir.path());
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--second-copy"), dir.path()});
    QVERIFY(other.waitForStarted());
    auto ask = [&other](const QByteArray& command) {
        other.write(command + '\n');
        other.waitForBytesWritten();
        while (!other.canReadLine()) {
            if (!other.waitForReadyRead(30000))
                return QByteArray("no answer");
        }
        return other.readLine().trimmed();
    };
    QCOMPARE(ask("miss 0"), QByteArray("due 1"));
    QCOMPARE(ask("miss 1"), QByteArray("due 2"));
    QCOMPARE(here.keeper.dueCount(ItemKind::Noun), 2);

    QVERIFY(here.keeper.forget());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("record.sqlite"))));
    QCOMPARE(ask("due"), QByteArray("due 0"));
    QCOMPARE(ask("miss 2"), QByteArray("due 1"));

    // The answer after the Forget is in the new record, in the run it
    // belongs to, and nothing of the forgotten one.
    QCOMPARE(here.keeper.dueItems(ItemKind::Noun), (QList<RecordItem>{{ItemKind::Noun, 2, 1}}));
    QCOMPARE(here.keeper.runs().size(), 1);
    QCOMPARE(here.keeper.runs().at(0).answers, 1);
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    // The other copy, ending, left the new record as it was.
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt(), 1);
    QVERIFY(here.told().isEmpty());
}

void TestLearningRecord::relativeFoldersAreIgnored_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("settingsBase");
    QTest::addColumn<QString>("recordBase");
    QTest::newRow("unset") << "" << "" << "HOME/.config" << "HOME/.local/share";
    QTest::newRow("absolute") << "/srv/conf" << "/srv/data" << "/srv/conf" << "/srv/data";
    QTest::newRow("relative") << "conf" << "./data" << "HOME/.config" << "HOME/.local/share";
}

void TestLearningRecord::relativeFoldersAreIgnored()
{
    QFETCH(QString, configHome);
    QFETCH(QString, dataHome);
    QFETCH(QString, settingsBase);
    QFETCH(QString, recordBase);
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    auto setOrUnset = [](const char* name, const QString& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    };
    setOrUnset("XDG_CONFIG_HOME", configHome);
    setOrUnset("XDG_DATA_HOME", dataHome);
    const RecordPlace place = RecordPlace::standard();
    qputenv("HOME", savedHome);
    setOrUnset("XDG_CONFIG_HOME", QString::fromLocal8Bit(savedConfig));
    setOrUnset("XDG_DATA_HOME", QString::fromLocal8Bit(savedData));

    const QString app = QLatin1Char('/') + QCoreApplication::applicationName();
    settingsBase.replace(QStringLiteral("HOME"), home.path());
    recordBase.replace(QStringLiteral("HOME"), home.path());
    QCOMPARE(place.settingsFile, settingsBase + app + QStringLiteral("/settings.conf"));
    QCOMPARE(place.recordFile, recordBase + app + QStringLiteral("/record.sqlite"));
}

// --write-answers FILE N: a second writer for twoWritersAtOnce, as another
// copy of the program would write: one run of N answers.
static int writeAnswers(const QString& file, int count)
{
    SqliteLearningRecord record(file);
    if (!record.open().ok) {
        std::fprintf(stderr, "open: %s\n", qPrintable(record.problemText()));
        return 1;
    }
    const qint64 run = record.startRun({QStringLiteral("2"), QStringLiteral("extended"), ++clockTick});
    for (int i = 0; i < count; ++i) {
        if (!record.recordAnswer(run, answer({ItemKind::Verb, i % 74, 0}, i % 4 != 0))) {
            std::fprintf(stderr, "answer %d: %s\n", i, qPrintable(record.problemText()));
            return 1;
        }
    }
    return record.finishRun(run, ++clockTick) ? 0 : 1;
}

// A keeper of the record in FOLDER as a copy of the program has it: its
// choice in FOLDER/settings.conf, read, not written.
static std::unique_ptr<RecordKeeper> copyOfTheProgram(const RecordPlace& place)
{
    auto keeper = std::make_unique<RecordKeeper>(
        place, [](const QString& file, QString*) { return std::make_unique<SqliteLearningRecord>(file); },
        lessonTables());
    QObject::connect(keeper.get(), &RecordKeeper::problem, [](const QString& text) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
    });
    return keeper;
}

// --open-at-once FOLDER: a copy of the program for
// twoCopiesMakeTheRecordAtOnce. It waits for the moment read from the
// standard input (microseconds since the epoch), then opens its record in
// FOLDER/data/brelo and records one answer; every box it would show goes to
// the standard output.
static int openAtOnce(const QString& folder)
{
    // The database driver is loaded before, so that only opening the
    // record is timed against the other copy.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("warm-up"));
    QSqlDatabase::removeDatabase(QStringLiteral("warm-up"));
    std::unique_ptr<RecordKeeper> keeper = copyOfTheProgram(
        {folder + QStringLiteral("/settings.conf"), folder + QStringLiteral("/data/brelo/record.sqlite")});
    std::string line;
    if (!std::getline(std::cin, line))
        return 2;
    const qint64 at = std::stoll(line);
    QElapsedTimer spin;
    spin.start();
    while (QDateTime::currentMSecsSinceEpoch() * 1000 + (spin.nsecsElapsed() / 1000) % 1000 < at) {
    }
    keeper->ensureOpen();
    const qint64 run = keeper->runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper->answerChecked(run, kert1, false, false);
    return keeper->unwritten() == 0 && keeper->dueCount(ItemKind::Noun) == 1 ? 0 : 1;
}

// --second-copy FOLDER: a copy of the program for forgetInAnotherCopy, in a
// run of 1a. It reads commands from the standard input, "miss N" (noun N
// answered wrong) and "due", and answers each with "due" and the count of
// nouns due.
static int secondCopy(const QString& folder)
{
    std::unique_ptr<RecordKeeper> keeper = copyOfTheProgram(RecordPlace::inFolder(folder));
    const qint64 run = keeper->runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("miss ", 0) == 0)
            keeper->answerChecked(run, {ItemKind::Noun, std::stoi(line.substr(5)), 1}, false, false);
        std::printf("due %d\n", keeper->dueCount(ItemKind::Noun));
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write-answers") == 0)
        return writeAnswers(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 3 && qstrcmp(argv[1], "--open-at-once") == 0)
        return openAtOnce(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--second-copy") == 0)
        return secondCopy(QString::fromLocal8Bit(argv[2]));
    TestLearningRecord test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_learningrecord.moc"
