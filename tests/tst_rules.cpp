// The rules the learner breaks, as the learner meets them with a real
// program and record: the wrong-answer box that says how often a rule has
// been broken, "Practise a r&ule" in the chooser's Progress menu with the
// weakest rule first, and the runs it opens, in the word-form drill and in
// the story, recorded as rule practice.

#include "support.h"

#include "app/lessontables.h"
#include "input/wronganswer.h"
#include "learner.h"
#include "progress/recordkeeper.h"
#include "progress/rulehistory.h"
#include "progress/rulepractice.h"
#include "rewrite/diagnosis.h"
#include "rewrite/story.h"
#include "wordform/diagnosis.h"

#include <QAbstractSeries>
#include <QAction>
#include <QChartView>
#include <QListWidget>
#include <QTableView>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace brelo;
using namespace Qt::StringLiterals;
using test::child;
using test::Learner;

namespace {

const QString vowelHarmony = u"noun-vowel-harmony"_s;

// The side of `key` that `item` exercises; −1 when it does not exercise it.
int sideOf(const RecordItem& item, const QString& key)
{
    for (const ExercisedRule& rule : lessonTables().rulesOf(item)) {
        if (rule.key == key)
            return rule.side;
    }
    return -1;
}

// The first wrong answer that breaks `rule` alone.
QString nearMissOf(const QList<NearMiss>& nearMisses, Rule rule)
{
    for (const NearMiss& nearMiss : nearMisses) {
        if (nearMiss.rule == rule && onlyRuleOf(nearMisses, nearMiss.answer) == rule)
            return nearMiss.answer;
    }
    return QString();
}

// "Practise a r&ule" as the learner opens it.
QList<QAction*> ruleChoices(Learner& learner)
{
    Q_EMIT learner.chooser()->progressMenu()->aboutToShow();
    return learner.chooser()->practiseRuleMenu()->actions();
}

int percentOf(const QString& choice)
{
    const QRegularExpressionMatch match = QRegularExpression(u"\\((\\d+) %\\)$"_s).match(choice);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ordinals_data();
    void ordinals();
    void vowelHarmonyBrokenOnEveryFrontVowelNoun();
    void ruleOfTheStory();
    void nothingToPractiseWithoutAttempts();
};

void TestRules::ordinals_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("note");
    QTest::newRow("the first time") << 1 << QString();
    QTest::newRow("2nd") << 2 << u"(the 2nd time: see Progress \u2192 Rules)"_s;
    QTest::newRow("3rd") << 3 << u"(the 3rd time: see Progress \u2192 Rules)"_s;
    QTest::newRow("4th") << 4 << u"(the 4th time: see Progress \u2192 Rules)"_s;
    QTest::newRow("11th") << 11 << u"(the 11th time: see Progress \u2192 Rules)"_s;
    QTest::newRow("12th") << 12 << u"(the 12th time: see Progress \u2192 Rules)"_s;
    QTest::newRow("13th") << 13 << u"(the 13th time: see Progress \u2192 Rules)"_s;
    QTest::newRow("21st") << 21 << u"(the 21st time: see Progress \u2192 Rules)"_s;
    QTest::newRow("102nd") << 102 << u"(the 102nd time: see Progress \u2192 Rules)"_s;
    QTest::newRow("111th") << 111 << u"(the 111th time: see Progress \u2192 Rules)"_s;
}

void TestRules::ordinals()
{
    QFETCH(int, times);
    QFETCH(QString, note);
    QCOMPARE(brokenAgainNote(times), note);
}

