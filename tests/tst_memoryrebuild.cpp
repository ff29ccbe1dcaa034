// Rebuilding the memory states from every answer of a real record file: a
// record long enough to be read and folded in parts on several threads must
// give exactly what folding its answers one by one gives.

#include "progress/memoryrebuild.h"
#include "progress/sqlitelearningrecord.h"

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
};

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
    const StoredAnswers read = readAnswers(file, &code);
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
    QVERIFY(readAnswers(folder.filePath(QStringLiteral("none.sqlite")), &code).empty());
    QVERIFY(code != 0);
}

QTEST_GUILESS_MAIN(TestMemoryRebuild)
#include "tst_memoryrebuild.moc"
