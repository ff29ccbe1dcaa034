// The program's real speech where no sound server can be reached, as on a
// machine without sound (and in CI): speech is off before the first window
// opens, the drill windows show their speech controls disabled with the
// reason from their first paint, nothing of speech is loaded and no sound
// process is started, one line on standard error says it when the learner
// had asked for speech, and speech comes back by itself when a server
// appears. Then the two rules behind it: where a server is looked for, and
// when the sound process's failures make the voice data count as damaged.

#include "speechsupport.h"
#include "support.h"

#include "drill/drillwindow.h"
#include "input/answerbox.h"
#include "rewrite/story.h"
#include "speech/soundserver.h"
#include "speech/speakingengine.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace brelo;
using test::CaughtStandardError;
using test::child;
using test::mapped;
using test::Run;

namespace {

// A socket that listens at `path` while it lives; with `listen` false it is
// bound and closed at once, leaving the file of a server that has gone.
class UnixSocket {
public:
    explicit UnixSocket(const QString& path, bool listen = true)
    {
        QDir().mkpath(QFileInfo(path).path());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            qFatal("cannot bind %s", name.constData());
        if (listen)
            ::listen(fd_, 4);
        else
            close();
        path_ = listen ? name : QByteArray();
    }
    ~UnixSocket()
    {
        close();
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    QByteArray path_;
};

// Whether the speech controls of a drill window were enabled at its first
// paint, and what their tooltips said.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }

    struct Seen {
        bool listen = true;
        bool speakAnswers = true;
        bool button = true;
        QString itemTip;
        QString buttonTip;
    };
    QMap<QString, Seen> seen; // by window name

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        for (QObject* each = watched; each; each = each->parent()) {
            auto* drill = qobject_cast<DrillWindow*>(each);
            if (drill && !seen.contains(drill->objectName())) {
                seen.insert(drill->objectName(),
                            {drill->listenItem()->isEnabled(), drill->speakAnswersItem()->isEnabled(),
                             drill->listenButton()->isEnabled(), drill->listenItem()->toolTip(),
                             drill->listenButton()->toolTip()});
            }
        }
        return false;
    }
};

// The environment variables that decide where a sound server is looked
// for, kept and put back.
const char* const placeVariables[] = {"PULSE_SERVER", "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH", "XDG_RUNTIME_DIR"};

} // namespace

class TestSpeechModule : public QObject {
    Q_OBJECT

private:
    QMap<QByteArray, QByteArray> saved_;
    QTemporaryDir folder_;

