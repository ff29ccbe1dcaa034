/*
 * Keeps a child process running that makes the sound, and turns its reports into findings.
 * Requests go through send() as a binary header followed by the text; reports come back line by
 * line through readReports() to report(), which passes what it learns to setFindings(). One timer,
 * answer_, watches both for the hello and for the answer to the newest request, and its timeout
 * kills the child. ended() then decides from the flags of that run whether to start another after
 * a pause, drop the voice or give up.
 */
#include "speech/speakingengine.h"

#include "speech/soundprotocol.h"

#include <QProcess>
#include <QTimer>

namespace brelo::speech {

namespace {

// After the sound process has ended, a new one is started this much later.
constexpr int restartMs = 1000;
// A sound process that ends this many times in a row before saying hello
// cannot run here.
constexpr int failedStartsAllowed = 3;

qint64 steadyMs()
{
    return sound::monotonicNs() / 1'000'000;
}

} // namespace

// Failures at 0, 20 000 and 59 999 ms with the same data make the third call return true; with the
// third at 60 000 the first is dropped and two remain. Times must not decrease between calls,
// since only the front of the list is checked for age.
bool VoiceFailures::count(const QByteArray& fingerprint, qint64 atMs)
{
    if (fingerprint != fingerprint_) {
        fingerprint_ = fingerprint;
        times_.clear();
    }
    times_.append(atMs);
    while (!times_.isEmpty() && atMs - times_.first() >= withinMs)
        times_.removeFirst();
    return times_.size() >= allowed;
}

SpeakingEngine::SpeakingEngine(const QString& folder, std::function<void(const SpeechFindings&)> changed,
                               std::function<void(qint64)> started)
    : folder_(folder)
    , changed_(std::move(changed))
    , started_(std::move(started))
    , restart_(new QTimer(this))
    , answer_(new QTimer(this))
{
    restart_->setSingleShot(true);
    restart_->setInterval(restartMs);
    connect(restart_, &QTimer::timeout, this, &SpeakingEngine::startProcess);
    answer_->setSingleShot(true);
    answer_->setInterval(sound::answerWithinMs);
    connect(answer_, &QTimer::timeout, this, &SpeakingEngine::notAnswering);
    startProcess();
}

SpeakingEngine::~SpeakingEngine()
{
    if (!process_)
        return;
    // Disconnected first, or the finish seen while waiting below would run ended(), which clears
    // process_ and starts the restart timer.
    process_->disconnect(this);
    // The end of its input ends it.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(500))
        process_->kill();
    process_->waitForFinished(500);
}

void SpeakingEngine::say(const QString& text, int wordsPerMinute)
{
    send(sound::Request::Say, text.toUtf8(), wordsPerMinute);
}

void SpeakingEngine::tone()
{
    send(sound::Request::Tone, {}, 0);
}

void SpeakingEngine::send(quint32 kind, const QByteArray& text, int wordsPerMinute)
{
    if (findings_.part == SpeechFindings::Part::Missing || text.size() > qsizetype(sound::maxTextBytes))
        return;
    if (!process_)
        startProcess();
    // A start that fails at once has already cleared process_ in its error handler.
    if (!process_)
        return;
    sound::Request request;
    request.kind = kind;
    request.id = ++lastId_;
    request.madeNs = sound::monotonicNs();
    request.wordsPerMinute = quint32(wordsPerMinute);
    request.bytes = quint32(text.size());
    process_->write(reinterpret_cast<const char*>(&request), sizeof request);
    process_->write(text);
    awaited_ = request.id;
    // A timer already running is left alone: further requests do not push the deadline back.
    if (!answer_->isActive())
        answer_->start();
}

void SpeakingEngine::startProcess()
{
    restart_->stop();
    if (process_ || findings_.part == SpeechFindings::Part::Missing)
        return;
    process_ = new QProcess(this);
    process_->setProgram(folder_ + QStringLiteral("/brelo_sound"));
    if (!withVoice_)
        process_->setArguments({QString::fromLatin1(sound::noVoiceArgument)});
    // Its messages are the synthesizer's and the sound server library's; the
    // program tells the learner itself.
    process_->setStandardErrorFile(QProcess::nullDevice());
    connect(process_, &QProcess::readyReadStandardOutput, this, &SpeakingEngine::readReports);
    connect(process_, &QProcess::finished, this, &SpeakingEngine::ended);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is followed by finished() and handled in ended(); after a failed start
        // finished() does not come, so the process is let go here.
        if (error != QProcess::FailedToStart)
            return;
        process_->disconnect(this);
        process_->deleteLater();
        process_ = nullptr;
        setFindings({SpeechFindings::Part::Missing, findings_.sound, findings_.voice});
    });
    greeted_ = false;
    endedByUs_ = false;
    process_->start(QIODevice::ReadWrite);
    // It says hello at once, or it does not answer.
    if (process_ && !answer_->isActive())
        answer_->start();
}

