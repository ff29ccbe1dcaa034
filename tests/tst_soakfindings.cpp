// Faults that the random-input soak (tests/soak) ran into, each replayed as
// a small case.

#include "support.h"

#include "app/abouttext.h"
#include "progress/recordkeeper.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace brelo;

namespace {

// Shows every message box as the program's own boxes are shown: a modal
// dialog that belongs to the asking window and runs its own event loop
// until the learner closes it. `whileOpen` runs inside that loop; the box
// is closed once the loop has also run whatever that set off (posted
// events, deletions), as when the learner takes a moment to read it.
class ModalFeedback : public Feedback {
public:
    void beep() override {}

    QStringList texts;
    std::function<void()> whileOpen;
    std::function<void()> atAnswer;

protected:
    void showMessage(QWidget* parent, const QString& text, const QString&, Icon) override
    {
        texts.append(text);
        QPointer<QDialog> box = new QDialog(parent);
        box->setModal(true);
        QTimer::singleShot(0, box, [this, box] {
            if (whileOpen)
                whileOpen();
            QTimer::singleShot(0, box, [this, box] {
                if (atAnswer)
                    atAnswer();
                box->accept();
            });
        });
        box->exec();
        // A box whose window went while it was open has gone with it.
        delete box;
    }
    bool showQuestion(QWidget* parent, const QString& text, const QString& title) override
    {
        showMessage(parent, text, title, Icon::Question);
        return false;
    }
};

} // namespace

class TestSoakFindings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashTimerDuringAboutMessage();
    void recordTroubleWhileABoxIsOpen();
};

// The learner clicks the picture of the splash window within its 800 ms and
// reads the About message; the splash's timer comes due meanwhile. The
// window must outlive the message box it owns (a real box lives on the
// stack of the click handler, and the window's deletion freed it), and the
// splash must still give way to the chooser once the message is closed.
void TestSoakFindings::splashTimerDuringAboutMessage()
{
    ModalFeedback feedback;
    RandomSource random(1);
    Program program(feedback, random);
    program.setQuitAction([] {});
    program.start();
    QPointer<Sobre> splash = program.sobre();
    QVERIFY(splash);
    QCOMPARE(program.shared().splashDone, 0);

    bool timerFired = false;
    bool splashThereAtAnswer = false;
    feedback.whileOpen = [&] {
        QVERIFY(splash);
        QVERIFY(splash->timer1()->isActive());
        splash->onTimer1();
        timerFired = true;
    };
    feedback.atAnswer = [&] { splashThereAtAnswer = !splash.isNull(); };

    splash->showAboutMessage();

    QCOMPARE(feedback.texts, QStringList{aboutMessage()});
    QVERIFY(timerFired);
    QVERIFY2(splashThereAtAnswer, "the splash window was destroyed while its About message was open");
    // Once the message is closed the splash has gone and the chooser is there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!program.sobre());
    QVERIFY(!splash);
    QCOMPARE(program.shared().splashDone, 1);
    QVERIFY(program.alap());
    QVERIFY(program.alap()->isVisible());
    QVERIFY(program.hatter());
}

// The record's trouble comes to the windows' thread while the learner reads
// the box of a wrong answer (a queued call that the box's loop runs). It is
// told after that box has been closed and the drill has gone on, never in a
// box over the other; told twice in that time, it is told twice in turn.
void TestSoakFindings::recordTroubleWhileABoxIsOpen()
{
    test::WordDrill drill(1);
    test::RecordingFeedback& feedback = drill.run.feedback;
    const QString trouble = RecordKeeper::cannotSaveText(QStringLiteral("the disk is full"),
                                                         QStringLiteral("Free some space on the disk."));
    int open = 0;
    int mostOpen = 0;
    bool handlerDone = false;
    bool toldAfterTheHandler = true;
    feedback.onMessage = [&](const test::RecordingFeedback::Box& box) {
        mostOpen = std::max(mostOpen, ++open);
        if (box.text == trouble)
            toldAfterTheHandler = toldAfterTheHandler && handlerDone;
        if (feedback.boxes.size() == 1) {
            Q_EMIT drill.run.program.records().problem(trouble);
            Q_EMIT drill.run.program.records().problem(trouble);
            QCoreApplication::processEvents();
        }
        --open;
    };
    QVERIFY(test::press(drill.window, "Command1"));
    drill.answer(QStringLiteral("rossz"));
    handlerDone = true;
    QCOMPARE(feedback.boxes.size(), 1);
    QTRY_COMPARE(feedback.boxes.size(), 3);
    QVERIFY(feedback.boxes.at(0).text != trouble);
    QCOMPARE(feedback.boxes.at(1).text, trouble);
    QCOMPARE(feedback.boxes.at(2).text, trouble);
    QCOMPARE(feedback.boxes.at(1).title, Program::recordTitle());
    QCOMPARE(mostOpen, 1);
    QVERIFY(toldAfterTheHandler);
}

QTEST_MAIN(TestSoakFindings)
#include "tst_soakfindings.moc"
