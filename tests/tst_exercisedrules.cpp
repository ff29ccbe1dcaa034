// Which rules of the lesson an item exercises: hand-checked items of every
// rule of the nouns, the verbs and the story, and the side of a rule that
// an item asks for; every rule of a kind is exercised by some item of it and
// has a key; and the lesson's catalogue hands the record the keys the
// journal stores.

#include "app/lessontables.h"
#include "drill/rulekeys.h"
#include "progress/lessoncatalogue.h"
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

// Looks a noun up by its word, so that the test rows don't depend on where it stands in the table.
// Gives the first match, or -1 when the table lacks the word; nouns() and sides() check for that
// before they use the index.
int nounIndex(const QString& word)
{
    for (int index = 0; index < wordform::nounCount; ++index) {
        if (wordform::noun(index) == word)
            return index;
    }
    return -1;
}

// The same lookup for verbs, again with -1 for a word that isn't in the table.
int verbIndex(const QString& word)
{
    for (int index = 0; index < wordform::verbCount; ++index) {
        if (wordform::verb(index) == word)
            return index;
    }
    return -1;
}

// Turns rules into their shown names and keeps their order, so a failed comparison prints readable
// words and a list in another order also fails.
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
    // A set, because the order in which the keys are listed doesn't matter to the comparison in
    // everyRuleOfAKind().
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
    // The persons used here follow the record's numbering: 1 to 3 for nouns, 0 for verbs, which
    // have no person, and 3 or 1 for sentences.
    QList<QPair<RecordItem, QList<Rule>>> all;
    for (int index = 0; index < wordform::nounCount; ++index) {
        for (int person = 1; person <= 3; ++person)
            all.append({{ItemKind::Noun, index, person}, wordform::rulesExercisedByNoun(index, person)});
    }
    for (int index = 0; index < wordform::verbCount; ++index)
        all.append({{ItemKind::Verb, index, 0}, wordform::rulesExercisedByVerb(index)});
    for (int index = 0; index < rewrite::sentenceCount; ++index) {
        // The rewrite function takes a flag instead of a person, so person 1 becomes true and
        // person 3 becomes false.
        for (int person : {3, 1})
            all.append({{ItemKind::Sentence, index, person}, rewrite::rulesExercisedBySentence(index, person == 1)});
    }
    return all;
}

} // namespace

// These let QTest keep the types in data columns and hand them back through QFETCH. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(RecordItem)
Q_DECLARE_METATYPE(Rule)
Q_DECLARE_METATYPE(QList<ExercisedRule>)

class TestExercisedRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs the slots by name: nouns_data() fills the table, then nouns() runs once for each
    // of its rows. A data slot without the matching name would not be used.
    void nouns_data();
    void nouns();
    void verbs_data();
    void verbs();
    void sentences_data();
    void sentences();
    void sides_data();
    void sides();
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

    // The wrong forms in the row's name match the expected rules one by one: kertom breaks vowel
    // harmony, kertöm rounding, kertm the linking vowel, kerted the person, and bare kert has no
    // ending.
    QTest::newRow("kert, my: kertom, kertöm, kertm, kerted, kert")
        << u"kert"_s << 1 << QStringList{u"Vowel harmony"_s, u"Rounding"_s, u"Linking vowel"_s, u"Person"_s,
                                         u"No ending"_s};
    // The right form is autóm. Its ending is a lone consonant, so vowel harmony and rounding drop
    // out, while the linking vowel stays because a learner could wrongly add one.
    QTest::newRow("autó, my: no vowel of the ending could be wrong")
        << u"autó"_s << 1 << QStringList{u"Linking vowel"_s, u"Person"_s, u"No ending"_s};
    // The right form is autója: autóje breaks vowel harmony and autóa leaves out the j, which is
    // the third-person rule. No row for person 3 expects rounding or a linking vowel.
    QTest::newRow("autó, his or her: autóje, autóa")
        << u"autó"_s << 3 << QStringList{u"Vowel harmony"_s, u"Third person"_s, u"Person"_s, u"No ending"_s};
    // The right form is órám; óram keeps the final a short and so breaks the rule of the long
    // final vowel.
    QTest::newRow("óra, my: óram") << u"óra"_s << 1
                                   << QStringList{u"Linking vowel"_s, u"Long final vowel"_s, u"Person"_s,
                                                  u"No ending"_s};
    // The right form is tükröd, where the stem loses its second ö; tüköröd keeps it and so breaks
    // only the stem change.
    QTest::newRow("tükör, your: tüköröd")
        << u"tükör"_s << 2 << QStringList{u"Vowel harmony"_s, u"Rounding"_s, u"Linking vowel"_s, u"Stem change"_s,
                                          u"Person"_s, u"No ending"_s};
    // The right form is kanala: kanála keeps the long á of the stem, and kanalja adds a j that
    // this noun doesn't take.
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
    // The lists are compared in order, so the sequence in which the rules are returned is part of
    // what is tested.
    QCOMPARE(names(wordform::rulesExercisedByNoun(index, person)), rules);
}

