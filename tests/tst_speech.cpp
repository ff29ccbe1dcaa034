// Speech in the two drill windows, with a speech that records what it is
// asked to say: the items of the "&Options" menu and the speaker button,
// what "&Listen", "Listen to the &answer" and "&Speak answers" say, the
// slow speech, the choices remembered in the settings file, and the
// controls while nothing can be heard.

#include "speechsupport.h"
#include "support.h"

#include "drill/drillwindow.h"
#include "input/answerbox.h"
#include "rewrite/story.h"
#include "wordform/nouns.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace brelo;
using test::child;
using test::RecordingSpeech;
using test::Run;

namespace {

constexpr int rewriteCode = 6;

// The program at a drill window, opened from the chooser, with a recording
// speech in place of the real one.
struct Speaking {
    explicit Speaking(int code, const RecordPlace& place = {})
        : run(1, place)
    {
        auto recording = std::make_unique<RecordingSpeech>();
        speech = recording.get();
        run.program.setSpeech(std::move(recording));
        run.toChooser();
        open(code);
    }

    void open(int code)
    {
        run.program.openExercise(run.program.alap(), code, code == rewriteCode ? B09d1::exercise4Heading() : QString());
        // Shortcuts and the focus belong to the active window.
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    DrillWindow* window() const
    {
        return run.program.b09d1() ? static_cast<DrillWindow*>(run.program.b09d1())
                                   : static_cast<DrillWindow*>(run.program.b09d4());
    }
    bool rewriting() const { return run.program.b09d4() != nullptr; }
    AnswerBox* answerBox() const { return child<AnswerBox>(window(), "Text1"); }
    QMenu* options() const { return window()->menuBar()->findChild<QMenu*>(QStringLiteral("mnuOptions")); }

    bool press(const char* name) { return test::press(window(), name); }
    void start() { QVERIFY(press("Command1")); }
    void answer(const QString& text)
    {
        answerBox()->setText(text);
        QTest::keyClick(answerBox(), Qt::Key_Return);
    }
    // The right answer to what is on screen.
    QString rightAnswer()
    {
        if (rewriting()) {
            const rewrite::RewriteState& story = run.program.rewriteState();
            return rewrite::storyAnswer(story.itemIndex, story.plusMode != 0);
        }
        return run.program.wordFormState().expectedAnswer;
    }
    void answerRight() { answer(rightAnswer()); }
    void choose(QAction* item)
    {
        QVERIFY(item->isEnabled());
        item->trigger();
    }

    Run run;
    RecordingSpeech* speech = nullptr;
};

// The letter after "&" in a caption, lower case; none without one.
QChar accessKey(const QString& caption)
{
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toLower() : QChar();
}

} // namespace

class TestSpeech : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuItems_data();
    void menuItems();
    void speakerButton_data();
    void speakerButton();
    void listen_data();
    void listen();
    void listenFromEachControl_data();
    void listenFromEachControl();
    void speakAnswers_data();
    void speakAnswers();
    void speaksTheFormTyped();
    void listenToTheAnswer_data();
    void listenToTheAnswer();
    void slowSpeech();
    void choicesRemembered();
    void nothingWrittenUntilChosen();
    void preparedWhenAnswersAreSpoken();
    void withoutSound_data();
    void withoutSound();
    void beepStaysTheToolkitsOffWayland();
};

// ---------------------------------------------------------------- controls

void TestSpeech::menuItems_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("b09d1") << 1;
    QTest::newRow("b09d4") << rewriteCode;
}

