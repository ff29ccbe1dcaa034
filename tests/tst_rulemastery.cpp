// The mastery of the rules and the draw of rule practice: the formulas of
// knowledge tracing against values worked out by hand, forgetting, what
// counts as evidence, what is checked of the catalogue and of stored states,
// the order of the draw on a small lesson, and a 1a run of the real lesson
// that breaks vowel harmony on every front-vowel noun. Every time is given;
// no test reads the system clock.

#include "app/lessontables.h"
#include "drill/rulekeys.h"
#include "progress/reviewschedule.h"
#include "progress/rulehistory.h"
#include "progress/rulemastery.h"
#include "progress/rulepractice.h"
#include "wordform/diagnosis.h"
#include "wordform/exercisedrules.h"
#include "wordform/nouns.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace brelo;
using namespace Qt::StringLiterals;

namespace {

// 2 March 2026, 10:00 UTC.
constexpr qint64 start = 1'772'445'600'000;

qint64 at(double day)
{
    return start + qint64(std::llround(day * double(ReviewSchedule::dayMs)));
}

// A lesson made up for the tests: nouns 0..count − 1, one person each
// unless set otherwise, and two verbs; what each item exercises is set.
class SmallLesson final : public LessonCatalogue {
public:
    ItemRange nouns{10, 1, 1};
    ItemRange verbs{2, 0, 0};
    QList<LessonRule> lessonRules{{u"a"_s, ItemKind::Noun, u"Rule A"_s},
                                  {u"b"_s, ItemKind::Noun, u"Rule B"_s},
                                  {u"v"_s, ItemKind::Verb, u"Rule V"_s}};
    QHash<RecordItem, QList<ExercisedRule>> exercised;

    ItemRange items(ItemKind kind) const override
    {
        return kind == ItemKind::Noun ? nouns : kind == ItemKind::Verb ? verbs : ItemRange{};
    }
    QString name(const RecordItem&) const override { return QString(); }
    QString meaning(const RecordItem&) const override { return QString(); }
    QString answer(const RecordItem&) const override { return QString(); }
    QList<LessonRule> rules() const override { return lessonRules; }
    QList<ExercisedRule> rulesOf(const RecordItem& item) const override { return exercised.value(item); }
};

RecordItem noun(int index, int person = 1)
{
    return {ItemKind::Noun, index, person};
}

const RecordItem verb0{ItemKind::Verb, 0, 0};

// Noun 0 exercises a and b, noun 1 only a, verb 0 v.
SmallLesson abLesson()
{
    SmallLesson lesson;
    lesson.exercised = {{noun(0), {{u"a"_s}, {u"b"_s}}}, {noun(1), {{u"a"_s}}}, {verb0, {{u"v"_s}}}};
    return lesson;
}

RuleAnswer right(const RecordItem& item, double day)
{
    return {item, true, false, at(day), QString()};
}

RuleAnswer wrong(const RecordItem& item, double day, const QString& rule)
{
    return {item, false, false, at(day), rule};
}

// What the evidence tests look at: each rule's attempts and mistakes.
struct Counts {
    int attempts, mistakes;
    friend bool operator==(const Counts&, const Counts&) = default;
};

} // namespace

namespace QTest {
template <>
char* toString(const Counts& counts)
{
    return qstrdup(QByteArray::number(counts.attempts) + " attempts, " + QByteArray::number(counts.mistakes)
                   + " mistakes");
}
} // namespace QTest

Q_DECLARE_METATYPE(QList<bool>)
Q_DECLARE_METATYPE(QList<RuleAnswer>)
Q_DECLARE_METATYPE(Counts)
Q_DECLARE_METATYPE(TracingParameters)
Q_DECLARE_METATYPE(RuleState)
Q_DECLARE_METATYPE(StoredMastery)

class TestRuleMastery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formulas_data();
    void formulas();
    void forgetting_data();
    void forgetting();
    void parameters_data();
    void parameters();
    void evidence_data();
    void evidence();
    void longRunThenMistakes();
    void weakestFollowsForgetting();
    void catalogueChecked();
    void storedStates_data();
    void storedStates();
    void drawOrder_data();
    void drawOrder();
    void weakestSide();
    void vowelHarmonyBrokenIn1a_data();
    void vowelHarmonyBrokenIn1a();
    void fingerprintFollowsTheTable();
    void storedMastery_data();
    void storedMastery();
    void percents_data();
    void percents();
    void namesAsShown();
    void ruleHistory();
};

