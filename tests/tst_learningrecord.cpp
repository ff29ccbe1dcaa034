// The learning record in its SQLite file and the keeper around it: what a
// run writes, which items are due, and the bad cases: a file that cannot be
// read or is damaged, a link, a folder that cannot be written, a full disk,
// a file another program keeps busy, two writers at once, two copies of the
// program making the record at the same moment, and a Forget in one copy
// while another answers. Every test works on a real file in a temporary
// folder; the other copies are real processes.

#include "app/lessontables.h"
#include "progress/progresshistory.h"
#include "progress/recordkeeper.h"
#include "progress/rulemastery.h"
#include "progress/sqlitelearningrecord.h"
#include "recordsupport.h"
#include "speech/speechchoices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return {item, right, afterMiss, ++clockTick, {}, {}};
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

// A keeper whose record is the SQLite record itself (no module), turned on,
// with the tests' clock unless it is given one; the record as the programs
// of record version `version` keep it.
struct Keeper {
    explicit Keeper(const QString& folder, std::function<qint64()> clock = {}, qint64 builtAt = 0,
                    int version = SqliteLearningRecord::schemaVersion)
        : Keeper(RecordPlace::inFolder(folder), std::move(clock), builtAt, version)
    {
    }
    explicit Keeper(const RecordPlace& place, std::function<qint64()> clock = {}, qint64 builtAt = 0,
                    int version = SqliteLearningRecord::schemaVersion)
        : keeper(place, [this, version](const QString& file, QString*) {
            auto made = std::make_unique<SqliteLearningRecord>(file, version);
            record = made.get();
            return made;
        }, lessonTables())
        , problems(&keeper, &RecordKeeper::problem)
    {
        keeper.setClock(clock ? std::move(clock) : [] { return ++clockTick; });
        // The tests' clock may read earlier than the day the program was built.
        keeper.setBuiltAt(builtAt > 0 ? builtAt : clockTick - 365 * ReviewSchedule::dayMs);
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

// The SQLite record with a moment of a test's own at the start of one kind
// of call: there the windows' thread is in the middle of a write or a read
// while the test lets the work off that thread go on.
class RecordWithAMoment final : public LearningRecord {
public:
    enum class Call { StartRun, RecordAnswer, Runs };

    RecordWithAMoment(const QString& file, std::function<void(Call)> moment)
        : record_(file)
        , moment_(std::move(moment))
    {
    }
    Opened open() override { return record_.open(); }
    Opened startAfresh() override { return record_.startAfresh(); }
    bool fileReplaced() const override { return record_.fileReplaced(); }
    std::function<Problem()> fileCheck() const override { return record_.fileCheck(); }
    std::function<WorkedOutStates()> stateWork(bool anew) const override { return record_.stateWork(anew); }
    std::function<WorkedOutMastery()> masteryWork(bool anew) const override { return record_.masteryWork(anew); }
    void stopWork() override { record_.stopWork(); }
    bool statesUpToDate() const override { return record_.statesUpToDate(); }
    bool masteryUpToDate() const override { return record_.masteryUpToDate(); }
    bool statesDamaged() override { return record_.statesDamaged(); }
    std::optional<qint64> latestAnswerAt() const override { return record_.latestAnswerAt(); }
    qint64 startRun(const RunStart& run) override
    {
        moment_(Call::StartRun);
        return record_.startRun(run);
    }
    bool recordAnswer(qint64 run, const CheckedAnswer& answer) override
    {
        moment_(Call::RecordAnswer);
        return record_.recordAnswer(run, answer);
    }
    bool finishRun(qint64 run, qint64 endedAt) override { return record_.finishRun(run, endedAt); }
    QList<RecordItem> dueItems(ItemKind kind, const ItemRange& offered) override
    {
        return record_.dueItems(kind, offered);
    }
    int dueCount(ItemKind kind, const ItemRange& offered) override { return record_.dueCount(kind, offered); }
    QList<StoredMemory> memories() override { return record_.memories(); }
    void setRules(std::shared_ptr<const RuleTable> rules) override { record_.setRules(std::move(rules)); }
    StoredMastery mastery(bool withItems) override { return record_.mastery(withItems); }
    QList<JournalEntry> latestMistakes(const QString& rule, int limit) override
    {
        return record_.latestMistakes(rule, limit);
    }
    void setTargetRecall(double target) override { record_.setTargetRecall(target); }
    void setClock(std::function<qint64()> clock) override { record_.setClock(std::move(clock)); }
    QList<RecordedRun> runs() override
    {
        moment_(Call::Runs);
        return record_.runs();
    }
    QList<MissedItem> missedMost(int limit) override { return record_.missedMost(limit); }
    bool forget() override { return record_.forget(); }
    Problem problem() const override { return record_.problem(); }
    QString problemText() const override { return record_.problemText(); }
    QString problemRemedy() const override { return record_.problemRemedy(); }

private:
    SqliteLearningRecord record_;
    std::function<void(Call)> moment_;
};

// A call on the record, made again while another copy of the program holds
// the file's write lock longer than a write waits for it, as the keeper
// writes it again with the next answer: on a busy machine a copy may lose
// the processor while it holds the lock.
template <class Call>
auto whileBusy(const LearningRecord& record, Call call)
{
    QDeadlineTimer patience(60000);
    auto result = call();
    while (record.problem() == LearningRecord::Problem::Busy && !patience.hasExpired())
        result = call();
    return result;
}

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

// Another process that holds the record's write lock, as a program that
// writes does, until it lets go.
class LockHolder {
public:
    explicit LockHolder(const QString& file) { process_.start(QStringLiteral(BRELO_LOCKER), {file}); }
    ~LockHolder() { letGo(); }
    bool holds() { return process_.waitForReadyRead(10000) && process_.readLine() == "locked\n"; }
    void letGo()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

// What a call on the windows' thread may take while another program holds
// the lock. Not a speed target (those are the benchmark's): a bound that
// tells a call that waited for the lock from one that did not, far above the
// moment a call waits for it and whatever a busy machine adds, below the
// seconds that waiting the lock out, or for the work off the windows'
// thread that waits for it, took.
constexpr qint64 callPatienceMs = 2500;

template <class Call>
qint64 millisecondsTaken(Call call)
{
    QElapsedTimer taken;
    taken.start();
    call();
    return taken.elapsed();
}

qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

static void recordOneRun(const QString& folder);
static bool settled(RecordKeeper& keeper);

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(RecordWithAMoment::Call)
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<RecordItem>)

// A run's answers, one a text: "44/1 w" a wrong answer to noun 44 in
// person 1, "44/1 a" a right one after a miss in the same showing, "44/1 r"
// one right at the first attempt of a showing; "B 44/1 w" an answer of a
// second run, written between the first run's.
QStringList rightAtOnce(int first, int count, int person)
{
    QStringList answers;
    for (int index = first; index < first + count; ++index)
        answers.append(QStringLiteral("%1/%2 r").arg(index).arg(person));
    return answers;
}

class TestLearningRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsARunWithMisses();
    void itemsWorkedOutFromTheAnswers_data();
    void itemsWorkedOutFromTheAnswers();
    void countsOfAMigratedRecord_data();
    void countsOfAMigratedRecord();
    void countsOfAMigratedRecordWrittenByTheKeeper();
    void keptCountsChecked_data();
    void keptCountsChecked();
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
    void damageFoundWhileTheRecordIsInUse_data();
    void damageFoundWhileTheRecordIsInUse();
    void damageFoundAfterTheCheck();
    void folderThatCannotBeWritten();
    void fullDisk();
    void fileKeptBusyByAnotherProgram();
    void lockHeldByAnotherProcess_data();
    void lockHeldByAnotherProcess();
    void forgetWhileWorkWaitsForTheLock();
    void turnedOffWithAnswersWaiting();
    void offWritesNothing();
    void forgetDeletesTheRecord();
    void twoWritersAtOnce();
    void logFoldedBesideTheAnswers();
    void twoCopiesMakeTheRecordAtOnce();
    void forgetInAnotherCopy();
    void relativeFoldersAreIgnored_data();
    void relativeFoldersAreIgnored();
    void valuesOutOfBounds_data();
    void valuesOutOfBounds();
    void writeTheFileRefuses();
    void newerVersions_data();
    void newerVersions();
    void versionsTakeTurns();
    void journalKeepsWhatWasWritten();
    void journalValuesChecked_data();
    void journalValuesChecked();
    void settingsFileThatIsALink();
    void forgetWithAHardLink();
    void clockSetBack();
    void clockAYearAhead();
    void troubledDisk_data();
    void troubledDisk();
    void leftoverReadOnlyShm();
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

namespace {

// A run as the drill asks it, and the items it asked and had right at the
// first attempt.
struct ScriptedRun {
    const char* name;
    QString exercise, variant;
    QStringList answers;
    bool finished;
    int items, rightFirst, percent;
};

QList<ScriptedRun> scriptedRuns()
{
    QList<ScriptedRun> runs;
    // Each noun missed is answered right after the miss, then again when it
    // comes back: 56 of 59 (95 %), where the answers gave 59 of 65 (91 %).
    QStringList threeMissed = rightAtOnce(0, 56, 1);
    for (int index = 56; index < 59; ++index)
        threeMissed += {QStringLiteral("%1/1 w").arg(index), QStringLiteral("%1/1 a").arg(index)};
    threeMissed += rightAtOnce(56, 3, 1);
    runs.append({"1a, 3 of 59 missed", "1a", "standard", threeMissed, true, 59, 56, 95});
    runs.append({"1a, one noun missed at two showings", "1a", "standard",
                 rightAtOnce(0, 3, 1) + QStringList{"3/1 w", "3/1 a", "3/1 w", "3/1 w", "3/1 a", "3/1 r"}, true, 4, 3,
                 75});
    // The solution shown is written as a miss: the answer that follows takes
    // the noun out of the drill's pool.
    runs.append({"1a, a solution shown", "1a", "standard", {"0/1 r", "1/1 w", "1/1 r"}, true, 2, 1, 50});
    // In 1a-c a noun that comes back has a person drawn afresh.
    runs.append({"1a-c, a noun back in another person", "1a-c", "standard",
                 {"0/2 r", "44/1 w", "44/1 a", "1/3 r", "44/2 w", "44/2 a", "44/3 r"}, true, 3, 2, 67});
    // In practice a noun in two persons is two items.
    runs.append({"practice, a noun in two persons", "1a", "practice",
                 {"44/1 w", "44/1 a", "44/3 w", "44/3 a", "44/1 r", "44/3 r", "0/2 r"}, true, 3, 1, 33});
    // A sentence is asked once, however many tries it takes: 9 of 12 (75 %),
    // where the answers gave 9 of 17 (53 %).
    QStringList story = rightAtOnce(0, 9, 3);
    for (int index = 9; index < 12; ++index)
        story += {QStringLiteral("%1/3 w").arg(index), QStringLiteral("%1/3 w").arg(index),
                  QStringLiteral("%1/3 a").arg(index)};
    story.removeAt(story.indexOf(QStringLiteral("11/3 w")));
    runs.append({"story, 3 of 12 missed", "4", "standard", story, true, 12, 9, 75});
    runs.append({"story left in a miss", "4", "extended", {"0/1 r", "1/1 w"}, false, 2, 1, 50});
    // Left unfinished: noun 44 missed has not come back yet, 46 has.
    const QStringList unfinished =
        rightAtOnce(0, 10, 1) + QStringList{"44/1 w", "44/1 a", "46/1 w", "46/1 a", "46/1 r"};
    runs.append({"1a left with a noun missed", "1a", "standard", unfinished, false, 12, 10, 83});
    // Another copy of the program answered at the same time: the run's
    // answers are spread over the table.
    QStringList interleaved;
    for (const QString& step : unfinished)
        interleaved += {step, QStringLiteral("B ") + step, QStringLiteral("B 100/2 r")};
    runs.append({"1a left, answered beside another copy", "1a", "standard", interleaved, false, 12, 10, 83});
    runs.append({"verbs left with a verb missed", "2", "extended", {"11/0 w", "3/0 r", "11/0 a", "5/0 w"}, false, 3, 1,
                 33});
    return runs;
}

} // namespace

void TestLearningRecord::itemsWorkedOutFromTheAnswers_data()
{
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("rightFirst");
    QTest::addColumn<int>("percent");
    for (const ScriptedRun& run : scriptedRuns()) {
        QTest::newRow(run.name) << run.exercise << run.variant << run.answers << run.finished << run.items
                                << run.rightFirst << run.percent;
    }
}

// Writes a run of `exercise` with `answers` as rightAtOnce() writes them;
// its id, or 0 when a write failed.
static qint64 writeScript(SqliteLearningRecord& record, const QString& exercise, const QString& variant,
                          const QStringList& answers, bool finished)
{
    const ItemKind kind = exercise == u"4" ? ItemKind::Sentence : exercise == u"2" ? ItemKind::Verb : ItemKind::Noun;
    const qint64 run = record.startRun({exercise, variant, ++clockTick});
    qint64 beside = 0;
    for (const QString& step : answers) {
        const bool second = step.startsWith(u"B ");
        const QStringList parts = step.mid(second ? 2 : 0).split(QRegularExpression(QStringLiteral("[/ ]")));
        if (parts.size() != 3)
            return 0;
        if (second && beside == 0)
            beside = record.startRun({QStringLiteral("1b"), QStringLiteral("standard"), ++clockTick});
        const RecordItem item{kind, parts[0].toInt(), parts[1].toInt()};
        if (!record.recordAnswer(second ? beside : run, answer(item, parts[2] != u"w", parts[2] == u"a")))
            return 0;
    }
    if (finished && !record.finishRun(run, ++clockTick))
        return 0;
    return run;
}

static RecordedRun runOf(SqliteLearningRecord& record, qint64 id)
{
    for (const RecordedRun& run : record.runs()) {
        if (run.id == id)
            return run;
    }
    return {};
}

// What the history shows of a run: the share of its items right at the
// first attempt, as the drill asked them: kept with every answer, and the
// same as its answers give.
void TestLearningRecord::itemsWorkedOutFromTheAnswers()
{
    QFETCH(QString, exercise);
    QFETCH(QString, variant);
    QFETCH(QStringList, answers);
    QFETCH(bool, finished);
    QFETCH(int, items);
    QFETCH(int, rightFirst);
    QFETCH(int, percent);

    QTemporaryDir dir;
    SqliteLearningRecord record(dir.filePath(QStringLiteral("record.sqlite")));
    QVERIFY(record.open().ok);
    const qint64 run = writeScript(record, exercise, variant, answers, finished);
    QVERIFY(run > 0);

    const RecordedRun shown = record.runs().value(0);
    QCOMPARE(shown.id, run);
    QCOMPARE(shown.items, items);
    QCOMPARE(shown.itemsRightFirst, rightFirst);
    QCOMPARE(shown.percent(), percent);
    QCOMPARE(runShare(buildHistory({shown}, {}, lessonTables()).runs.value(0)), percent);

    // The same run as an older version wrote it, without the counts kept:
    // worked out from its answers, to the same figures.
    test::runSql(record.file(), {QStringLiteral("UPDATE runs SET items_missed = NULL, items_back = NULL")});
    const RecordedRun older = record.runs().value(0);
    QCOMPARE(older.items, items);
    QCOMPARE(older.itemsRightFirst, rightFirst);

    // Such a run whose wrong answers are not all there any more keeps the
    // figure of its own counts: the right answers at the first attempt of a
    // showing among all its answers.
    test::runSql(record.file(), {QStringLiteral("DELETE FROM answers WHERE id = (SELECT min(id) FROM answers "
                                                "WHERE right = 0 AND run_id = %1)")
                                     .arg(run)});
    const RecordedRun damaged = record.runs().value(0);
    QCOMPARE(damaged.items, -1);
    QCOMPARE(damaged.percent(), (200 * damaged.firstAttemptRight + damaged.answers) / (2 * damaged.answers));
}

// A record of version 1 or 2 migrated to this version: the counts kept
// for the history are those its answers give, for every run of
// itemsWorkedOutFromTheAnswers_data() in one record, and the items missed
// most are counted as the older version counted them.
void TestLearningRecord::countsOfAMigratedRecord_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
}

void TestLearningRecord::countsOfAMigratedRecord()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    struct Expected {
        qint64 run;
        int items, rightFirst;
    };
    QList<Expected> expected;
    QList<MissedItem> missedBefore;
    {
        SqliteLearningRecord older(file, 2);
        QVERIFY(older.open().ok);
        for (const ScriptedRun& run : scriptedRuns())
            expected.append({writeScript(older, run.exercise, run.variant, run.answers, run.finished), run.items,
                             run.rightFirst});
        missedBefore = older.missedMost(-1);
    }
    QVERIFY(expected.size() >= 10);
    QVERIFY(missedBefore.size() >= 5);
    if (version == 1)
        runSql(file, {QStringLiteral("DROP TABLE memories"), QStringLiteral("DROP TABLE memory_cache"),
                      QStringLiteral("DROP TABLE run_reviews"), QStringLiteral("PRAGMA user_version = 1"),
                      QStringLiteral("PRAGMA application_id = 0")});