void TestExercisedRules::verbs_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QStringList>("rules");

    // The right infinitive is tanulni. Repeating tanul breaks "No ending", and tanulani takes the
    // longer ending where -ni is due.
    QTest::newRow("tanul: tanul, tanulani") << u"tanul"_s << QStringList{u"No ending"_s, u"Infinitive ending"_s};
    QTest::newRow("lakik: lakikni, lakani")
        << u"lakik"_s << QStringList{u"No ending"_s, u"-ik verb"_s, u"Infinitive ending"_s};
    // The right infinitive is dohányozni; dohányzni drops -ik but misses the vowel that the stem
    // gains. The stem change comes first in the expected order, before "No ending".
    QTest::newRow("dohányzik: dohányzni")
        << u"dohányzik"_s << QStringList{u"Stem change"_s, u"No ending"_s, u"-ik verb"_s};
    // The right infinitive is enni, so eszni follows the regular pattern and breaks the
    // irregular-verb rule. The infinitive-ending rule is not expected for eszik or megy.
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
    // The sentence number is an index that starts at 0; the flag chooses the first person over the
    // third.
    QTest::addColumn<int>("sentence");
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<QStringList>("rules");

    // The two lists differ only in the verbal prefix, which is expected just where the sentence
    // has one, as in "kel fel" or "lemegy". Sentence 0 expects the same list in both persons.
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

void TestExercisedRules::sides_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("person"); // 0: a verb
    QTest::addColumn<Rule>("rule");
    // Which of a rule's alternatives the item asks for, 0 or 1. A rule with a single alternative
    // gives 0.
    QTest::addColumn<int>("side");

    QTest::newRow("kert: front-vowel endings") << u"kert"_s << 1 << Rule::VowelHarmony << 0;
    QTest::newRow("ablak: back-vowel endings") << u"ablak"_s << 2 << Rule::VowelHarmony << 1;
    // The word mixes a back vowel, o, with a front one, ő. The last is ő, so the endings are the
    // front ones and the side is 0.
    QTest::newRow("sofőr: the last of its vowels decides") << u"sofőr"_s << 1 << Rule::VowelHarmony << 0;
    QTest::newRow("kert, my: -em") << u"kert"_s << 1 << Rule::Rounding << 0;
    QTest::newRow("tükör, your: -öd") << u"tükör"_s << 2 << Rule::Rounding << 1;
    // The side tells whether there is a j, not which vowel follows: -e is 0, while -je and -ja are
    // both 1.
    QTest::newRow("szék, his or her: -e") << u"szék"_s << 3 << Rule::ThirdPerson << 0;
    QTest::newRow("kert, his or her: -je") << u"kert"_s << 3 << Rule::ThirdPerson << 1;
    QTest::newRow("autó, his or her: -ja") << u"autó"_s << 3 << Rule::ThirdPerson << 1;
    QTest::newRow("kert, my: with a linking vowel") << u"kert"_s << 1 << Rule::LinkingVowel << 0;
    QTest::newRow("autó, my: none after a vowel") << u"autó"_s << 1 << Rule::LinkingVowel << 1;
    QTest::newRow("a rule of one side") << u"kanál"_s << 1 << Rule::StemChange << 0;
    // Here too the vowel doesn't count: -ni is side 0, and both -ani and -eni are side 1.
    QTest::newRow("tanul: -ni") << u"tanul"_s << 0 << Rule::InfinitiveEnding << 0;
    QTest::newRow("tanít: -ani") << u"tanít"_s << 0 << Rule::InfinitiveEnding << 1;
    QTest::newRow("tetszik: -eni") << u"tetszik"_s << 0 << Rule::InfinitiveEnding << 1;
    QTest::newRow("eszik: a verb rule of one side") << u"eszik"_s << 0 << Rule::IrregularVerb << 0;
}

