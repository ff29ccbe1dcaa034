// What the words and sentences mean: the English of every noun, verb and
// story sentence, and where the drill windows and the history show it.

#include "support.h"

#include "app/lessontables.h"
#include "input/diagnosis.h"
#include "input/meaning.h"
#include "kit/elidinglabel.h"
#include "progress/progresshistory.h"
#include "rewrite/diagnosis.h"
#include "rewrite/story.h"
#include "rewrite/translations.h"
#include "wordform/diagnosis.h"
#include "wordform/glosses.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QAccessible>
#include <QMap>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolTip>

using namespace brelo;
using namespace Qt::StringLiterals;
using test::child;

namespace {

// Checks the English glosses twice: first in the tables that supply them, then in the places where
// a learner meets them. The table tests call the wordform and rewrite functions directly, with
// indices past both ends as well. The window tests open a real drill through WordDrill or
// StoryDrill, type answers and compare the status line, tooltips and accessible texts with what
// the tables say. A word drill has to be started before an item is put on screen by hand, while
// the story drill is answered sentence by sentence from the first. The history test at the end
// needs no window.
const QString dot = u" \u00B7 "_s;

// Builds an expected status line from its parts: "my key", "Done 0 of 1" and "misses 1" become "my
// key · Done 0 of 1 · misses 1". The tests also split real status lines at the same separator, so
// both uses depend on the one constant.
QString line(const QStringList& parts)
{
    return parts.join(dot);
}

// Plain English: letters of the English alphabet, blanks, brackets, commas,
// apostrophes and hyphens; no Hungarian letter.
const QRegularExpression englishOnly(u"^[A-Za-z][A-Za-z ()',-]*[A-Za-z)]$"_s);

// A word-form drill opened from the chooser, with the word shown.
struct WordDrill : test::WordDrill {
    // The base class is constructed before the members, so its window already exists when the
    // label is looked up in it.
    explicit WordDrill(int code)
        : test::WordDrill(code)
        , prompt(child<QLabel>(window, "Label8"))
    {
    }
    // A practice run of `indices` (nouns with `person`, or verbs), as the
    // chooser's Progress menu starts one.
    void startPractice(const QList<int>& indices, int person)
    {
        // Exercise code 5 is the verb drill; the other word drills ask for nouns. A verb has no
        // possessor, so its record item carries person 0 whatever the caller passes: indices 28
        // and 40 with person 1 become the verbs 28 and 40 with person 0.
        const bool nouns = run.program.shared().exerciseCode != 5;
        QList<RecordItem> items;
        for (int index : indices)
            items.append({nouns ? ItemKind::Noun : ItemKind::Verb, index, nouns ? person : 0});
        // The preset has to be in place before the start click, so that the run is drawn from
        // these items and not from the usual pool.
        window->applyPracticePreset(items);
        window->startClicked();
    }
    // Puts item `index` with `person` on screen, as a draw would.
    void show(int index, int person)
    {
        // Overwrites the drawn item in the drill's state. Index, person and expected answer belong
        // together: changing the index alone would leave the drill marking answers against the
        // word drawn before.
        state().itemIndex = index;
        if (run.program.shared().exerciseCode == 5) {
            state().expectedAnswer = state().infinitiveList.value(index);
        } else {
            // buildExpected() takes no arguments, so the index and the person must both be in the
            // state before the call.
            state().person = person;
            window->buildExpected();
        }
    }
    // The right forms for the item now on screen. A verb has just its infinitive, while a noun can
    // have several, such as fotelem and fotelom. Call it before answering, because a right answer
    // can bring up another item.
    QStringList accepted()
    {
        if (run.program.shared().exerciseCode == 5)
            return {wordform::infinitive(state().itemIndex)};
        return wordform::acceptedForms(state().itemIndex, state().person);
    }
    QLabel* statusLine() const { return window->statusLine(); }

    QLabel* prompt = nullptr;
};

// The story drill opened from the chooser and started, in the first person
// after "&Plus".
struct StoryDrill {
    // Follows the learner's path: chooser, exercise 6, window. The person is switched before the
    // start click, so that the run begins in the person wanted.
    explicit StoryDrill(bool firstPerson)
    {
        run.toChooser();
        run.program.openExercise(run.program.alap(), 6, Alap::exercise4Heading());
        window = run.program.b09d4();
        gap = child<QLineEdit>(window, "Text1");
        if (firstPerson)
            window->plusClicked();
        window->startClicked();
    }
    const rewrite::RewriteState& state() { return run.program.rewriteState(); }
    // The two persons have separate answer lists, and plusMode says which one is in use. The
    // result belongs to the current sentence, so ask again after each answer.
    QString expected()
    {
        return (state().plusMode ? state().plusAnswerList : state().answerList).value(state().itemIndex);
    }
    // Replaces whatever the gap held and submits it with Return. keyClick() delivers the key
    // before it returns, so state and status line can be read straight afterwards.
    void answer(const QString& text)
    {
        gap->setText(text);
        QTest::keyClick(gap, Qt::Key_Return);
    }
    QString status() const { return window->statusLine()->text(); }

