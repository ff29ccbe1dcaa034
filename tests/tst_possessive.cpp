// The noun table, the possessive form builder, the builder procedures of the
// drill state, the random person and the person pictures.

#include <QImage>
#include <QMap>
#include <QSet>
#include <QtTest>

#include "kit/randomsource.h"
#include "resources/pictures.h"
#include "wordform/nouns.h"
#include "wordform/wordformstate.h"

using namespace brelo::wordform;

// Checks the noun table and the code that builds Hungarian possessive forms from it, then the same
// building done through a WordFormState, the random draws and the person pictures. Qt Test runs a
// slot once per row of the matching _data slot, and a failed check ends only the current run. The
// table rows pin hand-written words, while the loops over nounCount hold every noun to the general
// rules. buildPossessive is itself checked against written forms, so the state procedures can then
// be compared with it. Each slot makes its own state and random source, so none depends on another
// having run.
class TestPossessive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classes_data();
    void classes();
    void everyIndexHasOneClass();
    void standardSetHasNoClass8();
    void outsideTheTable_data();
    void outsideTheTable();
    void nounTableText();

    void lengthened_data();
    void lengthened();
    void possessiveForms_data();
    void possessiveForms();
    void stemRulesForEveryNoun();

    void acceptedForms_data();
    void acceptedForms();
    void acceptedFormsStartWithExpectedAnswer();
    void compounds_data();
    void compounds();
    void everyCompoundIsItsParts();
    void duplicatedNouns_data();
    void duplicatedNouns();

    void fnlistaFillsAndRestores();
    void builderProceduresAgreeWithBuildPossessive();
    void builderProceduresOutsideTheList_data();
    void builderProceduresOutsideTheList();
    void szemDrawsEveryPerson();
    void betweenStaysInRange_data();
    void betweenStaysInRange();

    void personPictures_data();
    void personPictures();
    void personPicturesDiffer();
};

// ---------------------------------------------------------------- classes

void TestPossessive::classes_data()
{
    QTest::addColumn<int>("suffixClass");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("triple");

    // The sizes add up to 155, the length of the whole table, so moving a noun from one class to
    // another breaks two rows at once: one class becomes too small and the other too large.
    QTest::newRow("1 om/od/a") << 1 << 25 << QStringList{"om", "od", "a"};
    QTest::newRow("2 om/od/ja") << 2 << 21 << QStringList{"om", "od", "ja"};
    QTest::newRow("3 am/ad/a") << 3 << 13 << QStringList{"am", "ad", "a"};
    QTest::newRow("4 am/ad/ja") << 4 << 3 << QStringList{"am", "ad", "ja"};
    QTest::newRow("5 em/ed/e") << 5 << 34 << QStringList{"em", "ed", "e"};
    QTest::newRow("6 em/ed/je") << 6 << 4 << QStringList{"em", "ed", "je"};
    QTest::newRow("7 öm/öd/e") << 7 << 3 << QStringList{"öm", "öd", "e"};
    QTest::newRow("8 öm/öd/je") << 8 << 2 << QStringList{"öm", "öd", "je"};
    QTest::newRow("9 m/d/ja") << 9 << 34 << QStringList{"m", "d", "ja"};
    QTest::newRow("10 m/d/je") << 10 << 16 << QStringList{"m", "d", "je"};
}

// Each class holds as many nouns as the lesson lists, and every noun of the
// class gets the class's three suffixes.
void TestPossessive::classes()
{
    QFETCH(int, suffixClass);
    QFETCH(int, size);
    QFETCH(QStringList, triple);

    int members = 0;
    for (int i = 0; i < nounCount; ++i) {
        // The fetched column is a local variable named suffixClass, which hides the function of
        // the same name, so the call has to be qualified.
        if (brelo::wordform::suffixClass(i) != suffixClass)
            continue;
        ++members;
        const Suffixes s = suffixes(i);
        // The suffixes are checked by field here and through forPerson below, so the two ways of
        // reading them cannot drift apart. Persons count from 1 and the list from 0, hence person
        // - 1.
        QCOMPARE(QStringList({s.person1, s.person2, s.person3}), triple);
        for (int person = 1; person <= 3; ++person)
            QCOMPARE(s.forPerson(person), triple.at(person - 1));
    }
    QCOMPARE(members, size);
}

