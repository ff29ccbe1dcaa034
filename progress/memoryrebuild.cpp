#include "progress/memoryrebuild.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace brelo {

namespace {

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Below this many answers a part is not worth a thread of its own.
constexpr std::size_t answersPerPart = 100'000;
constexpr unsigned maxParts = 8;
// Another copy of the program may be writing: its write lock is waited for,
// in steps, unless the work is to end.
constexpr int busyTimeoutMs = 5000;
constexpr int busyStepMs = 5;

const char answerColumns[] = "SELECT run_id, kind, item, person, right, answered_at FROM answers ";
// The same with what mastery needs besides: whether a right answer came
// after a miss, and the id, by which the journal's rule of a wrong answer
// is found (JournalReader).
const char journalColumns[] = "SELECT run_id, kind, item, person, right, answered_at, after_miss, id FROM answers ";

const char* columnsFor(const RuleTable* rules)
{
    return rules ? journalColumns : answerColumns;
}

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

// Waits another step for a lock, unless the work is to end (`stop`).
int waitForLock(void* stop, int steps)
{
    if (steps * busyStepMs >= busyTimeoutMs || static_cast<const std::atomic<bool>*>(stop)->load())
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(busyStepMs));
    return 1;
}

// A connection to `file`; an immutable one reads it as it is, without locks
// or the journal's index, as a file that cannot be written is read. With
// `stop`, a lock is waited for only until the work is to end.
Connection openFile(const QByteArray& file, int flags, int* code, bool immutable = false, const WorkStop& stop = {})
{
    sqlite3* raw = nullptr;
    QByteArray name = file;
    if (immutable) {
        name = "file:" + QByteArray(file).toPercentEncoding("/") + "?immutable=1";
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    }
    *code = sqlite3_open_v2(name.constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw, sqlite3_close);
    if (*code == SQLITE_OK && stop)
        sqlite3_busy_handler(raw, waitForLock, const_cast<std::atomic<bool>*>(stop.get()));
    else if (*code == SQLITE_OK)
        sqlite3_busy_timeout(raw, busyTimeoutMs);
    return connection;
}

Statement prepare(sqlite3* connection, const char* sql, int* code)
{
    sqlite3_stmt* raw = nullptr;
    *code = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
    return Statement(raw, sqlite3_finalize);
}