void TestSpeech::menuItems()
{
    QFETCH(int, code);
    Speaking s(code);
    DrillWindow* window = s.window();
    QMenu* options = s.options();
    QVERIFY(options);
    QCOMPARE(options->title(), QStringLiteral("&Options"));

    struct Item {
        QAction* action;
        const char* name;
        QString caption;
        QKeySequence shortcut;
        bool checkable;
    };
    const QList<Item> items = {
        {window->onTopItem(), "mnuOntop", QStringLiteral("On&Top"), {}, true},
        {window->listenItem(), "mnuListen", QStringLiteral("&Listen"), QKeySequence(QStringLiteral("Ctrl+L")), false},
        {window->listenToAnswerItem(), "mnuListenAnswer", QStringLiteral("Listen to the &answer"),
         QKeySequence(QStringLiteral("Ctrl+Shift+L")), false},
        {window->speakAnswersItem(), "mnuSpeakAnswers", QStringLiteral("&Speak answers"), {}, true},
        {window->slowSpeechItem(), "mnuSlowSpeech", QStringLiteral("Slo&w speech"), {}, true},
    };
    QList<QAction*> inMenu;
    for (QAction* action : options->actions()) {
        if (!action->isSeparator())
            inMenu.append(action);
    }
    QCOMPARE(inMenu.size(), items.size());
    QSet<QChar> keys;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items.at(i);
        QCOMPARE(inMenu.at(i), item.action);
        QCOMPARE(item.action->objectName(), QString::fromLatin1(item.name));
        QCOMPARE(item.action->text(), item.caption);
        QCOMPARE(item.action->shortcut(), item.shortcut);
        QCOMPARE(item.action->isCheckable(), item.checkable);
        // Within the open menu each item has a letter of its own.
        QVERIFY2(!keys.contains(accessKey(item.caption)), item.name);
        keys.insert(accessKey(item.caption));
    }
    // A fresh installation speaks no answers, at the normal pace.
    QVERIFY(!window->speakAnswersItem()->isChecked());
    QVERIFY(!window->slowSpeechItem()->isChecked());
    // Nothing to say again before a right answer.
    QVERIFY(window->listenItem()->isEnabled());
    QVERIFY(!window->listenToAnswerItem()->isEnabled());

    // No other action or shortcut of the window answers Ctrl+L or Ctrl+Shift+L.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action == window->listenItem() || action == window->listenToAnswerItem())
            continue;
        for (const QKeySequence& taken : {items.at(1).shortcut, items.at(2).shortcut})
            QVERIFY2(!action->shortcuts().contains(taken), qPrintable(action->text()));
    }
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        QCOMPARE_NE(shortcut->key(), items.at(1).shortcut);
        QCOMPARE_NE(shortcut->key(), items.at(2).shortcut);
    }
    QVERIFY(s.run.feedback.boxes.isEmpty());
}

void TestSpeech::speakerButton_data()
{
    menuItems_data();
}

void TestSpeech::speakerButton()
{
    QFETCH(int, code);
    Speaking s(code);
    QToolButton* button = s.window()->listenButton();
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->accessibleName(), QStringLiteral("Listen"));
    // A speaker: the desktop theme's, or the toolkit's where there is no theme.
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->sizeHint().width() <= 32);
    QCOMPARE(button->toolTip(), QStringLiteral("Listen (Ctrl+L)"));
    // At the right of the status line, beside the progress bar.
    QStatusBar* bar = s.window()->statusBar();
    QCOMPARE(button->parentWidget(), bar);
    QVERIFY(button->geometry().left() >= s.window()->statusLine()->geometry().right());
    QVERIFY(button->geometry().right() >= bar->width() - 30);
    // Clicking it leaves the focus where it was.
    s.start();
    QWidget* focus = QApplication::focusWidget();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), focus);
    QCOMPARE(s.speech->said.size(), 1);
}

// ---------------------------------------------------------------- what is said

void TestSpeech::listen_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("said"); // empty: the word the window shows
    QTest::newRow("1a, the noun shown") << 1 << false << true << QString();
    QTest::newRow("1a-c, the noun shown") << 4 << false << true << QString();
    QTest::newRow("2, the verb shown") << 5 << false << true << QString();
    QTest::newRow("b09d1 before Start: nothing") << 1 << false << false << QString();
    QTest::newRow("story, third person") << rewriteCode << false << true
                                         << QStringLiteral("Ma reggel Edit korán kel fel.");
    QTest::newRow("story, first person") << rewriteCode << true << true
                                         << QStringLiteral("Ma reggel korán kelek fel.");
    QTest::newRow("story before Start: nothing") << rewriteCode << false << false << QString();
}