// A class outside 1 to 10 would be skipped silently by classes(), which looks for one class at a
// time. This loop names the index of such a noun.
void TestPossessive::everyIndexHasOneClass()
{
    int total = 0;
    for (int i = 0; i < nounCount; ++i) {
        const int c = suffixClass(i);
        QVERIFY2(c >= 1 && c <= 10, qPrintable(QString("index %1 has class %2").arg(i).arg(c)));
        ++total;
    }
    // The total equals nounCount once the loop is through, so this line fixes the table length at
    // 155. The row 155 used as the first index outside the table relies on it.
    QCOMPARE(total, 155);
}

// The standard set is the first standardNounCount entries of the table, so the order of the nouns
// matters: a class 8 noun placed among them fails here.
void TestPossessive::standardSetHasNoClass8()
{
    QSet<int> seen;
    for (int i = 0; i < standardNounCount; ++i) {
        QVERIFY2(suffixClass(i) != 8, qPrintable(QString("index %1").arg(i)));
        seen.insert(suffixClass(i));
    }
    // Apart from class 8, the standard set has nouns of every class.
    QCOMPARE(seen, QSet<int>({1, 2, 3, 4, 5, 6, 7, 9, 10}));
    // These two are the whole of class 8, since classes() expects that class to have two members.
    // The standard set must therefore end before index 115.
    QCOMPARE(suffixClass(115), 8);
    QCOMPARE(suffixClass(116), 8);
}

// The rows take the index just below the first noun, the one just after the last, 154, and one far
// beyond it.
void TestPossessive::outsideTheTable_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("155") << 155;
    QTest::newRow("1000") << 1000;
}

// An index without a noun is answered with empty strings and class 0, never with a neighbouring
// noun. Class 0 lies outside the valid range 1 to 10, so callers can tell it from a real class.
void TestPossessive::outsideTheTable()
{
    QFETCH(int, index);
    QVERIFY(noun(index).isEmpty());
    QCOMPARE(suffixClass(index), 0);
    const Suffixes s = suffixes(index);
    QVERIFY(s.person1.isEmpty() && s.person2.isEmpty() && s.person3.isEmpty());
    for (int person = 1; person <= 3; ++person) {
        QVERIFY(changedStem(index, person).isEmpty());
        QVERIFY(buildPossessive(index, person).expectedAnswer.isEmpty());
    }
}

// Typing errors in the table would show up as wrong answers in the drill, so each word must be
// non-empty, in lower case and free of spaces, with the position in the message when it is not.
void TestPossessive::nounTableText()
{
    // Maps each word to its positions. The indices are appended in rising order, so the lists can
    // be compared directly with pairs such as 30, 108.
    QMap<QString, QList<int>> where;
    for (int i = 0; i < nounCount; ++i) {
        const QString word = noun(i);
        const QString at = QString("index %1: \"%2\"").arg(i).arg(word);
        QVERIFY2(!word.isEmpty(), qPrintable(at));
        QVERIFY2(word == word.toLower(), qPrintable(at));
        QVERIFY2(word.trimmed() == word && !word.contains(u' '), qPrintable(at));
        // ő and ű carry the double acute accent, never the tilde or circumflex.
        for (QChar wrong : {u'õ', u'û', u'Õ', u'Û'})
            QVERIFY2(!word.contains(wrong), qPrintable(at));
        where[word].append(i);
    }
    // The first and last words and one in between anchor the positions. Other tests here address
    // nouns by number, so inserting a word in the middle of the table shifts what they refer to.
    QCOMPARE(noun(0), QString("ablak"));
    QCOMPARE(noun(58), QString("villa"));
    QCOMPARE(noun(154), QString("zene"));

    // Only three nouns stand twice.
    QMap<QString, QList<int>> repeated;
    for (auto it = where.cbegin(); it != where.cend(); ++it) {
        if (it.value().size() > 1)
            repeated.insert(it.key(), it.value());
    }
    // The whole map is compared, so a new accidental duplicate fails just as a missing one does.
    // With three words standing twice, the 155 entries hold 152 different words.
    const QMap<QString, QList<int>> expected{
        {"cím", {30, 108}}, {"üveg", {42, 110}}, {"utca", {57, 148}}};
    QCOMPARE(repeated, expected);
}

