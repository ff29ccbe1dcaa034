// Story tables of the rewrite drill and the text helpers of its check.

#include "input/hungariankey.h"
#include "rewrite/story.h"

#include "expectedstory.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace brelo::rewrite;
using brelo::trimBlanks;
using namespace Qt::StringLiterals;

namespace {

// The lists as the window's Load leaves them.
RewriteState loadedState()
{
    // Starts from a default state, which carries empty lists of sentenceCount entries, and runs
    // the four third-person fills. plusPromptList and plusAnswerList stay blank here, which
    // firstPersonListsEmptyAfterLoad checks.
    RewriteState state;
    fillOpenerList(state);
    fillCloserList(state);
    kulcslista(state);
    kerdlista(state);
    return state;
}

// The lists at a first-person start: Load, then the first-person fills and
// the two replacements.
RewriteState firstPersonState()
{
    // The replacements must come after loadedState, because fillOpenerList and fillCloserList
    // write the third-person texts back. In the opposite order opener 0 would read "Ma reggel
    // Edit" again instead of "Ma reggel".
    RewriteState state = loadedState();
    kerd2lista(state);
    kulcs2lista(state);
    applyFirstPersonReplacements(state);
    return state;
}

// True for a list without entries as well, since all_of finds no counterexample. A caller that
// needs a full list of blanks must compare the size first, as freshStateHoldsEmptyLists does.
bool allEmpty(const QStringList& list)
{
    return std::all_of(list.cbegin(), list.cend(), [](const QString& s) { return s.isEmpty(); });
}

// The emptiness test has to stand first, because at(0) needs at least one character. A digit
// counts because answer 7 begins with "5", which is neither small nor capital.
bool beginsSmallOrDigit(const QString& text)
{
    return !text.isEmpty() && (text.at(0).isDigit() || text.at(0).isLower());
}

// An empty text gives false, so a missing answer fails the check instead of passing unnoticed.
// isUpper follows Unicode, so accented capitals such as "É" count too.
bool beginsCapital(const QString& text)
{
    return !text.isEmpty() && text.at(0).isUpper();
}

using Fill = std::function<void(RewriteState&)>;
using ListOf = std::function<QStringList&(RewriteState&)>;

// Pairs a fill with the one list it may write, so that the same two tests can run over each fill.
// The name becomes part of the test row's title.
struct FillCase {
    const char* name;
    Fill fill;
    // Returns a reference into the state it is given, not a copy. The tests rely on this to damage
    // the list in place and to recognise it by its address.
    ListOf list;
};

// Test rows carry an index into this table instead of the functions themselves. The table is built
// on the first call and lives until the program ends, so references to its entries stay valid.
const QList<FillCase>& fillCases()
{
    static const QList<FillCase> cases = {
        {"fillOpenerList", fillOpenerList, [](RewriteState& s) -> QStringList& { return s.openerList; }},
        {"fillCloserList", fillCloserList, [](RewriteState& s) -> QStringList& { return s.closerList; }},
        {"kulcslista", kulcslista, [](RewriteState& s) -> QStringList& { return s.answerList; }},
        {"kerdlista", kerdlista, [](RewriteState& s) -> QStringList& { return s.promptList; }},
        {"kerd2lista", kerd2lista, [](RewriteState& s) -> QStringList& { return s.plusPromptList; }},
        {"kulcs2lista", kulcs2lista, [](RewriteState& s) -> QStringList& { return s.plusAnswerList; }},
    };
    return cases;
}

// The pointers lead into the given state and hold only as long as it lives. A list left out here
// would escape the size, blank and stray-write checks that loop over this result.
QList<QStringList*> allLists(RewriteState& s)
{
    return {&s.openerList, &s.closerList, &s.promptList, &s.answerList, &s.plusPromptList, &s.plusAnswerList};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data runs
// before the slot of the same name and supplies its rows; the test then runs once for each row.
class TestStory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshStateHoldsEmptyLists();
    void firstPersonListsEmptyAfterLoad();

    void storyLines_data();
    void storyLines();

    void storyLineCloser_data();
    void storyLineCloser();

    void sentenceInvariants_data();
    void sentenceInvariants();
    void answerBeginsSentenceOutsideRange();

    void fillWritesOnlyItsList_data();
    void fillWritesOnlyItsList();
    void fillRestoresList_data();
    void fillRestoresList();

    void firstPersonReplacements();
    void refillUndoesReplacements();

    void collapse_data();
    void collapse();

    void capitalise_data();
    void capitalise();

    void checkOfAnswer_data();
    void checkOfAnswer();
    void acceptedAnswersOfAStoredOne_data();
    void acceptedAnswersOfAStoredOne();
    void closerOfEachPerson_data();
    void closerOfEachPerson();
};

void TestStory::freshStateHoldsEmptyLists()
{
    RewriteState state;
    QCOMPARE(state.itemIndex, 0);
    QCOMPARE(state.plusMode, 0);
    for (QStringList* list : allLists(state)) {
        // The size is compared before the contents, because allEmpty would also accept a list with
        // no entries.
        QCOMPARE(list->size(), sentenceCount);
        QVERIFY(allEmpty(*list));
    }
}

void TestStory::firstPersonListsEmptyAfterLoad()
{
    RewriteState state = loadedState();
    QCOMPARE(state.plusPromptList, QStringList(sentenceCount, QString()));
    QCOMPARE(state.plusAnswerList, QStringList(sentenceCount, QString()));
    // The third-person lists, in contrast, are complete.
    for (int i = 0; i < sentenceCount; ++i) {
        // The opener list is left out of this loop because it has blank entries by design, at the
        // sentences whose answer comes first.
        QVERIFY(!state.promptList.at(i).isEmpty());
        QVERIFY(!state.answerList.at(i).isEmpty());
        QVERIFY(!state.closerList.at(i).isEmpty());
    }
}

void TestStory::storyLines_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // Both expected lists need at least sentenceCount entries, since the loops below read them
    // with at(), which does not allow an index past the end.
    const QStringList& third = brelo::test::expectedStoryLines(false);
    const QStringList& first = brelo::test::expectedStoryLines(true);
    for (int i = 0; i < sentenceCount; ++i)
        QTest::addRow("third %d", i) << false << i << third.at(i);
    for (int i = 0; i < sentenceCount; ++i)
        QTest::addRow("first %d", i) << true << i << first.at(i);
}

