// Start-up, the shared values, window placement, the chooser, the
// background window and the splash / About window.

#include "support.h"

#include "app/abouttext.h"
#include "kit/picturebox.h"
#include "kit/picturebutton.h"
#include "kit/placement.h"

#include <QAction>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace brelo;
using test::child;
using test::Run;

// Runs the program from its start and checks what each step leaves behind. The splash gives way to
// the chooser in front of a maximised background window, an exercise window then takes the
// chooser's place, and leaving the exercise brings the chooser back. A test that needs the program
// builds its own Run, so the shared values start afresh and the order of tests does not matter.
// The program's window accessors return null once a window is gone, so tests ask for a window
// again after a transition instead of keeping the old pointer. Most steps call a timer's handler
// or a button directly, and real waiting is kept for the tests about elapsed time. The placement
// arithmetic is also checked on plain sizes and rectangles, without the program.
class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashAtStart();
    void splashGivesWayToChooser();
    void splashRefusesTheWindowManagersClose();
    void splashTimersArePrecise_data();
    void splashTimersArePrecise();
    void chooserAppearsAfterItsTimer();
    void aboutBoxFromChooser();
    void secondAboutReusesTheOpenBox();
    void animationCyclesThreeFrames();
    void aboutMessage();
    void chooserButtonOpensExercise_data();
    void chooserButtonOpensExercise();
    void chooserButtonByKeyboard();
    void windowTitleNeverGrows();
    void exerciseCodeKeptAfterExit();
    void exitRecentresChooser();
    void onTopCheckedAtOpenThenFlips();
    void centredPosition_data();
    void centredPosition();
    void fittedOnTheAvailableArea_data();
    void fittedOnTheAvailableArea();
    void windowsAreCentredOnThePrimaryScreen();
    void endClosesEverything();
    void endWhileAboutBoxIsOpen();
    void backgroundComesBackAfterItsCloseBox();
    void chooserCloseBoxLeavesBackground();
};

