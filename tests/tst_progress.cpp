// The learning record as the learner meets it: the "&Progress" menu of the
// chooser, the drills' answers written as they happen, practice runs of the
// items missed, the history window, forgetting, and a program killed in the
// middle of a run. The program runs with its real module and a real record
// file in a temporary folder.

#include "support.h"

#include "kit/picturebox.h"
#include "learner.h"
#include "progress/progresshistory.h"
#include "recordsupport.h"
#include "progress/recordkeeper.h"
#include "wordform/wordformstate.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

using namespace brelo;
using test::child;

namespace {

const QString recordName = QStringLiteral("record.sqlite");

using test::Learner;

QSet<RecordItem> asSet(const QList<RecordItem>& items)
{
    return QSet<RecordItem>(items.begin(), items.end());
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuFollowsTheChoice();
    void offKeepsNothing();
    void offProgramWritesNothingUnderTheUsersFolders();
    void missesComeBackInAPracticeRun();
    void practiceOfVerbs();
    void practiceWithAMissKeepsTheItemDue();
    void storyRunsAreRecorded();
    void historyWindowShowsTheRuns();
    void practiceOffersOnlyItemsOfTheTables();
    void forgetAsksFirst();
    void unreadableRecordIsToldOnce_data();
    void unreadableRecordIsToldOnce();
    void reviewCountsWaitForTheStates();
    void newerRecordIsLeftAlone();
    void killedInTheMiddleOfARun_data();
    void killedInTheMiddleOfARun();
};

void TestProgress::menuFollowsTheChoice()
{
    QTemporaryDir home;
    {
        Learner learner(home.path());
        Alap* chooser = learner.chooser();
        QCOMPARE(chooser->progressMenu()->title(), QStringLiteral("&Progress"));
        QVERIFY(!chooser->rememberItem()->isChecked());
        // Every item of the menu has an access key of its own.
        QSet<QKeySequence> keys;
        for (QAction* item : chooser->progressMenu()->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(item->text()));
            keys.insert(key);
        }
        for (QAction* item : {chooser->practiseMenu()->menuAction(), chooser->historyItem(), chooser->forgetItem()})
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        learner.rememberProgress();
        QVERIFY(chooser->rememberItem()->isChecked());
        QVERIFY(chooser->practiseMenu()->isEnabled());
        QVERIFY(chooser->historyItem()->isEnabled());
        QVERIFY(chooser->forgetItem()->isEnabled());
        QCOMPARE(chooser->practiseItem(ItemKind::Noun)->text(), QStringLiteral("&Nouns (0)"));
        QCOMPARE(chooser->practiseItem(ItemKind::Verb)->text(), QStringLiteral("&Verbs (0)"));
        QVERIFY(!chooser->practiseItem(ItemKind::Noun)->isEnabled());
    }
    // The choice is remembered: the next program opens its record after the
    // chooser is shown.
    {
        Learner learner(home.path());
        QVERIFY(learner.chooser()->rememberItem()->isChecked());
        QVERIFY(!learner.records().isOpen());
        QTRY_VERIFY(learner.records().isOpen());
        // Turned off: recording stops, the record stays.
        learner.chooser()->rememberItem()->trigger();
        QVERIFY(!learner.chooser()->historyItem()->isEnabled());
        QVERIFY(QFileInfo::exists(QDir(home.path()).filePath(recordName)));
    }
    QVERIFY(!QSettings(QDir(home.path()).filePath(QStringLiteral("settings.conf")), QSettings::IniFormat)
                 .value(QStringLiteral("progress/remember"))
                 .toBool());
}

void TestProgress::offKeepsNothing()
{
    QTemporaryDir home;
    Learner learner(home.path());
    learner.program().openExercise(learner.chooser(), 1);
    learner.words()->startClicked();
    learner.playRun({learner.state().itemIndex});
    learner.words()->exercise4Clicked();
    B09d4* story = learner.program().b09d4();
    story->startClicked();
    child<QLineEdit>(story, "Text1")->setText(QStringLiteral("rossz"));
    story->nextClicked();
    QCoreApplication::processEvents();
    QVERIFY(QDir(home.path()).isEmpty());
    QVERIFY(!learner.records().isOpen());
}