void TestStory::storyLines()
{
    // The names and types fetched here must match the columns added in storyLines_data; a mismatch
    // shows up when the test runs, not when it is compiled.
    QFETCH(bool, firstPerson);
    QFETCH(int, index);
    QFETCH(QString, expected);

    // The person decides the whole state and not just the answers, because openers and closers
    // differ too. For index 0 the first-person line starts with "Ma reggel" and goes on with
    // "korán akarok felkelni", while the third-person opener is "Ma reggel Edit".
    const RewriteState state = firstPerson ? firstPersonState() : loadedState();
    const QStringList& answers = firstPerson ? state.plusAnswerList : state.answerList;
    QCOMPARE(storyLine(state.openerList.at(index), answers.at(index), state.closerList.at(index)), expected);
}

void TestStory::storyLineCloser_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("closer");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full stop sticks") << u"Este"_s << u"nem akar otthon maradni"_s << u"."_s
                                      << u"Este nem akar otthon maradni."_s;
    QTest::newRow("comma sticks") << u"csak"_s << u"egy szendvicset akar enni"_s << u","_s
                                  << u"csak egy szendvicset akar enni,"_s;
    // A phrase closer brings its own full stop, so storyLine adds just the separating blank: "le
    // akar menni" and "a büfébe." give "le akar menni a büfébe."
    QTest::newRow("phrase closer after a blank") << u"Délben"_s << u"le akar menni"_s << u"a büfébe."_s
                                                 << u"Délben le akar menni a büfébe."_s;
    // The blank between opener and answer is written even when the opener is empty, so the
    // expected line starts with a blank.
    QTest::newRow("empty opener keeps its blank") << QString() << u"Nem akar ebédelni"_s << u","_s
                                                  << u" Nem akar ebédelni,"_s;
    // Only a lone "." or "," sticks to the answer; anything longer is a phrase.
    QTest::newRow("dots are a phrase") << u"Este"_s << u"otthon"_s << u"..."_s << u"Este otthon ..."_s;
    QTest::newRow("other mark after a blank") << u"Este"_s << u"otthon"_s << u"!"_s << u"Este otthon !"_s;
}

