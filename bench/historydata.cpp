// Makes a learning record with a long history for the benchmark of the
// history window: brelo_bench_history_data FILE RUNS [--without-states].
// The record is created
// by the program's own store (so its schema is the real one); the runs and
// their answers are then written in one transaction, a month of runs a day
// at a time, each run of one exercise with 20 to 155 answers and about one
// in ten wrong, each wrong one in the journal of mistakes, three in four of
// them naming a rule the item exercises, with the counts that the record
// keeps for the history as its own writes keep them; last the store opens
// it once more
// and so works out the memory states of the review schedule and the mastery
// of the rules, as a record that the program has kept holds them; with
// --without-states it has neither, as a record of an older version, or one
// whose states were lost, has none. The same arguments always give the same
// record.

#include "app/lessontables.h"
#include "progress/rulemastery.h"
#include "progress/sqlitelearningrecord.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <random>
#include <utility>

using namespace brelo;

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "brelo_bench_history_data: %s\n", qPrintable(what));
    std::exit(1);
}

void exec(QSqlQuery& query)
{
    if (!query.exec())
        fail(query.lastError().text());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const bool withoutStates = argc == 4 && qstrcmp(argv[3], "--without-states") == 0;
    if (argc != 3 && !withoutStates)
        fail(QStringLiteral("usage: brelo_bench_history_data FILE RUNS [--without-states]"));
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int runs = QByteArray(argv[2]).toInt();
    const auto rules = std::make_shared<const RuleTable>(lessonTables());
    {
        SqliteLearningRecord record(file);
        record.setRules(rules);
        if (!record.open().ok)
            fail(record.problemText());
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(file);
    if (!db.open())
        fail(db.lastError().text());
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    db.transaction();
    QSqlQuery run(db);
    run.prepare(QStringLiteral("INSERT INTO runs (exercise, variant, started_at, ended_at, last_answer_at, answers, "
                               "first_attempt_right, misses) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery answer(db);
    answer.prepare(QStringLiteral("INSERT INTO answers (run_id, kind, item, person, right, after_miss, answered_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery mistake(db);
    mistake.prepare(QStringLiteral("INSERT INTO mistakes (answer_id, written, rule) VALUES (?, 'rossz', ?)"));

    struct Exercise {
        const char* name;
        const char* kind;
        int items;
        int person; // 0: drawn
    };
    const Exercise exercises[] = {{"1a", "noun", 155, 1}, {"1b", "noun", 155, 2}, {"1c", "noun", 155, 3},
                                  {"1a-c", "noun", 155, 0}, {"2", "verb", 74, 0}, {"4", "sentence", 12, 3}};
    std::mt19937 random(2026);
    qint64 at = 1'700'000'000'000; // November 2023
    for (int i = 0; i < runs; ++i) {
        const Exercise& exercise = exercises[random() % 6];
        const bool story = exercise.items == 12;
        const int items = story ? 12 : 20 + int(random() % std::uint32_t(exercise.items - 19));
        const qint64 started = at;
        int answers = 0;
        int first = 0;
        int misses = 0;
        // The counts the record keeps for the history, as its own writes
        // keep them: per item (by noun alone in 1a-c) whether it was missed
        // and whether it was right at the first attempt.
        const bool byNoun = qstrcmp(exercise.name, "1a-c") == 0;
        QHash<int, std::pair<bool, bool>> seen;
        SqliteLearningRecord::ItemCounts counted;
        QVariant firstAnswer;
        QVariantList answerRows;
        run.addBindValue(QString::fromLatin1(exercise.name));
        run.addBindValue(i % 7 == 0 ? QStringLiteral("extended") : QStringLiteral("standard"));
        run.addBindValue(started);
        run.addBindValue(QVariant());
        run.addBindValue(QVariant());
        run.addBindValue(0);
        run.addBindValue(0);
        run.addBindValue(0);
        exec(run);
        const qint64 id = run.lastInsertId().toLongLong();
        for (int item = 0; item < items; ++item) {
            const int index = story ? item : int(random() % std::uint32_t(exercise.items));
            const int person = exercise.person ? exercise.person : (exercise.kind[0] == 'n' ? 1 + int(random() % 3) : 0);
            const bool wrong = random() % 10 == 0;
            for (int attempt = wrong ? 0 : 1; attempt < 2; ++attempt) {
                at += 3000 + qint64(random() % 9000);
                answer.addBindValue(id);
                answer.addBindValue(QString::fromLatin1(exercise.kind));
                answer.addBindValue(index);
                answer.addBindValue(person);
                answer.addBindValue(attempt == 1 ? 1 : 0);
                answer.addBindValue(wrong && attempt == 1 ? 1 : 0);
                answer.addBindValue(at);
                exec(answer);
                ++answers;
                if (!firstAnswer.isValid())
                    firstAnswer = answer.lastInsertId();
                auto& [missed, rightFirst] = seen[byNoun ? index : index * 4 + person];
                const bool right = attempt == 1;
                const bool afterMiss = wrong && attempt == 1;
                const SqliteLearningRecord::ItemCounts step =
                    SqliteLearningRecord::itemCountsStep(right, afterMiss, missed, rightFirst);
                counted.missed += step.missed;
                counted.back += step.back;
                missed = missed || !right;
                rightFirst = rightFirst || (right && !afterMiss);
                if (attempt == 0) {
                    const ItemKind kind = story ? ItemKind::Sentence : exercise.kind[0] == 'n' ? ItemKind::Noun
                                                                                               : ItemKind::Verb;
                    const QList<ExercisedRule> exercised = lessonTables().rulesOf({kind, index, person});
                    mistake.addBindValue(answer.lastInsertId());
                    mistake.addBindValue(random() % 4 != 0 && !exercised.isEmpty()
                                             ? QVariant(exercised.at(int(random() % exercised.size())).key)
                                             : QVariant());
                    exec(mistake);
                }
            }
            if (wrong)
                ++misses;
            else
                ++first;
        }
        const bool finished = random() % 8 != 0;
        QSqlQuery summary(db);
        summary.prepare(QStringLiteral(
            "UPDATE runs SET ended_at = ?, last_answer_at = ?, answers = ?, first_attempt_right = ?, misses = ?, "
            "first_answer = ?, items_missed = ?, items_back = ? WHERE id = ?"));
        summary.addBindValue(finished ? QVariant(at + 1000) : QVariant());
        summary.addBindValue(at);
        summary.addBindValue(answers);
        summary.addBindValue(first);
        summary.addBindValue(misses);
        summary.addBindValue(firstAnswer);
        summary.addBindValue(counted.missed);
        summary.addBindValue(counted.back);
        summary.addBindValue(id);
        exec(summary);
        // Three or four runs a day.
        at = started + 6 * 3600 * 1000LL + qint64(random() % (3 * 3600 * 1000));
    }
    QSqlQuery items(db);
    items.prepare(QStringLiteral(
        "INSERT INTO items (kind, item, person, last_run, missed_in_last_run, wrong, first_wrong) "
        "SELECT kind, item, person, max(run_id), 0, sum(right = 0), min(CASE WHEN right = 0 THEN id END) "
        "FROM answers GROUP BY kind, item, person"));
    exec(items);
    if (withoutStates) {
        for (const char* table :
             {"memories", "run_reviews", "memory_cache", "rule_sides", "rule_right_first", "rule_cache"})
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    if (!db.commit())
        fail(db.lastError().text());
    db.close();
    if (withoutStates)
        return 0;
    SqliteLearningRecord record(file);
    record.setRules(rules);
    if (!record.open().ok)
        fail(record.problemText());
    record.stateWork(false)();
    record.masteryWork(false)();
    return 0;
}