void TestProgress::offProgramWritesNothingUnderTheUsersFolders()
{
    // The installed program itself, started as a learner starts it, with
    // the user's folders in an empty temporary home.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../brelo");
    QVERIFY(QFileInfo::exists(program));
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess brelo;
    brelo.setProcessEnvironment(environment);
    brelo.start(program, {});
    QVERIFY(brelo.waitForStarted());
    // The splash, the chooser, and the moment after it when a record would
    // be opened.
    QTest::qWait(1500);
    QCOMPARE(brelo.state(), QProcess::Running);
    brelo.kill();
    brelo.waitForFinished();
    QStringList written;
    QDirIterator all(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        written.append(all.next());
    QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char(' '))));
}

void TestProgress::missesComeBackInAPracticeRun()
{
    QTemporaryDir home;
    QList<RecordItem> missed;
    {
        // A learner turns the record on and plays 1a with three mistakes.
        Learner learner(home.path(), 3);
        learner.rememberProgress();
        learner.program().openExercise(learner.chooser(), 1);
        learner.words()->startClicked();
        const QSet<int> toMiss = {0, 25, 46}; // ablak, kanál, tükör
        learner.playRun(toMiss);
        for (int index : toMiss)
            missed.append({ItemKind::Noun, index, 1});
        QCOMPARE(asSet(learner.records().dueItems(ItemKind::Noun)), asSet(missed));
        // The share of the nouns known, in the completion box and in the
        // record, where the answers would give 59 of 65 (91 %).
        QVERIFY2(learner.run.feedback.boxes.last().informative.startsWith(
                     QStringLiteral("56 of 59 nouns right at the first attempt (95 %)")),
                 qPrintable(learner.run.feedback.boxes.last().informative));
        QCOMPARE(learner.records().runs().value(0).percent(), 95);
        learner.words()->exitClicked();
        // The chooser says they are due before its menu is opened.
        QCOMPARE(learner.chooser()->progressMenu()->title(), QStringLiteral("&Progress (3 due)"));
        learner.chooser()->endButton()->click();
    }
    // The next day.
    Learner learner(home.path(), 4);
    QAction* nouns = learner.chooser()->practiseItem(ItemKind::Noun);
    QTRY_COMPARE(nouns->text(), QStringLiteral("&Nouns (3)"));
    QVERIFY(nouns->isEnabled());
    nouns->trigger();
    B09d1* practice = learner.words();
    QVERIFY(practice);
    QVERIFY(!learner.chooser());
    QVERIFY2(practice->windowTitle().endsWith(QStringLiteral(": practice of nouns.")),
             qPrintable(practice->windowTitle()));
    QCOMPARE(child<QLabel>(practice, "Label2")->text(), QStringLiteral("Practice: the nouns you missed."));
    QVERIFY(child<QPushButton>(practice, "Command9")->isHidden());
    QVERIFY(child<QLabel>(practice, "Label5")->isHidden());
    QVERIFY(child<QWidget>(practice, "Picture1")->isVisible());
    practice->startClicked();
    QCOMPARE(learner.state().targetCount, 3);
    QCOMPARE(practice->statusLine()->text(), QStringLiteral("Done 0 of 3 \u00B7 misses 0"));
    // Exactly the three nouns, each with its own person and picture.
    QList<RecordItem> met;
    while (learner.running()) {
        met.append({ItemKind::Noun, learner.state().itemIndex, learner.state().person});
        QCOMPARE(child<QLabel>(practice, "Label8")->text(), QStringLiteral("  ") + wordform::noun(met.last().index));
        QCOMPARE(child<PictureBox>(practice, "Image4")->accessibleName(), QStringLiteral("The ending for 'my'"));
        learner.answerRight();
    }
    QCOMPARE(asSet(met), asSet(missed));
    QCOMPARE(met.size(), 3);
    QVERIFY(learner.run.feedback.texts().last().startsWith(QStringLiteral("The exercise has been accomplished.")));
    QVERIFY(learner.records().dueItems(ItemKind::Noun).isEmpty());

    // Both runs are in the record, the practice run as such.
    const QList<RecordedRun> runs = learner.records().runs();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).exercise, QStringLiteral("1a"));
    QCOMPARE(runs.at(0).answers, 59 + 3 + 3);
    QCOMPARE(runs.at(0).misses, 3);
    QCOMPARE(runs.at(1).exercise, QStringLiteral("1a-c"));
    QCOMPARE(runs.at(1).variant, QStringLiteral("practice"));
    QCOMPARE(runs.at(1).percent(), 100);
    QVERIFY(runs.at(1).finished());

    // A switch button leaves practice for the normal exercise.
    practice->switchClicked(4);
    QVERIFY(!practice->practising());
    QVERIFY(practice->windowTitle().endsWith(QStringLiteral(": 1a-c.")));
    QVERIFY(child<QPushButton>(practice, "Command9")->isVisible());
    practice->startClicked();
    QCOMPARE(learner.state().targetCount, 59);
}