// Known at the start 0.3, learnt 0.15, guessed 0.2, slipped 0.1: one right
// answer gives 0.27 / (0.27 + 0.14) = 0.658537, and learning at it
// 0.658537 + 0.341463 · 0.15 = 0.709756.
void TestRuleMastery::formulas_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<double>("known");

    QTest::newRow("before any answer") << QList<bool>{} << 0.3;
    QTest::newRow("right") << QList<bool>{true} << 0.709756;
    QTest::newRow("wrong") << QList<bool>{false} << 0.193220;
    QTest::newRow("right, right") << QList<bool>{true, true} << 0.929191;
    QTest::newRow("right, wrong") << QList<bool>{true, false} << 0.348994;
    QTest::newRow("wrong, right") << QList<bool>{false, true} << 0.590900;
    QTest::newRow("wrong three times: learning keeps it above 0.15")
        << QList<bool>{false, false, false} << 0.171912;
    QTest::newRow("right four times") << QList<bool>{true, true, true, true} << 0.997297;
    QTest::newRow("right five times: at most 0.998") << QList<bool>{true, true, true, true, true} << 0.998;
}

void TestRuleMastery::formulas()
{
    QFETCH(QList<bool>, answers);
    QFETCH(double, known);
    const KnowledgeTracing tracing;
    double p = tracing.parameters().knownAtStart;
    for (bool answer : answers)
        p = tracing.afterAnswer(p, answer);
    QVERIFY2(std::fabs(p - known) < 5e-7, qPrintable(QString::number(p, 'f', 7)));
}

void TestRuleMastery::forgetting_data()
{
    QTest::addColumn<double>("known");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("after");

    QTest::newRow("no time") << 0.998 << 0.0 << 0.998;
    QTest::newRow("37 days: still mastered") << 0.998 << 37.0 << 0.950639;
    QTest::newRow("38 days: no longer") << 0.998 << 38.0 << 0.949405;
    QTest::newRow("a year: half of the way back") << 0.998 << 365.0 << 0.649;
    QTest::newRow("at the start's level nothing is forgotten") << 0.3 << 400.0 << 0.3;
    QTest::newRow("below it neither") << 0.2 << 400.0 << 0.2;
    QTest::newRow("a clock set back forgets nothing") << 0.9 << -30.0 << 0.9;
    QTest::newRow("a span that is no number forgets nothing")
        << 0.9 << std::numeric_limits<double>::quiet_NaN() << 0.9;
}

void TestRuleMastery::forgetting()
{
    QFETCH(double, known);
    QFETCH(double, days);
    QFETCH(double, after);
    const double forgotten = KnowledgeTracing().forgotten(known, days);
    QVERIFY2(std::fabs(forgotten - after) < 5e-7, qPrintable(QString::number(forgotten, 'f', 7)));
}

void TestRuleMastery::parameters_data()
{
    QTest::addColumn<TracingParameters>("parameters");
    QTest::addColumn<bool>("kept");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    TracingParameters other;
    other.knownAtStart = 0.2;
    other.learnt = 0.1;
    other.forgettingHalfLifeDays = 100;
    QTest::newRow("other valid parameters") << other << true;
    auto changed = [](auto change) {
        TracingParameters p;
        change(p);
        return p;
    };
    QTest::newRow("known at start not a number") << changed([&](TracingParameters& p) { p.knownAtStart = nan; })
                                                 << false;
    QTest::newRow("never learnt") << changed([](TracingParameters& p) { p.learnt = 0; }) << false;
    QTest::newRow("always slipped") << changed([](TracingParameters& p) { p.slipped = 1; }) << false;
    QTest::newRow("guessed and slipped add up to 1")
        << changed([](TracingParameters& p) { p.guessed = 0.6, p.slipped = 0.4; }) << false;
    QTest::newRow("most known below the start") << changed([](TracingParameters& p) { p.mostKnown = 0.25; })
                                                << false;
    QTest::newRow("no half-life") << changed([](TracingParameters& p) { p.forgettingHalfLifeDays = 0; }) << false;
    QTest::newRow("an endless half-life")
        << changed([](TracingParameters& p) { p.forgettingHalfLifeDays = std::numeric_limits<double>::infinity(); })
        << false;
}

void TestRuleMastery::parameters()
{
    QFETCH(TracingParameters, parameters);
    QFETCH(bool, kept);
    QCOMPARE(parameters.valid(), kept);
    const TracingParameters used = KnowledgeTracing(parameters).parameters();
    const TracingParameters expected = kept ? parameters : TracingParameters();
    QCOMPARE(used.knownAtStart, expected.knownAtStart);
    QCOMPARE(used.learnt, expected.learnt);
    QCOMPARE(used.guessed, expected.guessed);
    QCOMPARE(used.slipped, expected.slipped);
    QCOMPARE(used.mostKnown, expected.mostKnown);
    QCOMPARE(used.forgettingHalfLifeDays, expected.forgettingHalfLifeDays);
}