// The test never waits, so it sees the state before the 800 ms and 700 ms timers do their work:
// the splash alone, with neither chooser nor background yet.
void TestShell::splashAtStart()
{
    Run run;
    QCOMPARE(run.program.shared().splashDone, 0);
    run.program.start();
    Sobre* splash = run.program.sobre();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QCOMPARE(splash->windowTitle(), QStringLiteral("  About Brelo!"));
    QCOMPARE(splash->cursor().shape(), Qt::WaitCursor);
    // isHidden() tells whether the button itself was hidden, whatever the state of its parent, so
    // the check does not depend on the splash being on screen.
    QVERIFY(splash->okButton()->isHidden());
    QVERIFY(staysOnTop(splash));
    QVERIFY(!splash->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!splash->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(splash->timer1()->interval(), 800);
    QVERIFY(splash->timer1()->isActive());
    QCOMPARE(splash->timer2()->interval(), 700);
    QVERIFY(splash->timer2()->isActive());
    QVERIFY(!run.program.alap());
    QVERIFY(!run.program.hatter());
}

void TestShell::splashGivesWayToChooser()
{
    Run run;
    run.program.start();
    // Calling the handler directly stands for the 800 ms timeout. The splash is gone afterwards,
    // so the next line asks the program for it again instead of using a saved pointer.
    run.program.sobre()->onTimer1();
    QVERIFY(!run.program.sobre());
    QCOMPARE(run.program.shared().splashDone, 1);
    Alap* chooser = run.program.alap();
    QVERIFY(chooser && chooser->isVisible());
    QVERIFY(staysOnTop(chooser));
    Hatter* background = run.program.hatter();
    QVERIFY(background && background->isVisible());
    QVERIFY(background->isMaximized());
    // Only the chooser stays on top. The background fills the screen and could cover the chooser
    // if it had the same flag.
    QVERIFY(!staysOnTop(background));
    QCOMPARE(background->windowTitle(), QStringLiteral("   B R E L O  !"));
    QCOMPARE(chooser->windowTitle(), QStringLiteral("B R E L O !  ---   9. Lecke"));
}

void TestShell::splashRefusesTheWindowManagersClose()
{
    Run run;
    run.program.start();
    Sobre* splash = run.program.sobre();
    // A close event on the native window is what the window manager's
    // close (Alt+F4) sends.
    QCloseEvent fromWindowManager;
    // sendEvent() delivers at once, so the answer can be read on the next line. A QCloseEvent
    // starts out accepted, so an unaccepted one here means that a handler refused it.
    // windowHandle() is null until the native window exists, so the splash must have been shown
    // first.
    QCoreApplication::sendEvent(splash->windowHandle(), &fromWindowManager);
    QVERIFY(!fromWindowManager.isAccepted());
    QVERIFY(splash->isVisible());
    QCOMPARE(run.program.sobre(), splash);
    // The refused close must not count as the end of the splash either: the value stays 0 until
    // the chooser takes over.
    QCOMPARE(run.program.shared().splashDone, 0);
}

// The splash and the animation keep the lesson's intervals to the
// millisecond: a coarse timer, Qt's default, may fire 5 % early (the chooser
// at 760 ms), a precise one keeps to the millisecond.
void TestShell::splashTimersArePrecise_data()
{
    QTest::addColumn<bool>("about");
    // The rows below stream plain string literals into this column; Qt Test turns them into
    // QString, which is the type QFETCH must ask for.
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("running");

    QTest::newRow("splash: to the chooser") << false << "Timer1" << 800 << true;
    QTest::newRow("splash: animation") << false << "Timer2" << 700 << true;
    QTest::newRow("About box: to the chooser, stopped") << true << "Timer1" << 800 << false;
    QTest::newRow("About box: animation") << true << "Timer2" << 700 << true;
}

void TestShell::splashTimersArePrecise()
{
    QFETCH(bool, about);
    QFETCH(QString, timer);
    QFETCH(int, interval);
    QFETCH(bool, running);

    Run run;
    // The same window class is reached by two routes. The About box needs the chooser first, so
    // toChooser() gets past the splash; the splash itself is there right after start().
    if (about)
        run.toChooser()->aboutItem()->trigger();
    else
        run.program.start();
    Sobre* window = run.program.sobre();
    QVERIFY(window);
    QTimer* shown = timer == QLatin1String("Timer1") ? window->timer1() : window->timer2();
    // Confirms that the accessor returned the timer named in the row, so that the values below are
    // not read from the other one.
    QCOMPARE(shown->objectName(), timer);
    QCOMPARE(shown->interval(), interval);
    QCOMPARE(shown->timerType(), Qt::PreciseTimer);
    QCOMPARE(shown->isActive(), running);
}

void TestShell::chooserAppearsAfterItsTimer()
{
    Run run;
    run.program.start();
    // Here the real timer has to fire. The 5000 ms are only a ceiling: the macro polls while
    // events run and goes on as soon as the chooser exists, normally a little after 800 ms.
    QTRY_VERIFY_WITH_TIMEOUT(run.program.alap() != nullptr, 5000);
    QVERIFY(!run.program.sobre());
    QVERIFY(run.program.hatter());
    QCOMPARE(run.program.shared().splashDone, 1);
}

void TestShell::aboutBoxFromChooser()
{
    Run run;
    Alap* chooser = run.toChooser();
    chooser->aboutItem()->trigger();
    Sobre* about = run.program.sobre();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!about->okButton()->isHidden());
    QVERIFY(about->okButton()->isEnabled());
    QVERIFY(!about->timer1()->isActive());
    QVERIFY(about->timer2()->isActive());
    // It stays until "&OK": its closing timer never brings a second chooser.
    QTest::qWait(1000);
    // The 1000 ms wait is longer than the 800 ms interval, so a running Timer1 would have fired by
    // now. Comparing pointers also catches a box or chooser that was replaced by a new one, which
    // a null check would miss.
    QCOMPARE(run.program.sobre(), about);
    QCOMPARE(run.program.alap(), chooser);
    QTest::mouseClick(about->okButton(), Qt::LeftButton);
    QVERIFY(!run.program.sobre());
    QCOMPARE(run.program.alap(), chooser);
}