// ---------------------------------------------------------------- forms

void TestPossessive::lengthened_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    QTest::newRow("final a") << "szoba" << "szobá";
    QTest::newRow("final e") << "lecke" << "lecké";
    QTest::newRow("tea") << "tea" << "teá";
    QTest::newRow("only the last letter") << "szálloda" << "szállodá";
    // A one-letter word is the shortest that can change: nothing remains in front of the replaced
    // letter.
    QTest::newRow("a alone") << "a" << "á";
    QTest::newRow("e alone") << "e" << "é";
    QTest::newRow("é stays") << "kávé" << "kávé";
    // A word already lengthened comes back unchanged, so applying the function twice gives the
    // same result as applying it once.
    QTest::newRow("á stays") << "anyá" << "anyá";
    QTest::newRow("i stays") << "taxi" << "taxi";
    QTest::newRow("ó stays") << "autó" << "autó";
    QTest::newRow("ő stays") << "cipő" << "cipő";
    QTest::newRow("consonant stays") << "ablak" << "ablak";
    QTest::newRow("a inside stays") << "asztal" << "asztal";
    QTest::newRow("empty") << "" << "";
}

// The slot has the same name as the function under test and hides it inside the class, so the call
// names the namespace.
void TestPossessive::lengthened()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QCOMPARE(brelo::wordform::lengthened(word), expected);
}