void SpeakingEngine::readReports()
{
    while (process_ && process_->canReadLine())
        report(process_->readLine().trimmed());
}

void SpeakingEngine::report(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& kind = words.first();
    const QByteArray what = words.value(1);
    SpeechFindings now = findings_;
    if (kind == sound::hello) {
        greeted_ = true;
        failedStarts_ = 0;
        fingerprint_ = what;
        now.part = SpeechFindings::Part::Working;
        // With a request still awaited the timer runs on, now for that answer.
        if (!awaited_)
            answer_->stop();
    } else if (kind == sound::voice && withVoice_) {
        // Once withVoice_ is off this branch is skipped, so that the Damaged finding stays.
        now.voice = what == sound::ready     ? SpeechFindings::Voice::Ready
                  : what == sound::damaged ? SpeechFindings::Voice::Damaged
                                           : SpeechFindings::Voice::Missing;
    } else if (kind == sound::sound) {
        now.sound = what == sound::ready      ? SpeechFindings::Sound::Ready
                  : what == sound::noDevice ? SpeechFindings::Sound::NoDevice
                  : what == sound::stalled  ? SpeechFindings::Sound::Stalled
                                            : SpeechFindings::Sound::NoServer;
    } else if (kind == sound::started) {
        answered(what.toUInt());
        started_(words.value(2).toLongLong());
    } else if (kind == sound::dropped) {
        answered(what.toUInt());
    }
    setFindings(now);
}

void SpeakingEngine::answered(quint32 id)
{
    // With request 5 awaited, a late answer to 4 changes nothing here; the timer keeps running for
    // 5.
    if (id != awaited_)
        return;
    awaited_ = 0;
    answer_->stop();
}

void SpeakingEngine::notAnswering()
{
    if (!process_)
        return;
    awaited_ = 0;
    setFindings({SpeechFindings::Part::NotAnswering, findings_.sound, findings_.voice});
    // Set before the kill, so that ended() counts this end neither as a failed start nor against
    // the voice.
    endedByUs_ = true;
    process_->kill();
}

void SpeakingEngine::ended()
{
    if (!process_)
        return;
    const bool byUs = endedByUs_;
    const bool greeted = greeted_;
    process_->disconnect(this);
    process_->deleteLater();
    process_ = nullptr;
    awaited_ = 0;
    answer_->stop();
    // Only an unasked end before the hello raises the count: the first and second lead to a
    // restart, the third returns without one.
    if (!greeted && !byUs && ++failedStarts_ >= failedStartsAllowed) {
        setFindings({SpeechFindings::Part::Missing, findings_.sound, findings_.voice});
        return;
    }
    // Whatever ended it (a signal, a voice that made no progress), it was not
    // asked to end: the failure counts against the voice data it used.
    if (greeted && !byUs && withVoice_ && failures_.count(fingerprint_, steadyMs())) {
        // Not set back afterwards: later processes are started with the no-voice argument.
        withVoice_ = false;
        setFindings({findings_.part, findings_.sound, SpeechFindings::Voice::Damaged});
    }
    restart_->start();
}

void SpeakingEngine::setFindings(const SpeechFindings& findings)
{
    if (findings == findings_)
        return;
    // Stored before the call, so that a request made from within changed_ already meets the new
    // findings.
    findings_ = findings;
    changed_(findings_);
}

} // namespace brelo::speech