    // Holds the program from which the window and the gap are taken. Those two are plain pointers
    // and own nothing.
    test::Run run;
    B09d4* window = nullptr;
    QLineEdit* gap = nullptr;
};

} // namespace

// Qt Test runs the slots in the order declared and calls each _data slot first to fill the rows
// for its test. The tests that need a window build their own drill as a local variable, so
// progress and misses do not carry over from one row to the next.
class TestGlosses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyNounHasAGlossOfItsOwn();
    void possessiveGlosses_data();
    void possessiveGlosses();
    void glossesInTheLessonsSense_data();
    void glossesInTheLessonsSense();
    void everyVerbHasAGlossOfItsOwn();
    void storyTranslations_data();
    void storyTranslations();
    void storyTranslationsFollowTheHungarian();
    void answerWithMeaning_data();
    void answerWithMeaning();

    void statusAfterRightWord_data();
    void statusAfterRightWord();
    void statusAfterRightSentence_data();
    void statusAfterRightSentence();
    void shownWordCarriesItsGloss_data();
    void shownWordCarriesItsGloss();
    void sameWordAgainKeepsItsFormBack_data();
    void sameWordAgainKeepsItsFormBack();
    void hintStaysUntilTheNextRightAnswer();
    void everyMeaningFitsTheWordDrillStatusLine();
    void longStatusLine();
    void historyNamesWhatTheMissedItemsMean_data();
    void historyNamesWhatTheMissedItemsMean();
};

// ------------------------------------------------------------------ tables

void TestGlosses::everyNounHasAGlossOfItsOwn()
{
    // Maps each English sense to the noun that first claimed it, so that a second noun with the
    // same English is caught and can be named in the message.
    QMap<QString, QString> nounOfGloss;
    for (int index = 0; index < wordform::nounCount; ++index) {
        const QString noun = wordform::noun(index);
        const QString gloss = wordform::nounGloss(index);
        // Kept in a named variable because the checks below pass on a bare pointer into its bytes.
        const QByteArray where = QStringLiteral("%1 %2: \"%3\"").arg(index).arg(noun, gloss).toUtf8();
        QVERIFY2(englishOnly.match(gloss).hasMatch(), where.constData());
        // An article needs a check of its own, since "a window" consists of plain English letters
        // and would pass the pattern above.
        QVERIFY2(!QRegularExpression(u"^(a|an|the) "_s).match(gloss).hasMatch(), where.constData());
        QCOMPARE(wordform::nounWithGloss(index), noun + u": "_s + gloss);
        // The same noun twice (cím, üveg, utca) has one gloss; two nouns
        // never share one, not even synonyms (tévé "TV", televízió
        // "television"), so that the English tells every noun apart.
        // Nor do their senses with a possessor ("my daughter" for lány).
        for (const QString& english : {gloss, wordform::possessiveGloss(index, 1).mid(3)}) {
            // mid(3) cuts the three characters of "my ", so "my daughter" is entered as "daughter"
            // beside "girl". Where both senses are the same, the second pass finds the noun's own
            // entry and accepts it. value() gives an empty string for a sense not yet seen.
            const QString earlier = nounOfGloss.value(english);
            QVERIFY2(earlier.isEmpty() || earlier == noun,
                     qPrintable(QStringLiteral("%1 and %2 are both \"%3\"").arg(earlier, noun, english)));
            nounOfGloss.insert(english, noun);
        }
    }
    // The 155 entries hold 152 different nouns, as cím, üveg and utca stand twice. lány adds a
    // second sense, "daughter" beside "girl", which makes 153.
    QCOMPARE(nounOfGloss.size(), 153);
    // One step outside the table at either end has to give empty text, both for the gloss alone
    // and for the noun with its gloss.
    for (int outside : {-1, wordform::nounCount}) {
        QVERIFY(wordform::nounGloss(outside).isEmpty());
        QVERIFY(wordform::nounWithGloss(outside).isEmpty());
    }
}

void TestGlosses::possessiveGlosses_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<QString>("english");

    QTest::newRow("ablak, my") << 0 << 1 << u"my window"_s;
    QTest::newRow("ablak, your") << 0 << 2 << u"your window"_s;
    QTest::newRow("ablak, his or her") << 0 << 3 << u"his or her window"_s;
    QTest::newRow("fiók, my") << 14 << 1 << u"my drawer"_s;
    QTest::newRow("kulcs, my") << 8 << 1 << u"my key"_s;
    // The two entries for cím, 30 and 108, must agree, because the learner cannot tell which of
    // them is being asked.
    QTest::newRow("cím, the first") << 30 << 2 << u"your address"_s;
    QTest::newRow("cím, the second") << 108 << 2 << u"your address"_s;
    QTest::newRow("síléc, a pair") << 109 << 1 << u"my skis"_s;
    QTest::newRow("zene, the last") << 154 << 3 << u"his or her music"_s;
    // Persons run from 1 to 3 and indices from 0 to 154. The last three rows lie just outside and
    // expect an empty string, without a stray "my" or "your".
    QTest::newRow("person 0") << 0 << 0 << QString();
    QTest::newRow("person 4") << 0 << 4 << QString();
    QTest::newRow("index 155") << 155 << 1 << QString();
}