void TestPossessive::possessiveForms_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("forms"); // persons 1, 2, 3

    // One noun per class.
    QTest::newRow("class 1") << 0 << "ablak" << QStringList{"ablakom", "ablakod", "ablaka"};
    QTest::newRow("class 2") << 13 << "bank" << QStringList{"bankom", "bankod", "bankja"};
    QTest::newRow("class 3") << 21 << "ágy" << QStringList{"ágyam", "ágyad", "ágya"};
    QTest::newRow("class 4") << 90 << "fürdőkád" << QStringList{"fürdőkádam", "fürdőkádad", "fürdőkádja"};
    QTest::newRow("class 5") << 30 << "cím" << QStringList{"címem", "címed", "címe"};
    QTest::newRow("class 6") << 44 << "kert" << QStringList{"kertem", "kerted", "kertje"};
    QTest::newRow("class 7") << 114 << "gyümölcs" << QStringList{"gyümölcsöm", "gyümölcsöd", "gyümölcse"};
    QTest::newRow("class 8") << 115 << "sofőr" << QStringList{"sofőröm", "sofőröd", "sofőrje"};
    QTest::newRow("class 9") << 117 << "folyó" << QStringList{"folyóm", "folyód", "folyója"};
    QTest::newRow("class 10") << 49 << "cipő" << QStringList{"cipőm", "cipőd", "cipője"};

    // Final a or e lengthened for every person.
    QTest::newRow("szoba") << 55 << "szoba" << QStringList{"szobám", "szobád", "szobája"};
    QTest::newRow("tea") << 56 << "tea" << QStringList{"teám", "teád", "teája"};
    QTest::newRow("lecke") << 152 << "lecke" << QStringList{"leckém", "leckéd", "leckéje"};
    QTest::newRow("zene") << 154 << "zene" << QStringList{"zeném", "zenéd", "zenéje"};

    // Any other final letter untouched.
    QTest::newRow("kávé") << 120 << "kávé" << QStringList{"kávém", "kávéd", "kávéja"};
    QTest::newRow("taxi") << 119 << "taxi" << QStringList{"taxim", "taxid", "taxija"};
    QTest::newRow("bicikli") << 137 << "bicikli" << QStringList{"biciklim", "biciklid", "biciklije"};
    QTest::newRow("autó") << 47 << "autó" << QStringList{"autóm", "autód", "autója"};

    // A stem change wins over the lengthening.
    QTest::newRow("anya") << 151 << "anya" << QStringList{"anyám", "anyád", "anyja"};

    // Stems that depend on the person.
    QTest::newRow("híd") << 29 << "híd" << QStringList{"hidam", "hidad", "hídja"};
    QTest::newRow("ajtó") << 48 << "ajtó" << QStringList{"ajtóm", "ajtód", "ajtaja"};
    QTest::newRow("idő") << 50 << "idő" << QStringList{"időm", "időd", "ideje"};
    QTest::newRow("út") << 89 << "út" << QStringList{"utam", "utad", "útja"};

    // Stems that drop or shorten a vowel for every person.
    QTest::newRow("gyomor") << 7 << "gyomor" << QStringList{"gyomrom", "gyomrod", "gyomra"};
    QTest::newRow("torok") << 12 << "torok" << QStringList{"torkom", "torkod", "torka"};
    QTest::newRow("kanál") << 25 << "kanál" << QStringList{"kanalam", "kanalad", "kanala"};
    QTest::newRow("pohár") << 27 << "pohár" << QStringList{"poharam", "poharad", "pohara"};
    QTest::newRow("név") << 34 << "név" << QStringList{"nevem", "neved", "neve"};
    QTest::newRow("kéz") << 37 << "kéz" << QStringList{"kezem", "kezed", "keze"};
    QTest::newRow("levél") << 39 << "levél" << QStringList{"levelem", "leveled", "levele"};
    QTest::newRow("tükör") << 46 << "tükör" << QStringList{"tükröm", "tükröd", "tükre"};
    QTest::newRow("dolog") << 70 << "dolog" << QStringList{"dolgom", "dolgod", "dolga"};
    QTest::newRow("étterem") << 92 << "étterem" << QStringList{"éttermem", "éttermed", "étterme"};
    QTest::newRow("tér") << 99 << "tér" << QStringList{"terem", "tered", "tere"};
    QTest::newRow("terem") << 100 << "terem" << QStringList{"termem", "termed", "terme"};
    QTest::newRow("víz") << 102 << "víz" << QStringList{"vizem", "vized", "vize"};

    // Nouns with a second accepted form: the builder makes the first one.
    QTest::newRow("fotel") << 15 << "fotel" << QStringList{"fotelom", "fotelod", "fotelja"};
    QTest::newRow("virág") << 81 << "virág" << QStringList{"virágom", "virágod", "virágja"};
    QTest::newRow("pulóver") << 101 << "pulóver" << QStringList{"pulóverem", "pulóvered", "pulóvere"};
}

void TestPossessive::possessiveForms()
{
    QFETCH(int, index);
    QFETCH(QString, word);
    QFETCH(QStringList, forms);

    // Confirms that the index still points at the intended noun, so a shifted table is reported as
    // such and not as a wrong form.
    QCOMPARE(noun(index), word);
    for (int person = 1; person <= 3; ++person) {
        const Possessive form = buildPossessive(index, person);
        QCOMPARE(form.expectedAnswer, forms.at(person - 1));
        // The parts must join to the answer with nothing between them, and the stem must be the
        // one stemFor gives. A right answer put together from wrong parts would fail here.
        QCOMPARE(form.stem + form.chosenSuffix, form.expectedAnswer);
        QCOMPARE(form.stem, stemFor(index, person));
    }
}