void TestStory::storyLineCloser()
{
    QFETCH(QString, opener);
    QFETCH(QString, answer);
    QFETCH(QString, closer);
    QFETCH(QString, expected);
    const QString line = storyLine(opener, answer, closer);
    QCOMPARE(line, expected);
    // storyLine leaves the line end off, so whoever puts several lines together has to supply the
    // separators.
    QVERIFY(!line.endsWith(QLatin1Char('\n')) && !line.endsWith(QLatin1Char('\r')));
}

void TestStory::sentenceInvariants_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("beginsSentence");
    // Indexes count from zero, so these are the second, fifth, eleventh and twelfth sentences.
    for (int i = 0; i < sentenceCount; ++i)
        QTest::addRow("sentence %d", i) << i << (i == 1 || i == 4 || i == 10 || i == 11);
}

void TestStory::sentenceInvariants()
{
    QFETCH(int, index);
    QFETCH(bool, beginsSentence);

    const RewriteState third = loadedState();
    const RewriteState first = firstPersonState();

    QCOMPARE(answerBeginsSentence(index), beginsSentence);
    // An empty opener and answerBeginsSentence must agree for each index. If they drifted apart,
    // the check would capitalise an answer that stands in mid-sentence, or leave a small letter at
    // the start of one.
    QCOMPARE(third.openerList.at(index).isEmpty(), beginsSentence);
    // The first-person replacement of opener 0 does not empty it.
    QCOMPARE(first.openerList.at(index).isEmpty(), beginsSentence);

    // The braces hold copies of the two texts that live until the loop ends, so the reference
    // stays valid. Both persons follow the same rule, since the first-person lists share the
    // openers' positions.
    for (const QString& answer : {third.answerList.at(index), first.plusAnswerList.at(index)}) {
        if (beginsSentence)
            QVERIFY2(beginsCapital(answer), qPrintable(answer));
        else
            QVERIFY2(beginsSmallOrDigit(answer), qPrintable(answer));
    }
    // Prompts begin small or with a digit in every sentence, even where the stored answer begins
    // with a capital.
    for (const QString& prompt : {third.promptList.at(index), first.plusPromptList.at(index)})
        QVERIFY2(beginsSmallOrDigit(prompt), qPrintable(prompt));

    // A closer is "." or "," or a phrase that ends in a full stop.
    for (const QString& closer : {third.closerList.at(index), first.closerList.at(index)})
        QVERIFY2(closer == u"."_s || closer == u","_s || (closer.size() > 1 && closer.endsWith(QLatin1Char('.'))),
                 qPrintable(closer));
}

void TestStory::answerBeginsSentenceOutsideRange()
{
    // The function must answer false on both sides of the valid range instead of reading beyond
    // it. sentenceCount itself is the first index too many.
    QVERIFY(!answerBeginsSentence(-1));
    QVERIFY(!answerBeginsSentence(sentenceCount));
    QVERIFY(!answerBeginsSentence(1000));
}

void TestStory::fillWritesOnlyItsList_data()
{
    QTest::addColumn<int>("which");
    for (int k = 0; k < fillCases().size(); ++k)
        QTest::newRow(fillCases().at(k).name) << k;
}

