#include "speech/speakingengine.h"

#include "speech/espeakvoice.h"
#include "speech/soundprotocol.h"

#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>

namespace brelo::speech {

namespace {

// After the sound process has ended, a new one is started this much later;
// it finds the sound server when the server is back.
constexpr int restartMs = 1000;
// A sound process that ends this many times in a row before saying anything
// cannot run here.
constexpr int failedStartsAllowed = 3;
// The niceness of the synthesis thread and the sound process: where they
// share a processor with the windows' thread, the windows come first.
constexpr int backgroundNiceness = 5;
// The tone's own rate, when the voice has none.
constexpr int toneRate = 22050;

} // namespace

QByteArray toneSamples(int sampleRate)
{
    const int count = sampleRate * 150 / 1000;
    const int fade = sampleRate * 10 / 1000;
    QByteArray samples(qsizetype(count) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (int i = 0; i < count; ++i) {
        const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        out[i] = qint16(std::lround(9000.0 * envelope * std::sin(2.0 * M_PI * 880.0 * i / sampleRate)));
    }
    return samples;
}

// Lives on the engine's thread: owns the voice and the sound process.
class VoiceWorker : public QObject {
public:
    VoiceWorker(QString folder, std::function<void(const SpeechReport&)> report,
                const std::atomic<quint64>& latest)
        : folder_(std::move(folder))
        , report_(std::move(report))
        , latest_(latest)
    {
    }

    void begin()
    {
        // This thread only; the sound process, started from it, inherits it.
        setpriority(PRIO_PROCESS, id_t(gettid()), backgroundNiceness);
        voice_ = &EspeakVoice::instance();
        report_({SpeechReport::Kind::Voice, voice_->status() == EspeakVoice::Status::Ready, 0});
        restart_ = new QTimer(this);
        restart_->setSingleShot(true);
        restart_->setInterval(restartMs);
        connect(restart_, &QTimer::timeout, this, &VoiceWorker::startSound);
        startSound();
    }

    void end()
    {
        restart_->stop();
        if (sound_) {
            sound_->disconnect(this);
            sound_->closeWriteChannel();
            if (!sound_->waitForFinished(500))
                sound_->kill();
            sound_->waitForFinished(500);
            delete sound_;
            sound_ = nullptr;
        }
    }

    void say(const QString& text, int wordsPerMinute, quint64 id)
    {
        if (id != latest_.load())
            return;
        const QByteArray samples =
            voice_->synthesize(text, wordsPerMinute, [this, id] { return id != latest_.load(); });
        if (id == latest_.load())
            play(voice_->sampleRate(), samples);
    }

    void tone(quint64 id)
    {
        if (id != latest_.load())
            return;
        const int rate = voice_->sampleRate() > 0 ? voice_->sampleRate() : toneRate;
        play(rate, toneSamples(rate));
    }

private:
    void startSound()
    {
        if (sound_)
            return;
        sound_ = new QProcess(this);
        sound_->setProgram(folder_ + QStringLiteral("/brelo_sound"));
        // Its messages are Qt Multimedia's about a missing server; the
        // program tells the learner itself.
        sound_->setStandardErrorFile(QProcess::nullDevice());
        connect(sound_, &QProcess::readyReadStandardOutput, this, &VoiceWorker::readReports);
        connect(sound_, &QProcess::finished, this, &VoiceWorker::soundEnded);
        connect(sound_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                soundEnded();
        });
        saidAnything_ = false;
        sound_->start(QIODevice::ReadWrite);
    }

    void soundEnded()
    {
        if (!sound_)
            return;
        const bool failedAtStart = !saidAnything_;
        sound_->disconnect(this);
        sound_->deleteLater();
        sound_ = nullptr;
        waiting_.clear();
        setReady(0);
        failedStarts_ = failedAtStart ? failedStarts_ + 1 : 0;
        if (failedStarts_ >= failedStartsAllowed) {
            report_({SpeechReport::Kind::Missing, false, 0});
            return;
        }
        restart_->start();
    }

    void readReports()
    {
        while (sound_ && sound_->canReadLine()) {
            const QByteArray line = sound_->readLine().trimmed();
            saidAnything_ = true;
            if (line == sound::ready) {
                setReady(1);
                if (!waiting_.isEmpty())
                    sound_->write(std::exchange(waiting_, {}));
            } else if (line == sound::noSound) {
                setReady(0);
                waiting_.clear();
            } else if (line.startsWith(sound::started)) {
                report_({SpeechReport::Kind::Started, true, line.mid(sizeof sound::started).toLongLong()});
            }
        }
    }

    void setReady(int ready)
    {
        if (ready == ready_)
            return;
        ready_ = ready;
        report_({SpeechReport::Kind::Sound, ready == 1, 0});
    }

    void play(int sampleRate, const QByteArray& samples)
    {
        if (samples.isEmpty() || ready_ == 0 || !sound_)
            return;
        sound::Command command;
        command.kind = sound::Command::Play;
        command.sampleRate = quint32(sampleRate);
        command.bytes = quint32(samples.size());
        QByteArray frame(reinterpret_cast<const char*>(&command), sizeof command);
        frame += samples;
        // Until the new sound process has said it can be heard, only the
        // latest request waits.
        if (ready_ == 1)
            sound_->write(frame);
        else
            waiting_ = frame;
    }

    QString folder_;
    std::function<void(const SpeechReport&)> report_;
    const std::atomic<quint64>& latest_;
    EspeakVoice* voice_ = nullptr;
    QProcess* sound_ = nullptr;
    QTimer* restart_ = nullptr;
    QByteArray waiting_;
    int ready_ = -1; // -1 not known yet, 0 no sound, 1 ready
    bool saidAnything_ = false;
    int failedStarts_ = 0;
};

SpeakingEngine::SpeakingEngine(const QString& folder, std::function<void(const SpeechReport&)> report)
    : worker_(new VoiceWorker(folder, std::move(report), latest_))
{
    thread_.setObjectName(QStringLiteral("brelo speech"));
    worker_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->begin(); }, Qt::QueuedConnection);
}

SpeakingEngine::~SpeakingEngine()
{
    QMetaObject::invokeMethod(worker_, [worker = worker_] {
        worker->end();
        delete worker;
    }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void SpeakingEngine::say(const QString& text, int wordsPerMinute)
{
    const quint64 id = ++latest_;
    QMetaObject::invokeMethod(worker_, [worker = worker_, text, wordsPerMinute, id] {
        worker->say(text, wordsPerMinute, id);
    }, Qt::QueuedConnection);
}

void SpeakingEngine::tone()
{
    const quint64 id = ++latest_;
    QMetaObject::invokeMethod(worker_, [worker = worker_, id] { worker->tone(id); }, Qt::QueuedConnection);
}

} // namespace brelo::speech