// For every noun: persons 1 and 2 share one stem; without a stem change the
// stem is the lengthened noun and never ends in a short a or e; the answer
// is the stem followed by the class's suffix for the person.
void TestPossessive::stemRulesForEveryNoun()
{
    // Both sets hold noun indices, so a noun whose stem changes for all three persons still counts
    // once.
    QSet<int> changed, personDependent;
    for (int i = 0; i < nounCount; ++i) {
        QCOMPARE(stemFor(i, 1), stemFor(i, 2));
        for (int person = 1; person <= 3; ++person) {
            const QString at = QString("index %1 person %2").arg(i).arg(person);
            const QString stem = stemFor(i, person);
            // An empty changedStem means that the noun has no special stem for this person, and
            // the lengthening rule applies. A special stem is used as it stands and may end in a
            // short vowel, as ajta and ide do.
            if (changedStem(i, person).isEmpty()) {
                QVERIFY2(stem == brelo::wordform::lengthened(noun(i)), qPrintable(at));
                QVERIFY2(!stem.endsWith(u'a') && !stem.endsWith(u'e'), qPrintable(at));
            } else {
                QVERIFY2(stem == changedStem(i, person), qPrintable(at));
                changed.insert(i);
            }
            const Possessive form = buildPossessive(i, person);
            QVERIFY2(form.chosenSuffix == suffixes(i).forPerson(person), qPrintable(at));
            QVERIFY2(form.expectedAnswer == stem + suffixes(i).forPerson(person), qPrintable(at));
        }
        // Comparing person 1 with person 3 is enough, since persons 1 and 2 were shown above to
        // share their stem.
        if (stemFor(i, 1) != stemFor(i, 3))
            personDependent.insert(i);
    }
    QCOMPARE(changed.size(), 18);
    QCOMPARE(personDependent, QSet<int>({29, 48, 50, 89, 151}));
    // Noun 7, gyomor, has a changed stem for persons 1 to 3, so an empty result for 0 and 4 can
    // come only from the person being out of range.
    QVERIFY(changedStem(7, 0).isEmpty());
    QVERIFY(changedStem(7, 4).isEmpty());
}

void TestPossessive::acceptedForms_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<QStringList>("forms");

    // Second forms belong to a noun and person together: fotel has one for each person, while
    // virág, pulóver and ajtó have one for person 3 alone. The order counts, with the builder's
    // own form first.
    QTest::newRow("fotel 1") << 15 << 1 << QStringList{"fotelom", "fotelem"};
    QTest::newRow("fotel 2") << 15 << 2 << QStringList{"fotelod", "foteled"};
    QTest::newRow("fotel 3") << 15 << 3 << QStringList{"fotelja", "fotelje"};
    QTest::newRow("virág 1") << 81 << 1 << QStringList{"virágom"};
    QTest::newRow("virág 2") << 81 << 2 << QStringList{"virágod"};
    QTest::newRow("virág 3") << 81 << 3 << QStringList{"virágja", "virága"};
    QTest::newRow("pulóver 1") << 101 << 1 << QStringList{"pulóverem"};
    QTest::newRow("pulóver 2") << 101 << 2 << QStringList{"pulóvered"};
    QTest::newRow("pulóver 3") << 101 << 3 << QStringList{"pulóvere", "pulóverje"};
    QTest::newRow("ajtó 1") << 48 << 1 << QStringList{"ajtóm"};
    QTest::newRow("ajtó 3") << 48 << 3 << QStringList{"ajtaja", "ajtója"};
    QTest::newRow("ablak 1") << 0 << 1 << QStringList{"ablakom"};
    QTest::newRow("anya 3") << 151 << 3 << QStringList{"anyja"};
}

void TestPossessive::acceptedForms()
{
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QStringList, forms);
    QCOMPARE(brelo::wordform::acceptedForms(index, person), forms);
}

