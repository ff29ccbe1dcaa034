#include "speech/soundplayer.h"

#include "speech/soundprotocol.h"

#include <QTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cstring>

namespace brelo::speech {

namespace {

// After the server was not found, it is looked for again this much later.
constexpr int retryMs = 2000;
// While something sounds or the server is being reached, how often it is
// checked that the server still answers.
constexpr int watchMs = 250;
// How much of an utterance the server waits for before it starts to play
// it. How much it keeps ahead is its own choice (two seconds for
// PulseAudio): a stream that asks for less makes a sink that has already
// mixed its silence ahead start the stream only after that silence.
constexpr int startAfterMs = 20;

// The sink that PulseAudio makes when there is no other, which plays nowhere.
const char placeholderSink[] = "auto_null";

constexpr qint64 answerWithinNs = qint64(sound::answerWithinMs) * 1'000'000;

// Locks the mainloop for a scope.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* mainloop)
        : mainloop_(mainloop)
    {
        pa_threaded_mainloop_lock(mainloop_);
    }
    ~Locked() { pa_threaded_mainloop_unlock(mainloop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* mainloop_;
};

} // namespace

// One utterance and the stream that plays it.
struct SoundPlayer::Playback {
    Playback(SoundPlayer* owner, quint32 utterance, int rate)
        : player(owner)
        , id(utterance)
        , sampleRate(rate)
    {
    }

    SoundPlayer* player;
    quint32 id;
    int sampleRate;
    pa_stream* stream = nullptr;
    QByteArray samples;
    qsizetype written = 0;
    bool last = false;     // every sample has been handed over
    bool draining = false; // the last ones are written; waiting for the server to play them
    bool closing = false;  // stopped or played; the stream goes once the server lets it
    qint64 answerDueNs = 0; // the server owes an answer by then (0: it owes none)
};

SoundPlayer::SoundPlayer(QObject* parent)
    : QObject(parent)
    , retry_(new QTimer(this))
    , watch_(new QTimer(this))
{
    retry_->setSingleShot(true);
    retry_->setInterval(retryMs);
    connect(retry_, &QTimer::timeout, this, &SoundPlayer::connectToServer);
    watch_->setInterval(watchMs);
    connect(watch_, &QTimer::timeout, this, &SoundPlayer::watch);
}

SoundPlayer::~SoundPlayer()
{
    if (!mainloop_)
        return;
    {
        const Locked lock(mainloop_);
        dropConnection();
    }
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
}

void SoundPlayer::start()
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_ || pa_threaded_mainloop_start(mainloop_) != 0) {
        setState(State::NoServer);
        return;
    }
    connectToServer();
}

void SoundPlayer::setState(State state)
{
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

// --- the connection -------------------------------------------------------------

void SoundPlayer::connectToServer()
{
    bool connecting = false;
    {
        const Locked lock(mainloop_);
        dropConnection();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Brelo speech");
        if (context_) {
            ++connection_;
            pa_context_set_state_callback(context_, &SoundPlayer::contextChanged, this);
            // A server is never started for the program: that is the desktop's part.
            connecting = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
            // Once stalled, the one new connection waits as long as the server does.
            connectingSinceNs_ = state_ == State::Stalled ? 0 : sound::monotonicNs();
        }
        if (!connecting)
            dropConnection();
    }
    if (!connecting) {
        setState(State::NoServer);
        retry_->start();
        return;
    }
    watch_->start();
}

// With the lock held. Every stream of the connection ends with it.
void SoundPlayer::dropConnection()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    // Streams that were still being made are not told; they go here.
    for (Playback* playback : std::vector<Playback*>(live_))
        forget(playback);
    pa_context_unref(context_);
    context_ = nullptr;
    connected_ = false;
    connectingSinceNs_ = 0;
    querying_ = queryAgain_ = false;
    sinks_ = -1;
}