// Noun 0 exercises a and b, noun 1 only a, verb 0 v.
void TestRuleMastery::evidence_data()
{
    QTest::addColumn<QList<RuleAnswer>>("answers");
    QTest::addColumn<Counts>("a");
    QTest::addColumn<Counts>("b");
    QTest::addColumn<Counts>("v");
    QTest::addColumn<bool>("told");

    const Counts none{0, 0};
    QTest::newRow("right at the first attempt: for every rule of the item")
        << QList<RuleAnswer>{right(noun(0), 0)} << Counts{1, 0} << Counts{1, 0} << none << true;
    QTest::newRow("a right answer's rule is no mistake")
        << QList<RuleAnswer>{{noun(0), true, false, at(0), u"a"_s}} << Counts{1, 0} << Counts{1, 0} << none << true;
    QTest::newRow("right after a miss: nothing")
        << QList<RuleAnswer>{{noun(0), true, true, at(0), QString()}} << none << none << none << false;
    QTest::newRow("wrong, naming a: against a only")
        << QList<RuleAnswer>{wrong(noun(0), 0, u"a"_s)} << Counts{1, 1} << none << none << true;
    QTest::newRow("wrong twice in a run, naming b both times")
        << QList<RuleAnswer>{wrong(noun(0), 0, u"b"_s), wrong(noun(0), 0, u"b"_s)} << none << Counts{2, 2} << none
        << true;
    QTest::newRow("wrong, naming none: nothing")
        << QList<RuleAnswer>{wrong(noun(0), 0, QString())} << none << none << none << false;
    QTest::newRow("wrong, naming a rule the item does not exercise")
        << QList<RuleAnswer>{wrong(noun(1), 0, u"b"_s)} << none << none << none << false;
    QTest::newRow("wrong, naming a rule of another kind")
        << QList<RuleAnswer>{wrong(noun(0), 0, u"v"_s)} << none << none << none << false;
    QTest::newRow("wrong, naming a rule the lesson does not have")
        << QList<RuleAnswer>{wrong(noun(0), 0, u"noun-cases"_s)} << none << none << none << false;
    QTest::newRow("an item beyond the lesson")
        << QList<RuleAnswer>{right(noun(10), 0), wrong(noun(-1), 0, u"a"_s), right(noun(0, 2), 0)} << none << none
        << none << false;
    QTest::newRow("an item that exercises nothing") << QList<RuleAnswer>{right(noun(5), 0)} << none << none << none
                                                    << false;
    QTest::newRow("dated before 1970") << QList<RuleAnswer>{{noun(0), true, false, -1, QString()}} << none << none
                                       << none << false;
    QTest::newRow("dated after the year 9999")
        << QList<RuleAnswer>{{noun(0), false, false, latestTime + 1, u"a"_s}} << none << none << none << false;
    QTest::newRow("a verb")
        << QList<RuleAnswer>{right(verb0, 0), wrong(verb0, 1, u"v"_s)} << none << none << Counts{2, 1} << true;
}

void TestRuleMastery::evidence()
{
    QFETCH(QList<RuleAnswer>, answers);
    QFETCH(Counts, a);
    QFETCH(Counts, b);
    QFETCH(Counts, v);
    QFETCH(bool, told);
    const SmallLesson lesson = abLesson();
    const RuleTable table(lesson);
    RuleMastery mastery(table);
    bool anyTold = false;
    for (const RuleAnswer& answer : answers)
        anyTold = mastery.answer(answer) || anyTold;
    QCOMPARE(anyTold, told);
    const Counts expected[] = {a, b, v};
    for (int rule = 0; rule < 3; ++rule) {
        QCOMPARE((Counts{mastery.attempts(rule), mastery.mistakes(rule)}), expected[rule]);
        // A rule without evidence keeps the start's mastery untouched.
        if (mastery.attempts(rule) == 0) {
            QCOMPARE(mastery.mastery(rule, at(1)), 0.3);
            QCOMPARE(mastery.sideState(table.sidesOf(rule).first()).lastAt, -1);
        }
    }
    QCOMPARE(mastery.everRightFirst(noun(0)), a.attempts > a.mistakes);
}

// However long a run of right answers was, two mistakes in a row bring the
// rule back below mastered; one does not.
void TestRuleMastery::longRunThenMistakes()
{
    const SmallLesson lesson = abLesson();
    const RuleTable table(lesson);
    RuleMastery mastery(table);
    for (int i = 0; i < 200; ++i)
        mastery.answer(right(noun(1), i / 100.0));
    QVERIFY(mastery.mastered(0, at(2)));
    mastery.answer(wrong(noun(1), 2, u"a"_s));
    QVERIFY(mastery.mastered(0, at(2)));
    mastery.answer(wrong(noun(1), 2, u"a"_s));
    QVERIFY(!mastery.mastered(0, at(2)));
    QCOMPARE(mastery.attempts(0), 202);
    QCOMPARE(mastery.mistakes(0), 2);
}

