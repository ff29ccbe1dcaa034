// The memory states of the review schedule in a real record file: a record
// long enough to be read and folded in parts on several threads gives
// exactly what folding its answers one by one gives, and the cache the
// record keeps of them, updated with every answer, is worked out again from
// the answers when it is missing, older or behind them.

#include "progress/memoryrebuild.h"
#include "progress/sqlitelearningrecord.h"
#include "recordsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <thread>

using namespace brelo;

class TestMemoryRebuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partsGiveWhatOneByOneGives();
    void missingFile();
    void cacheWorkedOutAgain_data();
    void cacheWorkedOutAgain();
};

namespace {

constexpr qint64 day = ReviewSchedule::dayMs;
constexpr qint64 firstDay = 1'772'445'600'000; // 2 March 2026, 10:00 UTC

const RecordItem kert1{ItemKind::Noun, 44, 1};
const RecordItem tukor2{ItemKind::Noun, 46, 2};
const RecordItem eszik{ItemKind::Verb, 11, 0};
const RecordItem sentence4{ItemKind::Sentence, 3, 1};

struct Scripted {
    int run; // of the script, 0-based
    RecordItem item;
    bool right;
    bool afterMiss;
    qint64 at;
};

// Three runs: a first meeting with a miss and its retry, a run three days
// later with a miss, and a run of the same day that has that item right.
const QList<Scripted> script = {
    {0, kert1, true, false, firstDay},
    {0, tukor2, false, false, firstDay + 10'000},
    {0, tukor2, true, true, firstDay + 20'000},
    {0, eszik, true, false, firstDay + 30'000},
    {0, sentence4, true, false, firstDay + 40'000},
    {1, kert1, true, false, firstDay + 3 * day},
    {1, tukor2, true, false, firstDay + 3 * day + 10'000},
    {1, eszik, false, false, firstDay + 3 * day + 20'000},
    {1, eszik, true, true, firstDay + 3 * day + 30'000},
    {2, eszik, true, false, firstDay + 3 * day + 3600'000},
};

QHash<RecordItem, StoredMemory> memoriesOf(SqliteLearningRecord& record)
{
    QHash<RecordItem, StoredMemory> all;
    for (const StoredMemory& memory : record.memories())
        all.insert(memory.item, memory);
    return all;
}

bool sameMemory(const StoredMemory& stored, const ItemMemory& memory)
{
    return stored.stability == memory.state.stability && stored.difficulty == memory.state.difficulty
           && stored.reviewedAt == memory.reviewedAt && stored.run == memory.run && stored.lapsed == memory.lapsed;
}

} // namespace

void TestMemoryRebuild::partsGiveWhatOneByOneGives()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("record.sqlite"));
    {
        SqliteLearningRecord record(file);
        QVERIFY(record.open().ok);
    }
    // 250,000 answers in 2,500 runs of 100, three runs a day; one answer
    // of each run names a kind this program does not know.
    QList<StoredAnswer> written;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(db.transaction());
        QSqlQuery run(db);
        QVERIFY(run.prepare(QStringLiteral("INSERT INTO runs (id, exercise, variant, started_at) VALUES (?, '1a', 'standard', ?)")));
        QSqlQuery answer(db);
        QVERIFY(answer.prepare(QStringLiteral(
            "INSERT INTO answers (run_id, kind, item, person, right, after_miss, answered_at) VALUES (?, ?, ?, ?, ?, 0, ?)")));
        std::mt19937 random(21);
        qint64 at = 1'770'000'000'000;
        for (int r = 1; r <= 2500; ++r) {
            run.addBindValue(r);
            run.addBindValue(at);
            QVERIFY(run.exec());
            for (int i = 0; i < 100; ++i) {
                const int kind = int(random() % 3);
                const StoredAnswer stored{r, at += 1000, {ItemKind(kind), int(random() % 100), int(random() % 3)}, random() % 4 != 0};
                const bool unknown = i == 50;
                answer.addBindValue(r);
                answer.addBindValue(unknown ? QStringLiteral("adjective")
                                            : QStringList{QStringLiteral("noun"), QStringLiteral("verb"),
                                                          QStringLiteral("sentence")}.at(kind));
                answer.addBindValue(stored.item.index);
                answer.addBindValue(stored.item.person);
                answer.addBindValue(stored.right ? 1 : 0);
                answer.addBindValue(stored.answeredAt);
                QVERIFY(answer.exec());
                if (!unknown)
                    written.append(stored);
            }
            at += ReviewSchedule::dayMs / 3;
        }
        QVERIFY(db.commit());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));

    int code = -1;
    const StoredAnswers read = readAnswers(file, {}, &code);
    QCOMPARE(code, 0);
    if (std::thread::hardware_concurrency() > 1)
        QVERIFY(read.size() > 1);
    QList<StoredAnswer> flat;
    for (const std::vector<StoredAnswer>& part : read)
        flat.append(QList<StoredAnswer>(part.cbegin(), part.cend()));
    QCOMPARE(flat.size(), written.size());
    for (qsizetype i = 0; i < flat.size(); ++i) {
        const StoredAnswer& a = flat.at(i);
        const StoredAnswer& b = written.at(i);
        QVERIFY2(a.run == b.run && a.answeredAt == b.answeredAt && a.item == b.item && a.right == b.right,
                 qPrintable(QString::number(i)));
    }

    ReviewSchedule oneByOne(0.85);
    QHash<qint64, RunReview> runsOneByOne;
    for (const StoredAnswer& a : written) {
        if (oneByOne.answer(a.item, a.run, a.right, a.answeredAt).wasDue) {
            ++runsOneByOne[a.run].due;
            runsOneByOne[a.run].recalled += a.right ? 1 : 0;
        }
    }
    ReviewSchedule inParts(0.85);
    QHash<qint64, RunReview> runsInParts;
    foldAnswers(read, &inParts, &runsInParts);
    QVERIFY(inParts.items() == oneByOne.items());
    QVERIFY(runsInParts == runsOneByOne);
    QVERIFY(!runsInParts.isEmpty());
}

void TestMemoryRebuild::missingFile()
{
    QTemporaryDir folder;
    int code = 0;
    QVERIFY(readAnswers(folder.filePath(QStringLiteral("none.sqlite")), {}, &code).empty());
    QVERIFY(code != 0);
}

// What the cache needs done to it, and whether answers were added behind
// its back.
void TestMemoryRebuild::cacheWorkedOutAgain_data()
{
    QTest::addColumn<QStringList>("damage");

    QTest::newRow("intact") << QStringList();
    QTest::newRow("a record of schema 1")
        << QStringList{"DROP TABLE mistakes",       "DROP TABLE rule_sides",   "DROP TABLE rule_right_first",
                       "DROP TABLE rule_cache",     "DROP TABLE memories",     "DROP TABLE memory_cache",
                       "DROP TABLE run_reviews",    "PRAGMA user_version = 1", "PRAGMA application_id = 0"};
    QTest::newRow("worked out by older rules")
        << QStringList{"UPDATE memory_cache SET rules = 0", "UPDATE memories SET stability = 99"};
    QTest::newRow("no word of what it was worked out from")
        << QStringList{"DELETE FROM memory_cache", "UPDATE memories SET stability = 99"};
    QTest::newRow("states emptied") << QStringList{"DELETE FROM memories", "DELETE FROM memory_cache"};
    // Another writer's last answer, written without its part of the cache.
    QTest::newRow("an answer left out")
        << QStringList{QStringLiteral("INSERT INTO answers (run_id, kind, item, person, right, after_miss, "
                                      "answered_at) VALUES (3, 'noun', 44, 1, 0, 0, %1)")
                           .arg(firstDay + 4 * day)};
}

void TestMemoryRebuild::cacheWorkedOutAgain()
{
    QFETCH(QStringList, damage);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("record.sqlite"));
    QList<Scripted> answers = script;
    {
        SqliteLearningRecord record(file);
        QVERIFY(record.open().ok);
        record.setTargetRecall(0.9);
        QList<qint64> runs;
        for (int run = 0; run < 3; ++run)
            runs.append(record.startRun({QStringLiteral("1a-c"), QStringLiteral("review"), firstDay + run}));
        QCOMPARE(runs, (QList<qint64>{1, 2, 3}));
        for (const Scripted& a : script)
            QVERIFY(record.recordAnswer(runs.at(a.run), {a.item, a.right, a.afterMiss, a.at}));
    }
    test::runSql(file, damage);
    if (QTest::currentDataTag() == QByteArray("an answer left out"))
        answers.append({2, kert1, false, false, firstDay + 4 * day});

    // What the answers give, one by one, at the record's target.
    ReviewSchedule expected(0.9);
    QHash<qint64, RunReview> expectedRuns;
    for (const Scripted& a : answers) {
        if (expected.answer(a.item, a.run + 1, a.right, a.at).wasDue) {
            ++expectedRuns[a.run + 1].due;
            expectedRuns[a.run + 1].recalled += a.right ? 1 : 0;
        }
    }
    QCOMPARE(expected.items().size(), 4);
    QVERIFY(!expectedRuns.isEmpty());

    SqliteLearningRecord record(file);
    record.setTargetRecall(0.9);
    QVERIFY(record.open().ok);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA user_version")).toInt(), SqliteLearningRecord::schemaVersion);
    // Worked out after opening, as the keeper has it done off the windows'
    // thread; only where they were not up to date.
    const bool intact = QTest::currentDataTag() == QByteArray("intact");
    QCOMPARE(record.statesUpToDate(), intact);
    const LearningRecord::WorkedOutStates worked = record.stateWork(false)();
    QCOMPARE(worked.workedOut, !intact);
    QCOMPARE(worked.stored, !intact);
    const QHash<RecordItem, StoredMemory> stored = memoriesOf(record);
    QCOMPARE(stored.size(), expected.items().size());
    for (auto it = expected.items().cbegin(); it != expected.items().cend(); ++it)
        QVERIFY2(sameMemory(stored.value(it.key()), it.value()), qPrintable(QString::number(it.key().index)));
    for (const RecordedRun& run : record.runs()) {
        QCOMPARE(run.dueAsked, expectedRuns.value(run.id).due);
        QCOMPARE(run.dueRecalled, expectedRuns.value(run.id).recalled);
    }

    // The next answer goes on from there.
    QVERIFY(record.recordAnswer(3, {tukor2, false, false, firstDay + 9 * day}));
    expected.answer(tukor2, 3, false, firstDay + 9 * day);
    QVERIFY(sameMemory(memoriesOf(record).value(tukor2), expected.memory(tukor2)));
}

QTEST_GUILESS_MAIN(TestMemoryRebuild)
#include "tst_memoryrebuild.moc"