    SqliteLearningRecord record(file);
    QVERIFY(record.open().ok);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA user_version")).toInt(), SqliteLearningRecord::schemaVersion);
    const auto shownAsBefore = [&] {
        for (const Expected& run : expected) {
            QVERIFY(run.run > 0);
            const RecordedRun shown = runOf(record, run.run);
            QCOMPARE(shown.items, run.items);
            QCOMPARE(shown.itemsRightFirst, run.rightFirst);
        }
        const QList<MissedItem> missed = record.missedMost(-1);
        QCOMPARE(missed.size(), missedBefore.size());
        for (qsizetype i = 0; i < missed.size(); ++i) {
            QCOMPARE(missed.at(i).item, missedBefore.at(i).item);
            QCOMPARE(missed.at(i).count, missedBefore.at(i).count);
        }
    };
    // The opening leaves the counts to the work off the windows' thread
    // (a scan of every answer); until it is done they are worked out from
    // the answers, and after it they are read.
    QVERIFY(!record.masteryUpToDate());
    QVERIFY(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM runs WHERE items_missed IS NULL")).toInt() > 0);
    shownAsBefore();
    if (QTest::currentTestFailed())
        return;
    record.masteryWork(false)();
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM runs WHERE items_missed IS NULL")).toInt(), 0);
    shownAsBefore();
    if (QTest::currentTestFailed())
        return;
    // Runs on from there, with the counts kept answer by answer.
    const qint64 next = writeScript(record, QStringLiteral("1a"), QStringLiteral("standard"),
                                    {QStringLiteral("44/1 w"), QStringLiteral("44/1 a"), QStringLiteral("0/1 r")}, false);
    QCOMPARE(runOf(record, next).items, 2);
    QCOMPARE(runOf(record, next).itemsRightFirst, 1);
    QCOMPARE(record.missedMost(1).value(0).item, kert1);
}


// The program itself writes the counts of a migrated record, off the
// windows' thread, in the work that follows the opening.
void TestLearningRecord::countsOfAMigratedRecordWrittenByTheKeeper()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    {
        SqliteLearningRecord older(file, 2);
        QVERIFY(older.open().ok);
        for (const ScriptedRun& run : scriptedRuns())
            writeScript(older, run.exercise, run.variant, run.answers, run.finished);
    }
    Keeper keeper(dir.path());
    QVERIFY(keeper.keeper.ensureOpen());
    QTRY_VERIFY(settled(keeper.keeper));
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM runs WHERE items_missed IS NULL")).toInt(), 0);
    QVERIFY(test::sqlValue(file, QStringLiteral("SELECT sum(wrong) FROM items")).toInt() > 0);
    QVERIFY(keeper.told().isEmpty());
}

