#include "speech/soundplayer.h"

#include "speech/soundprotocol.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QSocketNotifier>
#include <QTimer>

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brelo::speech {

namespace {

constexpr int retryMs = 2000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The samples of one utterance, read by the sink. The first read is the
// moment the samples go to the sound server.
class Samples : public QIODevice {
public:
    Samples(QByteArray data, std::function<void()> firstRead, QObject* parent)
        : QIODevice(parent)
        , data_(std::move(data))
        , firstRead_(std::move(firstRead))
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return data_.size(); }
    qint64 bytesAvailable() const override { return data_.size() - pos() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(data_.size()) - position_);
        if (count <= 0)
            return 0;
        std::memcpy(data, data_.constData() + position_, size_t(count));
        position_ += count;
        if (firstRead_)
            std::exchange(firstRead_, nullptr)();
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 position_ = 0;
    std::function<void()> firstRead_;
};

} // namespace

// --- ServerWatch ------------------------------------------------------------

ServerWatch::ServerWatch(QObject* parent)
    : QObject(parent)
    , retry_(new QTimer(this))
{
    retry_->setSingleShot(true);
    retry_->setInterval(retryMs);
    connect(retry_, &QTimer::timeout, this, &ServerWatch::attempt);
}

ServerWatch::~ServerWatch()
{
    if (!mainloop_)
        return;
    dropContext();
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
}

void ServerWatch::start()
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_ || pa_threaded_mainloop_start(mainloop_) != 0) {
        Q_EMIT lost();
        return;
    }
    attempt();
}

void ServerWatch::dropContext()
{
    if (!context_)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    pa_threaded_mainloop_unlock(mainloop_);
}

void ServerWatch::attempt()
{
    dropContext();
    pa_threaded_mainloop_lock(mainloop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "brelo sound check");
    bool connecting = context_ != nullptr;
    if (connecting) {
        pa_context_set_state_callback(context_, &ServerWatch::stateChanged, this);
        connecting = pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0;
    }
    pa_threaded_mainloop_unlock(mainloop_);
    if (!connecting)
        failed();
}

// On the mainloop's thread, with its lock held.
void ServerWatch::stateChanged(pa_context* context, void* watch)
{
    auto* self = static_cast<ServerWatch*>(watch);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        QMetaObject::invokeMethod(self, &ServerWatch::reached, Qt::QueuedConnection);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        QMetaObject::invokeMethod(self, &ServerWatch::failed, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

void ServerWatch::failed()
{
    dropContext();
    Q_EMIT lost();
    retry_->start();
}

// --- SoundPlayer -------------------------------------------------------------

SoundPlayer::SoundPlayer(QObject* parent)
    : QObject(parent)
{
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, &SoundPlayer::readCommands);
    connect(&watch_, &ServerWatch::reached, this, &SoundPlayer::serverReached);
    connect(&watch_, &ServerWatch::lost, this, &SoundPlayer::serverLost);
    watch_.start();
}

SoundPlayer::~SoundPlayer()
{
    stop();
}

void SoundPlayer::report(const QByteArray& line)
{
    const QByteArray written = line + '\n';
    qsizetype done = 0;
    while (done < written.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, written.constData() + done, size_t(written.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Nobody listens any more.
            QCoreApplication::exit(0);
            return;
        }
        done += n;
    }
}

void SoundPlayer::readCommands()
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            // The program has closed its end: it is ending.
            input_->setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        break; // EAGAIN: all read for now
    }
    while (pending_.size() >= qsizetype(sizeof(sound::Command))) {
        sound::Command command;
        std::memcpy(&command, pending_.constData(), sizeof command);
        if (command.bytes > sound::maxBytes) {
            QCoreApplication::exit(3);
            return;
        }
        const qsizetype whole = qsizetype(sizeof command) + command.bytes;
        if (pending_.size() < whole)
            return;
        QByteArray samples = pending_.mid(sizeof command, command.bytes);
        pending_.remove(0, whole);
        if (command.kind == sound::Command::Play)
            play(command.sampleRate, std::move(samples));
        else if (command.kind == sound::Command::Stop)
            stop();
    }
}

void SoundPlayer::serverReached()
{
    if (devices_)
        return;
    // The first use of Qt Multimedia: it connects to the server now.
    devices_ = new QMediaDevices(this);
    connect(devices_, &QMediaDevices::audioOutputsChanged, this, &SoundPlayer::checkOutput);
    checkOutput();
}

void SoundPlayer::serverLost()
{
    if (devices_) {
        giveUp();
        return;
    }
    if (ready_ != 0) {
        ready_ = 0;
        report(sound::noSound);
    }
}

void SoundPlayer::checkOutput()
{
    const int now = QMediaDevices::defaultAudioOutput().isNull() ? 0 : 1;
    if (now == ready_)
        return;
    ready_ = now;
    report(now ? sound::ready : sound::noSound);
}

void SoundPlayer::giveUp()
{
    stop();
    ready_ = 0;
    report(sound::noSound);
    QCoreApplication::exit(0);
}

void SoundPlayer::stop()
{
    if (!sink_)
        return;
    QAudioSink* sink = sink_;
    sink_ = nullptr;
    sink->disconnect(this);
    sink->reset();
    sink->stop();
    // Its samples are its child and go with it.
    sink->deleteLater();
}

void SoundPlayer::play(quint32 sampleRate, QByteArray samples)
{
    stop();
    if (ready_ != 1 || sampleRate == 0 || samples.isEmpty())
        return;
    QAudioFormat format;
    format.setSampleRate(int(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    auto* sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
    sink_ = sink;
    auto* source = new Samples(std::move(samples), [this] { report(QByteArray(sound::started) + ' ' + QByteArray::number(monotonicNs())); }, sink);
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        if (state == QAudio::StoppedState && (sink->error() == QAudio::FatalError || sink->error() == QAudio::OpenError))
            giveUp();
    });
    sink->start(source);
    if (sink->error() == QAudio::FatalError || sink->error() == QAudio::OpenError)
        giveUp();
}

} // namespace brelo::speech