void TestSpeech::listen()
{
    QFETCH(int, code);
    QFETCH(bool, plus);
    QFETCH(bool, started);
    QFETCH(QString, said);
    Speaking s(code);
    if (plus)
        QVERIFY(s.press("Plus"));
    if (started)
        s.start();
    s.window()->listenItem()->trigger();
    if (!started) {
        QVERIFY(s.speech->said.isEmpty());
        return;
    }
    if (said.isEmpty()) {
        const wordform::WordFormState& state = s.run.program.wordFormState();
        said = code == 5 ? wordform::verb(state.itemIndex) : wordform::noun(state.itemIndex);
    }
    QCOMPARE(s.speech->texts(), QStringList{said});
    QVERIFY(!s.speech->said.first().slow);
    // Listening changes nothing of the drill.
    QVERIFY(s.run.feedback.boxes.isEmpty());
    QCOMPARE(QApplication::focusWidget(), s.answerBox());
}

void TestSpeech::listenFromEachControl_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("control");
    for (int code : {1, rewriteCode}) {
        const char* window = code == 1 ? "b09d1" : "b09d4";
        for (const char* control : {"Ctrl+L in the answer box", "speaker button", "menu item"})
            QTest::addRow("%s, %s", window, control) << code << QString::fromLatin1(control);
    }
}

void TestSpeech::listenFromEachControl()
{
    QFETCH(int, code);
    QFETCH(QString, control);
    Speaking s(code);
    s.start();
    s.answerBox()->setText(QStringLiteral("félig"));
    if (control.startsWith(QStringLiteral("Ctrl")))
        QTest::keyClick(s.answerBox(), Qt::Key_L, Qt::ControlModifier);
    else if (control.startsWith(QStringLiteral("speaker")))
        QTest::mouseClick(s.window()->listenButton(), Qt::LeftButton);
    else
        s.window()->listenItem()->trigger();
    QCOMPARE(s.speech->said.size(), 1);
    // What the learner was typing stays as it was.
    QCOMPARE(s.answerBox()->text(), QStringLiteral("félig"));
}

void TestSpeech::speakAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("rightAnswers");
    QTest::addColumn<QStringList>("said"); // empty entries: the answer given
    QTest::newRow("1a") << 1 << false << 3 << QStringList{QString(), QString(), QString()};
    QTest::newRow("2") << 5 << false << 2 << QStringList{QString(), QString()};
    QTest::newRow("story, third person")
        << rewriteCode << false << 4
        << QStringList{QStringLiteral("Ma reggel Edit korán akar felkelni."),
                       QStringLiteral("Pontosan akar az irodába érkezni."),
                       QStringLiteral("Délelőtt három levelet akar írni."),
                       QStringLiteral("Délben le akar menni a büfébe.")};
    QTest::newRow("story, first person")
        << rewriteCode << true << 2
        << QStringList{QStringLiteral("Ma reggel korán akarok felkelni."),
                       QStringLiteral("Pontosan akarok az irodába érkezni.")};
}

void TestSpeech::speakAnswers()
{
    QFETCH(int, code);
    QFETCH(bool, plus);
    QFETCH(int, rightAnswers);
    QFETCH(QStringList, said);
    Speaking s(code);
    s.choose(s.window()->speakAnswersItem());
    QVERIFY(s.window()->speakAnswersItem()->isChecked());
    if (plus)
        QVERIFY(s.press("Plus"));
    s.start();
    // A wrong answer says nothing.
    s.answer(QStringLiteral("xyz"));
    QVERIFY(s.speech->said.isEmpty());
    QStringList given;
    for (int i = 0; i < rightAnswers; ++i) {
        given.append(s.rightAnswer());
        s.answerRight();
    }
    // A story sentence is said as it stands in the story.
    for (qsizetype i = 0; i < said.size(); ++i) {
        if (said.at(i).isEmpty())
            said[i] = given.at(i);
    }
    QCOMPARE(s.speech->texts(), said);

    // Off again: right answers are silent.
    s.choose(s.window()->speakAnswersItem());
    s.answerRight();
    QCOMPARE(s.speech->said.size(), said.size());
}