void TestShell::secondAboutReusesTheOpenBox()
{
    Run run;
    Alap* chooser = run.toChooser();
    chooser->aboutItem()->trigger();
    Sobre* about = run.program.sobre();
    chooser->aboutItem()->trigger();
    QCOMPARE(run.program.sobre(), about);
    const auto boxes = QApplication::topLevelWidgets();
    // Only visible boxes count. A splash that was closed but not yet deleted can still be among
    // the top-level widgets and must not be taken for a second About box.
    QCOMPARE(std::count_if(boxes.begin(), boxes.end(),
                           [](QWidget* w) { return qobject_cast<Sobre*>(w) && w->isVisible(); }),
             1);
    QVERIFY(!about->okButton()->isHidden());
}

// Picture 1 is the one on show, and pictures 3 to 5 are the hidden frames it is compared with. It
// starts on frame 3, so the first tick leads to 4, then 5, then back to 3; the fourth tick shows
// that the cycle goes on after the wrap.
void TestShell::animationCyclesThreeFrames()
{
    Run run;
    run.program.start();
    Sobre* splash = run.program.sobre();
    PictureBox* shown = splash->image(1);
    QVERIFY(shown->showsSameAs(*splash->image(3)));
    const int expected[] = {4, 5, 3, 4};
    for (int frame : expected) {
        splash->onTimer2();
        QVERIFY2(shown->showsSameAs(*splash->image(frame)), qPrintable(QString::number(frame)));
    }
    QVERIFY(splash->image(3)->isHidden() && splash->image(4)->isHidden() && splash->image(5)->isHidden());
}

void TestShell::aboutMessage()
{
    Run run;
    run.program.start();
    Sobre* splash = run.program.sobre();
    // The message goes to the recording feedback of the Run, so its text, title and icon can be
    // read from the list of boxes afterwards.
    QTest::mouseClick(splash->image(2), Qt::LeftButton);
    QCOMPARE(run.feedback.boxes.size(), 1);
    const test::RecordingFeedback::Box box = run.feedback.boxes.first();
    QCOMPARE(box.title, QStringLiteral("About Brelo!"));
    QCOMPARE(box.icon, Feedback::Icon::Information);

    const QStringList paragraphs = box.text.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(paragraphs.size(), 3);
    for (const QString& paragraph : paragraphs) {
        // Together the two checks ask for an indent of exactly five spaces: five must match and
        // six must not.
        QVERIFY(paragraph.startsWith(QStringLiteral("     ")));
        QVERIFY(!paragraph.startsWith(QStringLiteral("      ")));
    }
    QVERIFY(paragraphs[0].startsWith(
        QStringLiteral("     This program is the first (trial) version of a component of a complex multimedia "
                       "software package which is being developed at the moment on the basis of ")));
    QVERIFY(paragraphs[1].contains(QStringLiteral("freeware")));
    QCOMPARE(paragraphs[2],
             QStringLiteral("     If you have any remark or suggestion, or you just want to let us know you are using "
                            "the program, please contact me:  \r\n")
                 + QString(49, QLatin1Char(' ')) + contactAddress());
    QVERIFY(contactAddress().endsWith(QStringLiteral("example.org")));
    // The first two paragraphs are single lines; only the address has a line of its own.
    QCOMPARE(box.text.count(QStringLiteral("\r\n")), 5);
}

void TestShell::chooserButtonOpensExercise_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("window");
    // The button inside the exercise window that must be disabled, a different one for each
    // exercise.
    QTest::addColumn<QString>("disabledButton");
    QTest::addColumn<QString>("caption");

    QTest::newRow("1a") << 1 << "b09d1" << "Command10" << "  Brelo! 9. lecke: 1a.";
    QTest::newRow("1b") << 2 << "b09d1" << "Command5" << "  Brelo! 9. lecke: 1b.";
    QTest::newRow("1c") << 3 << "b09d1" << "Command13" << "  Brelo! 9. lecke: 1c.";
    QTest::newRow("1a-c") << 4 << "b09d1" << "Command16" << "  Brelo! 9. lecke: 1a-c.";
    QTest::newRow("2") << 5 << "b09d1" << "Command6" << "  Brelo! 9. lecke: 2.";
    QTest::newRow("4") << 6 << "b09d4" << "Command12" << "  Brelo! 9. lecke: 4.";
}

