// The program's speech against a real sound server: a PulseAudio server of
// the test's own with a null sink, whose monitor is recorded. What comes
// out must be sound of the utterance's own length (as long as the voice's
// samples for the same text), not silence and not a click: answers spoken
// with "&Speak answers", "&Listen" in both drill windows, the slow speech, a
// long sentence cut short by a new utterance, and the server killed in the
// middle of a run and started again.

#include "../support.h"
#include "pulseserver.h"

#include "drill/drillwindow.h"
#include "input/answerbox.h"
#include "rewrite/story.h"
#include "speech/modulespeech.h"
#include "speech/spokentext.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QToolButton>

#include <cstring>

using namespace brelo;
using test::child;
using test::Loudness;
using test::loudness;
using test::PulseServer;
using test::Run;

namespace {

constexpr int rewriteCode = 6;

// How long the sound of `lessonText` is when the synthesizer's own command
// says the text the program hands its voice, at the same rate. (The test
// does not link the voice: eSpeak has one state per process, which the
// speaking module holds.)
double expectedSpanMs(const QString& lessonText, bool slow)
{
    QProcess synthesizer;
    synthesizer.start(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-v"), QStringLiteral("hu"), QStringLiteral("-s"),
                       QString::number(slow ? ModuleSpeech::slowRate : ModuleSpeech::normalRate),
                       QStringLiteral("--stdout"), speech::spokenText(lessonText)});
    if (!synthesizer.waitForFinished(30000))
        return -1;
    // A WAV file: 16-bit mono samples in its "data" chunk.
    const QByteArray wave = synthesizer.readAllStandardOutput();
    const qsizetype data = wave.indexOf("data");
    if (data < 0 || wave.size() < 44)
        return -1;
    quint32 rate = 0;
    std::memcpy(&rate, wave.constData() + 24, sizeof rate);
    return loudness(wave.mid(data + 8), int(rate)).spanMs();
}

// Sound of about the length of the voice's own samples.
bool aboutAsLong(const Loudness& heard, double expectedMs, QString* why)
{
    *why = QStringLiteral("heard %1 ms of sound (%2 ms loud) where %3 ms were expected")
               .arg(heard.spanMs())
               .arg(heard.loudMs)
               .arg(expectedMs);
    return heard.heard() && std::abs(heard.spanMs() - expectedMs) <= 0.15 * expectedMs + 40
        && heard.loudMs >= 0.5 * heard.spanMs();
}

// The program at a drill window, with the program's own speech.
struct Drill {
    explicit Drill(int code)
    {
        run.toChooser();
        open(code);
    }
    void open(int code)
    {
        run.program.openExercise(run.program.alap() ? static_cast<QWidget*>(run.program.alap()) : window(), code,
                                 code == rewriteCode ? B09d1::exercise4Heading() : QString());
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }
    DrillWindow* window() const
    {
        return run.program.b09d1() ? static_cast<DrillWindow*>(run.program.b09d1())
                                   : static_cast<DrillWindow*>(run.program.b09d4());
    }
    AnswerBox* answerBox() const { return child<AnswerBox>(window(), "Text1"); }
    void start() { QVERIFY(test::press(window(), "Command1")); }
    void listen() { QTest::keyClick(answerBox(), Qt::Key_L, Qt::ControlModifier); }
    void answer(const QString& text)
    {
        answerBox()->setText(text);
        QTest::keyClick(answerBox(), Qt::Key_Return);
    }
    QString storySentence(bool answer)
    {
        const rewrite::RewriteState& story = run.program.rewriteState();
        const int i = story.itemIndex;
        const bool first = story.plusMode != 0;
        return rewrite::storyLine(story.openerList.value(i),
                                  answer ? rewrite::storyAnswer(i, first) : rewrite::storyPrompt(i, first),
                                  story.closerList.value(i))
            .trimmed();
    }
    Run run;
};

} // namespace

class TestSound : public QObject {
    Q_OBJECT

private:
    PulseServer server_;

    // Records while `act` runs and until `waitMs` after the first samples
    // reached the server.
    QByteArray record(Drill& drill, const std::function<void()>& act, int waitMs)
    {
        if (!server_.startRecording())
            return {};
        QSignalSpy started(&drill.run.program.speech(), &Speech::soundStarted);
        act();
        if (!started.wait(10000) && started.isEmpty())
            qWarning("no sound was handed to the server");
        QTest::qWait(waitMs);
        return server_.stopRecording();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString trouble = server_.start();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
        qputenv("PULSE_SERVER", server_.address());
        // A first utterance gets the sound process going, so that the
        // figures below are the steady ones.
        Drill drill(1);
        drill.start();
        const QByteArray warmUp = record(drill, [&] { drill.listen(); }, 1500);
        QVERIFY(loudness(warmUp).heard());
    }

