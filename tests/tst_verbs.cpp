// The verb and infinitive lists and the procedures that fill them into the
// drill state.

#include <QMap>
#include <QSet>
#include <QtTest>

#include "wordform/verbs.h"
#include "wordform/wordformstate.h"

using namespace brelo::wordform;

class TestVerbs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableText();
    void outsideTheTable_data();
    void outsideTheTable();
    void knownPairs_data();
    void knownPairs();
    void regularInfinitives();
    void infinitiveEndings();
    void duplicatedVerb();
    void listsFillAndRestore();
};

// Verbs whose infinitive is not the stem (the verb without a final -ik)
// followed by -ni, -ani or -eni.
static const QSet<int> irregular{5, 7, 8, 11, 12, 13, 57, 62};

void TestVerbs::tableText()
{
    for (int i = 0; i < verbCount; ++i) {
        const QString at = QString("index %1: \"%2\" \"%3\"").arg(i).arg(verb(i), infinitive(i));
        for (const QString& word : {verb(i), infinitive(i)}) {
            QVERIFY2(!word.isEmpty(), qPrintable(at));
            QVERIFY2(word == word.toLower(), qPrintable(at));
            QVERIFY2(!word.contains(u' '), qPrintable(at));
            // ő and ű carry the double acute accent, never the tilde or circumflex.
            for (QChar wrong : {u'õ', u'û', u'Õ', u'Û'})
                QVERIFY2(!word.contains(wrong), qPrintable(at));
        }
        QVERIFY2(infinitive(i).endsWith(QLatin1String("ni")), qPrintable(at));
    }
}

void TestVerbs::outsideTheTable_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("74") << 74;
    QTest::newRow("155") << 155;
}

void TestVerbs::outsideTheTable()
{
    QFETCH(int, index);
    QVERIFY(verb(index).isEmpty());
    QVERIFY(infinitive(index).isEmpty());
}

void TestVerbs::knownPairs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("infinitive");

    // Irregular infinitives, stored whole.
    QTest::newRow("megy") << 5 << "megy" << "menni";
    QTest::newRow("dohányzik") << 7 << "dohányzik" << "dohányozni";
    QTest::newRow("van") << 8 << "van" << "lenni";
    QTest::newRow("eszik") << 11 << "eszik" << "enni";
    QTest::newRow("vesz") << 12 << "vesz" << "venni";
    QTest::newRow("iszik") << 13 << "iszik" << "inni";
    QTest::newRow("visz") << 57 << "visz" << "vinni";
    QTest::newRow("fekszik") << 62 << "fekszik" << "feküdni";

    // -ani and -eni.
    QTest::newRow("tanít") << 9 << "tanít" << "tanítani";
    QTest::newRow("tetszik") << 46 << "tetszik" << "tetszeni";
    QTest::newRow("küld") << 55 << "küld" << "küldeni";

    // Ends of the lists and of the standard set.
    QTest::newRow("first") << 0 << "tanul" << "tanulni";
    QTest::newRow("last standard") << standardVerbCount - 1 << "találkozik" << "találkozni";
    QTest::newRow("first extended") << standardVerbCount << "áll" << "állni";
    QTest::newRow("last") << verbCount - 1 << "úszik" << "úszni";
}

void TestVerbs::knownPairs()
{
    QFETCH(int, index);
    QFETCH(QString, verb);
    QFETCH(QString, infinitive);
    QCOMPARE(brelo::wordform::verb(index), verb);
    QCOMPARE(brelo::wordform::infinitive(index), infinitive);
}

// Apart from the irregular verbs, every infinitive is its own verb's stem
// with an infinitive ending: a verb and an infinitive that slipped out of
// step, or a misspelt one, break this.
void TestVerbs::regularInfinitives()
{
    for (int i = 0; i < verbCount; ++i) {
        QString stem = verb(i);
        if (stem.endsWith(QLatin1String("ik")))
            stem.chop(2);
        const QStringList regular{stem + "ni", stem + "ani", stem + "eni"};
        const QString at = QString("index %1: \"%2\" \"%3\"").arg(i).arg(verb(i), infinitive(i));
        QVERIFY2(regular.contains(infinitive(i)) != irregular.contains(i), qPrintable(at));
    }
}

void TestVerbs::infinitiveEndings()
{
    QStringList ani, eni;
    for (int i = 0; i < verbCount; ++i) {
        if (infinitive(i).endsWith(QLatin1String("ani")))
            ani << infinitive(i);
        if (infinitive(i).endsWith(QLatin1String("eni")))
            eni << infinitive(i);
    }
    QCOMPARE(ani, QStringList({"tanítani"}));
    QCOMPARE(eni, QStringList({"készíteni", "segíteni", "tetszeni", "küldeni"}));
}

// "olvas" stands twice, with the same infinitive; no other verb repeats.
void TestVerbs::duplicatedVerb()
{
    QMap<QString, QList<int>> where;
    for (int i = 0; i < verbCount; ++i)
        where[verb(i)].append(i);
    QMap<QString, QList<int>> repeated;
    for (auto it = where.cbegin(); it != where.cend(); ++it) {
        if (it.value().size() > 1)
            repeated.insert(it.key(), it.value());
    }
    QCOMPARE(repeated, (QMap<QString, QList<int>>{{"olvas", {28, 40}}}));
    QCOMPARE(infinitive(28), QString("olvasni"));
    QCOMPARE(infinitive(40), QString("olvasni"));
}

void TestVerbs::listsFillAndRestore()
{
    WordFormState state;
    QCOMPARE(state.verbList.size(), verbCount);
    QCOMPARE(state.infinitiveList.size(), verbCount);

    // Each procedure fills its own list only.
    inflista(state);
    for (int i = 0; i < verbCount; ++i) {
        QCOMPARE(state.infinitiveList.at(i), infinitive(i));
        QVERIFY(state.verbList.at(i).isEmpty());
    }
    igelista(state);
    for (int i = 0; i < verbCount; ++i) {
        QVERIFY(!state.verbList.at(i).isEmpty());
        QVERIFY(!state.infinitiveList.at(i).isEmpty());
        QCOMPARE(state.verbList.at(i), verb(i));
        QCOMPARE(state.infinitiveList.at(i), infinitive(i));
    }

    // A run empties verbs; the next fill brings them back and the
    // infinitives stay as they were.
    for (int i : {0, 17, 28, 40, 73})
        state.verbList[i].clear();
    igelista(state);
    for (int i = 0; i < verbCount; ++i) {
        QCOMPARE(state.verbList.at(i), verb(i));
        QCOMPARE(state.infinitiveList.at(i), infinitive(i));
    }

    for (QString& entry : state.infinitiveList)
        entry = "x";
    inflista(state);
    for (int i = 0; i < verbCount; ++i)
        QCOMPARE(state.infinitiveList.at(i), infinitive(i));
}

QTEST_GUILESS_MAIN(TestVerbs)
#include "tst_verbs.moc"