void TestStory::fillWritesOnlyItsList()
{
    QFETCH(int, which);
    const FillCase& c = fillCases().at(which);

    // Every list holds a marker text, so that a stray write or blanking of
    // another list shows.
    const QStringList marked(sentenceCount, u"jel"_s);
    RewriteState state;
    for (QStringList* list : allLists(state))
        *list = marked;

    c.fill(state);
    // This must stay a reference, because the comparisons of addresses below tell the filled list
    // apart from the other five. With a copy, no address would match and the filled list would be
    // compared with the markers.
    const QStringList& filled = c.list(state);
    QCOMPARE(filled.size(), sentenceCount);
    for (int i = 0; i < sentenceCount; ++i) {
        // An entry that still holds the marker was skipped by the fill. Checking for blanks alone
        // would miss this, as the marker is not empty.
        QVERIFY2(filled.at(i) != marked.at(i), qPrintable(QString::number(i)));
        // Only the four empty openers are empty.
        QCOMPARE(filled.at(i).isEmpty(), &filled == &state.openerList && answerBeginsSentence(i));
    }
    for (QStringList* list : allLists(state)) {
        if (list != &filled)
            QCOMPARE(*list, marked);
    }
}

void TestStory::fillRestoresList_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("damage");
    // The order of these names has to match the case numbers in fillRestoresList, because only the
    // position is passed on. The loop limit of 5 has to follow when a kind of damage is added.
    const char* damages[] = {"cleared", "entry altered", "entry blanked", "extra entries", "reversed"};
    for (int k = 0; k < fillCases().size(); ++k)
        for (int d = 0; d < 5; ++d)
            QTest::addRow("%s, %s", fillCases().at(k).name, damages[d]) << k << d;
}

void TestStory::fillRestoresList()
{
    QFETCH(int, which);
    QFETCH(int, damage);
    const FillCase& c = fillCases().at(which);

    RewriteState reference;
    c.fill(reference);
    // A copy of what one fill gives on a fresh state, kept as the standard for the damaged list.
    const QStringList stored = c.list(reference);

    RewriteState state;
    c.fill(state);
    QStringList& list = c.list(state);
    switch (damage) {
    // With no entries left, a fill that assigned by index without first restoring the size would
    // fail here.
    case 0: list.clear(); break;
    // The size stays right and one text is wrong, so a fill that looked just at the number of
    // entries would leave the damage in place.
    case 1: list[7] = u"valami más"_s; break;
    // In the opener list entry 11 is blank already, so there the damage is entry 0 alone; in the
    // other lists both ends are lost.
    case 2: list[0].clear(); list[11].clear(); break;
    // The fill has to drop surplus entries, not merely overwrite the first sentenceCount ones.
    case 3: list << u"x"_s << u"y"_s; break;
    // Size and texts are unchanged as a set and only the order is wrong, so the restored list has
    // to be right position by position.
    case 4: std::reverse(list.begin(), list.end()); break;
    }
    c.fill(state);
    QCOMPARE(c.list(state), stored);
}

void TestStory::firstPersonReplacements()
{
    RewriteState state = loadedState();
    // The two starting texts are checked first, so that the comparisons after the call prove a
    // real change and not texts that were already in the first person.
    QCOMPARE(state.openerList.at(0), u"Ma reggel Edit"_s);
    QCOMPARE(state.closerList.at(10), u"a barátnőjének."_s);

    // A full copy of the state, against which the untouched entries are compared afterwards.
    const RewriteState before = state;
    applyFirstPersonReplacements(state);
    QCOMPARE(state.openerList.at(0), u"Ma reggel"_s);
    QCOMPARE(state.closerList.at(10), u"a barátnőmnek."_s);
    // ő is U+0151 (double acute), not the tilde form.
    QVERIFY(state.closerList.at(10).contains(QChar(0x0151)));

    // Nothing else changes.
    for (int i = 1; i < sentenceCount; ++i)
        QCOMPARE(state.openerList.at(i), before.openerList.at(i));
    for (int i = 0; i < sentenceCount; ++i) {
        if (i != 10)
            QCOMPARE(state.closerList.at(i), before.closerList.at(i));
    }
    QCOMPARE(state.answerList, before.answerList);
    QCOMPARE(state.promptList, before.promptList);

    // A second first-person start leaves the same texts.
    applyFirstPersonReplacements(state);
    // The second call meets texts that are already replaced, and must neither shorten the opener
    // further nor change the closer again.
    QCOMPARE(state.openerList.at(0), u"Ma reggel"_s);
    QCOMPARE(state.closerList.at(10), u"a barátnőmnek."_s);
}