// The builder's answer must be the first accepted form for every noun and person, so that the
// answer shown as expected is also one that is accepted.
void TestPossessive::acceptedFormsStartWithExpectedAnswer()
{
    QSet<QPair<int, int>> withSecondForm;
    for (int i = 0; i < nounCount; ++i) {
        for (int person = 1; person <= 3; ++person) {
            const QString at = QString("index %1 person %2").arg(i).arg(person);
            const QStringList forms = brelo::wordform::acceptedForms(i, person);
            QVERIFY2(!forms.isEmpty(), qPrintable(at));
            QVERIFY2(forms.first() == buildPossessive(i, person).expectedAnswer, qPrintable(at));
            QVERIFY2(forms.size() <= 2, qPrintable(at));
            if (forms.size() == 2) {
                // A second form equal to the first would add nothing, yet would still be counted
                // as an alternative.
                QVERIFY2(forms.at(0) != forms.at(1), qPrintable(at));
                withSecondForm.insert({i, person});
            }
        }
    }
    // The complete set is compared, so an alternative given to any other noun or person fails too.
    // The extra parentheses are needed because the commas inside the braces would otherwise split
    // the macro's arguments.
    QCOMPARE(withSecondForm, (QSet<QPair<int, int>>{{15, 1}, {15, 2}, {15, 3}, {48, 3}, {81, 3}, {101, 3}}));
}

void TestPossessive::compounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("mosógép") << 104 << QStringList{"mosó", "gép"};
    QTest::newRow("fürdőkád") << 90 << QStringList{"fürdő", "kád"};
    QTest::newRow("barátnő") << 51 << QStringList{"barát", "nő"};
    QTest::newRow("gáztűzhely") << 103 << QStringList{"gáz", "tűzhely"};
    // An empty list is the answer both for a noun that is not treated as a compound and for an
    // index outside the table.
    QTest::newRow("pulóver, a loanword") << 101 << QStringList{};
    QTest::newRow("étterem, its first part no word of its own") << 92 << QStringList{};
    QTest::newRow("ablak") << 0 << QStringList{};
    QTest::newRow("outside the table") << 155 << QStringList{};
}

void TestPossessive::compounds()
{
    QFETCH(int, index);
    QFETCH(QStringList, parts);
    QCOMPARE(compoundParts(index), parts);
}

// Every compound is its two parts, and its last part has vowels of the
// group its endings take: a back vowel where they are back, none where
// they are front.
void TestPossessive::everyCompoundIsItsParts()
{
    const QString backVowels = QStringLiteral("aáoóuú");
    for (int i = 0; i < nounCount; ++i) {
        const QStringList parts = compoundParts(i);
        if (parts.isEmpty())
            continue;
        QCOMPARE(parts.size(), 2);
        // The parts are joined without a separator and must give the noun letter for letter, so no
        // linking letter or changed vowel can hide between them.
        QCOMPARE(parts.join(QString()), noun(i));
        // The person 3 suffix is one of a, ja, e and je, so the letter a in it marks the
        // back-vowel endings.
        const bool backEndings = suffixes(i).person3.contains(QLatin1Char('a'));
        bool backPart = false;
        // Only the last part decides. In fürdőkád, kád has the back vowel á and the suffix is ja.
        // In barátnő the á stands in the first part and is ignored, while nő has no back vowel,
        // which calls for a front ending.
        for (QChar c : parts.last())
            backPart = backPart || backVowels.contains(c);
        QVERIFY2(backPart == backEndings, qPrintable(noun(i)));
    }
}

void TestPossessive::duplicatedNouns_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("word");

    QTest::newRow("cím") << 30 << 108 << "cím";
    QTest::newRow("üveg") << 42 << 110 << "üveg";
    QTest::newRow("utca") << 57 << 148 << "utca";
}

// The drill can ask either copy of a repeated noun, so both must lead to the same class, the same
// answer and the same accepted forms, in the same order.
void TestPossessive::duplicatedNouns()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, word);

    QCOMPARE(noun(first), word);
    QCOMPARE(noun(second), word);
    QCOMPARE(suffixClass(first), suffixClass(second));
    for (int person = 1; person <= 3; ++person) {
        QCOMPARE(buildPossessive(first, person).expectedAnswer,
                 buildPossessive(second, person).expectedAnswer);
        QCOMPARE(brelo::wordform::acceptedForms(first, person),
                 brelo::wordform::acceptedForms(second, person));
    }
}

// ---------------------------------------------------------------- state