void TestSpeech::speaksTheFormTyped()
{
    // fotel (noun 15) takes fotelom and fotelem in 1a; the form typed is
    // the one said.
    Speaking s(1);
    s.choose(s.window()->speakAnswersItem());
    s.start();
    const wordform::WordFormState& state = s.run.program.wordFormState();
    for (int guard = 0; guard < 100 && state.itemIndex != 15; ++guard)
        s.answerRight();
    QCOMPARE(state.itemIndex, 15);
    const QStringList forms = wordform::acceptedForms(15, 1);
    QCOMPARE(forms.size(), 2);
    s.speech->said.clear();
    s.answer(QStringLiteral("  ") + forms.at(1) + QStringLiteral(" "));
    QCOMPARE(s.speech->texts(), QStringList{forms.at(1)});
}

void TestSpeech::listenToTheAnswer_data()
{
    menuItems_data();
}

void TestSpeech::listenToTheAnswer()
{
    QFETCH(int, code);
    Speaking s(code);
    QAction* again = s.window()->listenToAnswerItem();
    s.start();
    QVERIFY(!again->isEnabled());
    const QString answer = s.rightAnswer();
    s.answerRight();
    // "&Speak answers" is off: nothing was said yet.
    QVERIFY(s.speech->said.isEmpty());
    QVERIFY(again->isEnabled());
    QTest::keyClick(s.answerBox(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.speech->said.size(), 1);
    QVERIFY(s.speech->said.first().text.contains(answer.trimmed()));
    // A new opening of the window has no last answer.
    QVERIFY(s.press("Command3"));
    s.open(code);
    QVERIFY(!s.window()->listenToAnswerItem()->isEnabled());
}

void TestSpeech::slowSpeech()
{
    Speaking s(1);
    s.start();
    s.window()->listenItem()->trigger();
    s.choose(s.window()->slowSpeechItem());
    s.window()->listenItem()->trigger();
    s.choose(s.window()->speakAnswersItem());
    s.answerRight();
    QCOMPARE(s.speech->said.size(), 3);
    QVERIFY(!s.speech->said.at(0).slow);
    QVERIFY(s.speech->said.at(1).slow);
    QVERIFY(s.speech->said.at(2).slow);
}

// ---------------------------------------------------------------- choices

void TestSpeech::choicesRemembered()
{
    QTemporaryDir home;
    const RecordPlace place = RecordPlace::inFolder(home.path());
    {
        Speaking s(1, place);
        s.choose(s.window()->speakAnswersItem());
        s.choose(s.window()->slowSpeechItem());
    }
    {
        // The other window of a later run shows them, and acts on them.
        Speaking s(rewriteCode, place);
        QVERIFY(s.window()->speakAnswersItem()->isChecked());
        QVERIFY(s.window()->slowSpeechItem()->isChecked());
        s.start();
        s.answerRight();
        QCOMPARE(s.speech->said.size(), 1);
        QVERIFY(s.speech->said.first().slow);
        s.choose(s.window()->slowSpeechItem());
    }
    QSettings settings(place.settingsFile, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("speech/speakAnswers")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("speech/slow")).toBool(), false);
    // The learning record's choice is left as it was.
    QVERIFY(!settings.contains(QStringLiteral("progress/remember")));
}

void TestSpeech::nothingWrittenUntilChosen()
{
    QTemporaryDir home;
    const RecordPlace place = RecordPlace::inFolder(home.path());
    Speaking s(1, place);
    s.start();
    s.window()->listenItem()->trigger();
    s.answerRight();
    QVERIFY(!QFile::exists(place.settingsFile));
}