void TestGlosses::possessiveGlosses()
{
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QString, english);
    QCOMPARE(wordform::possessiveGloss(index, person), english);
}

void TestGlosses::glossesInTheLessonsSense_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("verb");
    QTest::addColumn<QString>("alone");
    // Verb rows leave this column empty; the test returns before it would compare it.
    QTest::addColumn<QString>("withPossessor"); // for 'my'

    QTest::newRow("lány: a girl, with a possessor a daughter") << u"lány"_s << 60 << false << u"girl"_s
                                                              << u"my daughter"_s;
    QTest::newRow("út: the way, road or journey") << u"út"_s << 89 << false << u"way"_s << u"my way"_s;
    QTest::newRow("cipő: the pair") << u"cipő"_s << 49 << false << u"shoes"_s << u"my shoes"_s;
    QTest::newRow("gyufa: the box") << u"gyufa"_s << 143 << false << u"matches"_s << u"my matches"_s;
    QTest::newRow("barátnő: Edit's friend") << u"barátnő"_s << 51 << false << u"female friend"_s
                                           << u"my female friend"_s;
    QTest::newRow("kerül: alone it avoids") << u"kerül"_s << 30 << true << u"to avoid"_s << QString();
    QTest::newRow("lakik: to live somewhere") << u"lakik"_s << 16 << true << u"to live (somewhere)"_s << QString();
}

// The glosses that say the lesson's sense rather than another one.
void TestGlosses::glossesInTheLessonsSense()
{
    QFETCH(QString, word);
    QFETCH(int, index);
    QFETCH(bool, verb);
    QFETCH(QString, alone);
    QFETCH(QString, withPossessor);
    if (verb) {
        // The word is compared before its gloss, so an entry that has moved in the table is
        // reported as the wrong word and not as a wrong translation.
        QCOMPARE(wordform::verb(index), word);
        QCOMPARE(wordform::verbGloss(index), alone);
        return;
    }
    QCOMPARE(wordform::noun(index), word);
    QCOMPARE(wordform::nounGloss(index), alone);
    QCOMPARE(wordform::nounWithGloss(index), word + u": "_s + alone);
    QCOMPARE(wordform::possessiveGloss(index, 1), withPossessor);
}

void TestGlosses::everyVerbHasAGlossOfItsOwn()
{
    // The same check as for the nouns, with one sense for each verb: a gloss may come up again
    // only for the verb that already has it.
    QMap<QString, QString> verbOfGloss;
    for (int index = 0; index < wordform::verbCount; ++index) {
        const QString verb = wordform::verb(index);
        const QString gloss = wordform::verbGloss(index);
        const QByteArray where = QStringLiteral("%1 %2: \"%3\"").arg(index).arg(verb, gloss).toUtf8();
        QVERIFY2(gloss.startsWith(u"to "_s), where.constData());
        // The pattern lets a gloss end in a closing bracket, which "to live (somewhere)" needs.
        QVERIFY2(englishOnly.match(gloss).hasMatch(), where.constData());
        QCOMPARE(wordform::verbWithGloss(index), verb + u": "_s + gloss);
        // olvas stands twice with one gloss; verbs that English says with
        // one word are told apart (dolgozik "to work", működik "to work (of
        // a machine)").
        const QString earlier = verbOfGloss.value(gloss);
        QVERIFY2(earlier.isEmpty() || earlier == verb,
                 qPrintable(QStringLiteral("%1 and %2 are both \"%3\"").arg(earlier, verb, gloss)));
        verbOfGloss.insert(gloss, verb);
    }
    // The table has 74 verbs, and olvas stands in it twice, at 28 and 40, with one gloss. That
    // leaves 73 different ones.
    QCOMPARE(verbOfGloss.size(), 73);
    QCOMPARE(wordform::verbGloss(0), u"to learn"_s);
    QCOMPARE(wordform::verbWithGloss(1), u"dolgozik: to work"_s);
    QVERIFY(wordform::verbGloss(-1).isEmpty());
    QVERIFY(wordform::verbWithGloss(wordform::verbCount).isEmpty());
}

