// The fuzz target of the learning record: a record file whose values or
// bytes the fuzzer chose is opened by the keeper as the program opens it,
// its memory states are worked out, and everything the program reads from
// it is asked for (the counts, the review items, the forecast, the runs and
// the history's texts, the mastery of the rules, the journal's mistakes and
// a run of rule practice); then a run is recorded into it. AddressSanitizer
// and UndefinedBehaviorSanitizer stop at the first fault (a signed
// overflow, a cast of a value out of range); the target itself stops at a
// value out of range that reaches what the learner is shown.
//
// An input's first byte chooses how it is read: odd, as changes of the
// values in the tables of a small record of the program's own (which
// column, which row, and an integer, a real, a text or nothing); even, as
// bytes written over that record's file.

#include "app/lessontables.h"
#include "progress/progresshistory.h"
#include "progress/recordkeeper.h"
#include "progress/rulehistory.h"
#include "progress/rulepractice.h"
#include "progress/sqlitelearningrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace brelo;

namespace {

constexpr qint64 firstRun = 1'772'445'600'000; // 2 March 2026

QTemporaryDir* folder = nullptr;
QByteArray templateRecord;

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "brelo_fuzz_record: %s\n", what);
    std::abort();
}

QString recordFile()
{
    return folder->filePath(QStringLiteral("record.sqlite"));
}

// A record of three runs with misses, its states and the mastery of the
// rules worked out; its wrong answers in the journal, most naming a rule.
void makeTemplate()
{
    {
        SqliteLearningRecord record(recordFile());
        record.setRules(std::make_shared<const RuleTable>(lessonTables()));
        if (!record.open().ok)
            fault("cannot make the template record");
        qint64 at = firstRun;
        const QList<LessonRule> rules = lessonTables().rules();
        for (int r = 0; r < 3; ++r) {
            const qint64 run = record.startRun({QStringLiteral("1a-c"), QStringLiteral("standard"), at});
            for (int i = 0; i < 12; ++i) {
                const RecordItem item{i % 3 == 2 ? ItemKind::Verb : ItemKind::Noun, i * 7 % 60, i % 3 == 2 ? 0 : 1 + i % 3};
                const bool right = i % 4 != 0;
                const QString rule = right || i == 4 ? QString() : rules.value((r * 5 + i) % rules.size()).key;
                record.recordAnswer(run, {item, right, false, at += 5000, right ? QString() : QStringLiteral("rossz"),
                                          rule});
            }
            record.finishRun(run, at += 1000);
            at += 2 * ReviewSchedule::dayMs;
        }
        record.stateWork(true)();
        record.masteryWork(true)();
    }
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        fault("cannot read the template record");
    templateRecord = file.readAll();
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    quint64 word()
    {
        quint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | byte();
        return value;
    }
    bool done() const { return at >= size; }
};

// Changes values of the record's tables, one change after another.
void changeValues(Input& input)
{
    static const char* const columns[][2] = {
        {"runs", "started_at"},   {"runs", "ended_at"},          {"runs", "last_answer_at"},
        {"runs", "answers"},      {"runs", "first_attempt_right"}, {"runs", "misses"},
        {"runs", "exercise"},     {"runs", "variant"},           {"answers", "answered_at"},
        {"answers", "item"},      {"answers", "person"},         {"answers", "kind"},
        {"answers", "right"},     {"answers", "run_id"},         {"memories", "stability"},
        {"memories", "difficulty"}, {"memories", "reviewed_at"}, {"memories", "run"},
        {"memories", "lapsed"},   {"memories", "item"},          {"run_reviews", "due"},
        {"run_reviews", "recalled"}, {"memory_cache", "rules"},  {"memory_cache", "last_answer"},
        {"items", "missed_in_last_run"}, {"items", "item"},      {"items", "last_run"},
        {"mistakes", "written"},  {"mistakes", "rule"},          {"mistakes", "answer_id"},
        {"rule_sides", "known"},  {"rule_sides", "last_at"},     {"rule_sides", "attempts"},
        {"rule_sides", "mistakes"}, {"rule_sides", "rule"},      {"rule_sides", "side"},
        {"rule_right_first", "item"}, {"rule_right_first", "kind"}, {"rule_cache", "rules"},
        {"rule_cache", "lesson"}, {"rule_cache", "last_answer"}, {"runs", "items_missed"},
        {"runs", "items_back"},   {"runs", "first_answer"},      {"items", "wrong"},
        {"items", "first_wrong"},
    };
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
    db.setDatabaseName(recordFile());
    if (db.open()) {
        while (!input.done()) {
            const auto& column = columns[input.byte() % std::size(columns)];
            const int row = input.byte() % 40;
            QVariant value;
            switch (input.byte() % 6) {
            case 0:
                value = qint64(input.word());
                break;
            case 1: {
                const quint64 bits = input.word();
                double real;
                std::memcpy(&real, &bits, sizeof real);
                value = real;
                break;
            }
            case 2:
                value = QStringLiteral("nan");
                break;
            case 3:
                value = QString::fromLatin1(QByteArray(1 + input.byte() % 30, char('a' + input.byte() % 26)));
                break;
            case 4:
                value = qint64(qint8(input.byte())); // small and negative numbers
                break;
            default:
                break; // NULL
            }
            QSqlQuery change(db);
            change.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT rowid FROM %1 LIMIT 1 OFFSET %3)")
                               .arg(QString::fromLatin1(column[0]), QString::fromLatin1(column[1]))
                               .arg(row));
            change.addBindValue(value);
            change.exec();
        }
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fuzz"));
}

