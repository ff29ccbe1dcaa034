/*
 * Turns requests from standard input into sound and reports on standard output what becomes of
 * them. The event loop's thread parses a request, opens a playback and, for text, queues the
 * synthesis on the voice's thread, which feeds samples straight to the player. latest_ links the
 * two threads: the voice compares its id with it before and during the work, so changing it ends
 * stale speech. One timer drops a request that starts too late, another ends the process when the
 * voice stalls.
 */
#include "speech/soundprocess.h"

#include "speech/espeakvoice.h"
#include "speech/soundprotocol.h"
#include "speech/tone.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brelo::speech {

namespace {

// A voice that hands over no samples for this long is taken as stuck.
constexpr int voiceStuckMs = 3000;
constexpr int voiceWatchMs = 500;
// The tone's rate, and the voice's until it has said its own (eSpeak NG's
// voices all make 22050 samples a second).
constexpr int toneRate = 22050;

// Connecting has no word in the protocol and gives an empty result, which soundChanged() takes as
// nothing to report.
QByteArray soundWord(SoundPlayer::State state)
{
    switch (state) {
    case SoundPlayer::State::Connecting:
        break;
    case SoundPlayer::State::Ready:
        return sound::ready;
    case SoundPlayer::State::NoServer:
        return sound::noServer;
    case SoundPlayer::State::Stalled:
        return sound::stalled;
    case SoundPlayer::State::NoDevice:
        return sound::noDevice;
    }
    return {};
}

} // namespace