void TestStory::refillUndoesReplacements()
{
    // This state already carries both replacements, so the refill has something to undo.
    RewriteState state = firstPersonState();
    const RewriteState reference = loadedState();

    // The next opening of the window fills the four third-person lists again.
    fillOpenerList(state);
    fillCloserList(state);
    kulcslista(state);
    kerdlista(state);
    QCOMPARE(state.openerList.at(0), u"Ma reggel Edit"_s);
    QCOMPARE(state.closerList.at(10), u"a barátnőjének."_s);
    QCOMPARE(state.openerList, reference.openerList);
    QCOMPARE(state.closerList, reference.closerList);
    // The first-person lists keep their texts.
    QCOMPARE(state.plusAnswerList.at(0), u"korán akarok felkelni"_s);
    QCOMPARE(state.plusPromptList.at(11), u"együtt megyünk moziba"_s);
}

void TestStory::collapse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    // The caret is the position just after the last blank put in, counted in the resulting text,
    // or -1 when nothing was replaced.
    QTest::addColumn<int>("caret");

    const QString two = u"  "_s;
    // The three blanks shrink to two and then to one. In the result the second blank sits at
    // position 10, after "korán akar", so the caret is 11.
    QTest::newRow("inner runs") << u"korán  akar   felkelni"_s << two << u"korán akar felkelni"_s << 11;
    QTest::newRow("leading run") << u"   korán akar felkelni"_s << two << u" korán akar felkelni"_s << 1;
    // The text has 19 characters and one blank remains behind it, which gives caret 20. The
    // collapse does not trim; that is left to later steps.
    QTest::newRow("trailing run") << u"korán akar felkelni    "_s << two << u"korán akar felkelni "_s << 20;
    QTest::newRow("runs everywhere") << u"  korán   akar felkelni  "_s << two << u" korán akar felkelni "_s << 21;
    QTest::newRow("only blanks") << u"     "_s << two << u" "_s << 1;
    QTest::newRow("single blanks untouched") << u"korán akar felkelni"_s << two << u"korán akar felkelni"_s << -1;
    QTest::newRow("empty text") << QString() << two << QString() << -1;
    // An empty search leaves the text as it is and reports no replacement, although the text does
    // contain a double blank.
    QTest::newRow("empty search") << u"korán  akar"_s << QString() << u"korán  akar"_s << -1;
    // A single blank replaced by a single blank would be found again without end, so this search
    // has to leave the text alone.
    QTest::newRow("lone blank search") << u"korán  akar"_s << u" "_s << u"korán  akar"_s << -1;
    // A replacement can make a new occurrence together with what follows it.
    QTest::newRow("other search") << u"baaaa"_s << u"aa"_s << u"b  "_s << 3;
    // Capital "AA" does not match "aa", so only the last two letters become a blank and the caret
    // stands at 3.
    QTest::newRow("case counts") << u"AAaa"_s << u"aa"_s << u"AA "_s << 3;
    QTest::newRow("single letter search") << u"lala"_s << u"a"_s << u"l l "_s << 4;
}

void TestStory::collapse()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    const Collapsed result = sp(text, search);
    QCOMPARE(result.text, expected);
    QCOMPARE(result.caret, caret);
}