void TestExercisedRules::sides()
{
    QFETCH(QString, word);
    QFETCH(int, person);
    QFETCH(Rule, rule);
    QFETCH(int, side);
    // Person 0 marks a verb, so the word is looked up among the verbs and the side needs no
    // person.
    if (person == 0) {
        QVERIFY(verbIndex(word) >= 0);
        QCOMPARE(wordform::verbRuleSide(rule, verbIndex(word)), side);
    } else {
        QVERIFY(nounIndex(word) >= 0);
        QCOMPARE(wordform::nounRuleSide(rule, nounIndex(word), person), side);
    }
}

// Each kind's keyed rules are exactly those its items exercise: a rule
// without a key could never be recorded, one that no item exercises could
// never be practised.
void TestExercisedRules::everyRuleOfAKind()
{
    // Rules are gathered by kind, since one Rule value can belong to two kinds. NoEnding is
    // exercised by nouns and by verbs, and in a single set one could hide that the other is
    // missing.
    QHash<int, QSet<Rule>> exercised;
    for (const auto& [item, rules] : everyItem()) {
        // An item that exercised nothing would leave the sets below unchanged and go unnoticed, so
        // it is caught here by name.
        QVERIFY2(!rules.isEmpty(), qPrintable(lessonTables().name(item)));
        for (Rule rule : rules)
            exercised[int(item.kind)].insert(rule);
    }
    // Equal sets cover both directions at once. value() gives an empty set for a kind with no
    // items, so the comparison fails in that case too.
    for (ItemKind kind : {ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence})
        QCOMPARE(exercised.value(int(kind)), keyedRulesOf(kind));
    // The comparison above would still pass if a rule vanished from both the items and the keys.
    // The fixed counts catch that, and have to be changed when a rule is added or removed.
    QCOMPARE(keyedRulesOf(ItemKind::Noun).size(), 8);
    QCOMPARE(keyedRulesOf(ItemKind::Verb).size(), 5);
    QCOMPARE(keyedRulesOf(ItemKind::Sentence).size(), 4);
}

void TestExercisedRules::keys()
{
    QSet<QString> seen;
    for (const KeyedRule& keyed : keyedRules()) {
        const QString key = QLatin1String(keyed.key);
        // A key is the kind's prefix followed by one or more groups of a hyphen and lowercase
        // letters: verb-ik matches, while noun alone or a key with a digit does not.
        QVERIFY2(QRegularExpression(u"^(noun|verb|story)(-[a-z]+)+$"_s).match(key).hasMatch(), keyed.key);
        QVERIFY2(!seen.contains(key), keyed.key);
        seen.insert(key);
        // Looking the key up again by kind and rule must lead back to the same entry. As keys are
        // unique, this also fails if one pair of kind and rule is listed twice.
        QCOMPARE(ruleKey(keyed.kind, keyed.rule), key);
    }
    // "No ending" and "Stem change" are two rules each.
    QVERIFY(ruleKey(ItemKind::Noun, Rule::NoEnding) != ruleKey(ItemKind::Verb, Rule::NoEnding));
    QVERIFY(ruleKey(ItemKind::Noun, Rule::StemChange) != ruleKey(ItemKind::Verb, Rule::StemChange));
    // Asking for a rule that the kind doesn't have gives an empty key, even where another kind
    // does have it.
    QVERIFY(ruleKey(ItemKind::Verb, Rule::VowelHarmony).isEmpty());
    QVERIFY(ruleKey(ItemKind::Sentence, Rule::NoEnding).isEmpty());
}

