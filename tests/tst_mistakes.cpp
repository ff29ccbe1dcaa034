// The kind of a wrong answer, and the result of a run.

#include "input/mistake.h"
#include "input/runrecord.h"
#include "kit/durationtext.h"

#include <QTest>

using namespace brelo;
using namespace Qt::StringLiterals;

// Checks the verdict on a wrong answer, the stripping of accents, the summary of a practice run
// and the wording of durations. Apart from nearestAcceptedFormDecides, each test reads rows of
// input and expected text from its own table. A run is written as short event texts, which play
// turns into calls on a RunRecord between its start and its finish; the two summaries are then
// read from that record. Expected texts are compared whole, so a change of wording in the tested
// code has to be repeated here.
class TestMistakes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its table by name: kindOfMistake_data fills the rows, then
    // kindOfMistake runs once for each. Renaming one of the two alone breaks the pair.
    void kindOfMistake_data();
    void kindOfMistake();
    void nearestAcceptedFormDecides();
    void accentsComeOff_data();
    void accentsComeOff();
    void resultOfRun_data();
    void resultOfRun();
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

    // This is also one wrong letter, a for á, so the accent verdict has to win over the more
    // general "One letter is wrong".
    QTest::newRow("no accent on á") << "kanalam" << QStringList{"kanálam"} << accents;
    QTest::newRow("ö for ő") << u"id\u00F6m"_qs << QStringList{u"id\u0151m"_qs} << accents;
    QTest::newRow("ü for ű") << u"g\u00FCmolcs"_qs << QStringList{u"g\u0171molcs"_qs} << accents;
    QTest::newRow("u for Ű") << "Ur" << QStringList{u"\u0170r"_qs} << accents;
    QTest::newRow("accent too many") << u"ablak\u00F3m"_qs << QStringList{"ablakom"} << accents;
    // A and a differ in one place too; as with accents, the narrower verdict has to come before
    // the count of wrong letters.
    QTest::newRow("capital at the start") << "Ablakom" << QStringList{"ablakom"} << letterCase;
    QTest::newRow("Ő against ő") << u"\u0150z"_qs << QStringList{u"\u0151z"_qs} << letterCase;
    // The answer is one character longer than the accepted form, yet the verdict must name the
    // blank and not a letter too many. The next row is the reverse: one character short, but no
    // letter is missing.
    QTest::newRow("blank inside") << "ablak om" << QStringList{"ablakom"} << blanks;
    QTest::newRow("blank missing") << "leakar menni" << QStringList{"le akar menni"} << blanks;
    QTest::newRow("letter missing") << "ablakm" << QStringList{"ablakom"} << missing;
    QTest::newRow("letter too many") << "ablakomm" << QStringList{"ablakom"} << extra;
    QTest::newRow("letter wrong") << "ablakod" << QStringList{"ablakom"} << wrongLetter;
    // Only ü is missing. Accented letters must count as one character each, and the ű that both
    // words share must not turn this into an accent mistake.
    QTest::newRow("letter missing beside ű") << u"tkr\u0171m"_qs << QStringList{u"t\u00FCkr\u0171m"_qs} << missing;
    // Two places differ, a for o and t for m, which is more than the one-letter verdicts cover.
    QTest::newRow("two letters wrong") << "ablakat" << QStringList{"ablakom"} << other;
    QTest::newRow("empty answer") << "" << QStringList{"ablakom"} << other;
    // Neither ignoring case nor ignoring accents alone makes the words equal, so the general
    // verdict is left.
    QTest::newRow("accents and case together") << u"Ablak\u00F3m"_qs << QStringList{"ablakom"} << other;
}

void TestMistakes::kindOfMistake()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, accepted);
    QFETCH(QString, kind);
    // Form C joins a letter and a separate combining accent into one character. Without it, such
    // an ó would count as two characters against the accepted form.
    QCOMPARE(mistakeKind(answer.normalized(QString::NormalizationForm_C), accepted), kind);
}