void TestGlosses::storyTranslations_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("inLine");

    QTest::newRow("1, third person") << 0 << false << u"She wants to get up early."_s
                                     << u"she wants to get up early"_s;
    QTest::newRow("1, first person") << 0 << true << u"I want to get up early."_s << u"I want to get up early"_s;
    QTest::newRow("2, third person") << 1 << false << u"She wants to arrive at the office on time."_s
                                     << u"she wants to arrive at the office on time"_s;
    QTest::newRow("5, first person") << 4 << true << u"I don't want to have lunch."_s
                                     << u"I don't want to have lunch"_s;
    // She stays on at the office, where "stay in" would be at home.
    QTest::newRow("8, third person") << 7 << false << u"She wants to stay on at work until 5 o'clock."_s
                                     << u"she wants to stay on at work until 5 o'clock"_s;
    QTest::newRow("8, first person") << 7 << true << u"I want to stay on at work until 5 o'clock."_s
                                     << u"I want to stay on at work until 5 o'clock"_s;
    QTest::newRow("12, third person") << 11 << false << u"They want to go to the cinema together."_s
                                      << u"they want to go to the cinema together"_s;
    QTest::newRow("12, first person") << 11 << true << u"We want to go to the cinema together."_s
                                      << u"we want to go to the cinema together"_s;
    // Row names count sentences from 1 and indices from 0, so "13" is index 12, one past the last
    // sentence, and "0" is index -1. Both forms are empty there.
    QTest::newRow("13") << 12 << false << QString() << QString();
    QTest::newRow("0") << -1 << true << QString() << QString();
}

void TestGlosses::storyTranslations()
{
    QFETCH(int, index);
    QFETCH(bool, firstPerson);
    QFETCH(QString, sentence);
    QFETCH(QString, inLine);
    QCOMPARE(rewrite::storyTranslation(index, firstPerson), sentence);
    QCOMPARE(rewrite::storyTranslationInLine(index, firstPerson), inLine);
}

// Every translation says what its Hungarian answer says: the person of
// "akar" (akar she, for Edit; akarok I, akarnak they, akarunk we), "want
// to", and "nem" as a negation.
void TestGlosses::storyTranslationsFollowTheHungarian()
{
    // The three longer forms all begin with akar and stand before it. The search below stops at
    // its first hit, so akarnak is settled as "They" before akar is tried. "I " and "She " leave
    // out the verb, because a negated sentence goes on with "don't" or "doesn't".
    const QList<QPair<QString, QString>> subjects = {
        {u"akarnak"_s, u"They want to "_s},
        {u"akarunk"_s, u"We want to "_s},
        {u"akarok"_s, u"I "_s},
        {u"akar"_s, u"She "_s},
    };
    for (bool firstPerson : {false, true}) {
        for (int index = 0; index < rewrite::sentenceCount; ++index) {
            const QString answer = rewrite::storyAnswer(index, firstPerson);
            const QString english = rewrite::storyTranslation(index, firstPerson);
            const QByteArray where = (answer + u" / "_s + english).toUtf8();
            // Digits are allowed for "5 o'clock". The full stop must be there, at the very end and
            // nowhere else, as the pattern has no stop among its inner characters.
            QVERIFY2(QRegularExpression(u"^[A-Z][A-Za-z0-9 '-]*\\.$"_s).match(english).hasMatch(), where.constData());
            // The negated third person is "doesn't want to", so "want" without an s has to be
            // accepted for her as well.
            QVERIFY2(english.contains(u" want to "_s) || english.contains(u" wants to "_s), where.constData());
            for (const auto& [akar, subject] : subjects) {
                if (containsWord(answer, akar)) {
                    QVERIFY2(english.startsWith(subject), where.constData());
                    break;
                }
            }
            // Comparing the two results checks both directions: a negation missing from the
            // English fails, and so does one that the Hungarian does not have.
            QCOMPARE(english.contains(u"n't want"_s), containsWord(answer, u"nem"_s));
        }
    }
}

void TestGlosses::answerWithMeaning_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("meaning");
    // Right forms of the item now on screen. An answer that is among them must not be shown, since
    // it would give the solution away; the English is shown alone instead.
    QTest::addColumn<QStringList>("withheld");
    QTest::addColumn<QString>("shown");

    QTest::newRow("form and English") << u"ablakom"_s << u"my window"_s << QStringList{u"kertem"_s}
                                      << u"ablakom \u2014 my window"_s;
    QTest::newRow("the same form is still to be answered")
        << u"kulcsom"_s << u"my key"_s << QStringList{u"kulcsom"_s} << u"my key"_s;
    // The match is with the second entry, so the whole list counts and not just the first form.
    QTest::newRow("the second accepted form is still to be answered")
        << u"fotelem"_s << u"my armchair"_s << QStringList{u"fotelom"_s, u"fotelem"_s} << u"my armchair"_s;
    // tévé is only the beginning of tévém. Forms are compared as whole words, so the answer may be
    // shown here.
    QTest::newRow("a form only inside a longer word")
        << u"tévém"_s << u"my TV"_s << QStringList{u"tévé"_s} << u"tévém \u2014 my TV"_s;
    QTest::newRow("a sentence") << u"le akar menni"_s << u"she wants to go down"_s
                                << QStringList{u"Nem akar ebédelni"_s}
                                << u"le akar menni \u2014 she wants to go down"_s;
    // With one side empty the dash goes too, and the other side stands alone.
    QTest::newRow("nothing answered") << QString() << u"my key"_s << QStringList() << u"my key"_s;
    QTest::newRow("no English") << u"ablakom"_s << QString() << QStringList() << u"ablakom"_s;
}