    void speakAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addRow("1a, ablakom") << 1;
        QTest::addRow("story, the first sentence") << rewriteCode;
    }
    void speakAnswers()
    {
        QFETCH(int, code);
        Drill drill(code);
        drill.start();
        QString typed, said;
        if (code == 1) {
            // ablak is the first noun of the table.
            wordform::WordFormState& state = drill.run.program.wordFormState();
            for (int guard = 0; guard < 100 && state.itemIndex != 0; ++guard)
                drill.answer(state.expectedAnswer);
            QCOMPARE(state.itemIndex, 0);
            typed = said = QStringLiteral("ablakom");
        } else {
            typed = rewrite::storyAnswer(0, false);
            said = drill.storySentence(true);
            QCOMPARE(said, QStringLiteral("Ma reggel Edit korán akar felkelni."));
        }
        drill.window()->speakAnswersItem()->trigger();
        const double expected = expectedSpanMs(said, false);
        const QByteArray heard = record(drill, [&] { drill.answer(typed); }, int(expected) + 800);
        QString why;
        QVERIFY2(aboutAsLong(loudness(heard), expected, &why), qPrintable(why));
        QVERIFY(drill.run.feedback.boxes.isEmpty());
    }

    void listen_data()
    {
        QTest::addColumn<int>("code");
        QTest::addRow("b09d1, the noun shown") << 1;
        QTest::addRow("b09d4, the prompt sentence") << rewriteCode;
    }
    void listen()
    {
        QFETCH(int, code);
        Drill drill(code);
        drill.start();
        const QString said = code == 1 ? drill.run.program.b09d1()->findChild<QLabel*>(QStringLiteral("Label8"))
                                             ->text()
                                             .trimmed()
                                       : drill.storySentence(false);
        const double expected = expectedSpanMs(said, false);
        const QByteArray heard = record(drill, [&] { drill.listen(); }, int(expected) + 800);
        QString why;
        QVERIFY2(aboutAsLong(loudness(heard), expected, &why), qPrintable(why));
    }

    void slowSpeechIsSlower()
    {
        Drill drill(rewriteCode);
        drill.start();
        const QString said = drill.storySentence(false);
        const Loudness normal = loudness(record(drill, [&] { drill.listen(); }, int(expectedSpanMs(said, false)) + 800));
        drill.window()->slowSpeechItem()->trigger();
        const double expected = expectedSpanMs(said, true);
        const Loudness slow = loudness(record(drill, [&] { drill.listen(); }, int(expected) + 800));
        QString why;
        QVERIFY2(aboutAsLong(slow, expected, &why), qPrintable(why));
        QVERIFY2(slow.spanMs() > 1.3 * normal.spanMs(),
                 qPrintable(QStringLiteral("normal %1 ms, slow %2 ms").arg(normal.spanMs()).arg(slow.spanMs())));
    }

    void newUtteranceStopsTheLongOne()
    {
        Drill drill(rewriteCode);
        drill.start();
        const QString sentence = drill.storySentence(false);
        const double whole = expectedSpanMs(sentence, false);
        QVERIFY(whole > 1500);
        // The sentence, and 500 ms into it the same sentence again.
        const QByteArray heard = record(drill, [&] {
            QSignalSpy started(&drill.run.program.speech(), &Speech::soundStarted);
            drill.listen();
            started.wait(5000);
            QTest::qWait(500);
            drill.listen();
        }, int(whole) + 800);
        // About 500 ms of the first and the whole second: not two sentences.
        const Loudness sound = loudness(heard);
        QString why;
        QVERIFY2(aboutAsLong(sound, whole + 500, &why), qPrintable(why));
    }

    void serverKilledMidRun()
    {
        Drill drill(rewriteCode);
        DrillWindow* window = drill.window();
        window->speakAnswersItem()->setChecked(true);
        drill.start();
        QSignalSpy started(&drill.run.program.speech(), &Speech::soundStarted);
        drill.listen();
        QVERIFY(started.wait(5000));
        QTest::qWait(300);
        server_.kill();

        // The controls go off and say why; the drill goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!window->listenItem()->isEnabled(), 10000);
        QCOMPARE(window->listenButton()->toolTip(), QStringLiteral("No sound output was found."));
        for (int i = 0; i < 3; ++i)
            drill.answer(rewrite::storyAnswer(i, false));
        QCOMPARE(drill.run.program.rewriteState().itemIndex, 3);
        QVERIFY(drill.run.feedback.boxes.isEmpty());

        // The server back: speech comes back too, and is heard.
        const QString trouble = server_.start();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
        QTRY_VERIFY_WITH_TIMEOUT(window->listenItem()->isEnabled(), 20000);
        QVERIFY(window->listenButton()->isEnabled());
        const QString said = drill.storySentence(false);
        const double expected = expectedSpanMs(said, false);
        const QByteArray heard = record(drill, [&] { drill.listen(); }, int(expected) + 800);
        QString why;
        QVERIFY2(aboutAsLong(loudness(heard), expected, &why), qPrintable(why));
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
