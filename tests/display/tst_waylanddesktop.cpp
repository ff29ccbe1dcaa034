// The program as a native Wayland client, on the platform it chooses
// itself: the way from the splash window to "&End" without a single Qt
// warning, an honest "On&Top", and the wrong-answer beep, silent in the
// toolkit here, as a tone through the sound server. Run by with_server.sh
// wayland, which also fails the run on anything written to standard error.

#include "sound/pulseserver.h"
#include "support.h"

#include "drill/drillwindow.h"
#include "kit/desktop.h"
#include "kit/picturebutton.h"
#include "kit/placement.h"

#include "speech/speech.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace brelo;
using test::Run;

namespace {

// Generous: the compositor answers between other work on a loaded machine.
constexpr int patienceMs = 30000;

bool exposed(QWidget* window)
{
    return window && QTest::qWaitForWindowExposed(window, patienceMs);
}

} // namespace

class TestWaylandDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void fromSplashToEnd();
    void onTopCannotBeChosen_data();
    void onTopCannotBeChosen();
    void learningRecordAndHistory();
    void beepIsAToneThroughTheSoundServer();
};

void TestWaylandDesktop::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(isNativeWayland());
}

void TestWaylandDesktop::init()
{
    // Any warning at all fails the test that caused it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestWaylandDesktop::fromSplashToEnd()
{
    Run run;
    run.program.start();
    QVERIFY(exposed(run.program.sobre()));

    // The splash window's own timer brings the chooser and the background.
    QTRY_VERIFY_WITH_TIMEOUT(run.program.alap() != nullptr, patienceMs);
    QVERIFY(!run.program.sobre());
    QVERIFY(exposed(run.program.alap()));
    QVERIFY(exposed(run.program.hatter()));
    QTRY_VERIFY_WITH_TIMEOUT(run.program.hatter()->isMaximized(), patienceMs);

    QTest::mouseClick(run.program.alap()->exerciseButton(1), Qt::LeftButton);
    B09d1* drill = run.program.b09d1();
    QVERIFY(exposed(drill));
    QCOMPARE(drill->windowTitle(), QStringLiteral("  Brelo! 9. lecke: 1a."));
    QVERIFY(test::press(drill, "Command1")); // "&Start"
    QVERIFY(test::press(drill, "Command3")); // "&Exit"
    QVERIFY(!run.program.b09d1());

    QVERIFY(exposed(run.program.alap()));
    QTest::mouseClick(run.program.alap()->endButton(), Qt::LeftButton);
    QVERIFY(run.quitCalled);
    QVERIFY(run.program.hasEnded());
    QVERIFY(!run.program.hatter());
    QVERIFY(!run.program.alap());
}

void TestWaylandDesktop::onTopCannotBeChosen_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("word forms") << 1;
    QTest::newRow("story") << 6;
}

void TestWaylandDesktop::onTopCannotBeChosen()
{
    QFETCH(int, code);
    Run run;
    QTest::mouseClick(run.toChooser()->exerciseButton(code), Qt::LeftButton);
    DrillWindow* drill = code == exercise::rewrite ? static_cast<DrillWindow*>(run.program.b09d4())
                                                   : static_cast<DrillWindow*>(run.program.b09d1());
    QVERIFY(exposed(drill));

    QAction* onTop = drill->onTopItem();
    QVERIFY(!onTop->isEnabled());
    QVERIFY(!onTop->isChecked());
    QVERIFY(!staysOnTop(drill));
    QVERIFY(onTop->toolTip().contains(QLatin1String("Wayland")));
    // A menu shows the tooltips of its items only when asked to.
    const auto menus = drill->findChildren<QMenu*>(QStringLiteral("mnuOptions"));
    QCOMPARE(menus.size(), 1);
    QVERIFY(menus.first()->toolTipsVisible());
    // A click on the disabled item changes nothing.
    onTop->trigger();
    QVERIFY(!onTop->isChecked());
    QVERIFY(!staysOnTop(drill));
}

// The learning record turned on, a run recorded and the history window
// shown: the module with the SQL and chart libraries, loaded on the way,
// prints nothing either.
void TestWaylandDesktop::learningRecordAndHistory()
{
    QTemporaryDir home;
    Run run(1, RecordPlace::inFolder(home.path()));
    Alap* chooser = run.toChooser();
    QVERIFY(exposed(chooser));
    chooser->rememberItem()->trigger();
    QVERIFY(run.program.records().isOpen());
    QTest::mouseClick(chooser->exerciseButton(5), Qt::LeftButton);
    B09d1* drill = run.program.b09d1();
    QVERIFY(exposed(drill));
    QVERIFY(test::press(drill, "Command1")); // "&Start"
    // A wrong answer, by the mouse: the headless compositor has no keyboard
    // for keys to come from.
    test::child<QLineEdit>(drill, "Text1")->setText(QStringLiteral("rossz"));
    QVERIFY(test::press(drill, "Command2")); // "&Next"
    QVERIFY(test::press(drill, "Command3")); // "&Exit"
    QCOMPARE(run.program.records().dueCount(ItemKind::Verb), 1);
    run.program.alap()->historyItem()->trigger();
    QVERIFY(exposed(run.program.history()));
    QCOMPARE(run.program.history()->windowTitle(), QStringLiteral("Brelo! Your progress"));
    QTest::mouseClick(run.program.alap()->endButton(), Qt::LeftButton);
    QVERIFY(run.program.hasEnded());
}

// The program's own beep, with a sound server of the test's own: a short
// tone comes out of it.
void TestWaylandDesktop::beepIsAToneThroughTheSoundServer()
{
    test::PulseServer server;
    const QString trouble = server.start();
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    qputenv("PULSE_SERVER", server.address());
    Run run;
    BoxFeedback feedback;
    feedback.setToneSource(&run.program.speech());
    QVERIFY(server.startRecording());
    QSignalSpy started(&run.program.speech(), &Speech::soundStarted);
    feedback.beep();
    QVERIFY(started.wait(patienceMs));
    QTest::qWait(800);
    const test::Loudness heard = test::loudness(server.stopRecording());
    qunsetenv("PULSE_SERVER");
    QVERIFY2(heard.spanMs() >= 100 && heard.spanMs() <= 250, qPrintable(QString::number(heard.spanMs())));
}

int main(int argc, char* argv[])
{
    choosePlatform();
    QApplication application(argc, argv);
    setDesktopIdentity();
    TestWaylandDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waylanddesktop.moc"
