// The kind of a wrong answer, and the summary of a run.

#include "input/mistake.h"
#include "input/runrecord.h"
#include "kit/durationtext.h"

#include <QTest>

using namespace brelo;

class TestMistakes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindOfMistake_data();
    void kindOfMistake();
    void nearestAcceptedFormDecides();
    void accentsComeOff_data();
    void accentsComeOff();
    void summaryOfRun();
    void summaryWithoutMisses();
    void missedMostKeepsThreeInOrder();
    void durations_data();
    void durations();
};

void TestMistakes::kindOfMistake_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QString>("kind");

    const QString accents = QStringLiteral("Only the accents differ");
    const QString letterCase = QStringLiteral("Only capital and small letters differ");
    const QString blanks = QStringLiteral("Only the blanks differ");
    const QString missing = QStringLiteral("One letter is missing");
    const QString extra = QStringLiteral("One letter too many");
    const QString wrongLetter = QStringLiteral("One letter is wrong");
    const QString other = QStringLiteral("Check the word again");

    QTest::newRow("no accent on á") << "kanalam" << QStringList{"kanálam"} << accents;
    QTest::newRow("ö for ő") << u"id\u00F6m"_qs << QStringList{u"id\u0151m"_qs} << accents;
    QTest::newRow("ü for ű") << u"g\u00FCmolcs"_qs << QStringList{u"g\u0171molcs"_qs} << accents;
    QTest::newRow("u for Ű") << "Ur" << QStringList{u"\u0170r"_qs} << accents;
    QTest::newRow("accent too many") << u"ablak\u00F3m"_qs << QStringList{"ablakom"} << accents;
    QTest::newRow("capital at the start") << "Ablakom" << QStringList{"ablakom"} << letterCase;
    QTest::newRow("Ő against ő") << u"\u0150z"_qs << QStringList{u"\u0151z"_qs} << letterCase;
    QTest::newRow("blank inside") << "ablak om" << QStringList{"ablakom"} << blanks;
    QTest::newRow("blank missing") << "leakar menni" << QStringList{"le akar menni"} << blanks;
    QTest::newRow("letter missing") << "ablakm" << QStringList{"ablakom"} << missing;
    QTest::newRow("letter too many") << "ablakomm" << QStringList{"ablakom"} << extra;
    QTest::newRow("letter wrong") << "ablakod" << QStringList{"ablakom"} << wrongLetter;
    QTest::newRow("letter missing beside ű") << u"tkr\u0171m"_qs << QStringList{u"t\u00FCkr\u0171m"_qs} << missing;
    QTest::newRow("two letters wrong") << "ablakat" << QStringList{"ablakom"} << other;
    QTest::newRow("empty answer") << "" << QStringList{"ablakom"} << other;
    QTest::newRow("accents and case together") << u"Ablak\u00F3m"_qs << QStringList{"ablakom"} << other;
}

void TestMistakes::kindOfMistake()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, accepted);
    QFETCH(QString, kind);
    QCOMPARE(mistakeKind(answer.normalized(QString::NormalizationForm_C), accepted), kind);
}

void TestMistakes::nearestAcceptedFormDecides()
{
    // "fotelom" and "fotelem" are both right for person 1: "fotelam" is one
    // letter away from the first, so the verdict is about that one.
    const QStringList fotel{QStringLiteral("fotelom"), QStringLiteral("fotelem")};
    QCOMPARE(closestForm(QStringLiteral("fotelem "), fotel), QStringLiteral("fotelem"));
    QCOMPARE(mistakeKind(QStringLiteral("fotelam"), fotel), QStringLiteral("One letter is wrong"));
    QCOMPARE(mistakeKind(QStringLiteral("Fotelem"), fotel), QStringLiteral("Only capital and small letters differ"));
    QCOMPARE(closestForm(QStringLiteral("x"), QStringList()), QString());
    QCOMPARE(mistakeKind(QStringLiteral("x"), QStringList()), QStringLiteral("Check the word again"));
}

void TestMistakes::accentsComeOff_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bare");
    QTest::newRow("small letters") << u"\u00E1\u00E9\u00ED\u00F3\u00F6\u0151\u00FA\u00FC\u0171"_qs << "aeiooouuu";
    QTest::newRow("capitals") << u"\u00C1\u00C9\u00CD\u00D3\u00D6\u0150\u00DA\u00DC\u0170"_qs << "AEIOOOUUU";
    QTest::newRow("plain text stays") << "korán akar 5" << "koran akar 5";
}

void TestMistakes::accentsComeOff()
{
    QFETCH(QString, text);
    QFETCH(QString, bare);
    QCOMPARE(withoutAccents(text), bare);
}

void TestMistakes::summaryOfRun()
{
    RunRecord record;
    record.start(10'000);
    for (int i = 0; i < 57; ++i)
        record.right(true);
    record.wrong(QStringLiteral("kanál"));
    record.wrong(QStringLiteral("tükör"));
    record.wrong(QStringLiteral("kanál"));
    record.right(false);
    record.right(false);
    record.right(true);
    record.right(true);
    record.finish(10'000 + 252'400);

    QCOMPARE(record.answers(), 64);
    QCOMPARE(record.firstAttemptRight(), 59);
    QCOMPARE(record.percent(), 92); // 59 / 64 = 92.2 %
    QCOMPARE(record.summary(true),
             u"92 % right at the first attempt \u00B7 4 min 12 s \u00B7 missed most: kan\u00E1l \u00D72, t\u00FCk\u00F6r \u00D71"_qs);
    QCOMPARE(record.summary(false), u"92 % right at the first attempt \u00B7 4 min 12 s"_qs);
    QCOMPARE(record.fullSummary(true),
             u"Run complete. 59 of 64 answers were right at the first attempt (92 %). Time: 4 min 12 s. "
             u"Missed most: kan\u00E1l \u00D72, t\u00FCk\u00F6r \u00D71."_qs);

    // A new start forgets the previous run.
    record.start(0);
    QCOMPARE(record.answers(), 0);
    QVERIFY(record.missedMost().isEmpty());
}

void TestMistakes::summaryWithoutMisses()
{
    RunRecord record;
    record.start(0);
    for (int i = 0; i < 18; ++i)
        record.right(true);
    record.finish(41'000);
    QCOMPARE(record.percent(), 100);
    QCOMPARE(record.summary(true), u"100 % right at the first attempt \u00B7 41 s"_qs);
    QVERIFY(record.fullSummary(true).endsWith(QStringLiteral("No item was missed.")));
}

void TestMistakes::missedMostKeepsThreeInOrder()
{
    RunRecord record;
    record.start(0);
    for (const char* item : {"a", "b", "c", "d", "d", "c", "e", "d"})
        record.wrong(QString::fromLatin1(item));
    const QList<RunRecord::Missed> most = record.missedMost();
    QCOMPARE(most.size(), 3);
    QCOMPARE(most[0].item, QStringLiteral("d"));
    QCOMPARE(most[0].count, 3);
    QCOMPARE(most[1].item, QStringLiteral("c"));
    QCOMPARE(most[2].item, QStringLiteral("a")); // the earliest of the single misses
}

void TestMistakes::durations_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << qint64(400) << "0 s";
    QTest::newRow("seconds, rounded") << qint64(58'600) << "59 s";
    QTest::newRow("minutes") << qint64(252'000) << "4 min 12 s";
    QTest::newRow("hours") << qint64(3'723'000) << "1 h 2 min";
}

void TestMistakes::durations()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(durationText(ms), text);
}

QTEST_GUILESS_MAIN(TestMistakes)
#include "tst_mistakes.moc"