// On the mainloop's thread.
void SoundPlayer::contextChanged(pa_context* context, void* player)
{
    auto* self = static_cast<SoundPlayer*>(player);
    if (context != self->context_)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        self->connected_ = true;
        self->connectingSinceNs_ = 0;
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t, uint32_t, void* player) {
                static_cast<SoundPlayer*>(player)->querySinks();
            },
            self);
        if (pa_operation* subscribing = pa_context_subscribe(
                context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
                nullptr))
            pa_operation_unref(subscribing);
        self->querySinks();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        const quint64 connection = self->connection_;
        QMetaObject::invokeMethod(self, [self, connection] { self->serverLost(connection); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

void SoundPlayer::serverLost(quint64 connection)
{
    {
        const Locked lock(mainloop_);
        if (connection != connection_)
            return;
        dropConnection();
    }
    setState(State::NoServer);
    retry_->start();
}

// With the lock held: lists the sinks; several changes at once make one
// listing after the one under way.
void SoundPlayer::querySinks()
{
    if (querying_) {
        queryAgain_ = true;
        return;
    }
    pa_operation* listing = pa_context_get_sink_info_list(context_, &SoundPlayer::sinkListed, this);
    if (!listing)
        return;
    pa_operation_unref(listing);
    querying_ = true;
    sinksFound_ = 0;
}

// On the mainloop's thread.
void SoundPlayer::sinkListed(pa_context* context, const pa_sink_info* sink, int last, void* player)
{
    auto* self = static_cast<SoundPlayer*>(player);
    if (context != self->context_)
        return;
    if (last == 0) {
        if (sink && std::strcmp(sink->name, placeholderSink) != 0)
            ++self->sinksFound_;
        return;
    }
    self->querying_ = false;
    if (self->queryAgain_) {
        self->queryAgain_ = false;
        self->querySinks();
        return;
    }
    self->sinks_ = last < 0 ? 0 : self->sinksFound_;
    if (self->sinks_ > 0 && self->current_ && !self->current_->stream)
        self->open(self->current_);
    const State state = self->sinks_ > 0 ? State::Ready : State::NoDevice;
    QMetaObject::invokeMethod(self, [self, state] { self->setState(state); }, Qt::QueuedConnection);
}

// Every watchMs while something is owed by the server.
void SoundPlayer::watch()
{
    bool stalled = false;
    bool owed = false;
    {
        const Locked lock(mainloop_);
        const qint64 now = sound::monotonicNs();
        stalled = overdue(now);
        owed = !live_.empty() || current_ || (context_ && !connected_);
        if (stalled) {
            if (connected_) {
                // What the server owes is given up with the connection; a new
                // one waits for the server.
                dropConnection();
            } else {
                connectingSinceNs_ = 0;
            }
        }
    }
    if (stalled) {
        setState(State::Stalled);
        if (!context_)
            connectToServer();
        return;
    }
    if (!owed)
        watch_->stop();
}

// With the lock held.
bool SoundPlayer::overdue(qint64 nowNs) const
{
    if (connectingSinceNs_ && nowNs - connectingSinceNs_ > answerWithinNs)
        return true;
    return std::any_of(live_.begin(), live_.end(), [nowNs](const Playback* playback) {
        return playback->answerDueNs && nowNs > playback->answerDueNs;
    });
}

// --- utterances ---------------------------------------------------------------

void SoundPlayer::begin(quint32 id, int sampleRate)
{
    {
        const Locked lock(mainloop_);
        if (current_)
            close(current_);
        current_ = new Playback(this, id, sampleRate);
        if (connected_ && sinks_ > 0)
            open(current_);
    }
    watch_->start();
}

void SoundPlayer::add(quint32 id, const char* samples, qsizetype bytes, bool last)
{
    const Locked lock(mainloop_);
    Playback* playback = current_;
    if (!playback || playback->id != id)
        return;
    if (bytes > 0)
        playback->samples.append(samples, bytes);
    playback->last = last;
    writeMore(playback);
}

bool SoundPlayer::hasStarted(quint32 id)
{
    const Locked lock(mainloop_);
    return lastStarted_ == id;
}

void SoundPlayer::drop(quint32 id)
{
    const Locked lock(mainloop_);
    if (current_ && current_->id == id)
        close(current_);
}

// With the lock held: a stream for `playback` on the default output.
void SoundPlayer::open(Playback* playback)
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = uint32_t(playback->sampleRate);
    spec.channels = 1;
    playback->stream = pa_stream_new(context_, "Hungarian speech", &spec, nullptr);
    if (!playback->stream) {
        close(playback);
        return;
    }
    live_.push_back(playback);
    pa_stream_set_state_callback(playback->stream, &SoundPlayer::streamChanged, playback);
    pa_stream_set_write_callback(playback->stream, &SoundPlayer::streamWants, playback);
    pa_stream_set_started_callback(playback->stream, &SoundPlayer::streamStarted, playback);
    const uint32_t bytesPerMs = uint32_t(playback->sampleRate) * 2 / 1000;
    pa_buffer_attr buffer{};
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(-1);
    buffer.prebuf = startAfterMs * bytesPerMs;
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    playback->answerDueNs = sound::monotonicNs() + answerWithinNs;
    if (pa_stream_connect_playback(playback->stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        close(playback);
}

// With the lock held: as much as the server takes now; the end once all is
// written.
void SoundPlayer::writeMore(Playback* playback)
{
    pa_stream* stream = playback->stream;
    if (playback->closing || !stream || pa_stream_get_state(stream) != PA_STREAM_READY || playback->draining)
        return;
    const size_t room = pa_stream_writable_size(stream);
    const qsizetype count = std::min<qsizetype>(qsizetype(room), playback->samples.size() - playback->written);
    if (count > 0 && room != size_t(-1)) {
        pa_stream_write(stream, playback->samples.constData() + playback->written, size_t(count), nullptr, 0,
                        PA_SEEK_RELATIVE);
        playback->written += count;
        // The server now owes the start; once it plays, it asks for more.
        if (playback->player->lastStarted_ != playback->id && !playback->answerDueNs)
            playback->answerDueNs = sound::monotonicNs() + answerWithinNs;
    }
    if (playback->last && playback->written == playback->samples.size()) {
        playback->draining = true;
        const qint64 rest = qint64(playback->samples.size()) * 1'000'000'000 / 2 / playback->sampleRate;
        playback->answerDueNs = sound::monotonicNs() + rest + answerWithinNs;
        if (pa_operation* draining = pa_stream_drain(stream, &SoundPlayer::streamDrained, playback))
            pa_operation_unref(draining);
    }
}

// With the lock held: the stream goes as soon as the server lets it.
void SoundPlayer::close(Playback* playback)
{
    playback->closing = true;
    if (current_ == playback)
        current_ = nullptr;
    if (!playback->stream) {
        forget(playback);
        return;
    }
    // A stream still being made is ended when the server has made it.
    if (pa_stream_get_state(playback->stream) == PA_STREAM_READY)
        pa_stream_disconnect(playback->stream);
}

// With the lock held.
void SoundPlayer::forget(Playback* playback)
{
    if (pa_stream* stream = playback->stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_started_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
    }
    live_.erase(std::remove(live_.begin(), live_.end(), playback), live_.end());
    if (current_ == playback)
        current_ = nullptr;
    delete playback;
}

// On the mainloop's thread.
void SoundPlayer::streamChanged(pa_stream* stream, void* data)
{
    auto* playback = static_cast<Playback*>(data);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        playback->answerDueNs = 0;
        if (playback->closing)
            pa_stream_disconnect(stream);
        else
            playback->player->writeMore(playback);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        playback->player->forget(playback);
        break;
    default:
        break;
    }
}

void SoundPlayer::streamWants(pa_stream*, size_t, void* data)
{
    auto* playback = static_cast<Playback*>(data);
    playback->player->writeMore(playback);
}

void SoundPlayer::streamStarted(pa_stream*, void* data)
{
    auto* playback = static_cast<Playback*>(data);
    SoundPlayer* self = playback->player;
    if (playback->closing || self->lastStarted_ == playback->id)
        return;
    self->lastStarted_ = playback->id;
    if (!playback->draining)
        playback->answerDueNs = 0;
    const quint32 id = playback->id;
    const qint64 at = sound::monotonicNs();
    QMetaObject::invokeMethod(self, [self, id, at] { Q_EMIT self->playing(id, at); }, Qt::QueuedConnection);
}

void SoundPlayer::streamDrained(pa_stream*, int, void* data)
{
    auto* playback = static_cast<Playback*>(data);
    playback->answerDueNs = 0;
    playback->player->close(playback);
}

} // namespace brelo::speech