void TestRuleMastery::weakestFollowsForgetting()
{
    SmallLesson lesson = abLesson();
    lesson.exercised.insert(noun(2), {{u"b"_s}});
    const RuleTable table(lesson);
    RuleMastery mastery(table);
    QVERIFY(mastery.weakestFirst(at(0)).isEmpty());
    // a known as well as can be on day 0, b a little less well on day 100.
    for (int i = 0; i < 6; ++i)
        mastery.answer(right(noun(1), 0));
    for (int i = 0; i < 3; ++i)
        mastery.answer(right(noun(2), 100));
    QCOMPARE(mastery.sideState(0).known, 0.998);
    // The rule never answered (v) is not among them.
    QCOMPARE(mastery.weakestFirst(at(0)), (QList<int>{1, 0}));
    QVERIFY(std::fabs(mastery.mastery(0, at(100)) - 0.877273) < 5e-7);
    QCOMPARE(mastery.weakestFirst(at(100)), (QList<int>{0, 1}));
    QVERIFY(!mastery.mastered(0, at(100)));
    // An answer dated before a rule's latest one forgets nothing, and the
    // latest stays the one forgetting counts from.
    const qint64 latest = mastery.sideState(1).lastAt;
    const double before = mastery.sideState(1).known;
    mastery.answer(right(noun(2), 50));
    QCOMPARE(mastery.sideState(1).lastAt, latest);
    QCOMPARE(mastery.sideState(1).known, KnowledgeTracing().afterAnswer(before, true));
    // A clock before 1970 or beyond the year 9999 is taken at those ends.
    QCOMPARE(mastery.mastery(1, std::numeric_limits<qint64>::min()), mastery.sideState(1).known);
    QVERIFY(mastery.mastery(1, std::numeric_limits<qint64>::max()) < 0.31);
}

// What the catalogue says is checked before use.
void TestRuleMastery::catalogueChecked()
{
    SmallLesson lesson;
    lesson.nouns = {3, 1, 2};
    lesson.lessonRules.append({u"a"_s, ItemKind::Noun, u"Rule A again"_s});
    lesson.lessonRules.append({QString(), ItemKind::Noun, u"No key"_s});
    lesson.lessonRules.append({u"n"_s, ItemKind::Noun, QString()});
    lesson.exercised = {{noun(0, 2), {{u"b"_s}, {u"v"_s}, {u"zz"_s}, {u"b"_s, 1}, {u"n"_s}}},
                        {noun(1, 1), {{u"a"_s, 2}, {u"b"_s, -1}}},
                        {noun(2, 1), {{u"a"_s, 1}}}};
    const RuleTable table(lesson);
    QCOMPARE(table.count(), 3);
    QCOMPARE(table.rule(0).name, u"Rule A"_s);
    QCOMPARE(table.indexOf(u"v"_s), 2);
    QCOMPARE(table.indexOf(u"n"_s), -1);
    QCOMPARE(table.indexOf(QString()), -1);
    // Six nouns (three, each in two persons), then two verbs.
    QCOMPARE(table.slotCount(), 8);
    const int slot = table.slotOf(noun(0, 2));
    QCOMPARE(table.itemAt(slot), noun(0, 2));
    // Of b only the first side given; a's side 2 and b's side −1 are none.
    QCOMPARE(table.sideCount(), 2);
    QCOMPARE((QList<int>(table.sidesBegin(slot), table.sidesEnd(slot))), QList<int>{0});
    QCOMPARE(table.side(0).rule, 1);
    QCOMPARE(table.side(0).side, 0);
    QCOMPARE(table.sideAt(slot, 1), 0);
    QCOMPARE(table.sideAt(slot, 0), -1);
    QCOMPARE(table.sidesBegin(table.slotOf(noun(1, 1))), table.sidesEnd(table.slotOf(noun(1, 1))));
    QCOMPARE(table.itemsExercising(0), QList<RecordItem>{noun(2, 1)});
    QCOMPARE(table.sidesOf(0), QList<int>{1});
    QCOMPARE(table.itemsExercising(2), QList<RecordItem>{});
    for (const RecordItem& outside : {noun(3), noun(-1), noun(0, 0), noun(0, 3), RecordItem{ItemKind::Verb, 0, 1},
                                      RecordItem{ItemKind::Sentence, 0, 3}, RecordItem{ItemKind(7), 0, 0}})
        QCOMPARE(table.slotOf(outside), -1);

    // A range no lesson could have is taken for none.
    SmallLesson huge;
    huge.nouns = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const RuleTable hugeTable(huge);
    QCOMPARE(hugeTable.slotCount(), 2);
    QCOMPARE(hugeTable.slotOf(noun(0)), -1);
}