void TestLearningRecord::keptCountsChecked_data()
{
    QTest::addColumn<QString>("edit");
    const QString run = QStringLiteral("UPDATE runs SET %1 WHERE id = 1");
    QTest::newRow("items missed, negative") << run.arg("items_missed = -5");
    QTest::newRow("more items missed than wrong answers") << run.arg("items_missed = misses + 1");
    QTest::newRow("more items back than missed") << run.arg("items_back = items_missed + 1");
    QTest::newRow("items back, a text") << run.arg("items_back = 'all'");
    QTest::newRow("items missed, a real") << run.arg("items_missed = 1.5");
    const QString item = QStringLiteral("UPDATE items SET %1 WHERE kind = 'noun' AND item = 3 AND person = 1");
    QTest::newRow("wrong answers to an item, negative") << item.arg("wrong = -2");
    QTest::newRow("more wrong answers to an item than answers") << item.arg("wrong = 1000000");
    QTest::newRow("wrong answers to an item, a text") << item.arg("wrong = 'x'");
    QTest::newRow("an item's first wrong answer, none") << item.arg("first_wrong = NULL");
}

// Counts kept for the history that the program cannot have written never
// reach the window: the runs' items and the items missed most are worked
// out from the answers instead, as they were before the edit.
void TestLearningRecord::keptCountsChecked()
{
    QFETCH(QString, edit);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    SqliteLearningRecord record(file);
    QVERIFY(record.open().ok);
    for (const ScriptedRun& run : scriptedRuns())
        QVERIFY(writeScript(record, run.exercise, run.variant, run.answers, run.finished) > 0);
    const auto shares = [](const QList<RecordedRun>& runs) {
        const RunTableModel table(runs);
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row)
            texts.append(table.data(table.index(row, RunTableModel::Share), Qt::DisplayRole).toString());
        return texts;
    };
    const auto missedText = [](const QList<MissedItem>& missed) {
        return buildHistory({}, missed, lessonTables()).missedMost;
    };
    const QStringList sharesBefore = shares(record.runs());
    const QStringList missedBefore = missedText(record.missedMost(historyMissedItems));
    QCOMPARE(missedBefore.size(), historyMissedItems);
    QCOMPARE(runOf(record, 1).items, 59);

    runSql(file, {edit});
    SqliteLearningRecord reopened(file);
    QVERIFY(reopened.open().ok);
    QCOMPARE(runOf(reopened, 1).items, 59);
    QCOMPARE(runOf(reopened, 1).itemsRightFirst, 56);
    QCOMPARE(shares(reopened.runs()), sharesBefore);
    QCOMPARE(missedText(reopened.missedMost(historyMissedItems)), missedBefore);
    QCOMPARE(reopened.problem(), LearningRecord::Problem::None);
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
    const qint64 second = record.startRun({QStringLiteral("2"), QStringLiteral("standard"), 1'990'000'000'000});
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
        const QByteArray whole = readAll(file);
        QVERIFY(whole.size() > 8192);
        // The header and the first pages survive, the rest is lost.
        QByteArray cut = whole.left(whole.size() / 2);
        cut.replace(4096, 4096, QByteArray(4096, '\xA5'));
        writeFile(file, cut);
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
    // Bytes of the file's header that the database cannot use: its write
    // and read versions, the page size, the schema format.
    QTest::newRow("a header's write version of 3") << "header 18 03" << Outcome::KeptAside;
    QTest::newRow("a header's read version of 9") << "header 19 09" << Outcome::KeptAside;
    QTest::newRow("a header's page size of 768") << "header 16 0300" << Outcome::KeptAside;
    QTest::newRow("a header's schema format of 9") << "header 47 09" << Outcome::KeptAside;
    QTest::newRow("a mark of the program that its version contradicts") << "mark" << Outcome::KeptAside;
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
    } else if (kind.startsWith(QLatin1String("header "))) {
        makeRecord(3);
        QByteArray bytes = readAll(file);
        const QByteArray patch = QByteArray::fromHex(kind.section(QLatin1Char(' '), 2).toLatin1());
        bytes.replace(kind.section(QLatin1Char(' '), 1, 1).toInt(), patch.size(), patch);
        writeFile(file, bytes);
    } else if (kind == QLatin1String("mark")) {
        makeRecord(3);
        runSql(file, {QStringLiteral("PRAGMA application_id = %1").arg(SqliteLearningRecord::applicationTag + 7)});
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

void TestLearningRecord::damageFoundWhileTheRecordIsInUse_data()
{
    using Call = RecordWithAMoment::Call;
    QTest::addColumn<Call>("during");
    QTest::newRow("while the run's start is written") << Call::StartRun;
    QTest::newRow("while an answer is written") << Call::RecordAnswer;
    // The memory states are then worked out anew while the verdict waits to
    // be taken in.
    QTest::newRow("while the runs are read") << Call::Runs;
}

// The check of a damaged file gives its verdict while the windows' thread
// is in the middle of a call on the file, at a moment the test chooses:
// whatever the moment, the file is set aside once, and the run with every
// answer since the opening goes into the new record.
void TestLearningRecord::damageFoundWhileTheRecordIsInUse()
{
    using Call = RecordWithAMoment::Call;
    QFETCH(Call, during);
    QTemporaryDir dir;
    const RecordPlace place = RecordPlace::inFolder(dir.path());
    {
        SqliteLearningRecord record(place.recordFile);
        QVERIFY(record.open().ok);
        for (int i = 0; i < 400; ++i) {
            const qint64 run = record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), ++clockTick});
            QVERIFY(record.recordAnswer(run, answer({ItemKind::Noun, i % 155, 1 + i % 3}, i % 4 == 0)));
            QVERIFY(record.finishRun(run, ++clockTick));
        }
    }
    // A run with more due items than answers: reading the runs finds that
    // the memory states cannot be right.
    runSql(place.recordFile, {QStringLiteral("INSERT OR REPLACE INTO run_reviews VALUES (1, 5, 0)")});
    // A page that none of the calls here reads or writes: only the check
    // finds it.
    QVERIFY(test::damagePage(place.recordFile, QStringLiteral("answers_wrong")));

    // The check of the damaged file is held until the windows' thread is
    // in the chosen call, which goes on once the verdict is kept.
    QSemaphore inCall;
    QSemaphore verdictKept;
    std::atomic<bool> firstCheck{true};
    bool held = false;
    RecordKeeper keeper(
        place,
        [&](const QString& file, QString*) {
            return std::make_unique<RecordWithAMoment>(file, [&](Call call) {
                if (call != during || std::exchange(held, true))
                    return;
                inCall.release();
                QVERIFY(verdictKept.tryAcquire(1, 60000));
            });
        },
        lessonTables());
    keeper.setWorkHook([&](RecordKeeper::WorkStep step, const std::function<void()>& keep) {
        const bool hold = step == RecordKeeper::WorkStep::FileChecked && firstCheck.exchange(false);
        if (hold)
            inCall.tryAcquire(1, 60000);
        keep();
        if (hold)
            verdictKept.release();
    });
    keeper.setClock([] { return ++clockTick; });
    keeper.setBuiltAt(clockTick - 365 * ReviewSchedule::dayMs);
    QSignalSpy problems(&keeper, &RecordKeeper::problem);
    keeper.setRemembering(true);

    const qint64 run = keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.answerChecked(run, kert1, false, false);
    keeper.runs();
    keeper.answerChecked(run, tukor2, true, false);
    QTRY_VERIFY(!keeper.checking());
    QVERIFY(held);

    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("record.sqlite.unreadable-*")});
    QVERIFY2(!kept.isEmpty(), "the damaged file is still in use");
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).value(0).toString(), RecordKeeper::unreadableText(dir.filePath(kept.at(0))));
    QCOMPARE(keeper.unwritten(), 0);
    const QList<RecordedRun> runs = keeper.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).answers, 2);
    QCOMPARE(keeper.dueItems(ItemKind::Noun), QList<RecordItem>{kert1});
    QCOMPARE(test::sqlValue(place.recordFile, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The check found the file sound, and then a page of it goes bad with the
// answers of this run on it, as on a failing disk: the file is set aside,
// and the new record holds the run with every answer given since the
// opening.
void TestLearningRecord::damageFoundAfterTheCheck()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    {
        SqliteLearningRecord record(file);
        QVERIFY(record.open().ok);
        for (int i = 0; i < 400; ++i) {
            const qint64 run = record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), ++clockTick});
            QVERIFY(record.recordAnswer(run, answer({ItemKind::Noun, i % 155, 1 + i % 3}, true)));
            QVERIFY(record.finishRun(run, ++clockTick));
        }
    }
    Keeper keeper(dir.path());
    QTRY_VERIFY(settled(keeper.keeper));
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
    for (int verb = 0; verb < 3; ++verb)
        keeper.keeper.answerChecked(run, {ItemKind::Verb, verb, 0}, false, false);
    // The log folded into the file, and the file's last page of answers,
    // which holds this run's, overwritten.
    runSql(file, {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
    QVERIFY(test::damagePage(file, QStringLiteral("answers")));
    // The next answer reads the run's answers, and meets the damage.
    keeper.keeper.answerChecked(run, {ItemKind::Verb, 3, 0}, false, false);
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("record.sqlite.unreadable-*")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(keeper.told(), QStringList{RecordKeeper::unreadableText(dir.filePath(kept.at(0)))});
    QCOMPARE(keeper.keeper.unwritten(), 0);
    const QList<RecordedRun> runs = keeper.keeper.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).answers, 4);
    QCOMPARE(keeper.keeper.dueCount(ItemKind::Verb), 4);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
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

