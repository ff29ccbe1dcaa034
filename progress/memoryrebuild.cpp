#include "progress/memoryrebuild.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace brelo {

namespace {

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Below this many answers a part is not worth a thread of its own.
constexpr std::size_t answersPerPart = 100'000;
constexpr unsigned maxParts = 4;

unsigned partsFor(std::size_t answers)
{
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::clamp<std::size_t>(answers / answersPerPart, 1, std::min(maxParts, processors)));
}

// Runs `work(part)` for every part, all but the last on threads of their
// own.
template <class Work>
void inParts(unsigned parts, Work work)
{
    std::vector<std::thread> threads;
    for (unsigned part = 0; part + 1 < parts; ++part)
        threads.emplace_back(work, part);
    work(parts - 1);
    for (std::thread& thread : threads)
        thread.join();
}

Connection openReadOnly(const QByteArray& file, int* code)
{
    sqlite3* raw = nullptr;
    *code = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw, sqlite3_close);
    if (*code == SQLITE_OK)
        sqlite3_busy_timeout(raw, 5000);
    return connection;
}

Statement prepare(sqlite3* connection, const char* sql, int* code)
{
    sqlite3_stmt* raw = nullptr;
    *code = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
    return Statement(raw, sqlite3_finalize);
}

// The answers with ids in (after, upTo], in the order of their ids.
int readPart(const QByteArray& file, sqlite3_int64 after, sqlite3_int64 upTo, std::vector<StoredAnswer>* answers)
{
    int code = SQLITE_OK;
    const Connection connection = openReadOnly(file, &code);
    if (code != SQLITE_OK)
        return code;
    const Statement statement = prepare(connection.get(),
                                        "SELECT run_id, kind, item, person, right, answered_at FROM answers "
                                        "WHERE id > ? AND id <= ? ORDER BY id",
                                        &code);
    if (code != SQLITE_OK)
        return code;
    sqlite3_stmt* select = statement.get();
    sqlite3_bind_int64(select, 1, after);
    sqlite3_bind_int64(select, 2, upTo);
    StoredAnswer answer;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        const char* kind = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        if (!kind)
            continue;
        if (std::strcmp(kind, "noun") == 0)
            answer.item.kind = ItemKind::Noun;
        else if (std::strcmp(kind, "verb") == 0)
            answer.item.kind = ItemKind::Verb;
        else if (std::strcmp(kind, "sentence") == 0)
            answer.item.kind = ItemKind::Sentence;
        else
            continue;
        answer.run = sqlite3_column_int64(select, 0);
        answer.item.index = sqlite3_column_int(select, 2);
        answer.item.person = sqlite3_column_int(select, 3);
        answer.right = sqlite3_column_int(select, 4) != 0;
        answer.answeredAt = sqlite3_column_int64(select, 5);
        answers->push_back(answer);
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace

StoredAnswers readAnswers(const QString& file, int* code)
{
    const QByteArray name = file.toUtf8();
    sqlite3_int64 first = 0;
    sqlite3_int64 last = 0;
    sqlite3_int64 count = 0;
    {
        const Connection connection = openReadOnly(name, code);
        if (*code != SQLITE_OK)
            return {};
        const Statement range = prepare(connection.get(), "SELECT min(id), max(id), count(*) FROM answers", code);
        if (*code != SQLITE_OK)
            return {};
        *code = sqlite3_step(range.get());
        if (*code != SQLITE_ROW)
            return {};
        first = sqlite3_column_int64(range.get(), 0);
        last = sqlite3_column_int64(range.get(), 1);
        count = sqlite3_column_int64(range.get(), 2);
        *code = SQLITE_OK;
    }
    if (count == 0)
        return {};

    // Equal ranges of ids; the ids are the order the answers were written.
    const unsigned parts = partsFor(std::size_t(count));
    const __int128 span = __int128(last) - __int128(first) + 1;
    StoredAnswers read(parts);
    std::vector<int> codes(parts, SQLITE_OK);
    inParts(parts, [&](unsigned part) {
        const auto after = sqlite3_int64(__int128(first) - 1 + span * part / parts);
        const auto upTo = sqlite3_int64(__int128(first) - 1 + span * (part + 1) / parts);
        read[part].reserve(std::size_t(count / parts + 1));
        codes[part] = readPart(name, after, upTo, &read[part]);
    });
    for (int partCode : codes) {
        if (partCode != SQLITE_OK) {
            *code = partCode;
            return {};
        }
    }
    return read;
}

void foldAnswers(const StoredAnswers& answers, ReviewSchedule* schedule, QHash<qint64, RunReview>* runs)
{
    // Every item's answers stay in their order, in the part that folds the
    // item.
    std::size_t count = 0;
    for (const std::vector<StoredAnswer>& part : answers)
        count += part.size();
    const unsigned parts = partsFor(count);
    std::vector<ReviewSchedule> schedules(parts, ReviewSchedule(schedule->targetRecall(), schedule->model()));
    std::vector<QHash<qint64, RunReview>> reviews(parts);
    inParts(parts, [&](unsigned part) {
        ReviewSchedule& mine = schedules[part];
        QHash<qint64, RunReview>& myRuns = reviews[part];
        for (const std::vector<StoredAnswer>& read : answers) {
            for (const StoredAnswer& answer : read) {
                const RecordItem& item = answer.item;
                if (qHash(item) % parts != part)
                    continue;
                const ReviewSchedule::Graded graded = mine.answer(item, answer.run, answer.right, answer.answeredAt);
                if (runs && graded.wasDue) {
                    RunReview& run = myRuns[answer.run];
                    ++run.due;
                    run.recalled += answer.right ? 1 : 0;
                }
            }
        }
    });
    for (unsigned part = 0; part < parts; ++part) {
        for (auto it = schedules[part].items().cbegin(); it != schedules[part].items().cend(); ++it)
            schedule->setMemory(it.key(), it.value());
        if (runs) {
            for (auto it = reviews[part].cbegin(); it != reviews[part].cend(); ++it) {
                RunReview& run = (*runs)[it.key()];
                run.due += it.value().due;
                run.recalled += it.value().recalled;
            }
        }
    }
}

} // namespace brelo
