#pragma once

#include "progress/learningrecord.h"
#include "progress/reviewschedule.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace brelo {

// One stored answer as the review schedule needs it.
struct StoredAnswer {
    qint64 run = 0;
    qint64 answeredAt = 0;
    RecordItem item;
    bool right = false;
};

// Rebuilding the memory states of every item from every stored answer, as
// when a record has none or older ones: a long record (10,000 runs, 750,000
// answers) is read and folded on a few threads at once.

// The answers of a record in parts; one part after the other, in the order
// the answers were written.
using StoredAnswers = std::vector<std::vector<StoredAnswer>>;

// Every answer of the record in `file`, in the order they were written;
// rows of a kind this program does not know are left out. It reads through
// SQLite's own interface, on read-only connections of its own, and a long
// record in parts at once: 750,000 answers come so in a fraction of the
// time QSqlQuery would take. Those connections need the SQLite library that
// Qt's driver uses (the system's, as on Debian). `code` is set to SQLite's
// result code: 0 when every row was read.
StoredAnswers readAnswers(const QString& file, int* code);

// What the answers of one run told of the schedule: how many of the items
// they graded were due, and how many of those were recalled.
struct RunReview {
    int due = 0;
    int recalled = 0;
    friend bool operator==(const RunReview&, const RunReview&) = default;
};

// Folds `answers` into `schedule` (which holds no item yet), and with `runs`
// counts what each run told. A long record is folded on a few threads, each
// taking its share of the items.
void foldAnswers(const StoredAnswers& answers, ReviewSchedule* schedule,
                 QHash<qint64, RunReview>* runs = nullptr);

} // namespace brelo