    QString path(const QString& name) const { return folder_.filePath(name); }
    QByteArray missingServer() const { return "unix:" + QFile::encodeName(path(QStringLiteral("none/native"))); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* name : placeVariables) {
            if (qEnvironmentVariableIsSet(name))
                saved_.insert(name, qgetenv(name));
        }
    }
    void init()
    {
        // A server that is not there; no server is started in its place.
        qputenv("PULSE_SERVER", missingServer());
    }
    void cleanup()
    {
        for (const char* name : placeVariables) {
            if (saved_.contains(name))
                qputenv(name, saved_.value(name));
            else
                qunsetenv(name);
        }
    }

    void offFromTheFirstPaintWithoutServer()
    {
        Run run;
        // Known before any window is shown, every time alike.
        QCOMPARE(run.program.speech().trouble(), Speech::Trouble::NoServer);
        const QString why = QStringLiteral("No sound server was found.");
        FirstPaint painted;
        run.toChooser();
        run.program.speechChoices().setSpeakAnswers(true);
        CaughtStandardError caught;
        for (int code : {1, 6}) {
            run.program.openExercise(run.program.alap() ? static_cast<QWidget*>(run.program.alap())
                                                        : run.program.b09d1(),
                                     code, code == 6 ? B09d1::exercise4Heading() : QString());
            DrillWindow* drill = code == 6 ? static_cast<DrillWindow*>(run.program.b09d4())
                                           : static_cast<DrillWindow*>(run.program.b09d1());
            drill->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(drill));
            QTRY_VERIFY(painted.seen.contains(drill->objectName()));
            const FirstPaint::Seen first = painted.seen.value(drill->objectName());
            QVERIFY(!first.listen && !first.speakAnswers && !first.button);
            QCOMPARE(first.itemTip, why);
            QCOMPARE(first.buttonTip, why);

            // Ctrl+L and answers with "&Speak answers" on: no box, no
            // wait, the run goes on.
            QVERIFY(test::press(drill, "Command1"));
            auto* answerBox = child<AnswerBox>(drill, "Text1");
            QTest::keyClick(answerBox, Qt::Key_L, Qt::ControlModifier);
            for (int i = 0; i < 3; ++i) {
                answerBox->setText(code == 6 ? rewrite::storyAnswer(run.program.rewriteState().itemIndex, false)
                                             : run.program.wordFormState().expectedAnswer);
                QTest::keyClick(answerBox, Qt::Key_Return);
            }
            if (code == 6)
                QCOMPARE(run.program.rewriteState().itemIndex, 3);
            else
                QCOMPARE(run.program.wordFormState().removedCount, 3);
            QVERIFY(run.feedback.boxes.isEmpty());
            QVERIFY(!drill->listenItem()->isEnabled());
        }
        QTest::qWait(300);
        QCOMPARE(caught.release(), QByteArray("brelo: speech is off: No sound server was found.\n"));
        // Nothing of speech was loaded, and no sound process started.
        for (const char* library : {"libbrelo_speech", "libespeak-ng", "libpulse"})
            QVERIFY2(!mapped(library), library);
        QVERIFY(test::childProcesses(QStringLiteral("brelo_sound")).isEmpty());
    }

    void backWhenAServerAppears()
    {
        // Only a socket that listens: enough for the program to turn speech
        // on, which it does by itself.
        Run run;
        QCOMPARE(run.program.speech().trouble(), Speech::Trouble::NoServer);
        run.toChooser();
        run.program.openExercise(run.program.alap(), 1);
        B09d1* drill = run.program.b09d1();
        QVERIFY(!drill->listenItem()->isEnabled());
        const UnixSocket server(path(QStringLiteral("none/native")));
        QTRY_VERIFY_WITH_TIMEOUT(drill->listenItem()->isEnabled(), 5000);
        QVERIFY(drill->listenButton()->isEnabled());
        QCOMPARE(drill->listenButton()->toolTip(), QStringLiteral("Listen (Ctrl+L)"));
        QVERIFY(!mapped("libbrelo_speech"));
    }

    void whereTheServerIsLookedFor_data()
    {
        // %live: a socket a server listens on; %gone: the file of a socket
        // nobody listens on; %none: no file at all.
        QTest::addColumn<QString>("pulseServer"); // unset when empty
        QTest::addColumn<QString>("clientConf");  // default-server of the client.conf in use
        QTest::addColumn<QString>("confDotD");    // default-server of a file in its .d folder
        QTest::addColumn<QString>("runtimeEnv");  // PULSE_RUNTIME_PATH or XDG_RUNTIME_DIR
        QTest::addColumn<QString>("runtimeSocket");
        QTest::addColumn<int>("presence");
        const int absent = int(speech::ServerPresence::Absent);
        const int listening = int(speech::ServerPresence::Listening);
        const int unknown = int(speech::ServerPresence::Unknown);
        QTest::newRow("PULSE_SERVER names a listening socket")
            << "unix:%live" << "" << "" << "" << "" << listening;
        QTest::newRow("PULSE_SERVER as a bare path") << "%live" << "" << "" << "" << "" << listening;
        QTest::newRow("PULSE_SERVER names a missing socket") << "unix:%none" << "" << "" << "" << "" << absent;
        QTest::newRow("PULSE_SERVER names a socket of a server gone")
            << "unix:%gone" << "" << "" << "" << "" << absent;
        QTest::newRow("PULSE_SERVER names a network server")
            << "tcp:localhost:4713" << "" << "" << "" << "" << unknown;
        QTest::newRow("a list: one machine's missing socket, then a listening one")
            << "{0123abcd}unix:%none unix:%live" << "" << "" << "" << "" << listening;
        QTest::newRow("PULSE_SERVER before client.conf")
            << "unix:%none" << "unix:%live" << "" << "" << "" << absent;
        QTest::newRow("client.conf names the server") << "" << "unix:%live" << "" << "" << "" << listening;
        QTest::newRow("a file of client.conf.d after client.conf")
            << "" << "unix:%none" << "unix:%live" << "" << "" << listening;
        QTest::newRow("the runtime folder of XDG_RUNTIME_DIR")
            << "" << "" << "" << "XDG_RUNTIME_DIR" << "live" << listening;
        QTest::newRow("PULSE_RUNTIME_PATH before XDG_RUNTIME_DIR")
            << "" << "" << "" << "PULSE_RUNTIME_PATH" << "live" << listening;
        QTest::newRow("no server anywhere") << "" << "" << "" << "XDG_RUNTIME_DIR" << "none" << absent;
    }
    void whereTheServerIsLookedFor()
    {
        QFETCH(QString, pulseServer);
        QFETCH(QString, clientConf);
        QFETCH(QString, confDotD);
        QFETCH(QString, runtimeEnv);
        QFETCH(QString, runtimeSocket);
        QFETCH(int, presence);
        if (pulseServer.isEmpty() && speech::listening(QStringLiteral("/var/run/pulse/native")))
            QSKIP("this machine runs a system-wide sound server");
        QTemporaryDir here;
        const UnixSocket live(here.filePath(QStringLiteral("live/native")));
        const UnixSocket gone(here.filePath(QStringLiteral("gone/native")), false);
        const auto place = [&here](QString text) {
            for (const char* name : {"live", "gone", "none"})
                text.replace(QLatin1Char('%') + QLatin1String(name), here.filePath(QLatin1String(name) + QStringLiteral("/native")));
            return text;
        };
        for (const char* name : placeVariables)
            qunsetenv(name);
        if (!pulseServer.isEmpty())
            qputenv("PULSE_SERVER", place(pulseServer).toLocal8Bit());
        // The client.conf in use is always the test's own, so that the
        // machine's files play no part.
        const QString conf = here.filePath(QStringLiteral("client.conf"));
        qputenv("PULSE_CLIENTCONFIG", conf.toLocal8Bit());
        if (!clientConf.isEmpty()) {
            QFile file(conf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("; written by the test\ndefault-server = " + place(clientConf).toLocal8Bit() + "\n");
        }
        if (!confDotD.isEmpty()) {
            QVERIFY(QDir().mkpath(conf + QStringLiteral(".d")));
            QFile file(conf + QStringLiteral(".d/50-test.conf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("default-server=" + place(confDotD).toLocal8Bit() + "\n");
        }
        std::unique_ptr<UnixSocket> userServer;
        const QString runtime = here.filePath(QStringLiteral("runtime"));
        if (runtimeEnv == QLatin1String("XDG_RUNTIME_DIR")) {
            qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
            if (runtimeSocket == QLatin1String("live"))
                userServer = std::make_unique<UnixSocket>(runtime + QStringLiteral("/pulse/native"));
        } else if (runtimeEnv == QLatin1String("PULSE_RUNTIME_PATH")) {
            // XDG_RUNTIME_DIR names a folder without a server.
            qputenv("PULSE_RUNTIME_PATH", runtime.toLocal8Bit());
            qputenv("XDG_RUNTIME_DIR", here.filePath(QStringLiteral("none")).toLocal8Bit());
            if (runtimeSocket == QLatin1String("live"))
                userServer = std::make_unique<UnixSocket>(runtime + QStringLiteral("/native"));
        }
        QCOMPARE(int(speech::soundServerPresence()), presence);
    }

    void damagedAfterThreeFailuresInAMinute_data()
    {
        // Failures as "data@second"; which of them makes the data count as
        // damaged ("x"), the others "-".
        QTest::addColumn<QString>("failures");
        QTest::addColumn<QString>("damaged");
        QTest::newRow("three within a minute") << "a@0 a@20 a@59" << "--x";
        QTest::newRow("two only") << "a@0 a@1" << "--";
        QTest::newRow("the first a minute old when the third comes") << "a@0 a@30 a@60 a@61" << "---x";
        QTest::newRow("other data starts the count afresh") << "a@0 a@1 b@2 b@3 b@4" << "----x";
        QTest::newRow("the old data again starts afresh too") << "a@0 a@1 b@2 a@3" << "----";
    }
    void damagedAfterThreeFailuresInAMinute()
    {
        QFETCH(QString, failures);
        QFETCH(QString, damaged);
        speech::VoiceFailures count;
        QString seen;
        for (const QString& failure : failures.split(QLatin1Char(' '))) {
            const QStringList parts = failure.split(QLatin1Char('@'));
            seen += count.count(parts.at(0).toLatin1(), parts.at(1).toLongLong() * 1000) ? QLatin1Char('x')
                                                                                           : QLatin1Char('-');
        }
        QCOMPARE(seen, damaged);
    }
};

QTEST_MAIN(TestSpeechModule)
#include "tst_speechmodule.moc"
