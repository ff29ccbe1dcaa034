// Which rules of the lesson an item exercises: hand-checked items of every
// rule of the nouns, the verbs and the story; every rule of a kind is
// exercised by some item of it and has a key; and the lesson's catalogue
// hands the record the keys the journal stores.

#include "app/lessontables.h"
#include "drill/rulekeys.h"
#include "input/diagnosis.h"
#include "rewrite/exercisedrules.h"
#include "rewrite/story.h"
#include "wordform/exercisedrules.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace brelo;
using namespace Qt::StringLiterals;

namespace {

int nounIndex(const QString& word)
{
    for (int index = 0; index < wordform::nounCount; ++index) {
        if (wordform::noun(index) == word)
            return index;
    }
    return -1;
}

int verbIndex(const QString& word)
{
    for (int index = 0; index < wordform::verbCount; ++index) {
        if (wordform::verb(index) == word)
            return index;
    }
    return -1;
}

QStringList names(const QList<Rule>& rules)
{
    QStringList shown;
    for (Rule rule : rules)
        shown.append(ruleName(rule));
    return shown;
}

// The rules of one kind that have a key.
QSet<Rule> keyedRulesOf(ItemKind kind)
{
    QSet<Rule> rules;
    for (const KeyedRule& keyed : keyedRules()) {
        if (keyed.kind == kind)
            rules.insert(keyed.rule);
    }
    return rules;
}

// Every item of the lesson with the rules it exercises.
QList<QPair<RecordItem, QList<Rule>>> everyItem()
{
    QList<QPair<RecordItem, QList<Rule>>> all;
    for (int index = 0; index < wordform::nounCount; ++index) {
        for (int person = 1; person <= 3; ++person)
            all.append({{ItemKind::Noun, index, person}, wordform::rulesExercisedByNoun(index, person)});
    }
    for (int index = 0; index < wordform::verbCount; ++index)
        all.append({{ItemKind::Verb, index, 0}, wordform::rulesExercisedByVerb(index)});
    for (int index = 0; index < rewrite::sentenceCount; ++index) {
        for (int person : {3, 1})
            all.append({{ItemKind::Sentence, index, person}, rewrite::rulesExercisedBySentence(index, person == 1)});
    }
    return all;
}

} // namespace

Q_DECLARE_METATYPE(RecordItem)

class TestExercisedRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nouns_data();
    void nouns();
    void verbs_data();
    void verbs();
    void sentences_data();
    void sentences();
    void everyRuleOfAKind();
    void keys();
    void catalogue_data();
    void catalogue();
};

void TestExercisedRules::nouns_data()
{
    QTest::addColumn<QString>("noun");
    QTest::addColumn<int>("person");
    QTest::addColumn<QStringList>("rules");

    QTest::newRow("kert, my: kertom, kertöm, kertm, kerted, kert")
        << u"kert"_s << 1 << QStringList{u"Vowel harmony"_s, u"Rounding"_s, u"Linking vowel"_s, u"Person"_s,
                                         u"No ending"_s};
    QTest::newRow("autó, my: no vowel of the ending could be wrong")
        << u"autó"_s << 1 << QStringList{u"Linking vowel"_s, u"Person"_s, u"No ending"_s};
    QTest::newRow("autó, his or her: autóje, autóa")
        << u"autó"_s << 3 << QStringList{u"Vowel harmony"_s, u"Third person"_s, u"Person"_s, u"No ending"_s};
    QTest::newRow("óra, my: óram") << u"óra"_s << 1
                                   << QStringList{u"Linking vowel"_s, u"Long final vowel"_s, u"Person"_s,
                                                  u"No ending"_s};
    QTest::newRow("tükör, your: tüköröd")
        << u"tükör"_s << 2 << QStringList{u"Vowel harmony"_s, u"Rounding"_s, u"Linking vowel"_s, u"Stem change"_s,
                                          u"Person"_s, u"No ending"_s};
    QTest::newRow("kanál, his or her: kanála, kanalja")
        << u"kanál"_s << 3 << QStringList{u"Vowel harmony"_s, u"Third person"_s, u"Stem change"_s, u"Person"_s,
                                          u"No ending"_s};
    QTest::newRow("kanál, my: no rounding among back vowels")
        << u"kanál"_s << 1 << QStringList{u"Vowel harmony"_s, u"Linking vowel"_s, u"Stem change"_s, u"Person"_s,
                                          u"No ending"_s};
    // Both fotelja and fotelje are right, so no vowel of its ending is wrong.
    QTest::newRow("fotel, his or her: both vowel groups accepted")
        << u"fotel"_s << 3 << QStringList{u"Third person"_s, u"Person"_s, u"No ending"_s};
    // Its near-misses fotelöm and fotelam belong to two rules each, but
    // each is still what vowel harmony broken alone gives.
    QTest::newRow("fotel, my: near-misses shared between rules")
        << u"fotel"_s << 1 << QStringList{u"Vowel harmony"_s, u"Rounding"_s, u"Linking vowel"_s, u"Person"_s,
                                          u"No ending"_s};
    // virágja and virága are both right.
    QTest::newRow("virág, his or her: with and without j accepted")
        << u"virág"_s << 3 << QStringList{u"Vowel harmony"_s, u"Person"_s, u"No ending"_s};
}

