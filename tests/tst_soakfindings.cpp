// Faults that the random-input soak (tests/soak) ran into, each replayed as
// a small case.

#include "support.h"

#include "app/abouttext.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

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
    void message(QWidget* parent, const QString& text, const QString&, Icon) override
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
    bool ask(QWidget* parent, const QString& text, const QString& title) override
    {
        message(parent, text, title, Icon::Question);
        return false;
    }
    void beep() override {}

    QStringList texts;
    std::function<void()> whileOpen;
    std::function<void()> atAnswer;
};

} // namespace

class TestSoakFindings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashTimerDuringAboutMessage();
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

QTEST_MAIN(TestSoakFindings)
#include "tst_soakfindings.moc"