int exec(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

std::optional<sqlite3_int64> integerColumn(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(row, column);
}

std::optional<int> intColumn(sqlite3_stmt* row, int column)
{
    const std::optional<sqlite3_int64> value = integerColumn(row, column);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// One row of answerColumns, checked; false for a row the program cannot
// have written.
bool readRow(sqlite3_stmt* row, const TimeBounds& bounds, StoredAnswer* answer)
{
    const char* kind = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    if (!kind || sqlite3_column_type(row, 1) != SQLITE_TEXT)
        return false;
    if (std::strcmp(kind, "noun") == 0)
        answer->item.kind = ItemKind::Noun;
    else if (std::strcmp(kind, "verb") == 0)
        answer->item.kind = ItemKind::Verb;
    else if (std::strcmp(kind, "sentence") == 0)
        answer->item.kind = ItemKind::Sentence;
    else
        return false;
    const std::optional<sqlite3_int64> run = integerColumn(row, 0);
    const std::optional<int> index = intColumn(row, 2);
    const std::optional<int> person = intColumn(row, 3);
    const std::optional<sqlite3_int64> right = integerColumn(row, 4);
    const std::optional<sqlite3_int64> at = integerColumn(row, 5);
    if (!run || *run <= 0 || !index || !person || !right || (*right != 0 && *right != 1) || !at
        || !bounds.contains(*at))
        return false;
    answer->run = *run;
    answer->item.index = *index;
    answer->item.person = *person;
    answer->right = *right == 1;
    answer->answeredAt = *at;
    return true;
}

// The rules the journal says wrong answers named, read in the order of the
// answers' ids beside the answers themselves: one pass over the journal,
// rather than a look-up for every wrong answer.
class JournalReader {
public:
    // The journal's rows of the answers with ids in (after, upTo]; none
    // without `rules`.
    JournalReader(sqlite3* db, const RuleTable* rules, sqlite3_int64 after, sqlite3_int64 upTo)
        : statement_(nullptr, sqlite3_finalize)
        , rules_(rules)
    {
        if (!rules)
            return;
        statement_ = prepare(db, "SELECT answer_id, rule FROM mistakes WHERE answer_id > ? AND answer_id <= ?"
                                 " ORDER BY answer_id", &code_);
        if (code_ != SQLITE_OK)
            return;
        sqlite3_bind_int64(statement_.get(), 1, after);
        sqlite3_bind_int64(statement_.get(), 2, upTo);
        next();
    }

    // SQLite's result code of preparing the reading.
    int code() const { return code_; }

    // The rule, as its index in the table, that the answer with `id` named;
    // −1 for none, or for a key that is none of the table's. The ids come
    // in increasing order.
    qint16 ruleOf(sqlite3_int64 id)
    {
        while (row_ && id_ < id)
            next();
        if (!row_ || id_ != id || sqlite3_column_type(statement_.get(), 1) != SQLITE_TEXT)
            return -1;
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), 1));
        const int bytes = sqlite3_column_bytes(statement_.get(), 1);
        for (int rule = 0; rule < rules_->count(); ++rule) {
            const QString& known = rules_->rule(rule).key;
            if (known.size() == bytes && known == QLatin1String(key, bytes))
                return qint16(rule);
        }
        return -1;
    }

private:
    void next()
    {
        row_ = sqlite3_step(statement_.get()) == SQLITE_ROW;
        id_ = row_ ? sqlite3_column_int64(statement_.get(), 0) : 0;
    }

    Statement statement_;
    const RuleTable* rules_;
    int code_ = SQLITE_OK;
    bool row_ = false;
    sqlite3_int64 id_ = 0;
};

// One row of the columns for a reading with or without `journal`; false
// for a row the program cannot have written. A flag after a miss that is
// none makes a right answer no evidence.
bool readAnswer(sqlite3_stmt* row, const TimeBounds& bounds, JournalReader* journal, StoredAnswer* answer)
{
    if (!readRow(row, bounds, answer))
        return false;
    if (journal) {
        answer->afterMiss = integerColumn(row, 6) != 0;
        answer->rule = journal->ruleOf(sqlite3_column_int64(row, 7));
    }
    return true;
}

// The answers with ids in (after, upTo], in the order of their ids.
int readPart(const QByteArray& file, const AnswerReading& reading, sqlite3_int64 after, sqlite3_int64 upTo,
             std::vector<StoredAnswer>* answers)
{
    const TimeBounds& bounds = reading.bounds;
    int code = SQLITE_OK;
    const Connection connection = openFile(file, SQLITE_OPEN_READONLY, &code, reading.immutable);
    if (code != SQLITE_OK)
        return code;
    // The pages are read through a map of the file, not copied one by one.
    exec(connection.get(), "PRAGMA mmap_size = 1073741824");
    const Statement statement = prepare(
        connection.get(),
        (QByteArray(columnsFor(reading.rules)) + "WHERE id > ? AND id <= ? ORDER BY id").constData(), &code);
    if (code != SQLITE_OK)
        return code;
    sqlite3_stmt* select = statement.get();
    sqlite3_bind_int64(select, 1, after);
    sqlite3_bind_int64(select, 2, upTo);
    JournalReader journal(connection.get(), reading.rules, after, upTo);
    if (journal.code() != SQLITE_OK)
        return journal.code();
    StoredAnswer answer;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        if (readAnswer(select, bounds, reading.rules ? &journal : nullptr, &answer))
            answers->push_back(answer);
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// The time an answer counts at: never before the one before it, never
// after now.
qint64 countedAt(qint64 stored, qint64 before, qint64 now)
{
    return std::min(std::max(stored, before), std::max(now, before));
}

} // namespace

