// The learning record in its SQLite file and the keeper around it: what a
// run writes, which items are due, and the bad cases: a file that cannot be
// read, a folder that cannot be written, a full disk, two writers at once.
// Every test works on a real file in a temporary folder.

#include "progress/recordkeeper.h"
#include "progress/sqlitelearningrecord.h"
#include "recordsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace brelo;

namespace {

const RecordItem kert1{ItemKind::Noun, 44, 1};
const RecordItem kert3{ItemKind::Noun, 44, 3};
const RecordItem tukor2{ItemKind::Noun, 46, 2};
const RecordItem eszik{ItemKind::Verb, 11, 0};
const RecordItem sentence12{ItemKind::Sentence, 11, 3};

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

// Runs SQL on a file with a connection of its own, as another program would.
void runSql(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("test-sql");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString& statement : statements) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(statement), qPrintable(statement));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A keeper whose record is the SQLite record itself (no module), turned on.
struct Keeper {
    explicit Keeper(const QString& folder)
        : keeper(RecordPlace::inFolder(folder), [this](const QString& file, QString*) {
            auto made = std::make_unique<SqliteLearningRecord>(file);
            record = made.get();
            return made;
        })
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

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<RecordItem>)

class TestLearningRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsARunWithMisses();
    void dueItems_data();
    void dueItems();
    void filesAreTheUsersAlone();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void keeperTellsOfAnUnreadableFileOnce();
    void folderThatCannotBeWritten();
    void fullDisk();
    void offWritesNothing();
    void forgetDeletesTheRecord();
    void twoWritersAtOnce();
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
    QCOMPARE(record.dueItems(ItemKind::Noun), dueNouns);
    QCOMPARE(record.dueItems(ItemKind::Verb), dueVerbs);
    QCOMPARE(record.dueCount(ItemKind::Noun), dueNouns.size());
    QCOMPARE(record.dueCount(ItemKind::Verb), dueVerbs.size());
}

void TestLearningRecord::filesAreTheUsersAlone()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data/brelo"));
    SqliteLearningRecord record(folder + QStringLiteral("/record.sqlite"));
    QVERIFY(record.open().ok);
    const qint64 run = record.startRun({QStringLiteral("2"), QStringLiteral("standard"), ++clockTick});
    QVERIFY(record.recordAnswer(run, answer(eszik, true)));
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    QCOMPARE(QFile::permissions(folder) & (owner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther),
             owner | QFile::ExeOwner);
    for (const QString& name : {QStringLiteral("record.sqlite"), QStringLiteral("record.sqlite-wal")}) {
        const QFile::Permissions found = QFile::permissions(folder + QLatin1Char('/') + name);
        QVERIFY2((found & ~(owner | QFile::ReadUser | QFile::WriteUser)) == 0, qPrintable(name));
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
    QCOMPARE(record.dueItems(ItemKind::Verb), QList<RecordItem>{eszik});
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

void TestLearningRecord::folderThatCannotBeWritten()
{
    // A plain file stands where the record's folder should be: no one, not
    // even the superuser, can make the folder.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("data")), "in the way");
    RecordKeeper keeper(RecordPlace{dir.filePath(QStringLiteral("settings.conf")),
                                    dir.filePath(QStringLiteral("data/brelo/record.sqlite"))},
                        [](const QString& file, QString*) { return std::make_unique<SqliteLearningRecord>(file); });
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
    QCOMPARE(keeper.told(), QStringList{RecordKeeper::cannotSaveText(QStringLiteral("the disk is full"))});
    // What was written before is all there, and writing goes on once there
    // is room again.
    QVERIFY(keeper.keeper.dueCount(ItemKind::Noun) >= 1);
    QVERIFY(keeper.record->limitSize(100000));
    keeper.keeper.answerChecked(run, tukor2, false, false);
    keeper.keeper.runFinished(run);
    QVERIFY(keeper.keeper.dueItems(ItemKind::Noun).contains(tukor2));
    QCOMPARE(keeper.keeper.runs().value(0).finished(), true);
    QCOMPARE(keeper.told().size(), 1);
    QCOMPARE(test::sqlValue(keeper.record->file(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestLearningRecord::offWritesNothing()
{
    QTemporaryDir dir;
    bool made = false;
    RecordKeeper keeper(RecordPlace::inFolder(dir.filePath(QStringLiteral("place"))),
                        [&made](const QString& file, QString*) {
                            made = true;
                            return std::make_unique<SqliteLearningRecord>(file);
                        });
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

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write-answers") == 0)
        return writeAnswers(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TestLearningRecord test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_learningrecord.moc"
