// The program's speech against a real sound server: a PulseAudio server of
// the test's own with a null sink, whose monitor is recorded. What comes
// out must be sound of the utterance's own length (as long as the voice's
// samples for the same text), not silence and not a click: answers spoken
// with "&Speak answers", "&Listen" in both drill windows, the slow speech, a
// long sentence cut short by a new utterance, and the server killed in the
// middle of a run and started again. Then what must never take a drill
// down or leave it silent without a word: damaged voice data, the sink
// unloaded and loaded again, the server stopped, the sound process killed
// or stopped; no stream is left open after an utterance, and the program's
// own process never holds the synthesizer.

#include "../speechsupport.h"
#include "../support.h"
#include "pulseserver.h"

#include "drill/drillwindow.h"
#include "input/answerbox.h"
#include "rewrite/story.h"
#include "speech/modulespeech.h"
#include "speech/spokentext.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QToolButton>

#include <csignal>
#include <cstring>

using namespace brelo;
using test::CaughtStandardError;
using test::child;
using test::childProcesses;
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

// A copy of the synthesizer's data folder with one of the Hungarian voice's
// files damaged, for ESPEAK_DATA_PATH: the voice's own files are copied,
// everything else is linked.
class VoiceData {
public:
    // `damage`: "<file> overwritten" (with other bytes of the same length),
    // "<file> cut short" (to a quarter), "<file> empty" or "<file> missing".
    QString make(const QString& damage)
    {
        QProcess synthesizer;
        synthesizer.start(QStringLiteral("espeak-ng"), {QStringLiteral("--version")});
        synthesizer.waitForFinished(10000);
        const QString version = QString::fromLocal8Bit(synthesizer.readAllStandardOutput());
        const qsizetype at = version.indexOf(QStringLiteral("Data at: "));
        if (at < 0)
            return QStringLiteral("espeak-ng does not say where its data is");
        const QDir system(version.mid(at + 9).trimmed());
        const QDir copy(folder_.filePath(QStringLiteral("espeak-ng-data")));
        QDir().mkpath(copy.path());
        const QStringList own = {QStringLiteral("phontab"), QStringLiteral("phonindex"), QStringLiteral("phondata"),
                                 QStringLiteral("intonations"), QStringLiteral("hu_dict")};
        for (const QString& name : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const bool copied = own.contains(name) ? QFile::copy(system.filePath(name), copy.filePath(name))
                                                   : QFile::link(system.filePath(name), copy.filePath(name));
            if (!copied)
                return QStringLiteral("cannot copy ") + name;
        }
        const QString file = copy.filePath(damage.section(QLatin1Char(' '), 0, 0));
        const QString how = damage.section(QLatin1Char(' '), 1);
        QFile damaged(file);
        const qint64 size = damaged.size();
        if (how == QLatin1String("missing"))
            return damaged.remove() ? QString() : QStringLiteral("cannot remove ") + file;
        if (!damaged.open(QIODevice::ReadWrite))
            return QStringLiteral("cannot open ") + file;
        if (how == QLatin1String("overwritten")) {
            // The same bytes in every run.
            QRandomGenerator bytes(28);
            QByteArray other(size, Qt::Uninitialized);
            for (char& each : other)
                each = char(bytes.bounded(256));
            damaged.write(other);
        } else {
            damaged.resize(how == QLatin1String("empty") ? 0 : size / 4);
        }
        return QString();
    }
    QByteArray path() const { return QFile::encodeName(folder_.path()); }

private:
    QTemporaryDir folder_;
};

const QString damagedVoice = QStringLiteral("The Hungarian voice cannot be used: its data seems damaged.");

} // namespace

class TestSound : public QObject {
    Q_OBJECT

private:
    PulseServer server_;

    // The one sound process of the test's program; 0 while there is not
    // just one.
    static qint64 soundProcess()
    {
        const QList<qint64> processes = childProcesses(QStringLiteral("brelo_sound"));
        return processes.size() == 1 ? processes.first() : 0;
    }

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
        QCOMPARE(window->listenButton()->toolTip(), QStringLiteral("No sound server was found."));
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