// Writes bytes over the record's file: an offset of two bytes, a byte.
void changeBytes(Input& input, QByteArray* bytes)
{
    while (!input.done()) {
        const int offset = (input.byte() << 8 | input.byte()) % bytes->size();
        (*bytes)[offset] = char(input.byte());
    }
}

void useTheRecord()
{
    RecordKeeper keeper(
        RecordPlace::inFolder(folder->path()),
        [](const QString& file, QString*) { return std::make_unique<SqliteLearningRecord>(file); }, lessonTables());
    keeper.setClock([] { return firstRun + 10 * ReviewSchedule::dayMs; });
    keeper.setBuiltAt(firstRun - ReviewSchedule::dayMs);
    keeper.setRemembering(true);
    // The work after opening, off this thread, is waited for.
    const auto working = [&keeper] {
        return keeper.checking() || !keeper.statesKnown() || !keeper.masteryKnown();
    };
    for (int i = 0; i < 400 && keeper.isOpen() && working(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    for (ItemKind kind : {ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence}) {
        if (keeper.dueCount(kind) < 0 || keeper.reviewCount(kind) < 0)
            fault("a negative count");
        keeper.dueItems(kind);
        keeper.reviewItems(kind);
    }
    for (int count : keeper.forecast(30)) {
        if (count < 0)
            fault("a negative forecast");
    }
    const QList<RecordedRun> runs = keeper.runs();
    for (const RecordedRun& run : runs) {
        if (run.percent() < 0 || run.percent() > 100 || run.duePercent() < 0 || run.duePercent() > 100
            || run.durationMs() < 0 || run.dueRecalled > run.dueAsked)
            fault("a run shown out of range");
    }
    const ProgressHistory history = buildHistory(runs, keeper.missedMost(historyMissedItems), lessonTables());
    for (const RecordedRun& row : history.runs) {
        if (runShare(row) < 0 || runShare(row) > 100 || row.itemsRightFirst > row.items || row.items > row.answers)
            fault("a share shown out of range");
    }
    // The mastery of the rules as the menu and the history show it.
    if (const RuleMastery* mastery = keeper.mastery()) {
        QHash<QString, QList<JournalEntry>> latest;
        for (const LessonRule& rule : lessonTables().rules()) {
            const QList<JournalEntry> entries = keeper.latestMistakes(rule.key, historyRuleMistakes);
            for (const JournalEntry& entry : entries) {
                if (entry.written.size() > journalTextLength
                    || !lessonTables().items(entry.item.kind).contains(entry.item))
                    fault("a mistake shown that the journal cannot hold");
            }
            latest.insert(rule.key, entries);
        }
        for (const HistoryRule& rule : buildRuleHistory(*mastery, keeper.now(), latest, lessonTables())) {
            if (rule.percent < -1 || rule.percent > 99 || rule.mistakes < 0 || rule.mistakes > rule.attempts)
                fault("a mastery shown out of range");
        }
        for (const RuleChoice& choice : rulePracticeChoices(*mastery, keeper.now()))
            keeper.rulePracticeItems(choice.rule);
    }
    const qint64 run = keeper.runStarted(QStringLiteral("1a"), QStringLiteral("standard"));
    keeper.answerChecked(run, {ItemKind::Noun, 3, 1}, false, false, QStringLiteral("rossz"),
                         QStringLiteral("noun-vowel-harmony"));
    keeper.answerChecked(run, {ItemKind::Noun, 3, 1}, true, true);
    keeper.answerChecked(run, {ItemKind::Noun, 4, 1}, true, false);
    keeper.runFinished(run);
    keeper.reviewCount(ItemKind::Noun);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    folder = new QTemporaryDir;
    makeTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDir(folder->path()).removeRecursively();
    QDir().mkpath(folder->path());
    QFile settings(folder->filePath(QStringLiteral("settings.conf")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[progress]\nremember=true\n") < 0)
        fault("cannot write the settings");
    settings.close();
    Input input{data, size};
    QByteArray bytes = templateRecord;
    if (input.byte() % 2 == 0)
        changeBytes(input, &bytes);
    QFile record(recordFile());
    if (!record.open(QIODevice::WriteOnly) || record.write(bytes) != bytes.size())
        fault("cannot write the record");
    record.close();
    if (size > 0 && data[0] % 2 == 1)
        changeValues(input);
    useTheRecord();
    return 0;
}