void TestProgress::practiceOfVerbs()
{
    QTemporaryDir home;
    Learner learner(home.path(), 5);
    learner.playRecordedRun(5, {8, 11}); // van, eszik
    QAction* verbs = learner.chooser()->practiseItem(ItemKind::Verb);
    QCOMPARE(verbs->text(), QStringLiteral("&Verbs (2)"));
    verbs->trigger();
    B09d1* practice = learner.words();
    QVERIFY(practice->windowTitle().endsWith(QStringLiteral(": practice of verbs.")));
    practice->startClicked();
    QCOMPARE(child<QLabel>(practice, "Label2")->text(), QStringLiteral("Practice: the verbs you missed."));
    QCOMPARE(child<QLabel>(practice, "Label3")->text(), QStringLiteral("-ni/-ani/-eni"));
    QVERIFY(child<QWidget>(practice, "Picture1")->isHidden());
    const QList<RecordItem> met = learner.playRun();
    QCOMPARE(asSet(met), asSet({{ItemKind::Verb, 8, 0}, {ItemKind::Verb, 11, 0}}));
    QCOMPARE(learner.records().dueCount(ItemKind::Verb), 0);
}

void TestProgress::practiceWithAMissKeepsTheItemDue()
{
    QTemporaryDir home;
    Learner learner(home.path(), 6);
    learner.playRecordedRun(3, {7, 29}); // gyomor, híd
    learner.program().openPractice(learner.chooser(), ItemKind::Noun);
    learner.words()->startClicked();
    // The first item is missed: it comes back with "*", and stays due.
    const RecordItem first{ItemKind::Noun, learner.state().itemIndex, learner.state().person};
    QCOMPARE(first.person, 3);
    learner.answer(QStringLiteral("rossz"));
    learner.answerRight();
    QVERIFY(child<QTextEdit>(learner.words(), "Text3")->toPlainText().contains(QStringLiteral("*; ")));
    learner.playRun();
    QCOMPARE(learner.records().dueItems(ItemKind::Noun), QList<RecordItem>{first});
    // "&Restart" practises the same pool again.
    learner.words()->startClicked();
    QCOMPARE(learner.state().targetCount, 2);
}

void TestProgress::storyRunsAreRecorded()
{
    QTemporaryDir home;
    Learner learner(home.path());
    learner.rememberProgress();
    learner.program().openExercise(learner.chooser(), 6, Alap::exercise4Heading());
    B09d4* story = learner.program().b09d4();
    auto* gap = child<QLineEdit>(story, "Text1");
    const rewrite::RewriteState& state = learner.program().rewriteState();
    story->startClicked();
    for (int sentence = 0; sentence < 12; ++sentence) {
        if (sentence == 11) {
            gap->setText(QStringLiteral("Egy\u00FCtt akar moziba menni"));
            story->nextClicked();
        }
        gap->setText(state.answerList.value(sentence));
        story->nextClicked();
    }
    const QList<RecordedRun> runs = learner.records().runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).exercise, QStringLiteral("4"));
    QCOMPARE(runs.at(0).answers, 13);
    QCOMPARE(runs.at(0).firstAttemptRight, 11);
    QVERIFY(runs.at(0).finished());
    const QList<MissedItem> missed = learner.records().missedMost(5);
    QCOMPARE(missed.size(), 1);
    QCOMPARE(missed.at(0).item, (RecordItem{ItemKind::Sentence, 11, 3}));
    // The story is no practice material.
    QCOMPARE(learner.records().dueCount(ItemKind::Noun) + learner.records().dueCount(ItemKind::Verb), 0);
}