void TestPossessive::fnlistaFillsAndRestores()
{
    // A new state already has its full length, with empty entries, so entries can be reached by
    // index before the first fill.
    WordFormState state;
    QCOMPARE(state.nounList.size(), nounCount);
    for (const QString& entry : state.nounList)
        QVERIFY(entry.isEmpty());

    fnlista(state);
    QCOMPARE(state.nounList.size(), nounCount);
    for (int i = 0; i < nounCount; ++i) {
        QVERIFY2(!state.nounList.at(i).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(state.nounList.at(i), noun(i));
    }

    // The drill empties the entries answered right; the next fill brings
    // every one of them back.
    for (int i : {0, 30, 58, 108, 154})
        state.nounList[i].clear();
    // A wrong word, unlike a cleared entry, shows that the fill overwrites every position and does
    // not merely complete the empty ones.
    state.nounList[7] = "valami";
    fnlista(state);
    for (int i = 0; i < nounCount; ++i)
        QCOMPARE(state.nounList.at(i), noun(i));

    // The extreme case, a round in which every entry has been emptied, must be restored as well.
    for (QString& entry : state.nounList)
        entry.clear();
    fnlista(state);
    for (int i = 0; i < nounCount; ++i)
        QCOMPARE(state.nounList.at(i), noun(i));
}

// The procedures on the window state build the same forms as buildPossessive
// for every noun and person, whatever the previous item left behind.
void TestPossessive::builderProceduresAgreeWithBuildPossessive()
{
    WordFormState state;
    fnlista(state);
    // Text that belongs to no noun is put into every output field, so a field the procedures fail
    // to set shows up on the first item.
    state.stem = state.suffix1 = state.suffix2 = state.suffix3 = "left over";
    state.chosenSuffix = state.expectedAnswer = "left over";

    // Going through the persons out of order and the nouns backwards means that each item follows
    // a different one, so a value kept from the item before would not match.
    for (int person : {3, 1, 2}) {
        for (int i = nounCount - 1; i >= 0; --i) {
            // The two procedures receive nothing but the state, so the noun and the person have to
            // be set before csere and alap1 are called.
            state.itemIndex = i;
            state.person = person;
            csere(state);
            alap1(state);

            const Possessive form = buildPossessive(i, person);
            const QString at = QString("index %1 person %2").arg(i).arg(person);
            QVERIFY2(state.stem == form.stem, qPrintable(at));
            QVERIFY2(state.suffix1 == form.suffix1, qPrintable(at));
            QVERIFY2(state.suffix2 == form.suffix2, qPrintable(at));
            QVERIFY2(state.suffix3 == form.suffix3, qPrintable(at));
            QVERIFY2(state.chosenSuffix == form.chosenSuffix, qPrintable(at));
            QVERIFY2(state.expectedAnswer == form.expectedAnswer, qPrintable(at));
            // Two empty answers would also agree, so the comparison above proves something only if
            // the answer has text in it.
            QVERIFY2(!state.expectedAnswer.isEmpty(), qPrintable(at));
            // The procedures must leave the chosen item as it was, since the state still has to
            // say which noun and person the answer belongs to.
            QVERIFY2(state.itemIndex == i && state.person == person, qPrintable(at));
        }
    }
}

void TestPossessive::builderProceduresOutsideTheList_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("155") << 155;
}

// An index outside the list must not crash the builder.
void TestPossessive::builderProceduresOutsideTheList()
{
    QFETCH(int, index);
    WordFormState state;
    fnlista(state);
    // The state is kept from one person to the next, so the empty answer has to hold on repeated
    // calls too, not only on a fresh state.
    for (int person = 1; person <= 3; ++person) {
        state.itemIndex = index;
        state.person = person;
        csere(state);
        alap1(state);
        QVERIFY(state.expectedAnswer.isEmpty());
    }
}