void TestShell::chooserButtonOpensExercise()
{
    QFETCH(int, code);
    QFETCH(QString, window);
    QFETCH(QString, disabledButton);
    QFETCH(QString, caption);

    Run run;
    Alap* chooser = run.toChooser();
    QTest::mouseClick(chooser->exerciseButton(code), Qt::LeftButton);

    QCOMPARE(run.program.shared().exerciseCode, code);
    QVERIFY(!run.program.alap());
    QVERIFY(run.program.hatter());
    // The two exercise windows have different classes, and a conditional expression needs one
    // common type, hence the casts to their shared base.
    FormWindow* drill = code == 6 ? static_cast<FormWindow*>(run.program.b09d4())
                                  : static_cast<FormWindow*>(run.program.b09d1());
    QVERIFY(drill && drill->isVisible());
    QCOMPARE(drill->objectName(), window);
    QCOMPARE(drill->windowTitle(), caption);
    QVERIFY(staysOnTop(drill));
    QVERIFY(!child<QPushButton>(drill, qPrintable(disabledButton))->isEnabled());
    QCOMPARE(drill->focusWidget(), child<QWidget>(drill, "Command1"));
    if (code == 6) {
        QCOMPARE(child<QLabel>(drill, "Label2")->text(),
                 QStringLiteral("4. Rewrite the text. Use the modal verb \"akar\"."));
    } else {
        // Every other exercise button of the window stays usable.
        int enabled = 0;
        for (const char* name : {"Command10", "Command5", "Command13", "Command16", "Command6", "Command15"})
            enabled += child<QPushButton>(drill, name)->isEnabled() ? 1 : 0;
        // Six buttons are looked at and one is the row's disabled button, so 5 remain. With the
        // check of that button above, this proves that no other one is disabled.
        QCOMPARE(enabled, 5);
    }
}

void TestShell::chooserButtonByKeyboard()
{
    Run run;
    Alap* chooser = run.toChooser();
    QTest::keyClick(chooser->exerciseButton(5), Qt::Key_Return);
    QVERIFY(run.program.b09d1());
    QCOMPARE(run.program.shared().exerciseCode, 5);

    run.program.b09d1()->exitClicked();
    // Leaving the exercise brought up a chooser that may not be active yet, and Qt's shortcuts act
    // only in the active window, so the access key has to wait.
    QVERIFY(QTest::qWaitForWindowActive(run.program.alap()));
    // The access key presses the button the way a click does (after the
    // button has shown itself pressed for a moment).
    QTest::keyClick(run.program.alap(), Qt::Key_4, Qt::AltModifier);
    // The access key follows the exercise's label, 4, and not its code, 6, so the window to expect
    // is b09d4.
    QTRY_VERIFY(run.program.b09d4());
}

// The shared title must be set anew for each exercise. If it were added to the previous value, it
// would be longer in the second round; going back and forth between two exercises also shows that
// the ending ": 4." does not stay behind.
void TestShell::windowTitleNeverGrows()
{
    Run run;
    Alap* chooser = run.toChooser();
    QVERIFY(run.program.shared().windowTitle.isEmpty());
    for (int round = 0; round < 3; ++round) {
        QTest::mouseClick(chooser->exerciseButton(2), Qt::LeftButton);
        // The shared value holds only the common part here, although the window's own caption for
        // this exercise ends in ": 1b.". For exercise 4 the shared value includes the ending.
        QCOMPARE(run.program.shared().windowTitle, QStringLiteral("  Brelo! 9. lecke"));
        run.program.b09d1()->exitClicked();
        chooser = run.program.alap();
        QTest::mouseClick(chooser->exerciseButton(6), Qt::LeftButton);
        QCOMPARE(run.program.shared().windowTitle, QStringLiteral("  Brelo! 9. lecke: 4."));
        run.program.b09d4()->exitClicked();
        chooser = run.program.alap();
    }
    QCOMPARE(run.program.shared().msgWrong,
             QStringLiteral("Sorry, it's wrong. Try again. Pay attention to the spelling too."));
}