// A learner who puts back endings on every front-vowel noun of 1a and is
// otherwise right (a missed noun that comes back is right): each
// wrong-answer box from the second on says how often
// vowel harmony has been broken; "Vowel harmony" is the first and weakest
// item of "Practise a r&ule"; its run asks only front-vowel nouns that
// exercise it, and is recorded as rule practice.
void TestRules::vowelHarmonyBrokenOnEveryFrontVowelNoun()
{
    QTemporaryDir home;
    Learner learner(home.path(), 3);
    learner.rememberProgress();
    learner.program().openExercise(learner.chooser(), 1);
    learner.words()->startClicked();
    int broken = 0;
    QSet<RecordItem> met;
    QStringList typed; // "kertom → kertem", in the order typed
    for (int guard = 0; learner.running() && guard < 200; ++guard) {
        const RecordItem item{ItemKind::Noun, learner.state().itemIndex, learner.state().person};
        // A missed noun comes back at the end of the run: the learner
        // remembers it then.
        if (sideOf(item, vowelHarmony) == 0 && !met.contains(item)) {
            met.insert(item);
            const QString wrong = nearMissOf(wordform::nounNearMisses(item.index, item.person), Rule::VowelHarmony);
            QVERIFY(!wrong.isEmpty());
            learner.answer(wrong);
            typed.append(wrong + u" \u2192 "_s + learner.state().expectedAnswer);
            ++broken;
            const QString details = learner.run.feedback.boxes.last().informative;
            QVERIFY2(details.startsWith(u"Vowel harmony: "_s), qPrintable(details));
            QCOMPARE(details.contains(u"time: see Progress"_s), broken > 1);
            QVERIFY2(details.contains(brokenAgainNote(broken)), qPrintable(details));
        }
        learner.answerRight();
    }
    QVERIFY(!learner.running());
    QVERIFY(broken >= 10);
    learner.words()->exitClicked();

    const QList<QAction*> choices = ruleChoices(learner);
    QVERIFY(learner.chooser()->practiseRuleMenu()->menuAction()->isEnabled());
    QVERIFY(choices.size() >= 4);
    QVERIFY2(choices.first()->text().startsWith(u"Vowel harmony ("_s), qPrintable(choices.first()->text()));
    for (QAction* other : choices.mid(1))
        QVERIFY2(percentOf(other->text()) > percentOf(choices.first()->text()), qPrintable(other->text()));
    QCOMPARE(learner.records().timesBroken(vowelHarmony), broken);

    // The Rules part of the history opens on vowel harmony, the weakest,
    // with the latest mistakes as typed, newest first.
    learner.chooser()->historyItem()->trigger();
    QWidget* history = learner.program().history();
    QVERIFY(history);
    auto* rules = child<QTableView>(history, "HistoryRules");
    const QModelIndex current = rules->currentIndex();
    QCOMPARE(current.siblingAtColumn(RuleTableModel::Name).data().toString(), u"Vowel harmony"_s);
    QCOMPARE(current.siblingAtColumn(RuleTableModel::Mistakes).data().toInt(), broken);
    QCOMPARE(child<QLabel>(history, "HistoryRuleMistakesHeading")->text(), u"&Latest mistakes with Vowel harmony"_s);
    auto* mistakes = child<QListWidget>(history, "HistoryRuleMistakes");
    QCOMPARE(mistakes->count(), historyRuleMistakes);
    for (int i = 0; i < mistakes->count(); ++i)
        QVERIFY2(mistakes->item(i)->text().startsWith(typed.at(typed.size() - 1 - i) + u' '),
                 qPrintable(mistakes->item(i)->text()));
    history->close();

    choices.first()->trigger();
    B09d1* practice = learner.words();
    QVERIFY(practice);
    QVERIFY(!learner.chooser());
    QVERIFY2(practice->windowTitle().endsWith(u": practice of the rule Vowel harmony."_s),
             qPrintable(practice->windowTitle()));
    QCOMPARE(child<QLabel>(practice, "Label2")->text(), u"Practice of a rule: Vowel harmony."_s);
    practice->startClicked();
    const QList<RecordItem> asked = learner.playRun();
    QCOMPARE(asked.size(), rulePracticeSize);
    for (const RecordItem& item : asked)
        QVERIFY2(sideOf(item, vowelHarmony) == 0, qPrintable(lessonTables().name(item)));
    const RecordedRun run = learner.records().runs().last();
    QCOMPARE(run.exercise, u"1a-c"_s);
    QCOMPARE(run.variant, u"rule"_s);
    QVERIFY(run.finished());
    // The history shows it, and it has a line of its own in the chart.
    practice->exitClicked();
    learner.chooser()->historyItem()->trigger();
    history = learner.program().history();
    QCOMPARE(child<QTableView>(history, "HistoryRuns")->model()->index(0, 2).data().toString(), u"rule practice"_s);
    QStringList lines;
    for (const QAbstractSeries* line : child<QChartView>(history, "HistoryChart")->chart()->series())
        lines.append(line->name());
    QCOMPARE(lines, (QStringList{u"1a"_s, u"rule practice: nouns"_s}));
}