void TestProgress::historyWindowShowsTheRuns()
{
    QTemporaryDir home;
    Learner learner(home.path(), 8);
    learner.rememberProgress();
    learner.program().openExercise(learner.chooser(), 2);
    learner.words()->startClicked();
    learner.playRun({46}); // tükör
    learner.words()->startClicked();
    learner.answerRight(); // a second run, left unfinished
    learner.words()->exitClicked();

    learner.chooser()->historyItem()->trigger();
    QWidget* history = learner.program().history();
    QVERIFY(history);
    QVERIFY(history->isVisible());
    QCOMPARE(history->windowTitle(), QStringLiteral("Brelo! Your progress"));
    auto* table = child<QTableView>(history, "HistoryRuns");
    QAbstractItemModel* rows = table->model();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->columnCount(), 7);
    QStringList headers;
    for (int column = 0; column < rows->columnCount(); ++column)
        headers.append(rows->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{"Date", "Exercise", "Variant", "Right at the first attempt", "Time", "Finished",
                                   "Due items recalled"}));
    auto cell = [rows](int row, int column) { return rows->index(row, column).data().toString(); };
    // Newest first: the unfinished run, then the finished one.
    QCOMPARE(cell(0, 1), QStringLiteral("1b"));
    QCOMPARE(cell(0, 5), QStringLiteral("not finished"));
    QCOMPARE(cell(0, 3), QStringLiteral("100 %"));
    QCOMPARE(cell(1, 2), QStringLiteral("standard"));
    // 58 of the 59 items right at the first attempt: tükör was missed (and
    // answered right after the miss, and again when it came back).
    QCOMPARE(cell(1, 3), QStringLiteral("98 %"));
    QCOMPARE(cell(1, 5), QStringLiteral("finished"));
    // Nothing was due yet: the first runs met every item for the first time.
    QCOMPARE(cell(1, 6), QString());
    QCOMPARE(cell(1, 0), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).left(10)
                             + cell(1, 0).mid(10));
    QCOMPARE(table->accessibleName(), QStringLiteral("Runs"));
    auto* missed = child<QListWidget>(history, "HistoryMissed");
    QCOMPARE(missed->count(), 1);
    QCOMPARE(missed->item(0)->text(), QStringLiteral("t\u00FCk\u00F6r (your): your mirror, 1 time"));

    // "&End" takes the history window with it.
    learner.chooser()->endButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!learner.program().history());
}

// A record written by a later version with more words, or with damaged
// rows, names items the tables do not have: the menu counts only the items
// of the tables, a practice run draws only them (and ends), and the others
// stay in the file as they are.
void TestProgress::practiceOffersOnlyItemsOfTheTables()
{
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(recordName);
    {
        Learner earlier(home.path(), 12);
        earlier.playRecordedRun(1, {44}); // kert
        earlier.chooser()->endButton()->click();
    }
    const QString later = QStringLiteral("INSERT INTO items (kind, item, person, last_run, missed_in_last_run) "
                                         "VALUES ('%1', %2, %3, 1, 1)");
    test::runSql(file, {later.arg("noun").arg(200).arg(1), later.arg("noun").arg(5).arg(7),
                        later.arg("verb").arg(80).arg(0)});

    Learner learner(home.path(), 13);
    QAction* nouns = learner.chooser()->practiseItem(ItemKind::Noun);
    QTRY_COMPARE(nouns->text(), QStringLiteral("&Nouns (1)"));
    QCOMPARE(learner.chooser()->practiseItem(ItemKind::Verb)->text(), QStringLiteral("&Verbs (0)"));
    QVERIFY(!learner.chooser()->practiseItem(ItemKind::Verb)->isEnabled());
    nouns->trigger();
    learner.words()->startClicked();
    QCOMPARE(learner.state().targetCount, 1);
    const QList<RecordItem> met = learner.playRun();
    QCOMPARE(met, (QList<RecordItem>{{ItemKind::Noun, 44, 1}}));
    QVERIFY(learner.run.feedback.texts().last().startsWith(QStringLiteral("The exercise has been accomplished.")));
    QCOMPARE(learner.records().dueCount(ItemKind::Noun), 0);
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM items WHERE missed_in_last_run = 1")).toInt(), 3);
}