// The code starts at 0 and keeps the last exercise after its window has closed, so a value other
// than 0 does not mean that an exercise is open.
void TestShell::exerciseCodeKeptAfterExit()
{
    Run run;
    QCOMPARE(run.program.shared().exerciseCode, 0);
    QTest::mouseClick(run.toChooser()->exerciseButton(3), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(run.program.b09d1(), "Command3"), Qt::LeftButton);
    QVERIFY(!run.program.b09d1());
    QVERIFY(run.program.alap());
    QCOMPARE(run.program.shared().exerciseCode, 3);
}

void TestShell::exitRecentresChooser()
{
    Run run;
    Alap* chooser = run.toChooser();
    const QPoint centred = chooser->pos();
    // Moves the chooser off centre, so that one which merely came back to its last position would
    // fail the comparison.
    chooser->move(centred + QPoint(40, 30));
    QTest::mouseClick(chooser->exerciseButton(1), Qt::LeftButton);
    run.program.b09d1()->exitClicked();
    QCOMPARE(run.program.alap()->pos(), centred);
}

void TestShell::onTopCheckedAtOpenThenFlips()
{
    Run run;
    QTest::mouseClick(run.toChooser()->exerciseButton(1), Qt::LeftButton);
    B09d1* drill = run.program.b09d1();
    QAction* onTop = drill->onTopItem();
    QCOMPARE(onTop->text(), QStringLiteral("On&Top"));
    QVERIFY(onTop->isChecked());
    QVERIFY(staysOnTop(drill));
    // Changing a widget's window flags in Qt can hide it and place it anew, so each flip below
    // must leave the window visible and exactly where it was.
    const QRect placed = drill->geometry();
    // The item starts checked, so the first trigger switches it off; three triggers cover both
    // directions and a repeat.
    for (bool expected : {false, true, false}) {
        onTop->trigger();
        QCOMPARE(onTop->isChecked(), expected);
        QCOMPARE(staysOnTop(drill), expected);
        QVERIFY(drill->isVisible());
        QCOMPARE(drill->geometry(), placed);
    }
}

void TestShell::centredPosition_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QPointF>("corner");

    QTest::newRow("smaller") << QSizeF(800, 600) << QSizeF(400, 300) << QPointF(200, 150);
    // (800 - 399) / 2 = 200.5 and (600 - 461) / 2 = 69.5: the half pixel is kept, not rounded.
    QTest::newRow("odd difference kept exact") << QSizeF(800, 600) << QSizeF(399, 461) << QPointF(200.5, 69.5);
    QTest::newRow("same size") << QSizeF(640, 480) << QSizeF(640, 480) << QPointF(0, 0);
    // (640 - 800) / 2 = -80 and (480 - 520) / 2 = -20. A negative corner is a valid result and is
    // not raised to 0.
    QTest::newRow("larger: half the overflow each side") << QSizeF(640, 480) << QSizeF(800, 520)
                                                         << QPointF(-80, -20);
}

void TestShell::centredPosition()
{
    QFETCH(QSizeF, screen);
    QFETCH(QSizeF, window);
    QFETCH(QPointF, corner);
    QCOMPARE(centeredPosition(screen, window), corner);
}

void TestShell::fittedOnTheAvailableArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("preferred");
    QTest::addColumn<QRect>("place");

    // 1000 x 640 is within 90 % of the area, so the size stays: x = (1920 - 1000) / 2 = 460, y =
    // (1040 - 640) / 2 = 200. In the next row, 90 % of 960 x 528 is 864 x 475 after dropping the
    // fraction, and y = 12 + 53 / 2 = 38, counted from the top of the area.
    QTest::newRow("room enough: as preferred, centred")
        << QRect(0, 0, 1920, 1040) << QSize(1000, 640) << QRect(460, 200, 1000, 640);
    // 1920 x 1080 at 200 %, a panel of 24 pixels at the top.
    QTest::newRow("small screen: 90 % of it, centred in it")
        << QRect(0, 12, 960, 528) << QSize(1000, 640) << QRect(48, 38, 864, 475);
    // Width and height are limited separately: 1000 fits and stays, while 640 is cut to 90 % of
    // 600, which is 540. The area's left edge counts too: x = 100 + (1280 - 1000) / 2 = 240.
    QTest::newRow("only too high") << QRect(100, 0, 1280, 600) << QSize(1000, 640) << QRect(240, 30, 1000, 540);
    // 90 % of 1024 is 921.6, cut to 921, and x = 1280 + 103 / 2 = 1331, so the window stays on its
    // own monitor.
    QTest::newRow("a monitor right of another") << QRect(1280, 0, 1024, 768) << QSize(1000, 640)
                                                << QRect(1331, 64, 921, 640);
}