void TestExercisedRules::nouns()
{
    QFETCH(QString, noun);
    QFETCH(int, person);
    QFETCH(QStringList, rules);
    const int index = nounIndex(noun);
    QVERIFY(index >= 0);
    QCOMPARE(names(wordform::rulesExercisedByNoun(index, person)), rules);
}

void TestExercisedRules::verbs_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QStringList>("rules");

    QTest::newRow("tanul: tanul, tanulani") << u"tanul"_s << QStringList{u"No ending"_s, u"Infinitive ending"_s};
    QTest::newRow("lakik: lakikni, lakani")
        << u"lakik"_s << QStringList{u"No ending"_s, u"-ik verb"_s, u"Infinitive ending"_s};
    QTest::newRow("dohányzik: dohányzni")
        << u"dohányzik"_s << QStringList{u"Stem change"_s, u"No ending"_s, u"-ik verb"_s};
    QTest::newRow("eszik: eszni") << u"eszik"_s
                                  << QStringList{u"No ending"_s, u"-ik verb"_s, u"Irregular verb"_s};
    QTest::newRow("megy: megyni") << u"megy"_s << QStringList{u"No ending"_s, u"Irregular verb"_s};
}

void TestExercisedRules::verbs()
{
    QFETCH(QString, verb);
    QFETCH(QStringList, rules);
    const int index = verbIndex(verb);
    QVERIFY(index >= 0);
    QCOMPARE(names(wordform::rulesExercisedByVerb(index)), rules);
}

void TestExercisedRules::sentences_data()
{
    QTest::addColumn<int>("sentence");
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<QStringList>("rules");

    const QStringList withPrefix{u"akar"_s, u"Infinitive after akar"_s, u"Verbal prefix"_s, u"Word order"_s};
    const QStringList withoutPrefix{u"akar"_s, u"Infinitive after akar"_s, u"Word order"_s};
    QTest::newRow("korán kel fel") << 0 << false << withPrefix;
    QTest::newRow("korán kelek fel") << 0 << true << withPrefix;
    QTest::newRow("lemegy") << 3 << false << withPrefix;
    QTest::newRow("három levelet ír") << 2 << false << withoutPrefix;
    QTest::newRow("egy szendvicset eszem") << 5 << true << withoutPrefix;
    QTest::newRow("telefonál: akar after the infinitive") << 10 << false << withoutPrefix;
}

void TestExercisedRules::sentences()
{
    QFETCH(int, sentence);
    QFETCH(bool, firstPerson);
    QFETCH(QStringList, rules);
    QCOMPARE(names(rewrite::rulesExercisedBySentence(sentence, firstPerson)), rules);
}

// Each kind's keyed rules are exactly those its items exercise: a rule
// without a key could never be recorded, one that no item exercises could
// never be practised.
void TestExercisedRules::everyRuleOfAKind()
{
    QHash<int, QSet<Rule>> exercised;
    for (const auto& [item, rules] : everyItem()) {
        QVERIFY2(!rules.isEmpty(), qPrintable(lessonTables().name(item)));
        for (Rule rule : rules)
            exercised[int(item.kind)].insert(rule);
    }
    for (ItemKind kind : {ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence})
        QCOMPARE(exercised.value(int(kind)), keyedRulesOf(kind));
    QCOMPARE(keyedRulesOf(ItemKind::Noun).size(), 8);
    QCOMPARE(keyedRulesOf(ItemKind::Verb).size(), 5);
    QCOMPARE(keyedRulesOf(ItemKind::Sentence).size(), 4);
}