void TestLearningRecord::lockHeldByAnotherProcess_data()
{
    QTest::addColumn<bool>("beforeOpening");
    QTest::addColumn<bool>("statesToWorkOut");
    QTest::newRow("taken while the record is open") << false << false;
    QTest::newRow("taken before the record is opened") << true << false;
    // The states are worked out at the opening, and wait for the lock to
    // store them.
    QTest::newRow("taken before the record is opened, its states to work out") << true << true;
}

// Another process holds the record's write lock: every call on the windows'
// thread returns at once, the answers wait without a word, and once the
// lock is gone they reach the file without another answer.
void TestLearningRecord::lockHeldByAnotherProcess()
{
    QFETCH(bool, beforeOpening);
    QFETCH(bool, statesToWorkOut);
    QTemporaryDir dir;
    recordOneRun(dir.path());
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    if (statesToWorkOut)
        runSql(file, {QStringLiteral("DELETE FROM memory_cache")});
    std::optional<LockHolder> lock;
    if (beforeOpening) {
        lock.emplace(file);
        QVERIFY(lock->holds());
    }
    Keeper keeper(dir.path(), systemClock);
    bool opened = false;
    QVERIFY(millisecondsTaken([&] { opened = keeper.keeper.ensureOpen(); }) < callPatienceMs);
    QVERIFY(opened);
    if (!beforeOpening) {
        lock.emplace(file);
        QVERIFY(lock->holds());
    }
    qint64 run = 0;
    QVERIFY(millisecondsTaken([&] { run = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard")); })
            < callPatienceMs);
    for (int verb = 0; verb < 3; ++verb) {
        QVERIFY(millisecondsTaken([&] { keeper.keeper.answerChecked(run, {ItemKind::Verb, verb, 0}, false, false); })
                < callPatienceMs);
    }
    QVERIFY(millisecondsTaken([&] { keeper.keeper.dueCount(ItemKind::Noun); }) < callPatienceMs);
    QCOMPARE(keeper.keeper.unwritten(), 4);
    lock->letGo();
    QTRY_COMPARE_WITH_TIMEOUT(keeper.keeper.unwritten(), 0, 10000);
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers WHERE kind = 'verb'")),
             QStringLiteral("3"));
    QTRY_VERIFY(settled(keeper.keeper));
    QCOMPARE(keeper.keeper.dueCount(ItemKind::Verb), 3);
    QVERIFY(keeper.told().isEmpty());
}

// The memory states worked out at the opening wait for another process's
// lock to store them; a Forget meanwhile does not wait that out.
void TestLearningRecord::forgetWhileWorkWaitsForTheLock()
{
    QTemporaryDir dir;
    recordOneRun(dir.path());
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    runSql(file, {QStringLiteral("DELETE FROM memory_cache")});
    LockHolder lock(file);
    QVERIFY(lock.holds());
    Keeper keeper(dir.path(), systemClock);
    QVERIFY(keeper.keeper.ensureOpen());
    QTest::qWait(50); // the work is at the lock
    bool forgotten = false;
    QVERIFY(millisecondsTaken([&] { forgotten = keeper.keeper.forget(); }) < callPatienceMs);
    QVERIFY(forgotten);
    QVERIFY(!QFileInfo::exists(file));
}

// Remembering is turned off while answers wait for another process's
// lock: they are let go, and the learner is told so.
void TestLearningRecord::turnedOffWithAnswersWaiting()
{
    QTemporaryDir dir;
    Keeper keeper(dir.path());
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, kert1, false, false);
    {
        LockHolder lock(file);
        QVERIFY(lock.holds());
        keeper.keeper.answerChecked(run, tukor2, false, false);
        keeper.keeper.answerChecked(run, kert3, true, false);
        QCOMPARE(keeper.keeper.unwritten(), 2);
        keeper.keeper.setRemembering(false);
        QCOMPARE(keeper.told(),
                 QStringList{RecordKeeper::notKeptText(
                     QStringLiteral("another program is using the file %1").arg(file), 2)});
    }
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")), QStringLiteral("1"));
    // Nothing waits any more, and nothing more is said.
    QCOMPARE(keeper.keeper.unwritten(), 0);
    keeper.keeper.setRemembering(true);
    keeper.keeper.setRemembering(false);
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
    keeper.keeper.answerChecked(run, eszik, false, false, QStringLiteral("eszni"), QStringLiteral("verb-irregular"));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("record.sqlite"))));
    QCOMPARE(keeper.keeper.latestMistakes(QStringLiteral("verb-irregular"), 5).size(), 1);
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
    // The journal went with the rest, and the mastery it counted.
    QVERIFY(keeper.keeper.latestMistakes(QStringLiteral("verb-irregular"), 5).isEmpty());
    QTRY_VERIFY(keeper.keeper.mastery());
    QCOMPARE(keeper.keeper.timesBroken(QStringLiteral("verb-irregular")), 0);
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
    QVERIFY(whileBusy(record, [&] { return record.open(); }).ok);
    const RunStart start{QStringLiteral("1c"), QStringLiteral("standard"), ++clockTick};
    const qint64 run = whileBusy(record, [&] { return record.startRun(start); });
    for (int i = 0; i < answersEach; ++i) {
        const CheckedAnswer given = answer({ItemKind::Noun, i % 155, 3}, i % 2 == 0);
        QVERIFY2(whileBusy(record, [&] { return record.recordAnswer(run, given); }), qPrintable(record.problemText()));
    }
    QVERIFY(whileBusy(record, [&, end = ++clockTick] { return record.finishRun(run, end); }));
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
// The write-ahead log is folded into the file off the thread that answers,
// but it is folded: over many answers at a pace that leaves the fold a
// moment now and then, it stays about as short as SQLite keeps it by
// default, never growing with every answer, and nothing is lost.
void TestLearningRecord::logFoldedBesideTheAnswers()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    const QString log = file + QStringLiteral("-wal");
    constexpr int answers = 1500; // some 12,000 pages of log unfolded
    qint64 longest = 0;
    {
        SqliteLearningRecord record(file);
        QVERIFY(record.open().ok);
        const qint64 run = record.startRun({QStringLiteral("1a-c"), QStringLiteral("extended"), ++clockTick});
        for (int i = 0; i < answers; ++i) {
            QVERIFY(record.recordAnswer(run, answer({ItemKind::Noun, i % 155, 1 + i % 3}, i % 3 != 0)));
            longest = std::max(longest, QFileInfo(log).size());
            if (i % 100 == 99)
                QThread::msleep(50);
        }
        QVERIFY(record.finishRun(run, ++clockTick));
    }
    QVERIFY2(longest < 16 * 1024 * 1024, qPrintable(QStringLiteral("the log grew to %1 bytes").arg(longest)));
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt(), answers);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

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
    // The same clock as the other copy's.
    here.keeper.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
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