void TestStory::capitalise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Tells whether the first letter was raised. Trimming alone does not set it: "  Telefonálni
    // akar " loses its blanks and still reports false.
    QTest::addColumn<bool>("changed");

    QTest::newRow("small first letter") << u"pontosan akar az irodába érkezni"_s
                                        << u"Pontosan akar az irodába érkezni"_s << true;
    QTest::newRow("already capital") << u"Pontosan akar az irodába érkezni"_s
                                     << u"Pontosan akar az irodába érkezni"_s << false;
    QTest::newRow("blanks trimmed, small") << u"   nem akar ebédelni  "_s << u"Nem akar ebédelni"_s << true;
    QTest::newRow("blanks trimmed, capital") << u"  Telefonálni akar "_s << u"Telefonálni akar"_s << false;
    QTest::newRow("inner blanks kept") << u"együtt  akarnak moziba menni"_s << u"Együtt  akarnak moziba menni"_s
                                       << true;
    QTest::newRow("empty") << QString() << QString() << false;
    // The text is empty after trimming, so there is no first letter to raise and nothing counts as
    // changed.
    QTest::newRow("only blanks") << u"    "_s << QString() << false;
    QTest::newRow("acute accent") << u"ébred"_s << u"Ébred"_s << true;
    // "ő" lies outside Latin-1, so this row and the next show that the change of case covers the
    // Hungarian letters beyond it.
    QTest::newRow("double acute o") << u"őz"_s << u"Őz"_s << true;
    QTest::newRow("double acute u") << u"űr"_s << u"Űr"_s << true;
    QTest::newRow("single letter") << u"e"_s << u"E"_s << true;
    // A digit has no capital form, and the small letter after it must not be raised in its place.
    QTest::newRow("digit") << u"5 óráig akar bent maradni"_s << u"5 óráig akar bent maradni"_s << false;
    QTest::newRow("rest untouched") << u"nEM akar"_s << u"NEM akar"_s << true;
}

void TestStory::capitalise()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, changed);
    const Capitalised result = upperFirst(text);
    QCOMPARE(result.text, expected);
    QCOMPARE(result.changed, changed);
}

// The window's check: collapse blank runs, capitalise where the answer begins
// the sentence, then compare the trimmed text exactly with the stored answer
// or the one with its number written out.
void TestStory::checkOfAnswer_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Warned means that a small first letter was corrected. It is separate from accepted: the
    // wrong word in sentence 10 is capitalised, warned about and still refused.
    QTest::addColumn<bool>("warned");

    QTest::newRow("blank runs, sentence 0") << false << 0 << u"  korán  akar   felkelni "_s << true << false;
    // Sentence 0 has an opener, so its answer stands in mid-sentence. The check leaves the capital
    // as typed, and the exact comparison refuses it.
    QTest::newRow("capital where none belongs") << false << 0 << u"Korán akar felkelni"_s << false << false;
    QTest::newRow("small letter corrected") << false << 1 << u"pontosan akar az irodába érkezni"_s << true << true;
    QTest::newRow("capital typed") << false << 4 << u"Nem akar ebédelni"_s << true << false;
    QTest::newRow("wrong word") << false << 10 << u"telefonálni akart"_s << false << true;
    QTest::newRow("accent counts") << false << 7 << u"5 oraig akar bent maradni"_s << false << false;
    QTest::newRow("first person") << true << 11 << u"együtt  akarunk moziba menni"_s << true << true;
    QTest::newRow("third person answer in first person") << true << 3 << u"le akar menni"_s << false << false;
    // Refused because the stored answer is not empty; a blank stored answer would accept a blank
    // input.
    QTest::newRow("empty answer") << false << 0 << QString() << false << false;
    QTest::newRow("the number in words") << false << 7 << u"öt óráig akar bent maradni"_s << true << false;
    QTest::newRow("the number in words, blank runs") << false << 7 << u" öt  óráig akar bent maradni"_s << true
                                                     << false;
    QTest::newRow("the number in words, first person") << true << 7 << u"öt óráig akarok bent maradni"_s << true
                                                       << false;
    // Sentence 7 has an opener, so the capital is neither corrected nor accepted, just as in
    // sentence 0.
    QTest::newRow("the number in words, capital where none belongs")
        << false << 7 << u"Öt óráig akar bent maradni"_s << false << false;
    QTest::newRow("another number in words") << false << 7 << u"hat óráig akar bent maradni"_s << false << false;
    QTest::newRow("the number in words, the other person") << true << 7 << u"öt óráig akar bent maradni"_s << false
                                                           << false;
}