void TestSpeech::preparedWhenAnswersAreSpoken()
{
    // Off: speech is not touched by opening a window. On: it is made ready
    // soon after the window has loaded, for the first answer.
    QTemporaryDir home;
    const RecordPlace place = RecordPlace::inFolder(home.path());
    {
        Speaking s(1, place);
        QTest::qWait(300);
        QCOMPARE(s.speech->preparations, 0);
        s.choose(s.window()->speakAnswersItem());
    }
    Speaking s(1, place);
    QTRY_COMPARE(s.speech->preparations, 1);
}

// ---------------------------------------------------------------- no sound

void TestSpeech::withoutSound_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QString>("why");
    const QList<std::pair<Speech::Trouble, QString>> reasons = {
        {Speech::Trouble::NoServer, QStringLiteral("No sound server was found.")},
        {Speech::Trouble::ServerStalled, QStringLiteral("The sound server does not answer.")},
        {Speech::Trouble::NoDevice, QStringLiteral("No sound output device was found.")},
        {Speech::Trouble::NoVoice, QStringLiteral("The Hungarian voice of the speech synthesizer is not installed.")},
        {Speech::Trouble::DamagedVoice, QStringLiteral("The Hungarian voice cannot be used: its data seems damaged.")},
        {Speech::Trouble::NoModule, QStringLiteral("The part of the program that speaks is missing.")},
        {Speech::Trouble::NotAnswering, QStringLiteral("The part of the program that speaks does not answer.")},
    };
    for (int code : {1, rewriteCode}) {
        const char* window = code == 1 ? "b09d1" : "b09d4";
        for (const auto& [trouble, why] : reasons)
            QTest::addRow("%s, %s", window, qPrintable(why)) << code << int(trouble) << why;
    }
}

void TestSpeech::withoutSound()
{
    QFETCH(int, code);
    QFETCH(int, trouble);
    QFETCH(QString, why);
    Speaking s(code);
    DrillWindow* window = s.window();
    s.choose(window->speakAnswersItem());
    s.start();
    s.speech->setTrouble(Speech::Trouble(trouble));

    const QList<QAction*> items = {window->listenItem(), window->listenToAnswerItem(), window->speakAnswersItem(),
                                   window->slowSpeechItem()};
    for (QAction* item : items) {
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        QCOMPARE(item->toolTip(), why);
    }
    QVERIFY(s.options()->toolTipsVisible());
    QVERIFY(!window->listenButton()->isEnabled());
    QCOMPARE(window->listenButton()->toolTip(), why);
    // The shortcut of a disabled item does nothing.
    QTest::keyClick(s.answerBox(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(s.speech->said.isEmpty());

    // The drill goes on as without speech: the next item or sentence comes,
    // no box is shown.
    s.answerRight();
    QVERIFY(s.run.feedback.boxes.isEmpty());
    if (s.rewriting())
        QCOMPARE(s.run.program.rewriteState().itemIndex, 1);
    else
        QCOMPARE(s.run.program.wordFormState().removedCount, 1);
    QVERIFY(!window->listenToAnswerItem()->isEnabled());

    // Sound back: every item works again, the answer can be heard again.
    s.speech->setTrouble(Speech::Trouble::None);
    for (QAction* item : items) {
        QVERIFY2(item->isEnabled(), qPrintable(item->text()));
        QCOMPARE_NE(item->toolTip(), why);
    }
    QVERIFY(window->speakAnswersItem()->isChecked());
    QVERIFY(window->listenButton()->isEnabled());
    s.speech->said.clear();
    window->listenToAnswerItem()->trigger();
    QCOMPARE(s.speech->said.size(), 1);
}

void TestSpeech::beepStaysTheToolkitsOffWayland()
{
    // Off native Wayland the toolkit's own beep sounds; the tone is for
    // where it is silent (tests/display).
    RecordingSpeech speech;
    BoxFeedback feedback;
    feedback.setToneSource(&speech);
    feedback.beep();
    QCOMPARE(speech.tones, 0);
}

QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