void TestProgress::forgetAsksFirst()
{
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(recordName);
    Learner learner(home.path());
    learner.playRecordedRun(5, {0}); // tanul
    QCOMPARE(learner.records().dueCount(ItemKind::Verb), 1);

    learner.run.feedback.clear();
    learner.chooser()->forgetItem()->trigger();
    QCOMPARE(learner.run.feedback.boxes.size(), 1);
    QCOMPARE(learner.run.feedback.boxes.at(0).icon, Feedback::Icon::Question);
    QCOMPARE(learner.run.feedback.boxes.at(0).title, Program::recordTitle());
    QCOMPARE(learner.records().dueCount(ItemKind::Verb), 1); // "No"
    learner.run.feedback.answerYes = true;
    learner.chooser()->forgetItem()->trigger();
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(learner.chooser()->practiseItem(ItemKind::Verb)->text(), QStringLiteral("&Verbs (0)"));
    QVERIFY(learner.chooser()->rememberItem()->isChecked());
}

void TestProgress::unreadableRecordIsToldOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("a damaged page of runs") << "damaged";
}

void TestProgress::unreadableRecordIsToldOnce()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(recordName);
    QSettings(QDir(home.path()).filePath(QStringLiteral("settings.conf")), QSettings::IniFormat)
        .setValue(QStringLiteral("progress/remember"), true);
    if (kind == QLatin1String("garbage")) {
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(10000, '\x07'));
        garbage.close();
    } else {
        {
            Learner earlier(home.path());
            earlier.playRecordedRun(5, {0});
            earlier.chooser()->endButton()->click();
        }
        QVERIFY(test::damagePage(file, QStringLiteral("runs")));
    }

    // Found when the record is opened, a moment after the chooser is shown.
    Learner learner(home.path());
    QTRY_VERIFY(learner.records().isOpen());
    QTRY_COMPARE(learner.run.feedback.boxes.size(), 1);
    QTRY_VERIFY(!learner.records().checking());
    const test::RecordingFeedback::Box box = learner.run.feedback.boxes.at(0);
    QCOMPARE(box.title, Program::recordTitle());
    QCOMPARE(box.icon, Feedback::Icon::Exclamation);
    QVERIFY(box.text.startsWith(QStringLiteral("The file that keeps your progress could not be read")));
    QCOMPARE(learner.run.feedback.beeps, 1);
    QCOMPARE(QDir(home.path()).entryList({recordName + QStringLiteral(".unreadable-*")}).size(), 1);
    QCOMPARE(learner.chooser()->practiseItem(ItemKind::Verb)->text(), QStringLiteral("&Verbs (0)"));
    // The drills go on, and into the new record.
    learner.program().openExercise(learner.chooser(), 1);
    learner.words()->startClicked();
    learner.answer(QStringLiteral("rossz"));
    QCoreApplication::processEvents();
    QCOMPARE(learner.records().dueCount(ItemKind::Noun), 1);
    QCOMPARE(learner.records().runs().size(), 1);
    QCOMPARE(learner.run.feedback.boxes.size(), 2); // the wrong answer's own box
}

// A record whose memory states are to be worked out (an older version's,
// or one whose states were lost): the menu shows no review count until they
// are known, then the right ones; the practice counts come at once.
void TestProgress::reviewCountsWaitForTheStates()
{
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(recordName);
    {
        Learner earlier(home.path(), 21);
        earlier.playRecordedRun(1, {44}); // kert
        earlier.chooser()->endButton()->click();
    }
    test::runSql(file, {QStringLiteral("DELETE FROM memories"), QStringLiteral("DELETE FROM memory_cache")});
    Learner learner(home.path(), 22);
    QAction* review = learner.chooser()->reviewItem(ItemKind::Noun);
    QTRY_VERIFY(learner.records().isOpen());
    if (!learner.records().statesKnown()) {
        QCOMPARE(review->text(), QStringLiteral("&Nouns"));
        QVERIFY(!review->isEnabled());
    }
    QCOMPARE(learner.chooser()->practiseItem(ItemKind::Noun)->text(), QStringLiteral("&Nouns (1)"));
    QTRY_COMPARE(review->text(), QStringLiteral("&Nouns (1)"));
    QVERIFY(review->isEnabled());
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM memories")).toInt(), 59);
}