void TestGlosses::answerWithMeaning()
{
    QFETCH(QString, answer);
    QFETCH(QString, meaning);
    QFETCH(QStringList, withheld);
    QFETCH(QString, shown);
    // The namespace is needed: inside this class the plain name would find the test slot, which
    // takes no arguments.
    QCOMPARE(brelo::answerWithMeaning(answer, meaning, withheld), shown);
}

// ----------------------------------------------------------------- windows

void TestGlosses::statusAfterRightWord_data()
{
    // Codes 1, 2 and 3 ask for one person each, code 4 mixes them, and code 5 asks for
    // infinitives, where the person stays 0. A first right answer counts as 1 of 59 for nouns and
    // 1 of 18 for verbs. The row for fotelje types blanks round the word, and the status shows it
    // without them.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");

    QTest::newRow("fiókom in 1a") << 1 << 14 << 1 << u"fiókom"_s
                                  << line({u"fiókom \u2014 my drawer"_s, u"Done 1 of 59"_s, u"misses 0"_s});
    QTest::newRow("ablakom in 1a") << 1 << 0 << 1 << u"ablakom"_s
                                   << line({u"ablakom \u2014 my window"_s, u"Done 1 of 59"_s, u"misses 0"_s});
    QTest::newRow("ablakod in 1b") << 2 << 0 << 2 << u"ablakod"_s
                                   << line({u"ablakod \u2014 your window"_s, u"Done 1 of 59"_s, u"misses 0"_s});
    QTest::newRow("ablaka in 1c") << 3 << 0 << 3 << u"ablaka"_s
                                  << line({u"ablaka \u2014 his or her window"_s, u"Done 1 of 59"_s, u"misses 0"_s});
    // The form the learner gave, where two are right.
    QTest::newRow("fotelje in 1c") << 3 << 15 << 3 << u" fotelje "_s
                                   << line({u"fotelje \u2014 his or her armchair"_s, u"Done 1 of 59"_s, u"misses 0"_s});
    QTest::newRow("kulcsod in 1a-c") << 4 << 8 << 2 << u"kulcsod"_s
                                     << line({u"kulcsod \u2014 your key"_s, u"Done 1 of 59"_s, u"misses 0"_s});
    QTest::newRow("tanulni in 2") << 5 << 0 << 0 << u"tanulni"_s
                                  << line({u"tanulni \u2014 to learn"_s, u"Done 1 of 18"_s, u"misses 0"_s});
    QTest::newRow("enni in 2") << 5 << 11 << 0 << u"enni"_s
                               << line({u"enni \u2014 to eat"_s, u"Done 1 of 18"_s, u"misses 0"_s});
}

void TestGlosses::statusAfterRightWord()
{
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QString, answer);
    QFETCH(QString, status);

    WordDrill drill(code);
    // Started first, because the start draws an item of its own, which show() then replaces with
    // the one the row asks for.
    drill.window->startClicked();
    drill.show(index, person);
    drill.answer(answer);
    // A right answer is reported in the status line alone, without a message box.
    QCOMPARE(drill.run.feedback.boxes.size(), 0);
    QCOMPARE(drill.statusLine()->text(), status);
    QCOMPARE(drill.statusLine()->toolTip(), status);
    // The query can give a null pointer, so it is checked before the description is read. Screen
    // readers must get the same text as the eye.
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(drill.statusLine());
    QVERIFY(heard);
    QCOMPARE(heard->text(QAccessible::Description), status);
}

void TestGlosses::statusAfterRightSentence_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("meaning");

    QTest::newRow("1, third person") << false << 0 << u"korán akar felkelni \u2014 she wants to get up early"_s;
    QTest::newRow("1, first person") << true << 0 << u"korán akarok felkelni \u2014 I want to get up early"_s;
    // The status shows the sentence with its capital letter, although the test types it in small
    // letters.
    QTest::newRow("2, third person") << false << 1
                                     << u"Pontosan akar az irodába érkezni \u2014 she wants to arrive at the office "
                                        u"on time"_s;
    QTest::newRow("11, first person") << true << 10 << u"Telefonálni akarok \u2014 I want to make a phone call"_s;
    QTest::newRow("12, third person, the last")
        << false << 11 << u"Együtt akarnak moziba menni \u2014 they want to go to the cinema together"_s;
}

void TestGlosses::statusAfterRightSentence()
{
    QFETCH(bool, firstPerson);
    QFETCH(int, index);
    QFETCH(QString, meaning);

    StoryDrill story(firstPerson);
    // Answers the earlier sentences correctly to reach the one under test. For index 0 the loop
    // does not run. No miss may happen on the way, or the last row could not expect 12 of 12 at
    // the first attempt.
    while (story.state().itemIndex < index)
        story.answer(story.expected());
    // The learner need not type the capital letter the window puts in.
    story.answer(story.expected().toLower());
    if (index < rewrite::sentenceCount - 1) {
        // The status already counts the sentence that follows. After index 0 that is sentence 2,
        // hence index + 2. After index 11 there is none, and the other branch applies.
        QCOMPARE(story.status(), line({meaning, u"Sentence %1 of 12"_s.arg(index + 2)}));
        QCOMPARE(story.window->statusLine()->toolTip(), story.status());
    } else {
        // The result of the run follows, also in its tooltip.
        QVERIFY2(story.status().startsWith(meaning + dot + u"12 of 12 sentences right at the first attempt (100 %)"_s),
                 qPrintable(story.status()));
        QVERIFY(story.window->statusLine()->toolTip().startsWith(meaning + dot + u"Run complete."_s));
    }
}