void TestRuleMastery::storedStates_data()
{
    QTest::addColumn<RuleState>("stored");
    QTest::addColumn<bool>("usable");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("a practised rule") << RuleState{0.8, at(0), 12, 3} << true;
    QTest::newRow("never practised") << RuleState{0.3, -1, 0, 0} << true;
    QTest::newRow("known as certain") << RuleState{1.0, at(0), 1, 0} << true;
    QTest::newRow("counts at the most an int holds")
        << RuleState{0.9, at(0), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()} << true;
    QTest::newRow("known not a number") << RuleState{nan, at(0), 1, 0} << false;
    QTest::newRow("known above 1") << RuleState{1.5, at(0), 1, 0} << false;
    QTest::newRow("known below 0") << RuleState{-0.1, at(0), 1, 0} << false;
    QTest::newRow("negative attempts") << RuleState{0.5, at(0), -1, 0} << false;
    QTest::newRow("more mistakes than attempts") << RuleState{0.5, at(0), 2, 3} << false;
    QTest::newRow("negative mistakes") << RuleState{0.5, at(0), 2, -1} << false;
    QTest::newRow("attempts but no time") << RuleState{0.5, -1, 2, 0} << false;
    QTest::newRow("a time but no attempts") << RuleState{0.3, at(0), 0, 0} << false;
    QTest::newRow("a time before 1970") << RuleState{0.5, -5, 2, 0} << false;
    QTest::newRow("a time after the year 9999") << RuleState{0.5, latestTime + 1, 2, 0} << false;
}

void TestRuleMastery::storedStates()
{
    QFETCH(RuleState, stored);
    QFETCH(bool, usable);
    const std::optional<RuleState> checked = checkedRuleState(stored);
    QCOMPARE(checked.has_value(), usable);
    if (!checked)
        return;
    QCOMPARE(*checked, stored);
    // Put in, it goes on with the next answer, whatever its counts.
    const SmallLesson lesson = abLesson();
    const RuleTable table(lesson);
    RuleMastery mastery(table);
    mastery.setSideState(0, *checked);
    mastery.answer(wrong(noun(1), 1, u"a"_s));
    QVERIFY(mastery.sideState(0).known < std::max(stored.known, 0.3));
    QVERIFY(mastery.attempts(0) >= stored.attempts);
    QVERIFY(mastery.mistakes(0) <= mastery.attempts(0));
}

// Nouns 0..9 of a small lesson; all but 8 exercise a. On day 10:
//   0, 7  never answered
//   1, 2  answered, never right at the first attempt: missed on day 3, day 1
//   3, 4  right at the first attempt on day 0 (stability 1 and 2 days): due
//   9     right at the first attempt once, missed on day 8: due since then
//   5, 6  right on day 9 (stability 30) and day 5 (10): not due, 5 recalled better
void TestRuleMastery::drawOrder_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("nouns");

    QTest::newRow("the whole run") << 0 << 20 << QList<int>{2, 1, 3, 4, 9, 0, 7, 6, 5};
    QTest::newRow("three: the never right first, then the most overdue") << 0 << 3 << QList<int>{2, 1, 3};
    QTest::newRow("six: due before never answered") << 0 << 6 << QList<int>{2, 1, 3, 4, 9, 0};
    QTest::newRow("a rule with one item") << 1 << 20 << QList<int>{8};
    QTest::newRow("a rule no item exercises") << 2 << 20 << QList<int>{};
    QTest::newRow("no rule") << -1 << 20 << QList<int>{};
    QTest::newRow("a rule beyond the table") << 3 << 20 << QList<int>{};
    QTest::newRow("no room") << 0 << 0 << QList<int>{};
}

void TestRuleMastery::drawOrder()
{
    QFETCH(int, rule);
    QFETCH(int, size);
    QFETCH(QList<int>, nouns);
    SmallLesson lesson;
    for (int index = 0; index < 10; ++index)
        lesson.exercised.insert(noun(index), {{index == 8 ? u"b"_s : u"a"_s}});
    const RuleTable table(lesson);
    RuleMastery mastery(table);
    ReviewSchedule schedule;
    auto remembered = [&](int index, double day, double stability, bool lapsed, bool everRightFirst) {
        schedule.setMemory(noun(index), ItemMemory{{stability, 5}, at(day), index + 1, lapsed});
        if (everRightFirst)
            mastery.setEverRightFirst(noun(index));
    };
    remembered(1, 3, 0.2, true, false);
    remembered(2, 1, 0.2, true, false);
    remembered(3, 0, 1, false, true);
    remembered(4, 0, 2, false, true);
    remembered(9, 8, 1, true, true);
    remembered(5, 9, 30, false, true);
    remembered(6, 5, 10, false, true);
    remembered(8, 5, 10, false, true);
    QList<RecordItem> expected;
    for (int index : nouns)
        expected.append(noun(index));
    QCOMPARE(rulePracticeItems(rule, mastery, schedule, at(10), size), expected);
}