void TestExercisedRules::keys()
{
    QSet<QString> seen;
    for (const KeyedRule& keyed : keyedRules()) {
        const QString key = QLatin1String(keyed.key);
        QVERIFY2(QRegularExpression(u"^(noun|verb|story)(-[a-z]+)+$"_s).match(key).hasMatch(), keyed.key);
        QVERIFY2(!seen.contains(key), keyed.key);
        seen.insert(key);
        QCOMPARE(ruleKey(keyed.kind, keyed.rule), key);
    }
    // "No ending" and "Stem change" are two rules each.
    QVERIFY(ruleKey(ItemKind::Noun, Rule::NoEnding) != ruleKey(ItemKind::Verb, Rule::NoEnding));
    QVERIFY(ruleKey(ItemKind::Noun, Rule::StemChange) != ruleKey(ItemKind::Verb, Rule::StemChange));
    QVERIFY(ruleKey(ItemKind::Verb, Rule::VowelHarmony).isEmpty());
    QVERIFY(ruleKey(ItemKind::Sentence, Rule::NoEnding).isEmpty());
}

// What the record is handed: the keys it stores, which must never change,
// and nothing for what the drills do not have.
void TestExercisedRules::catalogue_data()
{
    QTest::addColumn<RecordItem>("item");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("kert, my") << RecordItem{ItemKind::Noun, nounIndex(u"kert"_s), 1}
                              << QStringList{u"noun-vowel-harmony"_s, u"noun-rounding"_s, u"noun-linking-vowel"_s,
                                             u"noun-person"_s, u"noun-no-ending"_s};
    QTest::newRow("kanál, his or her")
        << RecordItem{ItemKind::Noun, nounIndex(u"kanál"_s), 3}
        << QStringList{u"noun-vowel-harmony"_s, u"noun-third-person"_s, u"noun-stem-change"_s, u"noun-person"_s,
                       u"noun-no-ending"_s};
    QTest::newRow("óra, my") << RecordItem{ItemKind::Noun, nounIndex(u"óra"_s), 1}
                             << QStringList{u"noun-linking-vowel"_s, u"noun-long-final-vowel"_s, u"noun-person"_s,
                                            u"noun-no-ending"_s};
    QTest::newRow("dohányzik") << RecordItem{ItemKind::Verb, verbIndex(u"dohányzik"_s), 0}
                               << QStringList{u"verb-stem-change"_s, u"verb-no-ending"_s, u"verb-ik"_s};
    QTest::newRow("eszik") << RecordItem{ItemKind::Verb, verbIndex(u"eszik"_s), 0}
                           << QStringList{u"verb-no-ending"_s, u"verb-ik"_s, u"verb-irregular"_s};
    QTest::newRow("tanul") << RecordItem{ItemKind::Verb, verbIndex(u"tanul"_s), 0}
                           << QStringList{u"verb-no-ending"_s, u"verb-infinitive-ending"_s};
    QTest::newRow("korán kelek fel") << RecordItem{ItemKind::Sentence, 0, 1}
                                     << QStringList{u"story-akar"_s, u"story-infinitive-after-akar"_s,
                                                    u"story-verbal-prefix"_s, u"story-word-order"_s};
    QTest::newRow("a noun beyond the table") << RecordItem{ItemKind::Noun, wordform::nounCount, 1} << QStringList();
    QTest::newRow("a noun with no person") << RecordItem{ItemKind::Noun, 0, 0} << QStringList();
    QTest::newRow("a verb with a person") << RecordItem{ItemKind::Verb, 0, 1} << QStringList();
    QTest::newRow("sentence in person 2, which no story has") << RecordItem{ItemKind::Sentence, 0, 2}
                                                               << QStringList();
    QTest::newRow("sentence 13") << RecordItem{ItemKind::Sentence, 12, 3} << QStringList();
}

void TestExercisedRules::catalogue()
{
    QFETCH(RecordItem, item);
    QFETCH(QStringList, keys);
    QCOMPARE(lessonTables().rulesOf(item), keys);
}

QTEST_GUILESS_MAIN(TestExercisedRules)
#include "tst_exercisedrules.moc"
