// The program's real speech where no sound server can be reached, as on a
// machine without sound (and in CI): starting the program and using the
// drills without speech loads neither the speech synthesizer nor the
// multimedia libraries; the first "&Listen" loads the speaking module, whose
// sound process finds no server; the speech controls are then disabled and
// say why, one line on standard error says it once, and the drill goes on.

#include "support.h"

#include "drill/drillwindow.h"
#include "input/answerbox.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <unistd.h>

using namespace brelo;
using test::child;
using test::Run;

namespace {

// The shared libraries mapped into this process whose names contain `part`.
bool mapped(const char* part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(part);
}

// Standard error of this process, caught in a file while it lives.
class CaughtStandardError {
public:
    CaughtStandardError()
        : file_(folder_.filePath(QStringLiteral("stderr")))
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_.open(QIODevice::WriteOnly);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CaughtStandardError() { release(); }
    // Standard error back as it was; what was caught.
    QByteArray release()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            file_.close();
        }
        QFile caught(file_.fileName());
        caught.open(QIODevice::ReadOnly);
        return caught.readAll();
    }

private:
    QTemporaryDir folder_;
    QFile file_;
    int saved_ = -1;
};

} // namespace

class TestSpeechModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A server that is not there; no server is started in its place.
        qputenv("PULSE_SERVER", "unix:/nonexistent/brelo-test/native");
    }

    void loadedAtFirstUseAndOffWithoutServer()
    {
        Run run;
        run.toChooser();
        run.program.openExercise(run.program.alap(), 1);
        B09d1* drill = run.program.b09d1();
        drill->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(drill));
        QVERIFY(test::press(drill, "Command1"));
        auto* answerBox = child<AnswerBox>(drill, "Text1");
        const auto answerRight = [&] {
            answerBox->setText(run.program.wordFormState().expectedAnswer);
            QTest::keyClick(answerBox, Qt::Key_Return);
        };
        answerRight();
        run.program.openExercise(drill, 6, B09d1::exercise4Heading());
        QTest::qWait(300);
        for (const char* library : {"libbrelo_speech", "libespeak-ng", "libQt6Multimedia", "libpulse"})
            QVERIFY2(!mapped(library), library);

        run.program.openExercise(run.program.b09d4(), 1);
        drill = run.program.b09d1();
        drill->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(drill));
        answerBox = child<AnswerBox>(drill, "Text1");
        drill->speakAnswersItem()->trigger();
        QVERIFY(test::press(drill, "Command1"));

        CaughtStandardError caught;
        QTest::keyClick(answerBox, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(mapped("libbrelo_speech"));
        QVERIFY(mapped("libespeak-ng"));
        // The sound process finds no server: the controls go off and say why.
        QTRY_VERIFY_WITH_TIMEOUT(!drill->listenItem()->isEnabled(), 10000);
        const QString why = QStringLiteral("No sound output was found.");
        for (QAction* item : {drill->listenItem(), drill->listenToAnswerItem(), drill->speakAnswersItem(),
                              drill->slowSpeechItem()})
            QCOMPARE(item->toolTip(), why);
        QVERIFY(!drill->listenButton()->isEnabled());
        QCOMPARE(drill->listenButton()->toolTip(), why);

        // Answers with "&Speak answers" on: no box, no wait, the run goes on.
        const int removed = run.program.wordFormState().removedCount;
        for (int i = 0; i < 5; ++i)
            answerRight();
        QCOMPARE(run.program.wordFormState().removedCount, removed + 5);
        QVERIFY(run.feedback.boxes.isEmpty());
        QTest::qWait(200);
        QCOMPARE(caught.release(), QByteArray("brelo: speech is off: No sound output was found.\n"));
        // The sound process holds the multimedia libraries, never the program.
        QVERIFY(!mapped("libQt6Multimedia"));
    }
};

QTEST_MAIN(TestSpeechModule)
#include "tst_speechmodule.moc"