void TestMistakes::nearestAcceptedFormDecides()
{
    // "fotelom" and "fotelem" are both right for person 1: "fotelam" is one
    // letter away from the first, so the verdict is about that one.
    const QStringList fotel{QStringLiteral("fotelom"), QStringLiteral("fotelem")};
    // The trailing blank puts the answer one edit from "fotelem" and two from "fotelom", so
    // nearness must win over the order of the list.
    QCOMPARE(closestForm(QStringLiteral("fotelem "), fotel), QStringLiteral("fotelem"));
    QCOMPARE(mistakeKind(QStringLiteral("fotelam"), fotel), QStringLiteral("One letter is wrong"));
    // Against "fotelom" two letters would differ and the verdict would be the general one; the
    // case verdict appears only if "fotelem" is chosen.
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

namespace {

// The events of a run, one a text: "r 3" a right answer to entry 3, "w 3
// kanál" a wrong one to entry 3 named kanál, "p 3 kanál" its solution shown.
void play(RunRecord& record, const QStringList& events)
{
    for (const QString& event : events) {
        // Events are cut at blanks, so a name must be a single word. value() gives an empty text
        // for a part that is absent, which lets "r 3" go without a name.
        const QStringList parts = event.split(u' ');
        const int entry = parts.value(1).toInt();
        // Whatever is neither "r" nor "w" counts as a solution shown, a mistyped event letter
        // included.
        if (parts.first() == u"r")
            record.right(entry);
        else if (parts.first() == u"w")
            record.wrong(entry, parts.value(2));
        else
            record.peeked(entry, parts.value(2));
    }
}

// `count` entries from `first` on, each answered right at once.
QStringList rightAnswers(int first, int count)
{
    QStringList events;
    // The end is exclusive: rightAnswers(5, 7) gives "r 5" to "r 11".
    for (int entry = first; entry < first + count; ++entry)
        events.append(QStringLiteral("r %1").arg(entry));
    return events;
}

} // namespace

void TestMistakes::resultOfRun_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("fullResult");

    // Missed items come back later and are answered right at last: each is
    // missed, however many answers the run took.
    QTest::newRow("3 of 59 nouns missed")
        << rightAnswers(0, 56)
               + QStringList{"w 56 kanál", "r 56", "w 57 tükör", "w 57 tükör", "r 57", "w 58 kert", "r 58", "r 56",
                             "w 57 tükör", "r 57", "r 57", "r 58"}
        << "nouns"
        << u"56 of 59 nouns right at the first attempt (95 %) · 4 min 12 s · missed: tükör, kanál, kert"_qs
        << u"Run complete. Right at the first attempt: 56 of 59 nouns (95 %). Time: 4 min 12 s. "
           u"Missed: tükör, kanál and kert."_qs;
    // Entries 2, 3 and 4 are missed three, two and three times, so 9 of 12 remain, 75 %. Names are
    // sorted by misses, most first, which puts hazamegy before telefonál; lemegy and hazamegy tie
    // and keep the order of the run.
    QTest::newRow("3 of 12 sentences missed, with many tries")
        << rightAnswers(0, 2)
               + QStringList{"w 2 lemegy", "w 2 lemegy", "w 2 lemegy", "r 2", "w 3 telefonál", "w 3 telefonál",
                             "r 3", "w 4 hazamegy", "w 4 hazamegy", "w 4 hazamegy", "r 4"}
               + rightAnswers(5, 7)
        << "sentences"
        << u"9 of 12 sentences right at the first attempt (75 %) · 4 min 12 s · missed: lemegy, hazamegy, "
           u"telefonál"_qs
        << u"Run complete. Right at the first attempt: 9 of 12 sentences (75 %). Time: 4 min 12 s. "
           u"Missed: lemegy, hazamegy and telefonál."_qs;
    // A solution shown before the right answer: the item was not known.
    QTest::newRow("solutions shown")
        << QStringList{"r 0", "w 1 fiók", "r 1", "p 2 szék", "r 2", "p 1 fiók", "r 1", "r 3"} << "nouns"
        << u"2 of 4 nouns right at the first attempt (50 %) · 4 min 12 s · missed: fiók, szék"_qs
        << u"Run complete. Right at the first attempt: 2 of 4 nouns (50 %). Time: 4 min 12 s. "
           u"Missed: fiók and szék."_qs;
    // Seven items are missed but five are named, and the rest become "2 more". g comes last in the
    // run but leads with two misses. Only entry 7 is right at first: 1 of 8 is 12.5 %, rounded up
    // to 13.
    QTest::newRow("more missed than named")
        << QStringList{"w 0 a", "w 1 b", "w 2 c", "w 3 d", "w 4 e", "w 5 f", "w 6 g", "w 6 g"} + rightAnswers(0, 8)
        << "verbs"
        << u"1 of 8 verbs right at the first attempt (13 %) · 4 min 12 s · missed: g, a, b, c, d and 2 more"_qs
        << u"Run complete. Right at the first attempt: 1 of 8 verbs (13 %). Time: 4 min 12 s. "
           u"Missed: g, a, b, c, d and 2 more."_qs;
    QTest::newRow("nothing missed") << rightAnswers(0, 18) << "verbs"
                                    << u"18 of 18 verbs right at the first attempt (100 %) · 4 min 12 s"_qs
                                    << u"Run complete. Right at the first attempt: 18 of 18 verbs (100 %). "
                                       u"Time: 4 min 12 s. No item was missed."_qs;
    // The word follows the total, not the number right: 0 of 1 gives "sentence", although
    // "sentences" is passed in.
    QTest::newRow("one sentence") << QStringList{"w 0 telefonál", "r 0"} << "sentences"
                                  << u"0 of 1 sentence right at the first attempt (0 %) · 4 min 12 s · "
                                     u"missed: telefonál"_qs
                                  << u"Run complete. Right at the first attempt: 0 of 1 sentence (0 %). "
                                     u"Time: 4 min 12 s. Missed: telefonál."_qs;
}

void TestMistakes::resultOfRun()
{
    QFETCH(QStringList, events);
    QFETCH(QString, items);
    QFETCH(QString, result);
    QFETCH(QString, fullResult);

    RunRecord record;
    record.start(10'000);
    play(record, events);
    // Starting at 10,000 and not at 0 shows that the time is a difference: 252,400 ms is 4 min
    // 12.4 s, written as 4 min 12 s.
    record.finish(10'000 + 252'400);
    QCOMPARE(record.result(items), result);
    QCOMPARE(record.fullResult(items), fullResult);

    // A new start forgets the run before.
    record.start(0);
    QCOMPARE(record.items(), 0);
    QCOMPARE(record.misses(), 0);
    QVERIFY(record.missedMost().isEmpty());
}

void TestMistakes::durations_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // The column holds qint64, and Qt Test demands exactly that type from each row, hence the
    // casts on plain numbers.
    QTest::newRow("under a second") << qint64(400) << "0 s";
    QTest::newRow("seconds, rounded") << qint64(58'600) << "59 s";
    QTest::newRow("minutes") << qint64(252'000) << "4 min 12 s";
    // 3,723,000 ms is 1 h 2 min 3 s; from an hour on, the seconds are dropped.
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