// A learner who knows one side of a rule and not the other: right on
// every noun of side 1, wrong on every noun of side 0. Answers to side 1 do
// not hide the mistakes, and practice goes to side 0.
void TestRuleMastery::weakestSide()
{
    SmallLesson lesson;
    for (int index = 0; index < 10; ++index)
        lesson.exercised.insert(noun(index), {{u"a"_s, index < 5 ? 0 : 1}, {u"b"_s}});
    const RuleTable table(lesson);
    QCOMPARE(table.sideCount(), 3);
    RuleMastery mastery(table);
    ReviewSchedule schedule;
    double day = 0;
    for (int round = 0; round < 4; ++round) {
        for (int index : {5, 6, 7, 0, 8, 9}) {
            day += 0.01;
            const bool rightSide = index >= 5;
            mastery.answer(rightSide ? right(noun(index), day) : wrong(noun(index), day, u"a"_s));
            schedule.answer(noun(index), round + 1, rightSide, at(day));
        }
    }
    const int weak = table.sideAt(table.slotOf(noun(0)), 0);
    const int strong = table.sideAt(table.slotOf(noun(5)), 0);
    QVERIFY(mastery.sideMastery(strong, at(day)) >= masteredAt);
    QVERIFY(mastery.sideMastery(weak, at(day)) < 0.3);
    QCOMPARE(mastery.mastery(0, at(day)), mastery.sideMastery(weak, at(day)));
    QCOMPARE(mastery.attempts(0), 24);
    QCOMPARE(mastery.mistakes(0), 4);
    QCOMPARE(mastery.weakestFirst(at(day)).first(), 0);
    // Side 0 first: the one missed, then those never asked; then side 1.
    QCOMPARE(rulePracticeItems(0, mastery, schedule, at(day), 6),
             (QList<RecordItem>{noun(0), noun(1), noun(2), noun(3), noun(4), noun(5)}));
}

void TestRuleMastery::vowelHarmonyBrokenIn1a_data()
{
    QTest::addColumn<unsigned>("order");
    QTest::newRow("in the order of the table") << 0u;
    for (unsigned seed = 1; seed <= 8; ++seed)
        QTest::addRow("in drawn order %u", seed) << seed;
}

// A 1a run of the standard nouns by a learner who puts back endings on
// every front-vowel noun and is otherwise right; each miss is typed right
// at once. Whatever the order of the nouns, vowel harmony is the weakest
// rule after the run, and a run that practises it draws only front-vowel
// nouns, the missed ones first.
void TestRuleMastery::vowelHarmonyBrokenIn1a()
{
    QFETCH(unsigned, order);
    const RuleTable table(lessonTables());
    QCOMPARE(table.count(), 17);
    RuleMastery mastery(table);
    ReviewSchedule schedule;
    const int harmony = table.indexOf(ruleKey(ItemKind::Noun, Rule::VowelHarmony));
    QVERIFY(harmony >= 0);
    QList<int> nouns;
    for (int index = 0; index < wordform::standardNounCount; ++index)
        nouns.append(index);
    if (order > 0)
        std::shuffle(nouns.begin(), nouns.end(), std::mt19937(order));
    auto front = [](const RecordItem& item) {
        return wordform::nounRuleSide(Rule::VowelHarmony, item.index, item.person) == 0;
    };
    QList<RecordItem> missed;
    qint64 time = at(0);
    for (int index : nouns) {
        const RecordItem item = noun(index);
        QString backEnding;
        for (const NearMiss& nearMiss : wordform::nounNearMisses(index, 1)) {
            if (front(item) && nearMiss.rule == Rule::VowelHarmony && backEnding.isEmpty())
                backEnding = nearMiss.answer;
        }
        time += 5000;
        if (backEnding.isEmpty()) {
            mastery.answer({item, true, false, time, QString()});
            schedule.answer(item, 1, true, time);
            continue;
        }
        const std::optional<Diagnosis> diagnosis = wordform::diagnoseNoun(index, 1, backEnding);
        const QString named = diagnosis ? ruleKey(ItemKind::Noun, diagnosis->rule) : QString();
        QVERIFY2(named.isEmpty() || diagnosis->rule == Rule::VowelHarmony, qPrintable(backEnding));
        mastery.answer({item, false, false, time, named});
        schedule.answer(item, 1, false, time);
        mastery.answer({item, true, true, time + 2000, QString()});
        schedule.answer(item, 1, true, time + 2000);
        missed.append(item);
    }
    QVERIFY(missed.size() >= 10);
    const QList<int> weakest = mastery.weakestFirst(time);
    QCOMPARE(weakest.first(), harmony);
    QVERIFY(mastery.mastery(harmony, time) < 0.3);
    // Every other rule answered has only right answers to show.
    for (int rule : weakest.mid(1)) {
        QVERIFY2(mastery.mastery(rule, time) > 0.7, qPrintable(table.rule(rule).key));
        QCOMPARE(mastery.mistakes(rule), 0);
    }
    QCOMPARE(mastery.mistakes(harmony), missed.size());

    const QList<RecordItem> run = rulePracticeItems(harmony, mastery, schedule, time + 60000);
    QCOMPARE(run.size(), rulePracticeSize);
    for (const RecordItem& item : run)
        QVERIFY(front(item) && wordform::rulesExercisedByNoun(item.index, item.person).contains(Rule::VowelHarmony));
    // The missed nouns first, in the order they were missed, then nouns
    // never asked.
    const qsizetype first = std::min<qsizetype>(missed.size(), rulePracticeSize);
    QCOMPARE(run.mid(0, first), missed.mid(0, first));
    for (const RecordItem& item : run.mid(first))
        QVERIFY(!schedule.memory(item).answered());
}