SoundProcess::SoundProcess(bool withVoice, QObject* parent)
    : QObject(parent)
    , voiceSide_(new QObject)
    , withVoice_(withVoice)
    , startDeadline_(new QTimer(this))
    , voiceWatch_(new QTimer(this))
{
    // Which voice data this process uses, before anything of it is read: if
    // reading it ends the process, the program knows which data did.
    report(QByteArray(sound::hello) + ' ' + (withVoice ? EspeakVoice::dataFingerprint() : QByteArray("-")));

    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, &SoundProcess::readRequests);

    startDeadline_->setSingleShot(true);
    connect(startDeadline_, &QTimer::timeout, this, &SoundProcess::dropLate);
    voiceWatch_->setInterval(voiceWatchMs);
    connect(voiceWatch_, &QTimer::timeout, this, &SoundProcess::watchVoice);

    connect(&player_, &SoundPlayer::stateChanged, this, &SoundProcess::soundChanged);
    connect(&player_, &SoundPlayer::playing, this, &SoundProcess::played);
    player_.start();

    if (withVoice_) {
        voiceThread_.setObjectName(QStringLiteral("brelo voice"));
        voiceSide_->moveToThread(&voiceThread_);
        voiceThread_.start();
        // Marked busy before the load is queued, so that watchVoice() covers loading too: a load
        // that hangs for over three seconds ends the process like stuck speech.
        voiceBusySinceNs_ = sound::monotonicNs();
        voiceWatch_->start();
        // Queued first on the voice's thread, so each later speak() finds voice_ set. The result
        // returns as another queued call, which keeps voiceStatus_ and voiceRate_ to this object's
        // thread.
        QMetaObject::invokeMethod(voiceSide_, [this] {
            voice_ = &EspeakVoice::instance();
            voiceBusySinceNs_ = 0;
            const int status = int(voice_->status());
            const int rate = voice_->sampleRate();
            QMetaObject::invokeMethod(this, [this, status, rate] { voiceLoaded(status, rate); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }
}

// The process ends with _exit (speech/soundmain.cpp): eSpeak's thread is
// never waited for.
SoundProcess::~SoundProcess() = default;

// Called on this object's thread only, so lines never mix. One write may take just part of the
// line; `done` moves on until all of it is out.
void SoundProcess::report(const QByteArray& line)
{
    const QByteArray written = line + '\n';
    qsizetype done = 0;
    while (done < written.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, written.constData() + done, size_t(written.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(0); // nobody listens any more
        done += n;
    }
}

void SoundProcess::voiceLoaded(int status, int sampleRate)
{
    voiceStatus_ = status;
    if (sampleRate > 0)
        voiceRate_ = sampleRate;
    // Any status other than Ready and Damaged is reported as missing, NoData and NoHungarian
    // alike.
    const auto loaded = EspeakVoice::Status(status);
    report(QByteArray(sound::voice) + ' '
           + (loaded == EspeakVoice::Status::Ready     ? sound::ready
              : loaded == EspeakVoice::Status::Damaged ? sound::damaged
                                                       : sound::missing));
}

void SoundProcess::soundChanged(SoundPlayer::State state)
{
    const QByteArray word = soundWord(state);
    if (!word.isEmpty())
        report(QByteArray(sound::sound) + ' ' + word);
    // What was under way cannot sound now.
    if (state != SoundPlayer::State::Ready && latest_)
        drop(latest_);
}

void SoundProcess::readRequests()
{
    char buffer[16384];
    // Reads until nothing is left, which works only because the constructor made standard input
    // non-blocking: otherwise the last read would hold up this thread's timers and signals.
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            std::_Exit(0); // the program has closed its end: it is ending
        break; // EAGAIN: all read for now
    }
    // An incomplete request stays in pending_ for the next call. With the 24-byte header and 5
    // bytes of text, nothing is handled until 29 bytes are there; a thirtieth already belongs to
    // the next request.
    while (pending_.size() >= qsizetype(sizeof(sound::Request))) {
        sound::Request request;
        std::memcpy(&request, pending_.constData(), sizeof request);
        if (request.bytes > sound::maxTextBytes)
            std::_Exit(3);
        const qsizetype whole = qsizetype(sizeof request) + request.bytes;
        if (pending_.size() < whole)
            return;
        const QByteArray text = pending_.mid(sizeof request, request.bytes);
        pending_.remove(0, whole);
        handle(request, text);
    }
}

void SoundProcess::handle(const sound::Request& request, const QByteArray& text)
{
    // Counted from when the program asked, so time spent waiting in the input counts too: asked
    // 120 ms ago, 380 ms remain.
    const qint64 leftNs = request.madeNs + qint64(sound::startWithinMs) * 1'000'000 - sound::monotonicNs();
    const SoundPlayer::State state = player_.state();
    const bool canSound = state == SoundPlayer::State::Ready || state == SoundPlayer::State::Connecting;
    // While the voice loads, voiceStatus_ is -1 and passes: the text then waits in the voice
    // thread's queue with its deadline running.
    const bool canSay = withVoice_ && voiceStatus_ != int(EspeakVoice::Status::NoData)
        && voiceStatus_ != int(EspeakVoice::Status::NoHungarian) && voiceStatus_ != int(EspeakVoice::Status::Damaged);
    if (latest_)
        drop(latest_);
    if (leftNs <= 0 || !canSound || (request.kind == sound::Request::Say && !canSay)
        || (request.kind != sound::Request::Say && request.kind != sound::Request::Tone)) {
        report(QByteArray(sound::dropped) + ' ' + QByteArray::number(request.id));
        return;
    }
    const quint32 id = request.id;
    latest_ = id;
    // The division cuts off the fraction, so one millisecond is added to keep the timer from
    // firing early: 379.6 ms left gives 380.
    startDeadline_->start(int(leftNs / 1'000'000) + 1);
    if (request.kind == sound::Request::Tone) {
        player_.begin(id, toneRate);
        const QByteArray samples = toneSamples(toneRate);
        player_.add(id, samples.constData(), samples.size(), true);
        return;
    }
    player_.begin(id, voiceRate_);
    const QString words = QString::fromUtf8(text);
    const int rate = int(request.wordsPerMinute);
    QMetaObject::invokeMethod(voiceSide_, [this, id, words, rate] { speak(id, words, rate); },
                              Qt::QueuedConnection);
}

void SoundProcess::speak(quint32 id, const QString& text, int wordsPerMinute)
{
    if (id != latest_)
        return;
    voiceProgressNs_ = sound::monotonicNs();
    voiceBusySinceNs_ = voiceProgressNs_.load();
    // A QTimer must be started on its own thread, and watchVoice() stops this one whenever it
    // finds the voice idle.
    QMetaObject::invokeMethod(voiceWatch_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    const bool whole = voice_->speak(text, wordsPerMinute, [this, id](const char* samples, qsizetype bytes) {
        voiceProgressNs_ = sound::monotonicNs();
        if (id != latest_)
            return false;
        player_.add(id, samples, bytes, false);
        return true;
    });
    if (whole)
        player_.add(id, nullptr, 0, true);
    voiceBusySinceNs_ = 0;
}

void SoundProcess::watchVoice()
{
    const qint64 busySince = voiceBusySinceNs_;
    if (!busySince) {
        voiceWatch_->stop();
        return;
    }
    // The start of the work counts until samples come, then the latest samples do. Busy since
    // second 10 with samples last at 12, the process ends at the first tick past 15.
    const qint64 lastSign = std::max(busySince, voiceProgressNs_.load());
    if (sound::monotonicNs() - lastSign > qint64(voiceStuckMs) * 1'000'000)
        std::_Exit(sound::voiceStuckExit);
}

void SoundProcess::played(quint32 id, qint64 clockNs)
{
    // The signal may concern an utterance already replaced; the timer then belongs to the newer
    // request and must run on.
    if (id == latest_)
        startDeadline_->stop();
    report(QByteArray(sound::started) + ' ' + QByteArray::number(id) + ' ' + QByteArray::number(clockNs));
}

void SoundProcess::dropLate()
{
    // The timer can fire before the playing() signal has been handled, so the player itself is
    // asked whether sound has begun.
    const quint32 id = latest_;
    if (id && !player_.hasStarted(id))
        drop(id);
}

void SoundProcess::drop(quint32 id)
{
    if (player_.hasStarted(id)) {
        // It is sounding: a newer request stops it, nothing is reported.
        player_.drop(id);
        if (latest_ == id)
            latest_ = 0;
        return;
    }
    startDeadline_->stop();
    // Clearing this also halts the synthesis, through the check in speak()'s callback.
    latest_ = 0;
    player_.drop(id);
    report(QByteArray(sound::dropped) + ' ' + QByteArray::number(id));
}

} // namespace brelo::speech