// A record of two runs made by a keeper and closed: 1a with kert missed and
// tükör right, 2 with eszik right.
static void makeTwoRuns(const QString& folder)
{
    Keeper keeper(folder);
    const qint64 nouns = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(nouns, kert1, false, false);
    keeper.keeper.answerChecked(nouns, kert1, true, true);
    keeper.keeper.answerChecked(nouns, tukor2, true, false);
    keeper.keeper.runFinished(nouns);
    const qint64 verbs = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(verbs, eszik, true, false);
    keeper.keeper.runFinished(verbs);
    QCOMPARE(keeper.keeper.unwritten(), 0);
}

// Waits for the work after opening: the memory states known, the check
// answered.
static bool settled(RecordKeeper& keeper)
{
    keeper.ensureOpen();
    keeper.reviewCount(ItemKind::Noun);
    return keeper.statesKnown() && !keeper.checking();
}

void TestLearningRecord::valuesOutOfBounds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("runsShown");

    const QString memory = QStringLiteral("UPDATE memories SET %1 WHERE kind = 'noun' AND item = 44");
    QTest::newRow("a stability of 0") << memory.arg("stability = 0") << 2;
    QTest::newRow("a negative stability") << memory.arg("stability = -1") << 2;
    QTest::newRow("a stability that is the text nan") << memory.arg("stability = 'nan'") << 2;
    QTest::newRow("a stability beyond the model's bounds") << memory.arg("stability = 1e300") << 2;
    QTest::newRow("a negative difficulty, then a miss") << memory.arg("difficulty = -3") << 2;
    QTest::newRow("a state reviewed at the largest time") << memory.arg("reviewed_at = 9223372036854775807") << 2;
    QTest::newRow("a state of run 0") << memory.arg("run = 0") << 2;
    const QString run = QStringLiteral("UPDATE runs SET %1 WHERE id = 1");
    QTest::newRow("a negative count of answers") << run.arg("answers = -5") << 1;
    QTest::newRow("more right at the first attempt than answers") << run.arg("first_attempt_right = answers + 10") << 1;
    QTest::newRow("a count beyond an int") << run.arg("answers = 4294967296, misses = 4294967290") << 1;
    QTest::newRow("a count that is a text") << run.arg("misses = 'many'") << 1;
    QTest::newRow("a start at the largest time") << run.arg("started_at = 9223372036854775807") << 1;
    QTest::newRow("an end at the smallest time") << run.arg("ended_at = -9223372036854775807") << 1;
    QTest::newRow("a start before the record's first year")
        << QStringLiteral("UPDATE runs SET started_at = 946684800000 WHERE id = 2") << 1;
    QTest::newRow("an exercise the program does not have") << run.arg("exercise = '" + QString(5000, 'x') + "'") << 1;
    QTest::newRow("an answer at the largest time")
        << QStringLiteral("UPDATE answers SET answered_at = 9223372036854775807 WHERE id = 1") << 2;
    QTest::newRow("an answer of a person beyond an int")
        << QStringLiteral("UPDATE answers SET person = 9223372036854775807 WHERE id = 1") << 2;
    QTest::newRow("more due items than answers")
        << QStringLiteral("INSERT OR REPLACE INTO run_reviews (run_id, due, recalled) VALUES (1, 1000000, 5)") << 2;
    QTest::newRow("more recalled than due")
        << QStringLiteral("INSERT OR REPLACE INTO run_reviews (run_id, due, recalled) VALUES (1, 1, 2)") << 2;
}

// Values the program cannot have written, as a flipped bit or another
// program leaves them: nothing out of range is shown or used, no box is
// shown, and the answers given next are written; a memory state that fails
// is worked out anew from the answers.
void TestLearningRecord::valuesOutOfBounds()
{
    QFETCH(QString, edit);
    QFETCH(int, runsShown);
    QTemporaryDir dir;
    makeTwoRuns(dir.path());
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    runSql(file, {edit});
    const int answersBefore = test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt();

    Keeper keeper(dir.path());
    QTRY_VERIFY(settled(keeper.keeper));
    const QList<RecordedRun> runs = keeper.keeper.runs();
    QCOMPARE(runs.size(), runsShown);
    for (const RecordedRun& shown : runs) {
        QVERIFY(shown.percent() >= 0 && shown.percent() <= 100);
        QVERIFY(shown.dueAsked <= shown.answers && shown.dueRecalled <= shown.dueAsked);
        QVERIFY(shown.durationMs() >= 0 && shown.durationMs() < ReviewSchedule::dayMs);
        QVERIFY(shown.exercise.size() <= 4);
    }
    const ProgressHistory history = buildHistory(runs, keeper.keeper.missedMost(10), lessonTables());
    const RunTableModel table(history.runs);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString dueRecalled = table.data(table.index(row, RunTableModel::DueRecalled), Qt::DisplayRole).toString();
        QVERIFY2(!dueRecalled.contains(QLatin1Char('-')), qPrintable(dueRecalled));
    }

    // The next answers are written, the one to the damaged item included.
    const qint64 next = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(next, kert1, false, false);
    keeper.keeper.answerChecked(next, kert1, true, true);
    QCOMPARE(keeper.keeper.unwritten(), 0);
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt(), answersBefore + 2);
    QTRY_VERIFY(settled(keeper.keeper));
    QVERIFY(keeper.keeper.reviewItems(ItemKind::Noun).contains(kert1));
    // Every state in the file is one the model can take.
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM memories WHERE typeof(stability) != 'real' OR "
                                                 "stability NOT BETWEEN 0.001 AND 36500 OR typeof(difficulty) != "
                                                 "'real' OR difficulty NOT BETWEEN 1 AND 10 OR run < 1 OR "
                                                 "reviewed_at > 253402300799999"))
                 .toInt(),
             0);
    QVERIFY2(keeper.told().isEmpty(), qPrintable(keeper.told().join(QLatin1Char('\n'))));
}

// A write the file refuses for what it holds (here its run was deleted by
// another program, so the answer's reference fails) is written anew into
// a run of its own, and never holds up the answers behind it.
void TestLearningRecord::writeTheFileRefuses()
{
    QTemporaryDir dir;
    Keeper keeper(dir.path());
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, kert1, false, false);
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    runSql(file, {QStringLiteral("DELETE FROM answers"), QStringLiteral("DELETE FROM runs")});
    keeper.keeper.answerChecked(run, kert1, true, true);
    keeper.keeper.answerChecked(run, tukor2, false, false);
    keeper.keeper.runFinished(run);
    QCOMPARE(keeper.keeper.unwritten(), 0);
    const QList<RecordedRun> runs = keeper.keeper.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).answers, 2);
    QVERIFY(runs.at(0).finished());
    QVERIFY(keeper.told().isEmpty());
}