// The fingerprint of a table is the same for the same lesson and another
// for any change of what the lesson's items exercise.
void TestRuleMastery::fingerprintFollowsTheTable()
{
    const SmallLesson lesson = abLesson();
    const qint64 print = RuleTable(lesson).fingerprint();
    QCOMPARE(RuleTable(abLesson()).fingerprint(), print);
    SmallLesson otherSide = abLesson();
    otherSide.exercised[noun(1)] = {{u"a"_s, 1}};
    SmallLesson otherKey = abLesson();
    otherKey.lessonRules[1].key = u"c"_s;
    otherKey.exercised[noun(0)] = {{u"a"_s}, {u"c"_s}};
    SmallLesson moreNouns = abLesson();
    moreNouns.nouns.count = 11;
    SmallLesson lessExercised = abLesson();
    lessExercised.exercised.remove(verb0);
    for (const SmallLesson* other : {&otherSide, &otherKey, &moreNouns, &lessExercised})
        QVERIFY(RuleTable(*other).fingerprint() != print);
}

void TestRuleMastery::storedMastery_data()
{
    QTest::addColumn<StoredMastery>("stored");
    QTest::addColumn<bool>("restored");

    const StoredRuleSide a{u"a"_s, 0, 0.8, at(1), 4, 1};
    const StoredRuleSide b{u"b"_s, 0, 0.4, at(2), 2, 2};
    QTest::newRow("as stored") << StoredMastery{{a, b}, {noun(0)}} << true;
    QTest::newRow("nothing") << StoredMastery{} << true;
    QTest::newRow("an item of no table") << StoredMastery{{a}, {noun(40)}} << true;
    QTest::newRow("a rule of no table") << StoredMastery{{a, {u"z"_s, 0, 0.5, at(1), 1, 0}}, {}} << false;
    QTest::newRow("a side no item has") << StoredMastery{{a, {u"a"_s, 1, 0.5, at(1), 1, 0}}, {}} << false;
    QTest::newRow("a side twice") << StoredMastery{{a, a}, {}} << false;
    QTest::newRow("a state that cannot be") << StoredMastery{{a, {u"b"_s, 0, 0.5, at(1), 1, 2}}, {}} << false;
}

// What a cache keeps of mastery restores it as it was; a stored mastery
// that the table cannot hold restores nothing.
void TestRuleMastery::storedMastery()
{
    QFETCH(StoredMastery, stored);
    QFETCH(bool, restored);
    const SmallLesson lesson = abLesson();
    const RuleTable table(lesson);
    RuleMastery mastery(table);
    mastery.answer(right(noun(1), 0));
    QCOMPARE(mastery.restore(stored), restored);
    const StoredMastery again = mastery.stored();
    if (!restored) {
        QVERIFY(again.sides.isEmpty() && again.rightFirst.isEmpty());
        return;
    }
    QCOMPARE(again.sides.size(), stored.sides.size());
    for (qsizetype i = 0; i < stored.sides.size(); ++i) {
        const StoredRuleSide& x = stored.sides.at(i);
        const StoredRuleSide& y = again.sides.at(i);
        QVERIFY(x.rule == y.rule && x.side == y.side && qFuzzyCompare(x.known, y.known) && x.lastAt == y.lastAt
                && x.attempts == y.attempts && x.mistakes == y.mistakes);
    }
    QCOMPARE(again.rightFirst, stored.rightFirst.contains(noun(0)) ? QList<RecordItem>{noun(0)} : QList<RecordItem>{});
    QVERIFY(!mastery.everRightFirst(noun(1)));
}

void TestRuleMastery::percents_data()
{
    QTest::addColumn<double>("mastery");
    QTest::addColumn<int>("percent");
    QTest::newRow("before any answer") << 0.3 << 30;
    QTest::newRow("just below mastered") << 0.9499 << 94;
    QTest::newRow("mastered") << masteredAt << 95;
    QTest::newRow("as known as can be") << 0.998 << 99;
    QTest::newRow("hardly known") << 0.004 << 0;
}