void TestGlosses::shownWordCarriesItsGloss_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("1a-c, extended") << 4;
    QTest::newRow("2, extended") << 5;
}

// A whole extended run, every fifth item missed first: the shown word's
// tooltip and descriptions name its dictionary form and its English (in
// 1a-c also the person, which only the picture shows), the answer box's
// description after a right answer begins with what that answer meant, as
// the status line does, and neither they nor the status line ever hold an
// accepted form of the item on screen.
void TestGlosses::shownWordCarriesItsGloss()
{
    QFETCH(int, code);
    WordDrill drill(code);
    QVERIFY(test::press(drill.window, "Command9"));
    QVERIFY(test::press(drill.window, "Command1"));
    const bool nouns = code != 5;
    // Hovering the word shows it.
    QHelpEvent hover(QEvent::ToolTip, drill.prompt->rect().center(),
                     drill.prompt->mapToGlobal(drill.prompt->rect().center()));
    // Sending the help event directly spares the wait for a resting mouse. The tooltip's text is
    // then polled, as it need not be there at once.
    QApplication::sendEvent(drill.prompt, &hover);
    QTRY_COMPARE(QToolTip::text(), drill.prompt->toolTip());
    QVERIFY(!QToolTip::text().isEmpty());
    QToolTip::hideText();
    for (int answers = 0; drill.running(); ++answers) {
        // A run that never ended would otherwise hang the test; a thousand answers is far more
        // than a run needs, even with its misses.
        QVERIFY(answers < 1000);
        const int index = drill.state().itemIndex;
        const QString gloss = nouns ? wordform::nounWithGloss(index) : wordform::verbWithGloss(index);
        const QString word = nouns ? wordform::noun(index) : wordform::verb(index);
        QCOMPARE(gloss, word + u": "_s + (nouns ? wordform::nounGloss(index) : wordform::verbGloss(index)));
        const QString asked =
            nouns ? gloss + u" \u2014 for '%1'"_s.arg(wordform::possessor(drill.state().person)) : gloss;
        QCOMPARE(drill.prompt->toolTip(), asked);
        QCOMPARE(drill.prompt->accessibleDescription(), asked);
        const QString status = drill.statusLine()->text();
        // Without a meaning the status begins with "Done". Otherwise the meaning is the part
        // before the first separator: "my key · Done 0 of 1 · misses 1" gives "my key".
        const QString meaning = status.startsWith(u"Done "_s) ? QString() : status.section(dot, 0, 0);
        QCOMPARE(drill.answerBox->accessibleDescription(), meaning.isEmpty() ? asked : meaning + u". "_s + asked);
        const QStringList accepted = drill.accepted();
        // Gathers the texts that could betray the answer, so one search covers them together. The
        // status still speaks of the previous item, which may share its form with this one.
        const QString shown = drill.prompt->toolTip() + u' ' + status + u' ' + drill.statusLine()->toolTip() + u' '
                              + drill.answerBox->accessibleDescription();
        QVERIFY2(!containsAnyWord(shown, accepted), qPrintable(shown));
        // Answers 0, 5, 10 and so on are missed first. The item stays on screen after the miss,
        // and the right answer below then belongs to the same word.
        if (answers % 5 == 0) {
            drill.answer(u"rossz"_s);
            // The answer before is no news after a wrong one.
            QCOMPARE(drill.answerBox->accessibleDescription(), asked);
        }
        drill.answer(drill.state().expectedAnswer);
    }
    // No word on screen, no gloss.
    QVERIFY(drill.prompt->toolTip().isEmpty());
    // The description goes back to a general name, so that screen readers are not left with the
    // last word's gloss.
    QCOMPARE(drill.prompt->accessibleDescription(), u"Prompt"_s);
    QVERIFY(drill.answerBox->accessibleDescription().isEmpty());
}

void TestGlosses::sameWordAgainKeepsItsFormBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("status");

    // Right after a miss the item stays in the pool; alone in it, it comes
    // straight back.
    QTest::newRow("kulcs, missed") << 4 << QList<int>{8} << QStringList{u"rossz"_s, u"kulcsom"_s}
                                   << line({u"my key"_s, u"Done 0 of 1"_s, u"misses 1"_s});
    // Two entries with one noun: after the first is answered, the second asks for címem again. The
    // progress moves on to 1 of 2, but the form is held back.
    QTest::newRow("cím twice") << 4 << QList<int>{30, 108} << QStringList{u"címem"_s}
                               << line({u"my address"_s, u"Done 1 of 2"_s, u"misses 0"_s});
    QTest::newRow("olvas twice") << 5 << QList<int>{28, 40} << QStringList{u"olvasni"_s}
                                 << line({u"to read"_s, u"Done 1 of 2"_s, u"misses 0"_s});
}