void TestPossessive::szemDrawsEveryPerson()
{
    // A fixed seed makes the draws the same on every run, so a failure can be repeated.
    brelo::RandomSource random(20240901);
    WordFormState state;
    QMap<int, int> counts;
    const int draws = 3000;
    for (int n = 0; n < draws; ++n) {
        szem(state, random, 1, 3);
        QVERIFY2(state.person >= 1 && state.person <= 3, qPrintable(QString::number(state.person)));
        ++counts[state.person];
    }
    // QMap returns its keys in rising order, so this shows that each of the three persons was
    // drawn at least once and no other value was.
    QCOMPARE(counts.keys(), QList<int>({1, 2, 3}));
    // An even draw gives about 1000 of the 3000 to each person. The limit of 750 leaves room for
    // chance but catches a draw that clearly favours one person.
    for (int count : counts)
        QVERIFY2(count > draws / 4, qPrintable(QString::number(count)));
}

void TestPossessive::betweenStaysInRange_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<quint64>("seed");

    QTest::newRow("person 1..3") << 1 << 3 << quint64(1);
    QTest::newRow("standard nouns 0..58") << 0 << 58 << quint64(2);
    QTest::newRow("all nouns 0..154") << 0 << 154 << quint64(3);
    QTest::newRow("standard verbs 0..17") << 0 << 17 << quint64(4);
    QTest::newRow("all verbs 0..73") << 0 << 73 << quint64(5);
    // With equal bounds the range holds a single value, the smallest span the formula has to
    // handle.
    QTest::newRow("one value 7..7") << 7 << 7 << quint64(6);
    // Bounds on both sides of zero show that the lower bound is added correctly when it is
    // negative.
    QTest::newRow("negative -2..2") << -2 << 2 << quint64(7);
}

// The range formula never leaves [lo, hi] and reaches both ends.
void TestPossessive::betweenStaysInRange()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(quint64, seed);

    brelo::RandomSource random(seed);
    // Each starts at the opposite end, so low can come down to lo, and high go up to hi, only
    // through values really drawn.
    int low = hi, high = lo;
    // The number of draws grows with the range, 200 for each possible value: 600 for 1..3 and
    // 31000 for 0..154. With an even draw, missing an end is then practically impossible.
    const int draws = 200 * (hi - lo + 1);
    for (int n = 0; n < draws; ++n) {
        const int value = random.between(lo, hi);
        QVERIFY2(value >= lo && value <= hi, qPrintable(QString::number(value)));
        low = qMin(low, value);
        high = qMax(high, value);
    }
    QCOMPARE(low, lo);
    QCOMPARE(high, hi);
}

// ---------------------------------------------------------------- pictures


void TestPossessive::personPictures_data()
{
    QTest::addColumn<int>("person");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

// Checks properties that hold for all three pictures and not exact pixels, so a figure can be
// redrawn as long as its size, small palette and white background stay.
void TestPossessive::personPictures()
{
    QFETCH(int, person);
    const QImage image = brelo::pictures::person(person).toImage();
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(32, 32));

    QSet<QRgb> colours;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            // qRgb gives a fully opaque colour and the comparison includes alpha, so a transparent
            // pixel does not count as white.
            if (pixel == qRgb(255, 255, 255))
                ++white;
        }
    }
    // At least two colours rule out a blank picture, and the upper limit of 16 keeps the palette
    // small.
    QVERIFY(colours.size() >= 2 && colours.size() <= 16);
    // A figure on a white background.
    for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        QCOMPARE(image.pixel(corner), qRgb(255, 255, 255));
    // More than 512 of the 1024 pixels must be white, so the background covers more than half of
    // the picture.
    QVERIFY(white > 32 * 32 / 2);
}

void TestPossessive::personPicturesDiffer()
{
    const QImage one = brelo::pictures::person(1).toImage();
    const QImage two = brelo::pictures::person(2).toImage();
    const QImage three = brelo::pictures::person(3).toImage();
    // A missing picture would differ from the other two and pass the comparisons below, so null
    // images are ruled out first.
    QVERIFY(!one.isNull() && !two.isNull() && !three.isNull());
    QVERIFY(one != two);
    QVERIFY(two != three);
    // This pair needs its own check: one differing from two, and two from three, would still allow
    // one and three to be the same.
    QVERIFY(one != three);
}

// Expands to the main function that sets up the application object and runs the slots. The moc
// include after it is needed because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestPossessive)
#include "tst_possessive.moc"
