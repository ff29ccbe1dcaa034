// Access keys: in every window, and in every menu, each key belongs to one
// control or item, in every state the captions go through; and the keys
// that two controls of a drill window once shared do what their captions
// say.

#include "support.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

using namespace brelo;
using test::child;
using test::Run;

namespace {

// The access key of a caption ("1&a" → Alt+A), empty for none.
QKeySequence keyOf(const QString& caption)
{
    return QKeySequence::mnemonic(caption);
}

// Adds `caption` of `owner` to the keys of one scope.
void take(QMap<QKeySequence, QStringList>& keys, const QString& caption, const QString& owner)
{
    const QKeySequence key = keyOf(caption);
    if (!key.isEmpty())
        keys[key].append(owner.isEmpty() ? caption : owner + QStringLiteral(" \"") + caption + u'"');
}

// "Alt+C: 1&c, &Char" for every key that two controls or items share:
// among the window's buttons, labels of other controls and menu titles, or
// among the items of one menu.
QStringList clashes(QWidget* window)
{
    QList<QMap<QKeySequence, QStringList>> scopes(1);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        take(scopes[0], button->text(), button->objectName());
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy())
            take(scopes[0], label->text(), label->objectName());
    }
    if (auto* frame = qobject_cast<QMainWindow*>(window)) {
        for (QAction* menu : frame->menuBar()->actions())
            take(scopes[0], menu->text(), QString());
    }
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        QMap<QKeySequence, QStringList>& items = scopes.emplace_back();
        for (QAction* item : menu->actions())
            take(items, item->text(), menu->title());
    }
    QStringList found;
    for (const QMap<QKeySequence, QStringList>& scope : scopes) {
        for (auto key = scope.cbegin(); key != scope.cend(); ++key) {
            if (key->size() > 1)
                found.append(key.key().toString() + QStringLiteral(": ") + key->join(QStringLiteral(", ")));
        }
    }
    return found;
}

enum class Shown { Splash, About, Chooser, Ready, Completed, History };

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestAccessKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneControlPerKey_data();
    void oneControlPerKey();
    void keysDoWhatTheCaptionsSay_data();
    void keysDoWhatTheCaptionsSay();
};

void TestAccessKeys::oneControlPerKey_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<int>("code");

    QTest::newRow("splash") << Shown::Splash << 0;
    QTest::newRow("About box") << Shown::About << 0;
    QTest::newRow("chooser and its menus") << Shown::Chooser << 0;
    const char* names[] = {"", "1a", "1b", "1c", "1a-c", "2", "4"};
    for (int code = 1; code <= 6; ++code) {
        QTest::addRow("%s ready", names[code]) << Shown::Ready << code;
        // "&Start" reads "&Restart" after a run.
        QTest::addRow("%s completed", names[code]) << Shown::Completed << code;
    }
    QTest::newRow("history") << Shown::History << 0;
}

void TestAccessKeys::oneControlPerKey()
{
    QFETCH(Shown, shown);
    QFETCH(int, code);

    QTemporaryDir home;
    Run run(1, RecordPlace::inFolder(home.path()));
    Program& program = run.program;
    QWidget* window = nullptr;
    program.start();
    if (shown == Shown::Splash) {
        window = program.sobre();
    } else {
        program.sobre()->onTimer1();
        window = program.alap();
    }
    if (shown == Shown::About) {
        program.alap()->showAbout();
        window = program.sobre();
    } else if (shown == Shown::History) {
        program.alap()->rememberItem()->trigger();
        window = program.showHistory();
    } else if (shown == Shown::Ready || shown == Shown::Completed) {
        program.openExercise(program.alap(), code, code == 6 ? Alap::exercise4Heading() : QString());
        DrillWindow* drill = code == 6 ? static_cast<DrillWindow*>(program.b09d4()) : program.b09d1();
        window = drill;
        if (shown == Shown::Completed) {
            QVERIFY(test::press(drill, "Command1"));
            auto* box = child<QLineEdit>(drill, "Text1");
            const rewrite::RewriteState& story = program.rewriteState();
            for (int answers = 0; !child<QPushButton>(drill, "Command1")->isEnabled(); ++answers) {
                QVERIFY(answers < 1000);
                box->setText(code == 6 ? story.answerList.value(story.itemIndex)
                                       : program.wordFormState().expectedAnswer);
                QTest::keyClick(box, Qt::Key_Return);
            }
            QCOMPARE(child<QPushButton>(drill, "Command1")->text(), QStringLiteral("&Restart"));
        }
    }
    QVERIFY(window);
    const QStringList found = clashes(window);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

void TestAccessKeys::keysDoWhatTheCaptionsSay_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shows");

    // Alt+C once also took the focus to "1&c", where Space switched the
    // exercise and dropped the run; Alt+O in the word-form drill opened the
    // menu, never the solution.
    QTest::newRow("Alt+C in 1a") << 1 << int(Qt::Key_C) << "Label6";
    QTest::newRow("Alt+C in 4") << 6 << int(Qt::Key_C) << "Label5";
    QTest::newRow("Alt+L in 1a") << 1 << int(Qt::Key_L) << "solution";
    QTest::newRow("Alt+L in 4") << 6 << int(Qt::Key_L) << "solution";
}

// In a running exercise the key does what its caption says, and the run
// goes on.
void TestAccessKeys::keysDoWhatTheCaptionsSay()
{
    QFETCH(int, code);
    QFETCH(int, key);
    QFETCH(QString, shows);

    Run run;
    run.toChooser();
    run.program.openExercise(run.program.alap(), code, code == 6 ? Alap::exercise4Heading() : QString());
    DrillWindow* drill = code == 6 ? static_cast<DrillWindow*>(run.program.b09d4()) : run.program.b09d1();
    QVERIFY(QTest::qWaitForWindowActive(drill));
    QVERIFY(test::press(drill, "Command1"));
    const QString caption = code == 6 ? run.program.b09d4()->windowTitle() : run.program.b09d1()->windowTitle();

    QTest::keyClick(drill, Qt::Key(key), Qt::AltModifier);
    if (shows == QLatin1String("solution"))
        QTRY_VERIFY(!run.feedback.boxes.isEmpty() && run.feedback.boxes.last().text.startsWith(solutionPrefix()));
    else
        QTRY_VERIFY(child<QLabel>(drill, shows.toLatin1().constData())->isVisible());
    // The run goes on where it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(QApplication::activeWindow(), drill);
    QCOMPARE(drill->windowTitle(), caption);
    QVERIFY(!child<QPushButton>(drill, "Command1")->isEnabled());
}

QTEST_MAIN(TestAccessKeys)
#include "tst_accesskeys.moc"