// A record of a newer version that this one may not write is left alone:
// one box says so in plain words, nothing is recorded, and "Forget my
// progress..." is disabled for it.
void TestProgress::newerRecordIsLeftAlone()
{
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(recordName);
    {
        Learner earlier(home.path(), 23);
        earlier.playRecordedRun(5, {0}); // tanul
        earlier.chooser()->endButton()->click();
    }
    test::runSql(file, {QStringLiteral("PRAGMA user_version = 9"), QStringLiteral("PRAGMA application_id = %1")
                                                                        .arg(0x42524C09)});
    const QByteArray before = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Learner learner(home.path(), 24);
    QTRY_COMPARE(learner.run.feedback.boxes.size(), 1);
    QCOMPARE(learner.run.feedback.boxes.at(0).text, RecordKeeper::newerText(file));
    QVERIFY(learner.chooser()->rememberItem()->isChecked());
    QVERIFY(!learner.chooser()->forgetItem()->isEnabled());
    learner.program().openExercise(learner.chooser(), 5);
    learner.words()->startClicked();
    learner.playRun({0});
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(learner.run.feedback.boxes.size(), 1 + 1 + 1); // its own, the wrong answer's, the completion's
    QVERIFY(QDir(home.path()).entryList({QStringLiteral("*unreadable*")}).isEmpty());
}

void TestProgress::killedInTheMiddleOfARun_data()
{
    QTest::addColumn<int>("killAfter");
    QTest::newRow("after the first answer") << 1;
    QTest::newRow("in the middle of the run") << 40;
    QTest::newRow("in the second run") << 320;
}

void TestProgress::killedInTheMiddleOfARun()
{
    QFETCH(int, killAfter);
    QTemporaryDir home;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--drill"), home.path()});
    QVERIFY(program.waitForStarted());
    int checked = 0;
    while (checked < killAfter) {
        if (!program.canReadLine() && !program.waitForReadyRead(30000))
            QFAIL("the program stopped answering");
        while (program.canReadLine() && checked < killAfter)
            checked = program.readLine().trimmed().split(' ').value(1).toInt();
    }
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    // The program may have answered on while the kill was on its way: what
    // it reported before it died counts.
    while (program.canReadLine())
        checked = std::max(checked, program.readLine().trimmed().split(' ').value(1).toInt());

    const QString file = QDir(home.path()).filePath(recordName);
    QCOMPARE(test::sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Every answer checked before the kill is there; the one being written
    // when it came may be too.
    const int stored = test::sqlValue(file, QStringLiteral("SELECT count(*) FROM answers")).toInt();
    QVERIFY2(stored >= checked && stored <= checked + 1, qPrintable(QString::number(stored)));
    // The run it was in is there, unfinished.
    QCOMPARE(test::sqlValue(file, QStringLiteral("SELECT count(*) FROM runs WHERE ended_at IS NULL")).toInt(), 1);
}

// --drill FOLDER: the program with its record in FOLDER, playing extended 1a
// runs without end, a miss at every fourth item; prints "checked N" once
// the N-th answer has been checked.
static int drillForEver(const QString& folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tst_progress";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    Learner learner(folder, 11);
    learner.rememberProgress();
    learner.program().openExercise(learner.chooser(), 1);
    learner.words()->plusClicked();
    int checked = 0;
    auto report = [&checked] {
        std::printf("checked %d\n", ++checked);
        std::fflush(stdout);
    };
    for (;;) {
        learner.words()->startClicked();
        for (int item = 0; learner.running(); ++item) {
            if (item % 4 == 0) {
                learner.answer(QStringLiteral("rossz"));
                report();
            }
            learner.answerRight();
            report();
        }
    }
}

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--drill") == 0)
        return drillForEver(QString::fromLocal8Bit(argv[2]));
    QApplication application(argc, argv);
    TestProgress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_progress.moc"