// What the next record version adds, as a migration that only adds what
// older versions ignore: a table of its own, and a column at the end of
// one of the program's tables.
static QStringList nextVersion(int oldestWriter, qint64 applicationId = -1)
{
    return {QStringLiteral("CREATE TABLE notes (answer_id INTEGER PRIMARY KEY REFERENCES answers(id), "
                           "note TEXT NOT NULL)"),
            QStringLiteral("ALTER TABLE runs ADD COLUMN rule TEXT"),
            QStringLiteral("PRAGMA user_version = %1").arg(SqliteLearningRecord::schemaVersion + 1),
            QStringLiteral("PRAGMA application_id = %1")
                .arg(applicationId >= 0 ? applicationId : SqliteLearningRecord::applicationTag + oldestWriter)};
}

void TestLearningRecord::newerVersions_data()
{
    QTest::addColumn<QStringList>("edit");
    QTest::addColumn<bool>("writable");
    const int mine = SqliteLearningRecord::schemaVersion;
    QTest::newRow("one that this version may write") << nextVersion(mine) << true;
    QTest::newRow("one that only newer versions may write") << nextVersion(mine + 1) << false;
    QTest::newRow("one without the program's mark") << nextVersion(0, 0) << false;
    QTest::newRow("one that changed a table of this version")
        << QStringList{QStringLiteral("CREATE TABLE answers_new (id INTEGER PRIMARY KEY)"),
                       QStringLiteral("DROP TABLE answers"), QStringLiteral("ALTER TABLE answers_new RENAME TO answers"),
                       QStringLiteral("PRAGMA user_version = %1").arg(mine + 1),
                       QStringLiteral("PRAGMA application_id = %1").arg(SqliteLearningRecord::applicationTag + mine)}
        << false;
}

// A record of a newer version is never set aside, migrated or changed: one
// that this version may write is used as it is; one that it may not is left
// alone, with one box in plain words, nothing recorded and no Forget, until
// the program is updated.
void TestLearningRecord::newerVersions()
{
    QFETCH(QStringList, edit);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    makeTwoRuns(dir.path());
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    runSql(file, edit);
    const QByteArray before = readAll(file);
    const QString version = test::sqlValue(file, QStringLiteral("PRAGMA user_version"));
    const QString mark = test::sqlValue(file, QStringLiteral("PRAGMA application_id"));

    Keeper keeper(dir.path());
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, eszik, false, false);
    keeper.keeper.runFinished(run);
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*unreadable*")}).isEmpty());
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA user_version")), version);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA application_id")), mark);
    if (writable) {
        QTRY_VERIFY(settled(keeper.keeper));
        QVERIFY(keeper.told().isEmpty());
        QCOMPARE(keeper.keeper.runs().size(), 3);
        QCOMPARE(keeper.keeper.dueItems(ItemKind::Verb), QList<RecordItem>{eszik});
        QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM notes")), QStringLiteral("0"));
        return;
    }
    QCOMPARE(keeper.told(), QStringList{RecordKeeper::newerText(file)});
    QVERIFY(!keeper.keeper.isOpen());
    QVERIFY(keeper.keeper.newerRecord());
    QCOMPARE(run, 0);
    QCOMPARE(keeper.keeper.unwritten(), 0);
    QVERIFY(!keeper.keeper.forget());
    QCOMPARE(readAll(file), before);
    QCOMPARE(keeper.told().size(), 1);
    // Updated, the program opens it again: here its record is made this
    // version's once more.
    runSql(file, {QStringLiteral("PRAGMA user_version = %1").arg(SqliteLearningRecord::schemaVersion),
                  QStringLiteral("PRAGMA application_id = %1")
                      .arg(SqliteLearningRecord::applicationTag + SqliteLearningRecord::oldestWriter)});
    if (edit.size() == 5)
        return; // its answers table is another program's
    runSql(file, {QStringLiteral("DROP TABLE notes"), QStringLiteral("ALTER TABLE runs DROP COLUMN rule")});
    Keeper updated(dir.path());
    QVERIFY(updated.keeper.ensureOpen());
    QCOMPARE(updated.keeper.runs().size(), 2);
    QVERIFY(updated.told().isEmpty());
}

// This version and a program of record version 2 take turns on one record,
// a run each, beginning with the older one's new record: neither sets the
// file aside, refuses it or tells of trouble, and each finds every run. The
// journal holds what this version's wrong answers wrote; the older one's
// have none and name no rule. The mastery this version shows is that of
// every answer in the order given: worked out again with the older one's
// answers, which it does not trace.
void TestLearningRecord::versionsTakeTurns()
{
    struct Turn {
        int version;
        RecordItem item;
        bool right;
        QString written;
        QString rule;
    };
    const QString harmony = QStringLiteral("noun-vowel-harmony");
    const QList<Turn> turns = {
        {2, kert3, true, {}, {}},
        {3, kert1, false, QStringLiteral("kertom"), harmony},
        {2, tukor2, false, QStringLiteral("t\u00FCkrod"), harmony},
        {3, tukor2, false, QStringLiteral("  t\u00FCkrod "), harmony},
        {2, eszik, true, {}, {}},
        {3, kert1, true, {}, {}},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    qint64 now = 1'772'445'600'000;
    RuleTable table(lessonTables());
    RuleMastery expected(table);
    for (qsizetype turn = 0; turn < turns.size(); ++turn) {
        const Turn& t = turns.at(turn);
        now += ReviewSchedule::dayMs;
        Keeper keeper(dir.path(), [&now] { return now; }, now - ReviewSchedule::dayMs, t.version);
        const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a-c"), QStringLiteral("standard"));
        keeper.keeper.answerChecked(run, t.item, t.right, false, t.written, t.rule);
        keeper.keeper.runFinished(run);
        QCOMPARE(keeper.keeper.unwritten(), 0);
        QCOMPARE(keeper.keeper.runs().size(), turn + 1);
        QTRY_VERIFY(settled(keeper.keeper));
        QVERIFY2(keeper.told().isEmpty(), qPrintable(keeper.told().join(QLatin1Char('\n'))));
        expected.answer({t.item, t.right, false, now, t.version == 3 ? t.rule : QString()});
        if (t.version == 2)
            continue;
        QTRY_VERIFY(keeper.keeper.mastery());
        for (int rule = 0; rule < table.count(); ++rule) {
            const RuleMastery& shown = *keeper.keeper.mastery();
            QCOMPARE(shown.attempts(rule), expected.attempts(rule));
            QCOMPARE(shown.mistakes(rule), expected.mistakes(rule));
            QVERIFY(qFuzzyCompare(shown.mastery(rule, now), expected.mastery(rule, now)));
        }
    }
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT group_concat(written || ' ' || rule, ', ') FROM mistakes")),
             QStringLiteral("kertom noun-vowel-harmony, t\u00FCkrod noun-vowel-harmony"));
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers WHERE right = 0")), QStringLiteral("3"));
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA user_version")).toInt(), SqliteLearningRecord::schemaVersion);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA application_id")).toInt(),
             SqliteLearningRecord::applicationTag + SqliteLearningRecord::oldestWriter);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*unreadable*")}).isEmpty());
}

// The journal keeps each wrong answer as the learner wrote it, trimmed and
// cut at 300 characters (never inside a character of two halves), with the
// rule the program named; the latest come first, and the count of a rule
// broken includes the answer just recorded.
void TestLearningRecord::journalKeepsWhatWasWritten()
{
    QTemporaryDir dir;
    Keeper keeper(dir.path());
    const QString harmony = QStringLiteral("noun-vowel-harmony");
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    const QString longAnswer = QString(299, QLatin1Char('k')) + clef + QStringLiteral("om");
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, kert1, false, false, QStringLiteral("  kertom \t"), harmony);
    keeper.keeper.answerChecked(run, kert1, true, true, QStringLiteral("kertem"), QString());
    keeper.keeper.answerChecked(run, tukor2, false, false, QStringLiteral("t\u00FCkrod"), harmony);
    keeper.keeper.answerChecked(run, tukor2, false, false, longAnswer, harmony);
    keeper.keeper.answerChecked(run, kert3, false, false, QStringLiteral("kertt"), QString());
    QTRY_VERIFY(keeper.keeper.mastery());
    QCOMPARE(keeper.keeper.timesBroken(harmony), 3);
    QCOMPARE(keeper.keeper.timesBroken(QStringLiteral("noun-rounding")), 0);

    QStringList shown;
    for (const JournalEntry& entry : keeper.keeper.latestMistakes(harmony, 2))
        shown.append(entry.written);
    QCOMPARE(shown, (QStringList{QString(299, QLatin1Char('k')), QStringLiteral("t\u00FCkrod")}));
    const QList<JournalEntry> all = keeper.keeper.latestMistakes(harmony, 10);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.last().written, QStringLiteral("kertom"));
    QCOMPARE(all.last().item, kert1);
    QVERIFY(all.first().answeredAt > all.last().answeredAt);
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    // The right answer has no row; the one that named no rule has one.
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM mistakes")), QStringLiteral("4"));
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT written FROM mistakes WHERE rule IS NULL")),
             QStringLiteral("kertt"));
}