StoredAnswers readAnswers(const QString& file, const AnswerReading& reading, int* code)
{
    const QByteArray name = file.toUtf8();
    sqlite3_int64 first = 0;
    sqlite3_int64 last = 0;
    {
        const Connection connection = openFile(name, SQLITE_OPEN_READONLY, code, reading.immutable);
        if (*code != SQLITE_OK)
            return {};
        // Each of the two from the ends of the table's tree, without a scan.
        const Statement range = prepare(
            connection.get(), "SELECT (SELECT min(id) FROM answers), (SELECT max(id) FROM answers WHERE id <= ?)", code);
        if (*code != SQLITE_OK)
            return {};
        sqlite3_bind_int64(range.get(), 1, reading.upTo);
        *code = sqlite3_step(range.get());
        if (*code != SQLITE_ROW)
            return {};
        *code = SQLITE_OK;
        if (sqlite3_column_type(range.get(), 0) != SQLITE_INTEGER
            || sqlite3_column_type(range.get(), 1) != SQLITE_INTEGER)
            return {};
        first = sqlite3_column_int64(range.get(), 0);
        last = sqlite3_column_int64(range.get(), 1);
    }
    if (last < first)
        return {};

    // Equal ranges of ids; the ids are the order the answers were written,
    // and seldom leave gaps.
    const __int128 span = __int128(last) - __int128(first) + 1;
    const unsigned parts = partsFor(std::size_t(std::min<__int128>(span, __int128(1) << 40)));
    StoredAnswers read(parts);
    std::vector<int> codes(parts, SQLITE_OK);
    inParts(parts, [&](unsigned part) {
        const auto after = sqlite3_int64(__int128(first) - 1 + span * part / parts);
        const auto upTo = sqlite3_int64(__int128(first) - 1 + span * (part + 1) / parts);
        // Filled here and handed over at the end, so that the parts never
        // write to memory that another part's thread reads.
        std::vector<StoredAnswer> mine;
        // As many as its ids can hold, as they seldom leave gaps; a file
        // with ids far apart gets no more.
        mine.reserve(std::size_t(std::min<__int128>(upTo - after, 300'000)));
        const int partCode = readPart(name, reading, after, upTo, &mine);
        read[part] = std::move(mine);
        codes[part] = partCode;
    });
    for (int partCode : codes) {
        if (partCode != SQLITE_OK) {
            *code = partCode;
            return {};
        }
    }
    qint64 before = reading.bounds.earliest;
    for (std::vector<StoredAnswer>& part : read) {
        for (StoredAnswer& answer : part)
            before = answer.answeredAt = countedAt(answer.answeredAt, before, reading.now);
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
    struct Folded {
        ReviewSchedule schedule;
        QHash<qint64, RunReview> runs;
    };
    std::vector<std::unique_ptr<Folded>> folded(parts);
    inParts(parts, [&](unsigned part) {
        // Each part's schedule lives on its own thread's memory until it is
        // done.
        auto mine = std::make_unique<Folded>(
            Folded{ReviewSchedule(schedule->targetRecall(), schedule->model(), schedule->days()), {}});
        for (const std::vector<StoredAnswer>& read : answers) {
            for (const StoredAnswer& answer : read) {
                const RecordItem& item = answer.item;
                if (qHash(item) % parts != part)
                    continue;
                const ReviewSchedule::Graded graded =
                    mine->schedule.answer(item, answer.run, answer.right, answer.answeredAt);
                if (runs && graded.wasDue) {
                    RunReview& run = mine->runs[answer.run];
                    ++run.due;
                    run.recalled += answer.right ? 1 : 0;
                }
            }
        }
        folded[part] = std::move(mine);
    });
    for (const std::unique_ptr<Folded>& part : folded) {
        for (auto it = part->schedule.items().cbegin(); it != part->schedule.items().cend(); ++it)
            schedule->setMemory(it.key(), it.value());
        if (runs) {
            for (auto it = part->runs.cbegin(); it != part->runs.cend(); ++it) {
                RunReview& run = (*runs)[it.key()];
                run.due += it.value().due;
                run.recalled += it.value().recalled;
            }
        }
    }
}

MasteryFold::MasteryFold(RuleMastery* mastery)
    : mastery_(mastery)
    , missedIn_(std::size_t(mastery->rules().slotCount()), 0)
{
}

void MasteryFold::add(const StoredAnswer& answer)
{
    const RuleTable& table = mastery_->rules();
    const int slot = table.slotOf(answer.item);
    bool missedBefore = false;
    if (slot >= 0) {
        missedBefore = missedIn_[std::size_t(slot)] == answer.run;
        if (!answer.right)
            missedIn_[std::size_t(slot)] = answer.run;
    }
    mastery_->answer({answer.item, answer.right, answer.afterMiss || missedBefore, answer.answeredAt,
                      answer.rule >= 0 && answer.rule < table.count() ? table.rule(answer.rule).key : QString()});
}

void MasteryFold::add(const StoredAnswers& answers)
{
    for (const std::vector<StoredAnswer>& part : answers) {
        for (const StoredAnswer& answer : part)
            add(answer);
    }
}

namespace {

struct CacheHeader {
    std::optional<sqlite3_int64> rules;
    std::optional<sqlite3_int64> folded;
    sqlite3_int64 lastAnswer = 0;
    std::optional<sqlite3_int64> firstRunStart;
    // The cache of the mastery, when it is read.
    std::optional<sqlite3_int64> masteryRules;
    std::optional<sqlite3_int64> lesson;
    std::optional<sqlite3_int64> masteryFolded;
};

int readCacheHeader(sqlite3* db, bool withMastery, CacheHeader* header)
{
    int code = SQLITE_OK;
    const Statement read = prepare(db,
                                   withMastery ? "SELECT (SELECT rules FROM memory_cache WHERE id = 1),"
                                                 " (SELECT last_answer FROM memory_cache WHERE id = 1),"
                                                 " (SELECT coalesce(max(id), 0) FROM answers),"
                                                 " (SELECT started_at FROM runs ORDER BY id LIMIT 1),"
                                                 " (SELECT rules FROM rule_cache WHERE id = 1),"
                                                 " (SELECT lesson FROM rule_cache WHERE id = 1),"
                                                 " (SELECT last_answer FROM rule_cache WHERE id = 1)"
                                               : "SELECT (SELECT rules FROM memory_cache WHERE id = 1),"
                                                 " (SELECT last_answer FROM memory_cache WHERE id = 1),"
                                                 " (SELECT coalesce(max(id), 0) FROM answers),"
                                                 " (SELECT started_at FROM runs ORDER BY id LIMIT 1)",
                                   &code);
    if (code != SQLITE_OK)
        return code;
    code = sqlite3_step(read.get());
    if (code != SQLITE_ROW)
        return code;
    header->rules = integerColumn(read.get(), 0);
    header->folded = integerColumn(read.get(), 1);
    header->lastAnswer = integerColumn(read.get(), 2).value_or(0);
    header->firstRunStart = integerColumn(read.get(), 3);
    if (withMastery) {
        header->masteryRules = integerColumn(read.get(), 4);
        header->lesson = integerColumn(read.get(), 5);
        header->masteryFolded = integerColumn(read.get(), 6);
    }
    return SQLITE_OK;
}

const char* const itemKinds[] = {"noun", "verb", "sentence"};

// Writes the states and the runs' counts in place of the file's, within
// the write transaction that is open.
int storeStates(sqlite3* db, const ReviewSchedule& schedule, const QHash<qint64, RunReview>& runs,
                sqlite3_int64 lastAnswer)
{
    int code = SQLITE_OK;
    for (const char* sql : {"DELETE FROM memories", "DELETE FROM run_reviews", "DELETE FROM memory_cache"}) {
        if ((code = exec(db, sql)) != SQLITE_OK)
            return code;
    }
    const Statement memory = prepare(db,
                                     "INSERT INTO memories (kind, item, person, stability, difficulty, reviewed_at,"
                                     " run, lapsed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                     &code);
    if (code != SQLITE_OK)
        return code;
    for (auto it = schedule.items().cbegin(); it != schedule.items().cend(); ++it) {
        sqlite3_stmt* insert = memory.get();
        sqlite3_bind_text(insert, 1, itemKinds[int(it.key().kind)], -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, it.key().index);
        sqlite3_bind_int(insert, 3, it.key().person);
        sqlite3_bind_double(insert, 4, it.value().state.stability);
        sqlite3_bind_double(insert, 5, it.value().state.difficulty);
        sqlite3_bind_int64(insert, 6, it.value().reviewedAt);
        sqlite3_bind_int64(insert, 7, it.value().run);
        sqlite3_bind_int(insert, 8, it.value().lapsed ? 1 : 0);
        if ((code = sqlite3_step(insert)) != SQLITE_DONE)
            return code;
        sqlite3_reset(insert);
    }
    const Statement review = prepare(db, "INSERT INTO run_reviews (run_id, due, recalled) VALUES (?, ?, ?)", &code);
    if (code != SQLITE_OK)
        return code;
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        sqlite3_stmt* insert = review.get();
        sqlite3_bind_int64(insert, 1, it.key());
        sqlite3_bind_int(insert, 2, it.value().due);
        sqlite3_bind_int(insert, 3, it.value().recalled);
        if ((code = sqlite3_step(insert)) != SQLITE_DONE)
            return code;
        sqlite3_reset(insert);
    }
    const Statement cache = prepare(db, "INSERT INTO memory_cache (id, rules, last_answer) VALUES (1, ?, ?)", &code);
    if (code != SQLITE_OK)
        return code;
    sqlite3_bind_int(cache.get(), 1, memoryRulesVersion);
    sqlite3_bind_int64(cache.get(), 2, lastAnswer);
    code = sqlite3_step(cache.get());
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Writes the mastery in place of the file's, within the write transaction
// that is open.
int storeMastery(sqlite3* db, const RuleMastery& mastery, sqlite3_int64 lastAnswer)
{
    int code = SQLITE_OK;
    for (const char* sql : {"DELETE FROM rule_sides", "DELETE FROM rule_right_first", "DELETE FROM rule_cache"}) {
        if ((code = exec(db, sql)) != SQLITE_OK)
            return code;
    }
    const StoredMastery stored = mastery.stored();
    const Statement side = prepare(db,
                                   "INSERT INTO rule_sides (rule, side, known, last_at, attempts, mistakes)"
                                   " VALUES (?, ?, ?, ?, ?, ?)",
                                   &code);
    if (code != SQLITE_OK)
        return code;
    for (const StoredRuleSide& each : stored.sides) {
        sqlite3_stmt* insert = side.get();
        const QByteArray key = each.rule.toLatin1();
        sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, each.side);
        sqlite3_bind_double(insert, 3, each.known);
        sqlite3_bind_int64(insert, 4, each.lastAt);
        sqlite3_bind_int(insert, 5, each.attempts);
        sqlite3_bind_int(insert, 6, each.mistakes);
        if ((code = sqlite3_step(insert)) != SQLITE_DONE)
            return code;
        sqlite3_reset(insert);
    }
    const Statement item = prepare(db, "INSERT INTO rule_right_first (kind, item, person) VALUES (?, ?, ?)", &code);
    if (code != SQLITE_OK)
        return code;
    for (const RecordItem& each : stored.rightFirst) {
        sqlite3_stmt* insert = item.get();
        sqlite3_bind_text(insert, 1, itemKinds[int(each.kind)], -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, each.index);
        sqlite3_bind_int(insert, 3, each.person);
        if ((code = sqlite3_step(insert)) != SQLITE_DONE)
            return code;
        sqlite3_reset(insert);
    }
    const Statement cache =
        prepare(db, "INSERT INTO rule_cache (id, rules, lesson, last_answer) VALUES (1, ?, ?, ?)", &code);
    if (code != SQLITE_OK)
        return code;
    sqlite3_bind_int(cache.get(), 1, ruleMasteryVersion);
    sqlite3_bind_int64(cache.get(), 2, mastery.rules().fingerprint());
    sqlite3_bind_int64(cache.get(), 3, lastAnswer);
    code = sqlite3_step(cache.get());
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

} // namespace

namespace {

// A cache brought up to date from every answer: how it folds the answers
// read without the write lock, how it folds each answer written since, and
// how it is stored in place of the file's, under the write lock.
struct CacheWork {
    std::function<void(const StoredAnswers&)> fold;
    std::function<void(const StoredAnswer&)> foldOne;
    std::function<int(sqlite3*, sqlite3_int64 lastAnswer)> store;
};

// Reads every answer of `reading` without holding the write lock, so that
// the program's own answers are written meanwhile without waiting, folds
// them, and stores the cache in one short transaction, with the answers
// that came in meanwhile folded in too. SQLite's result code; `folded`
// says whether every answer was read and folded, `stored` whether the cache
// is in the file (never for a file read as it is).
int refreshCache(sqlite3* db, const QString& file, const AnswerReading& reading, const CacheWork& cache,
                 bool* folded, bool* stored)
{
    *folded = *stored = false;
    int code = SQLITE_OK;
    const StoredAnswers answers = readAnswers(file, reading, &code);
    if (code != SQLITE_OK)
        return code;
    cache.fold(answers);
    *folded = true;
    qint64 latest = reading.bounds.earliest;
    for (const std::vector<StoredAnswer>& part : answers) {
        if (!part.empty())
            latest = part.back().answeredAt;
    }
    if (reading.immutable || exec(db, "BEGIN IMMEDIATE") != SQLITE_OK)
        return sqlite3_extended_errcode(db);
    {
        const Statement tail = prepare(
            db, (QByteArray(columnsFor(reading.rules)) + "WHERE id > ? ORDER BY id").constData(), &code);
        JournalReader journal(db, reading.rules, reading.upTo, std::numeric_limits<sqlite3_int64>::max());
        if (code == SQLITE_OK)
            code = journal.code();
        if (code == SQLITE_OK) {
            sqlite3_bind_int64(tail.get(), 1, reading.upTo);
            StoredAnswer answer;
            while ((code = sqlite3_step(tail.get())) == SQLITE_ROW) {
                if (!readAnswer(tail.get(), reading.bounds, reading.rules ? &journal : nullptr, &answer))
                    continue;
                latest = answer.answeredAt = countedAt(answer.answeredAt, latest, reading.now);
                cache.foldOne(answer);
            }
            code = code == SQLITE_DONE ? SQLITE_OK : code;
        }
    }
    CacheHeader now;
    if (code == SQLITE_OK)
        code = readCacheHeader(db, false, &now);
    if (code == SQLITE_OK)
        code = cache.store(db, now.lastAnswer);
    if (code == SQLITE_OK)
        code = exec(db, "COMMIT");
    if (code != SQLITE_OK) {
        code = sqlite3_extended_errcode(db);
        exec(db, "ROLLBACK");
        return code;
    }
    *stored = true;
    return SQLITE_OK;
}

} // namespace

StatesOutcome workOutStates(const StatesWork& work)
{
    StatesOutcome outcome;
    const Connection connection = openFile(work.file.toUtf8(), SQLITE_OPEN_READWRITE, &outcome.code, work.readOnly, work.stop);
    if (outcome.code != SQLITE_OK)
        return outcome;
    CacheHeader header;
    if ((outcome.code = readCacheHeader(connection.get(), false, &header)) != SQLITE_OK)
        return outcome;
    if (!work.anew && header.rules == memoryRulesVersion && header.folded == header.lastAnswer)
        return outcome;
    ReviewSchedule schedule(work.targetRecall, MemoryModel(), work.days);
    QHash<qint64, RunReview> runs;
    const CacheWork cache{
        [&](const StoredAnswers& answers) { foldAnswers(answers, &schedule, &runs); },
        [&](const StoredAnswer& answer) {
            if (schedule.answer(answer.item, answer.run, answer.right, answer.answeredAt).wasDue) {
                ++runs[answer.run].due;
                runs[answer.run].recalled += answer.right ? 1 : 0;
            }
        },
        [&](sqlite3* db, sqlite3_int64 lastAnswer) { return storeStates(db, schedule, runs, lastAnswer); }};
    const AnswerReading reading{TimeBounds::forRecord(header.firstRunStart, work.now), work.now, header.lastAnswer,
                                work.readOnly, nullptr};
    outcome.code = refreshCache(connection.get(), work.file, reading, cache, &outcome.workedOut, &outcome.stored);
    if (outcome.workedOut)
        outcome.states = schedule.items();
    return outcome;
}

namespace {

// Runs `statements` in one write transaction; SQLite's result code.
int writeInOneTransaction(sqlite3* db, const QStringList& statements)
{
    int code = exec(db, "BEGIN IMMEDIATE");
    for (qsizetype i = 0; code == SQLITE_OK && i < statements.size(); ++i)
        code = exec(db, statements.at(i).toUtf8().constData());
    if (code == SQLITE_OK)
        code = exec(db, "COMMIT");
    if (code != SQLITE_OK) {
        code = sqlite3_extended_errcode(db);
        exec(db, "ROLLBACK");
    }
    return code;
}

void foldMastery(sqlite3* db, const MasteryWork& work, MasteryOutcome* outcome)
{
    CacheHeader header;
    if ((outcome->code = readCacheHeader(db, true, &header)) != SQLITE_OK)
        return;
    const RuleTable& rules = *work.rules;
    if (!work.anew && header.masteryRules == ruleMasteryVersion && header.lesson == rules.fingerprint()
        && header.masteryFolded == header.lastAnswer)
        return;
    RuleMastery mastery(rules);
    MasteryFold fold(&mastery);
    const CacheWork cache{[&](const StoredAnswers& answers) { fold.add(answers); },
                          [&](const StoredAnswer& answer) { fold.add(answer); },
                          [&](sqlite3* into, sqlite3_int64 lastAnswer) { return storeMastery(into, mastery, lastAnswer); }};
    const AnswerReading reading{TimeBounds::forRecord(header.firstRunStart, work.now), work.now, header.lastAnswer,
                                work.readOnly, &rules};
    outcome->code = refreshCache(db, work.file, reading, cache, &outcome->workedOut, &outcome->stored);
    if (outcome->workedOut)
        outcome->mastery = mastery.stored();
}

} // namespace

MasteryOutcome workOutMastery(const MasteryWork& work)
{
    MasteryOutcome outcome;
    const Connection connection = openFile(work.file.toUtf8(), SQLITE_OPEN_READWRITE, &outcome.code, work.readOnly, work.stop);
    if (outcome.code != SQLITE_OK)
        return outcome;
    // What the file lacks beside the mastery; the mastery is worked out
    // whether or not that could be written (the history makes do without).
    const int caughtUp = work.catchUp.isEmpty() || work.readOnly
                             ? SQLITE_OK
                             : writeInOneTransaction(connection.get(), work.catchUp);
    if (work.rules)
        foldMastery(connection.get(), work, &outcome);
    if (outcome.code == SQLITE_OK)
        outcome.code = caughtUp;
    return outcome;
}

} // namespace brelo
