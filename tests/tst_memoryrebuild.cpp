// The memory states of the review schedule and the mastery of the rules in
// a real record file: a record long enough to be read and folded in parts
// on several threads gives exactly what folding its answers one by one
// gives, and the caches the record keeps of them, updated with every
// answer, are worked out again from the answers when they are missing,
// older or behind them, or found damaged.

#include "app/lessontables.h"
#include "progress/memoryrebuild.h"
#include "progress/rulemastery.h"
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
    void masteryWorkedOutAgain_data();
    void masteryWorkedOutAgain();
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
    QString written; // of a wrong answer
    QString rule;    // the rule the wrong answer named
};

const QString harmony = QStringLiteral("noun-vowel-harmony");
const QString irregular = QStringLiteral("verb-irregular");

// Three runs: a first meeting with a miss and its retry, a run three days
// later with a miss, and a run of the same day that has that item right.
// Two of the wrong answers name a rule, one names none; kert, missed in the
// second run, comes back in it after other items.
const QList<Scripted> script = {
    {0, kert1, true, false, firstDay, {}, {}},
    {0, tukor2, false, false, firstDay + 10'000, QStringLiteral("t\u00FCkrod"), harmony},
    {0, tukor2, true, true, firstDay + 20'000, {}, {}},
    {0, eszik, true, false, firstDay + 30'000, {}, {}},
    {0, sentence4, true, false, firstDay + 40'000, {}, {}},
    {1, kert1, false, false, firstDay + 3 * day, QStringLiteral("kertem?"), {}},
    {1, kert1, true, true, firstDay + 3 * day + 5'000, {}, {}},
    {1, tukor2, true, false, firstDay + 3 * day + 10'000, {}, {}},
    {1, eszik, false, false, firstDay + 3 * day + 20'000, QStringLiteral("eszni"), irregular},
    {1, eszik, true, true, firstDay + 3 * day + 30'000, {}, {}},
    {1, kert1, true, false, firstDay + 3 * day + 40'000, {}, {}},
    {2, eszik, true, false, firstDay + 3 * day + 3600'000, {}, {}},
};

CheckedAnswer checked(const Scripted& a)
{
    return {a.item, a.right, a.afterMiss, a.at, a.written, a.rule};
}


QHash<RecordItem, StoredMemory> memoriesOf(SqliteLearningRecord& record)
{
    QHash<RecordItem, StoredMemory> all;
    for (const StoredMemory& memory : record.memories())
        all.insert(memory.item, memory);
    return all;
}

// What turns a record of this version into one of version 2.
QStringList withoutJournal()
{
    return {QStringLiteral("DROP TABLE mistakes"), QStringLiteral("DROP TABLE rule_sides"),
            QStringLiteral("DROP TABLE rule_right_first"), QStringLiteral("DROP TABLE rule_cache"),
            QStringLiteral("DROP INDEX runs_uncounted"), QStringLiteral("ALTER TABLE runs DROP COLUMN first_answer"),
            QStringLiteral("ALTER TABLE runs DROP COLUMN items_missed"),
            QStringLiteral("ALTER TABLE runs DROP COLUMN items_back"),
            QStringLiteral("ALTER TABLE items DROP COLUMN wrong"), QStringLiteral("ALTER TABLE items DROP COLUMN first_wrong"),
            QStringLiteral("PRAGMA user_version = 2")};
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
    // of each run names a kind this program does not know. The wrong ones
    // are in the journal, naming a rule of the lesson, none, a rule of no
    // lesson or something that is no key at all; some right ones came after
    // a miss.
    const RuleTable rules(lessonTables());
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
            "INSERT INTO answers (run_id, kind, item, person, right, after_miss, answered_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)")));
        QSqlQuery mistake(db);
        QVERIFY(mistake.prepare(QStringLiteral("INSERT INTO mistakes (answer_id, written, rule) VALUES (?, 'x', ?)")));
        std::mt19937 random(21);
        qint64 at = 1'770'000'000'000;
        for (int r = 1; r <= 2500; ++r) {
            run.addBindValue(r);
            run.addBindValue(at);
            QVERIFY(run.exec());
            for (int i = 0; i < 100; ++i) {
                const int kind = int(random() % 3);
                StoredAnswer stored{
                    r, at += 1000, {ItemKind(kind), int(random() % 100), int(random() % 3)}, random() % 4 != 0};
                stored.afterMiss = stored.right && random() % 5 == 0;
                const bool unknown = i == 50;
                answer.addBindValue(r);
                answer.addBindValue(unknown ? QStringLiteral("adjective")
                                            : QStringList{QStringLiteral("noun"), QStringLiteral("verb"),
                                                          QStringLiteral("sentence")}.at(kind));
                answer.addBindValue(stored.item.index);
                answer.addBindValue(stored.item.person);
                answer.addBindValue(stored.right ? 1 : 0);
                answer.addBindValue(stored.afterMiss ? 1 : 0);
                answer.addBindValue(stored.answeredAt);
                QVERIFY(answer.exec());
                if (!stored.right) {
                    const int named = int(random() % (rules.count() + 3));
                    stored.rule = qint16(named < rules.count() ? named : -1);
                    mistake.addBindValue(answer.lastInsertId());
                    mistake.addBindValue(named < rules.count()      ? QVariant(rules.rule(named).key)
                                         : named == rules.count()   ? QVariant()
                                         : named == rules.count() + 1 ? QVariant(QStringLiteral("noun-nothing"))
                                                                     : QVariant(7));
                    QVERIFY(mistake.exec());
                }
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
    // Read with the journal and without it: the same answers, the journal's
    // part only with it.
    AnswerReading withJournal;
    withJournal.rules = &rules;
    const StoredAnswers readWithJournal = readAnswers(file, withJournal, &code);
    QCOMPARE(code, 0);
    for (const StoredAnswers* parts : {&read, &readWithJournal}) {
        QList<StoredAnswer> flat;
        for (const std::vector<StoredAnswer>& part : *parts)
            flat.append(QList<StoredAnswer>(part.cbegin(), part.cend()));
        QCOMPARE(flat.size(), written.size());
        const bool journal = parts == &readWithJournal;
        for (qsizetype i = 0; i < flat.size(); ++i) {
            const StoredAnswer& a = flat.at(i);
            const StoredAnswer& b = written.at(i);
            QVERIFY2(a.run == b.run && a.answeredAt == b.answeredAt && a.item == b.item && a.right == b.right
                         && a.afterMiss == (journal && b.afterMiss) && a.rule == (journal ? b.rule : -1),
                     qPrintable(QString::number(i)));
        }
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
        << (withoutJournal() + QStringList{"DROP TABLE memories", "DROP TABLE memory_cache", "DROP TABLE run_reviews",
                                           "PRAGMA user_version = 1", "PRAGMA application_id = 0"});
    QTest::newRow("worked out by older rules")
        << QStringList{"UPDATE memory_cache SET rules = 0", "UPDATE memories SET stability = 99"};
    QTest::newRow("no word of what it was worked out from")
        << QStringList{"DELETE FROM memory_cache", "UPDATE memories SET stability = 99"};
    QTest::newRow("states emptied") << QStringList{"DELETE FROM memories", "DELETE FROM memory_cache"};
    // Another writer's last answer, written without its part of the cache.
    QTest::newRow("an answer left out")
        << QStringList{QStringLiteral("INSERT INTO answers (run_id, kind, item, person, right, after_miss, "
                                      "answered_at) VALUES (3, 'noun', 44, 1, 0, 0, %1)")
                           .arg(firstDay + 4 * day),
                       QStringLiteral("UPDATE runs SET answers = answers + 1, misses = misses + 1 WHERE id = 3")};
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
            QVERIFY(record.recordAnswer(runs.at(a.run), checked(a)));
    }
    test::runSql(file, damage);
    if (QTest::currentDataTag() == QByteArray("an answer left out"))
        answers.append({2, kert1, false, false, firstDay + 4 * day, {}, {}});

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
    QVERIFY(record.recordAnswer(3, {tukor2, false, false, firstDay + 9 * day, {}, {}}));
    expected.answer(tukor2, 3, false, firstDay + 9 * day);
    QVERIFY(sameMemory(memoriesOf(record).value(tukor2), expected.memory(tukor2)));
}

// What happens to the mastery of the rules that the record keeps: changed
// behind its back (worked out again when it is opened), found damaged only
// when it is read (worked out again then), or left as a record of version 2
// whose wrong answers have no journal.
void TestMemoryRebuild::masteryWorkedOutAgain_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<bool>("upToDate"); // as the opening finds it
    QTest::addColumn<bool>("journal");  // the wrong answers keep their rules

    const QString side = QStringLiteral("UPDATE rule_sides SET %1 WHERE rule = 'noun-vowel-harmony'");
    QTest::newRow("intact") << QStringList() << true << true;
    QTest::newRow("a record of version 2") << withoutJournal() << false << false;
    QTest::newRow("worked out by older rules")
        << QStringList{"UPDATE rule_cache SET rules = 0", side.arg("known = 0.5")} << false << true;
    QTest::newRow("worked out from another table of the lesson")
        << QStringList{"UPDATE rule_cache SET lesson = lesson + 1", side.arg("attempts = 9, mistakes = 0")} << false
        << true;
    QTest::newRow("no word of what it was worked out from")
        << QStringList{"DELETE FROM rule_cache", "DELETE FROM rule_right_first"} << false << true;
    // A right answer of a program of version 2, which traces no rule.
    QTest::newRow("an answer of an older version")
        << QStringList{QStringLiteral("INSERT INTO answers (run_id, kind, item, person, right, after_miss, "
                                      "answered_at) VALUES (3, 'noun', 46, 2, 1, 0, %1)")
                           .arg(firstDay + 4 * day)}
        << false << true;
    QTest::newRow("more mistakes than attempts") << QStringList{side.arg("mistakes = attempts + 1")} << true << true;
    QTest::newRow("a chance above one") << QStringList{side.arg("known = 1.5")} << true << true;
    QTest::newRow("a count in words") << QStringList{side.arg("attempts = 'many'")} << true << true;
    QTest::newRow("a time before the record began") << QStringList{side.arg("last_at = 5")} << true << true;
    QTest::newRow("a side of no rule")
        << QStringList{QStringLiteral("INSERT INTO rule_sides VALUES ('noun-nothing', 0, 0.5, %1, 1, 0)").arg(firstDay)}
        << true << true;
}

void TestMemoryRebuild::masteryWorkedOutAgain()
{
    QFETCH(QStringList, damage);
    QFETCH(bool, upToDate);
    QFETCH(bool, journal);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("record.sqlite"));
    const auto rules = std::make_shared<const RuleTable>(lessonTables());
    QList<Scripted> answers = script;
    {
        SqliteLearningRecord record(file);
        record.setRules(rules);
        QVERIFY(record.open().ok);
        for (int run = 0; run < 3; ++run)
            QCOMPARE(record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), firstDay + run}), run + 1);
        for (const Scripted& a : script)
            QVERIFY(record.recordAnswer(a.run + 1, checked(a)));
        QVERIFY(record.masteryUpToDate());
    }
    test::runSql(file, damage);
    if (QTest::currentDataTag() == QByteArray("an answer of an older version"))
        answers.append({2, tukor2, true, false, firstDay + 4 * day, {}, {}});

    // What the answers give, one by one; a right answer to an item missed
    // earlier in its run is none.
    RuleMastery expected(*rules);
    QSet<std::pair<int, RecordItem>> missed;
    for (const Scripted& a : answers) {
        const bool told = a.afterMiss || missed.contains({a.run, a.item});
        if (!a.right)
            missed.insert({a.run, a.item});
        const bool evidence = expected.answer({a.item, a.right, told, a.at, journal ? a.rule : QString()});
        QCOMPARE(evidence, a.right ? !told : journal && !a.rule.isEmpty());
    }
    const int vowelHarmony = rules->indexOf(harmony);
    QCOMPARE(expected.mistakes(vowelHarmony), journal ? 1 : 0);

    SqliteLearningRecord record(file);
    record.setRules(rules);
    QVERIFY(record.open().ok);
    QCOMPARE(record.masteryUpToDate(), upToDate);
    bool worked = !upToDate;
    if (upToDate) {
        // Read as the keeper reads it; what cannot be is found so.
        record.mastery(true);
        worked = record.statesDamaged();
        QCOMPARE(worked, QTest::currentDataTag() != QByteArray("intact"));
    }
    const LearningRecord::WorkedOutMastery outcome = record.masteryWork(worked)();
    QCOMPARE(outcome.workedOut, worked);
    QCOMPARE(outcome.stored, worked);
    QVERIFY(record.masteryUpToDate() || worked);

    const auto compare = [&](const RuleMastery& wanted) {
        RuleMastery found(*rules);
        QVERIFY(found.restore(record.mastery(true)));
        QVERIFY(!record.statesDamaged());
        for (int side = 0; side < rules->sideCount(); ++side) {
            const RuleState a = found.sideState(side);
            const RuleState b = wanted.sideState(side);
            QVERIFY2(qFuzzyCompare(a.known, b.known) && a.lastAt == b.lastAt && a.attempts == b.attempts
                         && a.mistakes == b.mistakes,
                     qPrintable(rules->rule(rules->side(side).rule).key));
        }
        for (const RecordItem& item : {kert1, tukor2, eszik, sentence4})
            QCOMPARE(found.everRightFirst(item), wanted.everRightFirst(item));
    };
    compare(expected);
    QVERIFY(expected.everRightFirst(kert1) && !expected.everRightFirst(RecordItem{ItemKind::Noun, 44, 2}));

    // The next answer goes on from there, also in a record opened again.
    SqliteLearningRecord again(file);
    again.setRules(rules);
    QVERIFY(again.open().ok);
    QVERIFY(again.masteryUpToDate());
    const Scripted next{2, kert1, false, false, firstDay + 9 * day, QStringLiteral("kertom"), harmony};
    QVERIFY(again.recordAnswer(3, checked(next)));
    expected.answer({next.item, next.right, next.afterMiss, next.at, next.rule});
    compare(expected);
    QCOMPARE(expected.mistakes(vowelHarmony), journal ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestMemoryRebuild)
#include "tst_memoryrebuild.moc"