void TestLearningRecord::journalValuesChecked_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("shown");

    QTest::newRow("as written") << QString() << true;
    QTest::newRow("a text longer than the journal keeps")
        << QStringLiteral("UPDATE mistakes SET written = written || '%1'").arg(QString(300, QLatin1Char('x')))
        << false;
    QTest::newRow("a text with blanks around") << QStringLiteral("UPDATE mistakes SET written = ' kertom'") << false;
    QTest::newRow("bytes for a text") << QStringLiteral("UPDATE mistakes SET written = x'6b657274'") << false;
    QTest::newRow("an empty text") << QStringLiteral("UPDATE mistakes SET written = ''") << true;
    QTest::newRow("a time before the record began") << QStringLiteral("UPDATE answers SET answered_at = 5") << false;
    QTest::newRow("an item the tables do not have") << QStringLiteral("UPDATE answers SET item = 999") << false;
    QTest::newRow("a kind of no item") << QStringLiteral("UPDATE answers SET kind = 'adjective'") << false;
}

// Nothing read from the journal is believed: a row the program cannot have
// written is not shown, and nothing else is lost.
void TestLearningRecord::journalValuesChecked()
{
    QFETCH(QString, edit);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    {
        Keeper keeper(dir.path());
        const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
        keeper.keeper.answerChecked(run, kert1, false, false, QStringLiteral("kertom"),
                                    QStringLiteral("noun-vowel-harmony"));
        keeper.keeper.runFinished(run);
    }
    if (!edit.isEmpty())
        runSql(dir.filePath(QStringLiteral("record.sqlite")), {edit});
    Keeper keeper(dir.path());
    QCOMPARE(keeper.keeper.latestMistakes(QStringLiteral("noun-vowel-harmony"), 10).size(), shown ? 1 : 0);
    QCOMPARE(keeper.keeper.runs().size(), 1);
    QVERIFY(keeper.told().isEmpty());
}

// The settings file is never written through a symbolic link: the file it
// points to keeps its text, and the learner is told once.
void TestLearningRecord::settingsFileThatIsALink()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("notes"));
    writeFile(target, "my notes\n");
    const QString settings = dir.filePath(QStringLiteral("settings.conf"));
    QVERIFY(QFile::link(target, settings));
    Keeper keeper(dir.path());
    keeper.keeper.setTargetRecall(95);
    SpeechChoices speech(settings);
    QSignalSpy speechProblems(&speech, &SpeechChoices::problem);
    speech.setSpeakAnswers(true);
    QCOMPARE(readAll(target), QByteArray("my notes\n"));
    QVERIFY(QFileInfo(settings).isSymLink());
    QCOMPARE(keeper.told().size(), 1);
    QVERIFY2(keeper.told().at(0).startsWith(QStringLiteral("Your choice cannot be kept for the next time: the settings "
                                                           "file %1 is a symbolic link to %2")
                                                .arg(settings, target)),
             qPrintable(keeper.told().at(0)));
    QCOMPARE(speechProblems.size(), 0);
    // The choices hold while the program runs.
    QVERIFY(keeper.keeper.remembering());
    QCOMPARE(keeper.keeper.targetRecallPercent(), 95);
    QVERIFY(speech.speakAnswers());
}

// Forget deletes the record's name; where the file has another name too (a
// hard link), the learner is told that it still holds the progress.
void TestLearningRecord::forgetWithAHardLink()
{
    QTemporaryDir dir;
    makeTwoRuns(dir.path());
    const QString file = dir.filePath(QStringLiteral("record.sqlite"));
    const QString other = dir.filePath(QStringLiteral("copy.sqlite"));
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
    Keeper keeper(dir.path());
    QVERIFY(keeper.keeper.forget());
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(keeper.told().size(), 1);
    QVERIFY2(keeper.told().at(0).startsWith(QStringLiteral("Your progress has been forgotten under this name, but the "
                                                           "file %1 had another name on the disk (a hard link)")
                                                .arg(file)),
             qPrintable(keeper.told().at(0)));
    QCOMPARE(test::sqlValue(other, QStringLiteral("SELECT count(*) FROM runs")), QStringLiteral("2"));
    // Without another name nothing more is said.
    QVERIFY(QFile::remove(other));
    keeper.keeper.answerChecked(keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard")), eszik,
                                false, false);
    QVERIFY(keeper.keeper.forget());
    QCOMPARE(keeper.told().size(), 1);
}

// The record's time never runs backwards, and a clock earlier than the day
// the program was built is told once: the answers are dated after the
// latest one stored (in an empty record at that day) and move on as the
// clock does.
void TestLearningRecord::clockSetBack()
{
    QTemporaryDir dir;
    const qint64 builtAt = 1'780'000'000'000;
    qint64 now = builtAt + 30 * ReviewSchedule::dayMs;
    Keeper keeper(dir.path(), [&now] { return now; }, builtAt);
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, kert1, true, false);
    const qint64 latest = now;
    // Set back a week: dated at the latest answer, then on with the clock.
    now -= 7 * ReviewSchedule::dayMs;
    keeper.keeper.answerChecked(run, tukor2, true, false);
    now += 5000;
    keeper.keeper.answerChecked(run, eszik, true, false);
    QVERIFY(keeper.told().isEmpty());
    // Set to a day before the program was made: told once.
    now = 946'684'800'000; // 1 January 2000
    keeper.keeper.answerChecked(run, kert3, true, false);
    keeper.keeper.answerChecked(run, sentence12, true, false);
    QCOMPARE(keeper.told(), QStringList{RecordKeeper::wrongClockText(now, builtAt)});
    const QString times = test::sqlValue(dir.filePath(QStringLiteral("record.sqlite")),
                                         QStringLiteral("SELECT group_concat(answered_at - %1, ' ') FROM answers").arg(latest));
    QCOMPARE(times, QStringLiteral("0 0 5000 5000 5000"));

    // An empty record under a wrong clock is dated at the day the program
    // was built.
    QTemporaryDir empty;
    Keeper fresh(empty.path(), [] { return 946'684'800'000; }, builtAt);
    fresh.keeper.answerChecked(fresh.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard")), eszik, false,
                               false);
    QCOMPARE(test::sqlValue(empty.filePath(QStringLiteral("record.sqlite")),
                            QStringLiteral("SELECT answered_at FROM answers"))
                 .toLongLong(),
             builtAt);
}

// A run with the clock a year ahead, then the right clock again: the record
// holds answers dated after the clock, which the learner is told once, and
// for the schedule they count as given now, so that the run's misses are
// due at once and its right answers fall due from now on.
void TestLearningRecord::clockAYearAhead()
{
    QTemporaryDir dir;
    qint64 now = 1'790'000'000'000;
    const qint64 builtAt = now - ReviewSchedule::dayMs;
    {
        Keeper ahead(dir.path(), [&now] { return now + 365 * ReviewSchedule::dayMs; }, builtAt);
        const qint64 run = ahead.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
        for (int noun : {1, 2, 3, 4, 5, 6}) {
            now += 5000;
            ahead.keeper.answerChecked(run, {ItemKind::Noun, noun, 1}, noun > 3, false);
        }
        ahead.keeper.runFinished(run);
    }
    Keeper keeper(dir.path(), [&now] { return now; }, builtAt);
    QTRY_VERIFY(settled(keeper.keeper));
    QCOMPARE(keeper.told().size(), 1);
    QVERIFY2(keeper.told().at(0).startsWith(QStringLiteral("The record of your progress holds answers dated after the "
                                                           "computer's clock")),
             qPrintable(keeper.told().at(0)));
    QCOMPARE(keeper.keeper.reviewItems(ItemKind::Noun),
             (QList<RecordItem>{{ItemKind::Noun, 1, 1}, {ItemKind::Noun, 2, 1}, {ItemKind::Noun, 3, 1}}));
    // Two days on the right answers (2.3 days of stability) are due too.
    now += 2 * ReviewSchedule::dayMs;
    QCOMPARE(keeper.keeper.reviewCount(ItemKind::Noun), 6);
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

void TestLearningRecord::troubledDisk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("a full disk") << "full" << "Your progress cannot be saved now: the disk is full.";
    QTest::newRow("a disk that can only be read")
        << "read-only" << "Your progress cannot be saved now: the disk that holds the file";
}

// A record on a disk that fills up, or that can only be read for a while
// (a small file system of the test's own, in a mount namespace of its own):
// what is stored is still read (the counts, review, the history), the
// answers given meanwhile wait and are written once the disk takes them
// again, and the learner is told once, in plain words.
void TestLearningRecord::troubledDisk()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QStringList namespaces = ::geteuid() == 0
        ? QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")}
        : QStringList{QStringLiteral("--mount"), QStringLiteral("--map-root-user")};
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"), namespaces + QStringList{QCoreApplication::applicationFilePath(),
                                                                     QStringLiteral("--troubled-disk"), kind, dir.path()});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    if (child.exitCode() == 3)
        QSKIP(qPrintable(QStringLiteral("no file system of the test's own can be mounted here: ") + output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("told: ") + told), qPrintable(output));
}

