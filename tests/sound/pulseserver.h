#pragma once
// A PulseAudio server of a test's own: on a private socket, with one null
// sink whose monitor the test records, in a private folder, gone with the
// test; its sink can be unloaded and loaded again, and the server stopped
// and let go on. Its children die with the test process even when the test crashes.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>
#include <cmath>

namespace brelo::test {

class PulseServer {
public:
    static constexpr int sampleRate = 22050;

    PulseServer()
    {
        QDir(folder_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(folder_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~PulseServer()
    {
        stopRecording();
        stop();
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // "unix:<socket>", for PULSE_SERVER.
    QByteArray address() const { return "unix:" + folder_.filePath(QStringLiteral("native")).toLocal8Bit(); }

    // Starts the server and waits until it answers; the reason when it does not.
    QString start()
    {
        stop();
        server_ = newChild();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        server_->setProcessEnvironment(environment);
        server_->setProcessChannelMode(QProcess::MergedChannels);
        // No configuration file and no default modules: only what is named
        // here. It runs as root in CI, which PulseAudio allows with a warning.
        server_->start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                        QStringLiteral("--system=no"), QStringLiteral("-F"), QStringLiteral("/dev/null"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=")
                            + folder_.filePath(QStringLiteral("native")),
                        QStringLiteral("--load=") + sinkModule()});
        if (!server_->waitForStarted(10000))
            return QStringLiteral("pulseaudio does not start: ") + server_->errorString();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            if (server_->state() != QProcess::Running)
                return QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(server_->readAll());
            if (pactl({QStringLiteral("info")}))
                return QString();
            QThread::msleep(50);
        }
        return QStringLiteral("pulseaudio does not answer: ") + QString::fromLocal8Bit(server_->readAll());
    }

    // Ends the server at once, as a crash would.
    void kill()
    {
        if (!server_)
            return;
        server_->kill();
        server_->waitForFinished(10000);
        server_.reset();
    }

    void stop()
    {
        if (!server_)
            return;
        server_->terminate();
        if (!server_->waitForFinished(5000))
            kill();
        server_.reset();
    }

    // Records what the null sink plays, 16-bit mono at sampleRate, from
    // now until stopRecording().
    bool startRecording()
    {
        stopRecording();
        recording_ = folder_.filePath(QStringLiteral("recording.raw"));
        QFile::remove(recording_);
        recorder_ = newChild();
        recorder_->setStandardOutputFile(recording_);
        recorder_->setStandardErrorFile(QProcess::nullDevice());
        recorder_->start(QStringLiteral("parec"),
                         {QStringLiteral("-s"), QString::fromLocal8Bit(address()), QStringLiteral("-d"),
                          QStringLiteral("brelo_test.monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(sampleRate),
                          QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        if (!recorder_->waitForStarted(10000))
            return false;
        // The monitor of the idle sink gives silence all the time: once it
        // arrives, the recording runs.
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(recording_).size() < 2 * sampleRate / 10) {
            if (waited.elapsed() > 10000 || recorder_->state() != QProcess::Running)
                return false;
            QThread::msleep(10);
        }
        return waitUntilSinkPlaysNow();
    }

    // A null sink that a recorder has just woken may have mixed up to two
    // seconds of silence ahead, and a new stream then starts only after
    // that silence; the program drops what cannot start within half a
    // second. True once the sink mixes less than 100 ms ahead.
    bool waitUntilSinkPlaysNow()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QByteArray sinks;
            pactl({QStringLiteral("list"), QStringLiteral("sinks")}, &sinks);
            const qsizetype at = sinks.indexOf("Latency: ");
            if (at >= 0 && sinks.mid(at + 9, sinks.indexOf(' ', at + 9) - at - 9).toLongLong() < 100000)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Asks pactl `arguments` on this server; whether it did it, and what it said.
    bool pactl(const QStringList& arguments, QByteArray* said = nullptr) const
    {
        QProcess ask;
        ask.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), QString::fromLocal8Bit(address())} + arguments);
        const bool done = ask.waitForFinished(10000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
        if (said)
            *said = ask.readAllStandardOutput();
        return done;
    }

    // The server's one output device goes, or comes back, as a headset does.
    bool unloadSink() { return pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}); }
    bool loadSink() { return pactl(QStringList{QStringLiteral("load-module")} + sinkModule().split(QLatin1Char(' '))); }

    // The streams playing on the server, one line each.
    QByteArray playingStreams() const
    {
        QByteArray streams;
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &streams);
        return streams.trimmed();
    }

    // Stops the server as SIGSTOP does, or lets it go on.
    void pause() { ::kill(pid_t(server_->processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(server_->processId()), SIGCONT); }

    QByteArray stopRecording()
    {
        if (!recorder_)
            return {};
        ::kill(pid_t(recorder_->processId()), SIGINT);
        if (!recorder_->waitForFinished(5000))
            recorder_->kill();
        recorder_->waitForFinished(5000);
        recorder_.reset();
        QFile file(recording_);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    static QString sinkModule()
    {
        return QStringLiteral("module-null-sink sink_name=brelo_test rate=%1 channels=1").arg(sampleRate);
    }

    static std::unique_ptr<QProcess> newChild()
    {
        auto process = std::make_unique<QProcess>();
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        return process;
    }

    QTemporaryDir folder_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> recorder_;
    QString recording_;
};

// Where 16-bit mono samples are loud: the span from the start of the first
// to the end of the last 10 ms window whose level is above a quiet room's,
// and how much of it is loud.
struct Loudness {
    double firstMs = -1;
    double lastMs = -1;
    double loudMs = 0;

    double spanMs() const { return firstMs < 0 ? 0 : lastMs - firstMs; }
    bool heard() const { return firstMs >= 0; }
};

inline Loudness loudness(const QByteArray& samples, int rate = PulseServer::sampleRate)
{
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    const qsizetype count = samples.size() / 2;
    const qsizetype window = rate / 100;
    Loudness result;
    for (qsizetype start = 0; start + window <= count; start += window) {
        double energy = 0;
        for (qsizetype i = start; i < start + window; ++i)
            energy += double(values[i]) * values[i];
        if (std::sqrt(energy / double(window)) < 300)
            continue;
        const double at = 1000.0 * double(start) / rate;
        if (result.firstMs < 0)
            result.firstMs = at;
        result.lastMs = at + 10;
        result.loudMs += 10;
    }
    return result;
}

} // namespace brelo::test