void TestStory::checkOfAnswer()
{
    QFETCH(bool, firstPerson);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(bool, warned);

    const RewriteState state = firstPerson ? firstPersonState() : loadedState();
    // The search is two blanks, so each run shrinks to one blank, and a single blank may remain at
    // either end until trimBlanks removes it below.
    QString gap = sp(typed, u"  "_s).text;
    bool warning = false;
    // Only sentences that begin with their answer go through upperFirst. Elsewhere the typed first
    // letter is judged as it stands and no warning can arise.
    if (answerBeginsSentence(index)) {
        const Capitalised capital = upperFirst(gap);
        gap = capital.text;
        warning = capital.changed;
    }
    // Refers to the text inside the local state, so the state has to outlive the comparison below.
    const QString& expected = firstPerson ? state.plusAnswerList.at(index) : state.answerList.at(index);
    QCOMPARE(acceptedAnswers(expected).contains(trimBlanks(gap)), accepted);
    QCOMPARE(warning, warned);
}

void TestStory::acceptedAnswersOfAStoredOne_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("accepted");

    QTest::newRow("no number") << u"korán akar felkelni"_s << QStringList{u"korán akar felkelni"_s};
    // The stored text comes first and the spelled-out form second; the test compares whole lists,
    // so this order is part of what is checked.
    QTest::newRow("the number of sentence 8")
        << u"5 óráig akar bent maradni"_s << QStringList{u"5 óráig akar bent maradni"_s, u"öt óráig akar bent maradni"_s};
    QTest::newRow("a number alone") << u"5"_s << QStringList{u"5"_s, u"öt"_s};
    // The "5" in "15" belongs to a longer number, so it is not spelled out. Otherwise a nonsense
    // form such as "1öt óráig" would be accepted.
    QTest::newRow("digits inside a word stay") << u"15 óráig"_s << QStringList{u"15 óráig"_s};
    // An empty stored text gives a list with one empty entry, not an empty list.
    QTest::newRow("empty") << QString() << QStringList{QString()};
}

void TestStory::acceptedAnswersOfAStoredOne()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, accepted);
    QCOMPARE(acceptedAnswers(stored), accepted);
}

void TestStory::closerOfEachPerson_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<QString>("closer");

    QTest::newRow("to her friend") << 10 << false << u"a barátnőjének."_s;
    QTest::newRow("to my friend") << 10 << true << u"a barátnőmnek."_s;
    QTest::newRow("the same in both persons") << 3 << true << u"a büfébe."_s;
    // Index 12 lies just past the last sentence, and storyCloser has to return an empty text
    // there.
    QTest::newRow("outside") << 12 << false << QString();
}

// The closers as the drill shows them, as a first-person start leaves them.
void TestStory::closerOfEachPerson()
{
    QFETCH(int, index);
    QFETCH(bool, firstPerson);
    QFETCH(QString, closer);
    QCOMPARE(storyCloser(index, firstPerson), closer);
    // The closer must equal the one a filled state holds, so the two sources cannot drift apart.
    // The guard keeps the row with index 12 away from at(), which would fail there.
    if (index < sentenceCount)
        QCOMPARE((firstPerson ? firstPersonState() : loadedState()).closerList.at(index), closer);
}

// Runs the tests with a core application and no window system, which is enough because they work
// on texts and lists. The .moc include that follows is needed because a class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(TestStory)
#include "tst_story.moc"