// When the word on screen has the same right form as the answer just given,
// the status line gives the English alone.
void TestGlosses::sameWordAgainKeepsItsFormBack()
{
    QFETCH(int, code);
    QFETCH(QList<int>, indices);
    QFETCH(QStringList, answers);
    QFETCH(QString, status);

    WordDrill drill(code);
    // Person 1 matters for the nouns only; startPractice() drops it for verbs.
    drill.startPractice(indices, 1);
    for (const QString& answer : answers)
        drill.answer(answer);
    // The rule concerns a word still to be answered, so the run must not be over yet.
    QVERIFY(drill.running());
    QCOMPARE(drill.statusLine()->text(), status);
    QCOMPARE(drill.statusLine()->toolTip(), status);
    // The last answer, which ends the run, shows its form again.
    const QString last = drill.state().expectedAnswer;
    drill.answer(last);
    QVERIFY(!drill.running());
    // With nothing left to ask, nothing is held back: a status that began with "my key" now begins
    // with "kulcsom — my key". The expected form was copied before the answer, since answering
    // changes the state.
    QVERIFY2(drill.statusLine()->text().startsWith(last + u" \u2014 "_s + status.section(dot, 0, 0) + dot),
             qPrintable(drill.statusLine()->text()));
}

// A rule named after a wrong answer stays in the status line while the
// learner asks for help, the solution or the chart, until a right answer
// brings the meaning.
void TestGlosses::hintStaysUntilTheNextRightAnswer()
{
    WordDrill drill(1);
    drill.startPractice({44}, 1); // kert
    drill.answer(u"kertom"_s);
    // The rule is worked out here apart from the window, so the test follows the wording of the
    // diagnosis and does not repeat it. It is an optional and must hold a value before its
    // headline is read.
    const std::optional<Diagnosis> rule = wordform::diagnoseNoun(44, 1, u"kertom"_s);
    QVERIFY(rule);
    const QString hint = line({rule->headline(), u"Done 0 of 1"_s, u"misses 1"_s});
    QCOMPARE(drill.statusLine()->text(), hint);
    drill.window->helpClicked();
    drill.window->solutionClicked();
    drill.window->charClicked();
    QCOMPARE(drill.statusLine()->text(), hint);
    // The line itself has room for the headline only; the full explanation is in the tooltip.
    QCOMPARE(drill.statusLine()->toolTip(), rule->explanation);
    drill.answer(u"kertem"_s);
    // After the miss, kert stays as the only item in the pool and is asked again at once. Showing
    // kertem would give it away, so only the English appears and the count stays at 0 of 1.
    QCOMPARE(drill.statusLine()->text(), line({u"my garden"_s, u"Done 0 of 1"_s, u"misses 1"_s}));

    StoryDrill story(false);
    const QString slip = u"korán felkelni akar"_s; // word order
    const std::optional<Diagnosis> storyRule = rewrite::diagnoseSentence(0, false, slip);
    QVERIFY(storyRule);
    story.answer(slip);
    const QString storyHint = line({storyRule->headline(), u"Sentence 1 of 12"_s});
    QCOMPARE(story.status(), storyHint);
    story.window->helpClicked();
    story.window->solutionClicked();
    story.window->charClicked();
    QCOMPARE(story.status(), storyHint);
    story.answer(story.expected());
    // The story goes on to sentence 2 even after a miss. Sentence 1 is no longer asked for, so its
    // Hungarian may be shown in full.
    QCOMPARE(story.status(),
             line({u"korán akar felkelni \u2014 she wants to get up early"_s, u"Sentence 2 of 12"_s}));
}