// What the record is handed: the keys it stores, which must never change,
// and nothing for what the drills do not have.
void TestExercisedRules::catalogue_data()
{
    QTest::addColumn<RecordItem>("item");
    QTest::addColumn<QList<ExercisedRule>>("rules");

    // The same five rules as in nouns_data(), now as stored keys with sides. All are 0: front
    // vowel, unrounded, with a linking vowel, and two rules of one side.
    QTest::newRow("kert, my") << RecordItem{ItemKind::Noun, nounIndex(u"kert"_s), 1}
                              << QList<ExercisedRule>{{u"noun-vowel-harmony"_s, 0}, {u"noun-rounding"_s, 0},
                                                      {u"noun-linking-vowel"_s, 0}, {u"noun-person"_s, 0},
                                                      {u"noun-no-ending"_s, 0}};
    // Vowel harmony is on side 1 because kanál takes back vowels, and the third person on side 0
    // because kanala has no j.
    QTest::newRow("kanál, his or her")
        << RecordItem{ItemKind::Noun, nounIndex(u"kanál"_s), 3}
        << QList<ExercisedRule>{{u"noun-vowel-harmony"_s, 1}, {u"noun-third-person"_s, 0},
                                {u"noun-stem-change"_s, 0}, {u"noun-person"_s, 0}, {u"noun-no-ending"_s, 0}};
    // The linking vowel is on side 1, since óra ends in a vowel and takes none.
    QTest::newRow("óra, my") << RecordItem{ItemKind::Noun, nounIndex(u"óra"_s), 1}
                             << QList<ExercisedRule>{{u"noun-linking-vowel"_s, 1}, {u"noun-long-final-vowel"_s, 0},
                                                     {u"noun-person"_s, 0}, {u"noun-no-ending"_s, 0}};
    QTest::newRow("dohányzik") << RecordItem{ItemKind::Verb, verbIndex(u"dohányzik"_s), 0}
                               << QList<ExercisedRule>{{u"verb-stem-change"_s, 0}, {u"verb-no-ending"_s, 0},
                                                       {u"verb-ik"_s, 0}};
    QTest::newRow("eszik") << RecordItem{ItemKind::Verb, verbIndex(u"eszik"_s), 0}
                           << QList<ExercisedRule>{{u"verb-no-ending"_s, 0}, {u"verb-ik"_s, 0},
                                                   {u"verb-irregular"_s, 0}};
    QTest::newRow("tanít") << RecordItem{ItemKind::Verb, verbIndex(u"tanít"_s), 0}
                           << QList<ExercisedRule>{{u"verb-no-ending"_s, 0}, {u"verb-infinitive-ending"_s, 1}};
    QTest::newRow("korán kelek fel")
        << RecordItem{ItemKind::Sentence, 0, 1}
        << QList<ExercisedRule>{{u"story-akar"_s, 0}, {u"story-infinitive-after-akar"_s, 0},
                                {u"story-verbal-prefix"_s, 0}, {u"story-word-order"_s, 0}};
    // Indexes start at 0, so the count itself is the first index past the end.
    QTest::newRow("a noun beyond the table") << RecordItem{ItemKind::Noun, wordform::nounCount, 1}
                                             << QList<ExercisedRule>();
    // Nouns are recorded under persons 1 to 3 and verbs under 0; this row and the next swap the
    // two, and both must give an empty list.
    QTest::newRow("a noun with no person") << RecordItem{ItemKind::Noun, 0, 0} << QList<ExercisedRule>();
    QTest::newRow("a verb with a person") << RecordItem{ItemKind::Verb, 0, 1} << QList<ExercisedRule>();
    QTest::newRow("sentence in person 2, which no story has")
        << RecordItem{ItemKind::Sentence, 0, 2} << QList<ExercisedRule>();
    // Sentences are also counted from 0, so the thirteenth has index 12.
    QTest::newRow("sentence 13") << RecordItem{ItemKind::Sentence, 12, 3} << QList<ExercisedRule>();
}

void TestExercisedRules::catalogue()
{
    QFETCH(RecordItem, item);
    QFETCH(QList<ExercisedRule>, rules);
    const QList<ExercisedRule> given = lessonTables().rulesOf(item);
    // Built only for the failure message, where each rule reads like "noun-person 0". The check
    // itself compares keys, sides and order.
    QStringList shown;
    for (const ExercisedRule& rule : given)
        shown.append(u"%1 %2"_s.arg(rule.key).arg(rule.side));
    QVERIFY2(given == rules, qPrintable(shown.join(u", "_s)));
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestExercisedRules)
#include "tst_exercisedrules.moc"