// A rule of the story is practised in the rewrite drill, its sentences in
// the story's order, each in its own person.
void TestRules::ruleOfTheStory()
{
    QTemporaryDir home;
    Learner learner(home.path(), 4);
    learner.rememberProgress();
    learner.program().openExercise(learner.chooser(), 6, Alap::exercise4Heading());
    B09d4* story = learner.story();
    story->startClicked();
    const rewrite::RewriteState& state = learner.program().rewriteState();
    auto* gap = child<QLineEdit>(story, "Text1");
    for (int guard = 0; child<QPushButton>(story, "Command2")->isEnabled() && guard < 100; ++guard) {
        const int sentence = state.itemIndex;
        // "korán kel fel": the prefix after the infinitive.
        if (sentence == 0 && !learner.run.feedback.beeps) {
            const QString wrong = nearMissOf(rewrite::sentenceNearMisses(0, false), Rule::VerbalPrefix);
            QVERIFY(!wrong.isEmpty());
            gap->setText(wrong);
            QTest::keyClick(gap, Qt::Key_Return);
        }
        gap->setText(rewrite::storyAnswer(sentence, false));
        QTest::keyClick(gap, Qt::Key_Return);
    }
    story->exitClicked();

    const QList<QAction*> choices = ruleChoices(learner);
    QVERIFY(!choices.isEmpty());
    QVERIFY2(choices.first()->text().startsWith(u"Verbal prefix ("_s), qPrintable(choices.first()->text()));
    choices.first()->trigger();
    B09d4* practice = learner.story();
    QVERIFY(practice && practice->reviewing());
    QVERIFY2(practice->windowTitle().endsWith(u" Practice of the rule Verbal prefix."_s),
             qPrintable(practice->windowTitle()));
    QCOMPARE(child<QLabel>(practice, "Label2")->text(), u"Practice of a rule: Verbal prefix."_s);
    practice->startClicked();
    gap = child<QLineEdit>(practice, "Text1");
    QList<RecordItem> asked;
    for (int guard = 0; child<QPushButton>(practice, "Command2")->isEnabled() && guard < 100; ++guard) {
        asked.append({ItemKind::Sentence, state.itemIndex, state.plusMode ? 1 : 3});
        QVERIFY2(practice->statusLine()->text().contains(u"to practise"_s), qPrintable(practice->statusLine()->text()));
        gap->setText(rewrite::storyAnswer(state.itemIndex, state.plusMode != 0));
        QTest::keyClick(gap, Qt::Key_Return);
    }
    // The sentences with a verbal prefix, in both persons, in the story's
    // order.
    QVERIFY(asked.size() >= 4);
    for (qsizetype i = 0; i < asked.size(); ++i) {
        QVERIFY2(sideOf(asked.at(i), u"story-verbal-prefix"_s) >= 0, qPrintable(lessonTables().name(asked.at(i))));
        if (i > 0)
            QVERIFY(asked.at(i - 1).index <= asked.at(i).index);
    }
    QCOMPARE(learner.records().runs().last().variant, u"rule"_s);
    QCOMPARE(learner.records().runs().last().exercise, u"4"_s);
}

// Before any answer, and while the record is off, there is no rule to
// practise: the item is disabled.
void TestRules::nothingToPractiseWithoutAttempts()
{
    QTemporaryDir home;
    Learner learner(home.path(), 5);
    QVERIFY(ruleChoices(learner).isEmpty());
    QVERIFY(!learner.chooser()->practiseRuleMenu()->menuAction()->isEnabled());
    learner.rememberProgress();
    QVERIFY(ruleChoices(learner).isEmpty());
    QVERIFY(!learner.chooser()->practiseRuleMenu()->menuAction()->isEnabled());
}

QTEST_MAIN(TestRules)
#include "tst_rules.moc"