void TestShell::fittedOnTheAvailableArea()
{
    QFETCH(QRect, available);
    QFETCH(QSize, preferred);
    QFETCH(QRect, place);
    QCOMPARE(fittedGeometry(available, preferred), place);
}

void TestShell::windowsAreCentredOnThePrimaryScreen()
{
    Run run;
    run.program.start();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    auto centred = [&](QWidget* w) {
        const QPoint expected((screen.width() - w->width()) / 2, (screen.height() - w->height()) / 2);
        // The expected corner comes from whole-number division, while the exact centre may lie on
        // a half pixel, so a total difference of one pixel over both axes is allowed.
        return (w->pos() - expected).manhattanLength() <= 1;
    };
    QVERIFY(centred(run.program.sobre()));
    run.program.sobre()->onTimer1();
    QVERIFY(centred(run.program.alap()));
    QTest::mouseClick(run.program.alap()->exerciseButton(6), Qt::LeftButton);
    QVERIFY(centred(run.program.b09d4()));

    // A window larger than the screen is not clamped.
    QWidget wide;
    wide.resize(screen.width() + 200, 100);
    centerOnScreen(&wide);
    // The window is 200 pixels wider than the screen, so half of that, 100, lies beyond the left
    // edge.
    QCOMPARE(wide.pos().x(), -100);
}

void TestShell::endClosesEverything()
{
    Run run;
    Alap* chooser = run.toChooser();
    QTest::mouseClick(chooser->endButton(), Qt::LeftButton);
    QVERIFY(run.quitCalled);
    QVERIFY(run.program.hasEnded());
    QVERIFY(!run.program.alap());
    QVERIFY(!run.program.hatter());
    // Objects given to deleteLater() are deleted only when this event is handled. Sending it by
    // hand clears them from the list of top-level widgets before the loop below goes through it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || !qobject_cast<FormWindow*>(window), qPrintable(window->objectName()));
}

void TestShell::endWhileAboutBoxIsOpen()
{
    Run run;
    Alap* chooser = run.toChooser();
    chooser->aboutItem()->trigger();
    QVERIFY(run.program.sobre());
    // The About box was not dismissed with its own button, so ending the program has to take it
    // down together with the chooser.
    QTest::mouseClick(chooser->endButton(), Qt::LeftButton);
    QVERIFY(run.quitCalled);
    QVERIFY(!run.program.sobre());
    QVERIFY(!run.program.alap());
}

void TestShell::backgroundComesBackAfterItsCloseBox()
{
    Run run;
    Alap* chooser = run.toChooser();
    run.program.hatter()->close();
    QVERIFY(!run.program.hatter());
    QVERIFY(run.program.alap()->isVisible());
    QTest::mouseClick(chooser->exerciseButton(1), Qt::LeftButton);
    // Opening an exercise does not bring the closed background back; the return to the chooser
    // does, and it is maximised again.
    QVERIFY(!run.program.hatter());
    run.program.b09d1()->exitClicked();
    QVERIFY(run.program.hatter() && run.program.hatter()->isMaximized());
}

void TestShell::chooserCloseBoxLeavesBackground()
{
    Run run;
    run.toChooser()->close();
    QVERIFY(!run.program.alap());
    QVERIFY(run.program.hatter() && run.program.hatter()->isVisible());
    // Closing the chooser by its close box differs from pressing its end button: the background
    // stays and the program is not asked to quit.
    QVERIFY(!run.quitCalled);
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