// A leftover -shm that cannot be written (left by a moment when the record
// itself could only be read) keeps the record from being written: the box
// names it, and the record is still read. As root every file can be
// written, so the test runs as the user nobody then, in /var/tmp.
void TestLearningRecord::leftoverReadOnlyShm()
{
    // Where nobody can reach it too (the temporary folder may be root's
    // alone).
    QTemporaryDir dir(::geteuid() == 0 ? QStringLiteral("/var/tmp/tst_learningrecord-XXXXXX") : QString());
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    QStringList command{QCoreApplication::applicationFilePath(), QStringLiteral("--leftover-shm")};
    if (::geteuid() == 0) {
        folder = dir.filePath(QStringLiteral("nobody"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        command.prepend(QStringLiteral("--clear-groups"));
        command.prepend(QStringLiteral("--regid=65534"));
        command.prepend(QStringLiteral("--reuid=65534"));
        command.prepend(QStringLiteral("setpriv"));
    }
    command.append(folder);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(command.takeFirst(), command);
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("told: Your progress cannot be saved now: the program may not write to "
                                            "the file %1/record.sqlite-shm")
                                 .arg(folder)),
             qPrintable(output));
}

// --write-answers FILE N: a second writer for twoWritersAtOnce, as another
// copy of the program would write: one run of N answers.
static int writeAnswers(const QString& file, int count)
{
    SqliteLearningRecord record(file);
    if (!whileBusy(record, [&] { return record.open(); }).ok) {
        std::fprintf(stderr, "open: %s\n", qPrintable(record.problemText()));
        return 1;
    }
    const RunStart start{QStringLiteral("2"), QStringLiteral("extended"), ++clockTick};
    const qint64 run = whileBusy(record, [&] { return record.startRun(start); });
    for (int i = 0; i < count; ++i) {
        const CheckedAnswer given = answer({ItemKind::Verb, i % 74, 0}, i % 4 != 0);
        if (!whileBusy(record, [&] { return record.recordAnswer(run, given); })) {
            std::fprintf(stderr, "answer %d: %s\n", i, qPrintable(record.problemText()));
            return 1;
        }
    }
    return whileBusy(record, [&, end = ++clockTick] { return record.finishRun(run, end); }) ? 0 : 1;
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
    // The other copy may hold the lock a moment longer than a write waits
    // for it: then the answer is written a moment later.
    for (QDeadlineTimer patience(10000); keeper->unwritten() > 0 && !patience.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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

// What a child of the tests found wrong, on the standard output; its exit
// code says whether anything was.
struct ChildChecks {
    QStringList failures;
    void check(bool ok, const QString& what)
    {
        if (!ok)
            failures.append(what);
    }
    int report(const QStringList& told) const
    {
        for (const QString& text : told)
            std::printf("told: %s\n", qPrintable(text));
        for (const QString& failure : failures)
            std::printf("FAILED: %s\n", qPrintable(failure));
        std::fflush(stdout);
        return failures.isEmpty() ? 0 : 1;
    }
};

// A keeper of the record in FOLDER that records one run: kert missed, then
// right.
static void recordOneRun(const QString& folder)
{
    Keeper keeper(folder);
    const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.keeper.answerChecked(run, kert1, false, false);
    keeper.keeper.answerChecked(run, kert1, true, true);
    keeper.keeper.runFinished(run);
}

// Runs the events until the keeper's work after opening is done.
static void settle(RecordKeeper& keeper)
{
    for (int i = 0; i < 500 && !settled(keeper); ++i)
        QTest::qWait(10);
}

// --troubled-disk KIND FOLDER: for troubledDisk, in a mount namespace of
// its own: a small file system mounted on FOLDER, a record made there,
// then the disk filled ("full") or made read-only ("read-only"), the record
// used, and the disk given back.
static int troubledDiskChild(const QString& kind, const QString& folder)
{
    const QByteArray where = QFile::encodeName(folder);
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=2m") != 0) {
        std::printf("mount: %s\n", std::strerror(errno));
        return 3;
    }
    ChildChecks checks;
    recordOneRun(folder);
    const QString filler = folder + QStringLiteral("/filler");
    if (kind == QLatin1String("full")) {
        QFile fill(filler);
        fill.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        while (fill.write(block) == block.size() && fill.flush()) {
        }
    } else if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        std::printf("remount: %s\n", std::strerror(errno));
        return 1;
    }
    QStringList told;
    {
        Keeper keeper(folder);
        checks.check(keeper.keeper.ensureOpen(), QStringLiteral("the record is not open"));
        settle(keeper.keeper);
        checks.check(keeper.keeper.dueCount(ItemKind::Noun) == 1, QStringLiteral("the due count"));
        checks.check(keeper.keeper.reviewCount(ItemKind::Noun) == 1, QStringLiteral("the review count"));
        checks.check(keeper.keeper.reviewItems(ItemKind::Noun) == QList<RecordItem>{kert1},
                     QStringLiteral("the review items"));
        checks.check(keeper.keeper.runs().size() == 1, QStringLiteral("the runs for the history"));
        checks.check(keeper.keeper.missedMost(10).size() == 1, QStringLiteral("the items missed most"));
        const qint64 run = keeper.keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
        keeper.keeper.answerChecked(run, tukor2, false, false);
        checks.check(keeper.keeper.unwritten() == 2, QStringLiteral("the answers waiting"));
        if (kind == QLatin1String("full"))
            QFile::remove(filler);
        else
            ::mount(nullptr, where.constData(), nullptr, MS_REMOUNT, nullptr);
        keeper.keeper.answerChecked(run, tukor2, true, true);
        keeper.keeper.runFinished(run);
        checks.check(keeper.keeper.unwritten() == 0, QStringLiteral("the answers written when there was room"));
        checks.check(keeper.keeper.runs().size() == 2, QStringLiteral("the runs after"));
        checks.check(keeper.keeper.dueCount(ItemKind::Noun) == 2, QStringLiteral("the due count after"));
        checks.check(keeper.told().size() == 1, QStringLiteral("one box"));
        told = keeper.told();
    }
    ::umount(where.constData());
    return checks.report(told);
}

// --leftover-shm FOLDER: for leftoverReadOnlyShm, as a user whose file
// modes hold: the record made read-only for a run, which leaves its -shm
// read-only, then made writable again.
static int leftoverShmChild(const QString& folder)
{
    ChildChecks checks;
    recordOneRun(folder);
    const QString file = folder + QStringLiteral("/record.sqlite");
    ::chmod(QFile::encodeName(file).constData(), 0400);
    {
        Keeper reading(folder);
        checks.check(reading.keeper.ensureOpen() && reading.keeper.dueCount(ItemKind::Noun) == 1,
                     QStringLiteral("read while read-only"));
    }
    ::chmod(QFile::encodeName(file).constData(), 0600);
    if (!QFileInfo::exists(file + QStringLiteral("-shm"))) {
        // Where the database left none behind, one as another user left it.
        QFile shm(file + QStringLiteral("-shm"));
        shm.open(QIODevice::WriteOnly);
        shm.write(QByteArray(32768, '\0'));
        shm.close();
    }
    ::chmod(QFile::encodeName(file + QStringLiteral("-shm")).constData(), 0400);
    QStringList told;
    {
        Keeper keeper(folder);
        const qint64 run = keeper.keeper.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
        keeper.keeper.answerChecked(run, eszik, false, false);
        checks.check(keeper.keeper.dueCount(ItemKind::Noun) == 1, QStringLiteral("still read"));
        checks.check(keeper.keeper.unwritten() == 2, QStringLiteral("the answers waiting"));
        told = keeper.told();
    }
    return checks.report(told);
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
    if (argc == 4 && qstrcmp(argv[1], "--troubled-disk") == 0)
        return troubledDiskChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--leftover-shm") == 0)
        return leftoverShmChild(QString::fromLocal8Bit(argv[2]));
    TestLearningRecord test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_learningrecord.moc"