// In the word drill's standard window at 100 %, the status line after any
// right answer shows whole, even with three-figure progress.
void TestGlosses::everyMeaningFitsTheWordDrillStatusLine()
{
    WordDrill drill(1);
    QVERIFY(test::press(drill.window, "Command1"));
    QLabel* status = drill.statusLine();
    // Measured after the start, with the window laid out as it is during a run.
    const int room = status->contentsRect().width();
    // Puts the text together as the drill does and compares its width in pixels with the room. The
    // empty list means that nothing is held back, which gives the longer text with form and
    // English.
    auto check = [&](const QString& answer, const QString& meaning, const QString& progress) {
        const QString text = brelo::answerWithMeaning(answer, meaning, {}) + dot + progress;
        QVERIFY2(status->fontMetrics().horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1 does not fit in %2 pixels").arg(text).arg(room)));
    };
    // The highest progress that can stand beside a next word: at 155 of 155 the run is over and
    // its result follows.
    const QString nounProgress = line({u"Done 154 of 155"_s, u"misses 99"_s});
    for (int index = 0; index < wordform::nounCount; ++index) {
        for (int person = 1; person <= 3; ++person) {
            for (const QString& form : wordform::acceptedForms(index, person))
                check(form, wordform::possessiveGloss(index, person), nounProgress);
        }
    }
    // Verbs have one form each and a smaller total, 73 of 74 at most while a word is still to
    // come.
    for (int index = 0; index < wordform::verbCount; ++index)
        check(wordform::infinitive(index), wordform::verbGloss(index), line({u"Done 73 of 74"_s, u"misses 99"_s}));
}

// The last sentence's meaning and the result of the run are longer than
// the window is wide: the line wraps, and the window, as wide as ever, grows
// by the lines it needs, so that all of it is drawn. A new run is one line
// again, and a line too long then is cut with "…" where it is drawn, the
// window keeping its size; the text, its tooltip and what screen readers
// read stay whole.
void TestGlosses::longStatusLine()
{
    StoryDrill story(false);
    // Taken before the first answer, as the size to which the window must return.
    const QSize size = story.window->size();
    for (int sentence = 0; sentence < rewrite::sentenceCount; ++sentence)
        story.answer(story.expected());
    ElidingLabel* status = story.window->statusLine();
    // Lets the pending layout and resize events run; measured earlier, the window could still have
    // its old height.
    QCoreApplication::processEvents();
    const QString whole = status->text();
    const QString meaning = u"Együtt akarnak moziba menni \u2014 they want to go to the cinema together"_s;
    QVERIFY2(whole.startsWith(meaning + dot + u"12 of 12 sentences right at the first attempt (100 %)"_s),
             qPrintable(whole));
    // Makes sure that the text really is too long for one line. Otherwise the checks on wrapping
    // would pass without any wrapping.
    QVERIFY(status->fontMetrics().horizontalAdvance(whole) > status->contentsRect().width());
    QVERIFY(status->showsWholeText());
    QCOMPARE(story.window->width(), size.width());
    QVERIFY(story.window->height() > size.height());
    // bottom() is the last row inside the rectangle, so a status bar that ends exactly at the
    // window's edge gives height - 1. The comparison therefore has to be strict.
    QVERIFY(story.window->statusBar()->geometry().bottom() < story.window->height());
    QVERIFY(status->toolTip().startsWith(meaning + dot + u"Run complete. Right at the first attempt: 12 of 12"_s));
    QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), whole);

    story.window->startClicked();
    // The short text of the new run needs one line, so the height gained for the result is given
    // back.
    QCOMPARE(story.window->size(), size);
    QCOMPARE(status->shownText(), u"Sentence 1 of 12"_s);
    // The same long text again, but now during a run, where it must be cut and not wrapped.
    status->setText(whole);
    QCoreApplication::processEvents();
    QCOMPARE(story.window->size(), size);
    const QString shown = status->shownText();
    // Without its last character, the ellipsis, the drawn text must be an unchanged beginning of
    // the whole.
    QVERIFY2(shown.endsWith(u'\u2026') && whole.startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY(!status->showsWholeText());
    // A label that asked for the full width of its text would force the window wider. Its minimum
    // has to stay below a tenth of that.
    QVERIFY(status->minimumSizeHint().width() < status->fontMetrics().horizontalAdvance(whole) / 10);
}

void TestGlosses::historyNamesWhatTheMissedItemsMean_data()
{
    // The kind travels as an int, which Qt Test can store as it is, and is cast back to ItemKind
    // in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");

    QTest::newRow("kulcs, my") << int(ItemKind::Noun) << 8 << 1 << 4 << u"kulcs (my): my key, 4 times"_s;
    QTest::newRow("ablak, his or her") << int(ItemKind::Noun) << 0 << 3 << 1
                                       << u"ablak (his or her): his or her window, 1 time"_s;
    // Nouns show the possessor in brackets after the word; a verb has person 0 and shows none. The
    // word "time" stands in the singular only for a count of 1, as in the row above.
    QTest::newRow("eszik") << int(ItemKind::Verb) << 11 << 0 << 2 << u"eszik: to eat, 2 times"_s;
    // Index 11 is named as sentence 12, and its person 3 does not appear in the text.
    QTest::newRow("a sentence of the story")
        << int(ItemKind::Sentence) << 11 << 3 << 2 << u"sentence 12 of the story: együtt mennek moziba: 2 times"_s;
    // The last verb has index 73, so 74 finds neither word nor English, and only the colon and the
    // count remain.
    QTest::newRow("a verb the table lacks") << int(ItemKind::Verb) << 74 << 0 << 3 << u": 3 times"_s;
}

void TestGlosses::historyNamesWhatTheMissedItemsMean()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(int, count);
    QFETCH(QString, shown);
    // No runs are passed in, just the one missed item, so the list must hold exactly one line.
    const ProgressHistory history = buildHistory({}, {MissedItem{{ItemKind(kind), index, person}, count}}, lessonTables());
    QCOMPARE(history.missedMost, QStringList{shown});
}

// Supplies main() with a QApplication, which the windows need. The moc output is included below it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestGlosses)
#include "tst_glosses.moc"