    void neverInTheProgramsProcess()
    {
        Drill drill(1);
        drill.start();
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        // The module is the program's; the synthesizer and the sound
        // server's library are the sound process's alone.
        QVERIFY(test::mapped("libbrelo_speech"));
        for (const char* library : {"libespeak-ng", "libpulse"})
            QVERIFY2(!test::mapped(library), library);
        QVERIFY(soundProcess());
    }

    void damagedVoiceData_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("why");
        for (const char* damage : {"hu_dict overwritten", "phontab overwritten", "phonindex overwritten",
                                   "phondata cut short", "hu_dict empty"})
            QTest::newRow(damage) << QString::fromLatin1(damage) << damagedVoice;
        QTest::newRow("hu_dict missing") << QStringLiteral("hu_dict missing")
                                         << QStringLiteral("The Hungarian voice of the speech synthesizer is not installed.");
    }
    void damagedVoiceData()
    {
        QFETCH(QString, damage);
        QFETCH(QString, why);
        VoiceData data;
        const QString trouble = data.make(damage);
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
        // Every sound process of this program reads the damaged copy.
        qputenv("ESPEAK_DATA_PATH", data.path());
        const auto restore = qScopeGuard([] { qunsetenv("ESPEAK_DATA_PATH"); });
        CaughtStandardError caught;
        Drill drill(1);
        DrillWindow* window = drill.window();
        window->speakAnswersItem()->trigger();
        drill.start();
        // Every right answer is said while speech is on: the voice fails at
        // the first, or makes its sound process fail three times.
        wordform::WordFormState& state = drill.run.program.wordFormState();
        QElapsedTimer waited;
        waited.start();
        int answered = 0;
        while (window->listenItem()->isEnabled() && waited.elapsed() < 30000) {
            drill.answer(state.expectedAnswer);
            ++answered;
            QTest::qWait(300);
        }
        for (QAction* item : {window->listenItem(), window->listenToAnswerItem(), window->speakAnswersItem(),
                              window->slowSpeechItem()}) {
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
            QCOMPARE(item->toolTip(), why);
        }
        QCOMPARE(window->listenButton()->toolTip(), why);
        // The drill went on, and goes on.
        drill.answer(state.expectedAnswer);
        QCOMPARE(state.removedCount, answered + 1);
        QVERIFY(drill.run.feedback.boxes.isEmpty());
        QCOMPARE(caught.release(), "brelo: speech is off: " + why.toUtf8() + "\n");
        // The wrong-answer tone needs no voice: it still sounds.
        QVERIFY(drill.run.program.speech().canSound());
        QTRY_VERIFY_WITH_TIMEOUT(soundProcess(), 5000);
        QTest::qWait(500);
        const Loudness tone = loudness(record(drill, [&] { drill.run.program.speech().tone(); }, 500));
        QVERIFY2(tone.spanMs() >= 100 && tone.spanMs() <= 250, qPrintable(QString::number(tone.spanMs())));
    }

    void sinkUnloadedAndLoadedAgain()
    {
        Drill drill(1);
        DrillWindow* window = drill.window();
        drill.start();
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        QVERIFY(server_.unloadSink());
        QTRY_VERIFY_WITH_TIMEOUT(!window->listenItem()->isEnabled(), 5000);
        QCOMPARE(window->listenButton()->toolTip(), QStringLiteral("No sound output device was found."));
        // As a headset plugged in again: speech is back within a second,
        // without a new sound process, and heard on the new device.
        const qint64 process = soundProcess();
        QVERIFY(server_.loadSink());
        QTRY_VERIFY_WITH_TIMEOUT(window->listenItem()->isEnabled(), 1000);
        QVERIFY(window->listenButton()->isEnabled());
        QCOMPARE(soundProcess(), process);
        const QString said = drill.run.program.b09d1()->findChild<QLabel*>(QStringLiteral("Label8"))->text().trimmed();
        const double expected = expectedSpanMs(said, false);
        QString why;
        QVERIFY2(aboutAsLong(loudness(record(drill, [&] { drill.listen(); }, int(expected) + 800)), expected, &why),
                 qPrintable(why));
    }

    void noStreamLeftOpen()
    {
        Drill drill(rewriteCode);
        drill.start();
        const double whole = expectedSpanMs(drill.storySentence(false), false);
        // Recorded, the null sink plays in time as a sound card does; else
        // it would take a short sentence whole at once, ahead of playing it.
        QVERIFY(server_.startRecording());
        QSignalSpy started(&drill.run.program.speech(), &Speech::soundStarted);
        drill.listen();
        QVERIFY(started.wait(5000));
        // The utterance has a stream while it plays, and none about a
        // second after it has ended.
        QVERIFY(!server_.playingStreams().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(server_.playingStreams().isEmpty(), int(whole) + 1500);
        QTest::qWait(3000);
        QCOMPARE(server_.playingStreams(), QByteArray());
        server_.stopRecording();
    }

    void stoppedServerPlaysNothingLate_data()
    {
        QTest::addColumn<int>("stoppedMs");
        QTest::addColumn<bool>("told");
        // Back before it counts as not answering: only the request is lost.
        QTest::newRow("stopped for 1.2 s") << 1200 << false;
        QTest::newRow("stopped for 6 s") << 6000 << true;
    }
    void stoppedServerPlaysNothingLate()
    {
        QFETCH(int, stoppedMs);
        QFETCH(bool, told);
        Drill drill(1);
        DrillWindow* window = drill.window();
        drill.start();
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        QVERIFY(server_.startRecording());
        server_.pause();
        const auto resume = qScopeGuard([this] { server_.resume(); });
        QElapsedTimer stopped;
        stopped.start();
        drill.listen();
        if (told) {
            // Told within about two seconds; the drill goes on.
            QTRY_VERIFY_WITH_TIMEOUT(!window->listenItem()->isEnabled(), 4000);
            QCOMPARE(window->listenButton()->toolTip(), QStringLiteral("The sound server does not answer."));
            wordform::WordFormState& state = drill.run.program.wordFormState();
            const int removed = state.removedCount;
            for (int i = 0; i < 2; ++i)
                drill.answer(state.expectedAnswer);
            QCOMPARE(state.removedCount, removed + 2);
        }
        QTest::qWait(int(qMax<qint64>(0, stoppedMs - stopped.elapsed())));
        // The request made when the server stopped is never played.
        server_.resume();
        QTRY_VERIFY_WITH_TIMEOUT(window->listenItem()->isEnabled(), 10000);
        QTest::qWait(1500);
        const Loudness late = loudness(server_.stopRecording());
        QVERIFY2(!late.heard(), qPrintable(QStringLiteral("%1 ms heard after the server went on").arg(late.loudMs)));
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        QVERIFY(drill.run.feedback.boxes.isEmpty());
    }

    void soundProcessKilled()
    {
        Drill drill(1);
        DrillWindow* window = drill.window();
        drill.start();
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        const qint64 before = soundProcess();
        QVERIFY(before);
        QList<Speech::Trouble> troubles;
        connect(&drill.run.program.speech(), &Speech::troubleChanged, this,
                [&] { troubles.append(drill.run.program.speech().trouble()); });
        CaughtStandardError caught;
        ::kill(pid_t(before), SIGKILL);
        // A new one, and the sound server was never blamed: nothing changed
        // for the learner.
        QTRY_VERIFY_WITH_TIMEOUT(soundProcess() && soundProcess() != before, 5000);
        QTest::qWait(300);
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        QVERIFY(window->listenItem()->isEnabled());
        QCOMPARE(troubles, QList<Speech::Trouble>());
        QCOMPARE(caught.release(), QByteArray());
    }

    void soundProcessThatNeverAnswers()
    {
        Drill drill(1);
        DrillWindow* window = drill.window();
        drill.start();
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
        const qint64 before = soundProcess();
        QVERIFY(before);
        QVERIFY(server_.startRecording());
        ::kill(pid_t(before), SIGSTOP);
        drill.listen();
        QTRY_VERIFY_WITH_TIMEOUT(!window->listenItem()->isEnabled(), 4000);
        QCOMPARE(window->listenButton()->toolTip(),
                 QStringLiteral("The part of the program that speaks does not answer."));
        // It is ended and a new one started: speech comes back by itself,
        // and what the stopped one was asked is never heard.
        QTRY_VERIFY_WITH_TIMEOUT(window->listenItem()->isEnabled(), 5000);
        QVERIFY(!childProcesses(QStringLiteral("brelo_sound")).contains(before));
        QTest::qWait(1000);
        QVERIFY(!loudness(server_.stopRecording()).heard());
        QVERIFY(loudness(record(drill, [&] { drill.listen(); }, 800)).heard());
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