// Mastery is shown in whole per cent rounded down: 95 % only once it is
// mastered, never 100 %.
void TestRuleMastery::percents()
{
    QFETCH(double, mastery);
    QFETCH(int, percent);
    QCOMPARE(masteryPercent(mastery), percent);
}

// The rules as the learner is shown them: the status line's names, and
// whose a rule is only where a noun rule and a verb rule share a name.
void TestRuleMastery::namesAsShown()
{
    const RuleTable table(lessonTables());
    QStringList names;
    for (int rule = 0; rule < table.count(); ++rule)
        names.append(shownRuleName(table, rule));
    QCOMPARE(names, (QStringList{u"Vowel harmony"_s, u"Rounding"_s, u"Linking vowel"_s, u"Third person"_s,
                                 u"Long final vowel"_s, u"Stem change of nouns"_s, u"Person"_s,
                                 u"No ending of nouns"_s, u"Stem change of verbs"_s, u"No ending of verbs"_s,
                                 u"-ik verb"_s, u"Infinitive ending"_s, u"Irregular verb"_s, u"akar"_s,
                                 u"Infinitive after akar"_s, u"Verbal prefix"_s, u"Word order"_s}));
}

// The Rules part of the history: each rule with its mastery, attempts and
// mistakes, "not practised yet" before any answer, and its latest mistakes
// as typed, with the right answer.
void TestRuleMastery::ruleHistory()
{
    const RuleTable table(lessonTables());
    RuleMastery mastery(table);
    const RecordItem kert{ItemKind::Noun, 44, 1};
    const RecordItem ablak{ItemKind::Noun, 0, 1};
    const QString harmony = ruleKey(ItemKind::Noun, Rule::VowelHarmony);
    mastery.answer({kert, false, false, at(0), harmony});
    mastery.answer({ablak, true, false, at(0.1), QString()});
    for (int day = 1; day < 4; ++day)
        mastery.answer({kert, true, false, at(day), QString()});
    const QHash<QString, QList<JournalEntry>> latest{{harmony, {{kert, at(0), u"kertom"_s, harmony}}}};
    const QList<HistoryRule> rules = buildRuleHistory(mastery, at(3), latest, lessonTables());
    QCOMPARE(rules.size(), table.count());
    const HistoryRule& vowels = rules.at(table.indexOf(harmony));
    QCOMPARE(vowels.name, u"Vowel harmony"_s);
    QCOMPARE(vowels.attempts, 5);
    QCOMPARE(vowels.mistakes, 1);
    QCOMPARE(vowels.percent, masteryPercent(mastery.mastery(table.indexOf(harmony), at(3))));
    QCOMPARE(vowels.latest.size(), 1);
    QCOMPARE(vowels.latest.at(0).shown, u"kertom \u2192 kertem"_s);
    QCOMPARE(vowels.latest.at(0).spoken, u"kertom, instead of kertem"_s);
    QCOMPARE(vowels.latest.at(0).date, QDateTime::fromMSecsSinceEpoch(at(0)).toString(u"yyyy-MM-dd HH:mm"_s));
    const HistoryRule& noEnding = rules.at(table.indexOf(ruleKey(ItemKind::Noun, Rule::NoEnding)));
    QVERIFY(noEnding.mastered);
    const HistoryRule& prefix = rules.at(table.indexOf(ruleKey(ItemKind::Sentence, Rule::VerbalPrefix)));
    QCOMPARE(prefix.percent, -1);
    QVERIFY(prefix.latest.isEmpty());

    const RuleTableModel model(rules);
    const auto text = [&](const QString& key, int column, int role = Qt::DisplayRole) {
        return model.index(table.indexOf(key), column).data(role).toString();
    };
    QCOMPARE(text(harmony, RuleTableModel::Name), u"Vowel harmony"_s);
    QCOMPARE(text(harmony, RuleTableModel::Mastery), u"%1 %"_s.arg(vowels.percent));
    QCOMPARE(text(harmony, RuleTableModel::Attempts), u"5"_s);
    QCOMPARE(text(harmony, RuleTableModel::Mistakes, Qt::AccessibleTextRole), u"1"_s);
    QCOMPARE(text(noEnding.key, RuleTableModel::Mastery), u"%1 %, mastered"_s.arg(noEnding.percent));
    QCOMPARE(text(prefix.key, RuleTableModel::Mastery, Qt::AccessibleTextRole), u"not practised yet"_s);
    QCOMPARE(model.index(table.indexOf(prefix.key), RuleTableModel::Mastery).data(RuleTableModel::barRole).toInt(),
             -1);
}

QTEST_GUILESS_MAIN(TestRuleMastery)
#include "tst_rulemastery.moc"
