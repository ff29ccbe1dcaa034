#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

namespace brelo::speech {

// eSpeak NG's Hungarian voice, synthesising into memory: 16-bit mono
// samples at sampleRate(). eSpeak keeps one state per process, so there is
// one voice per process; it may be used from any thread, one call at a time.
// It lives until the process ends: eSpeak cannot be shut down and started
// again reliably (its shutdown waits for a thread that never ends).
//
// Damaged voice data can crash the synthesizer (a segmentation fault, a
// smashed stack, a division by zero) or make it loop: the program uses the
// voice only in its sound process, never in its own.
class EspeakVoice {
public:
    enum class Status {
        Ready,
        NoData,      // the synthesizer's data is not installed
        NoHungarian, // the data has no Hungarian voice
        Damaged,     // the data is there but cannot be loaded, or the voice gives no sound
    };

    // The voice, made at the first call: it reads the synthesizer's data
    // (from ESPEAK_DATA_PATH/espeak-ng-data where that is set), chooses the
    // Hungarian voice and checks that it makes sound.
    static EspeakVoice& instance();
    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    // Which voice data instance() would read, without reading it: the
    // folder and the size and time of each of the voice's files, hashed into
    // one word. A changed or replaced file changes it.
    static QByteArray dataFingerprint();

    Status status() const { return status_; }
    int sampleRate() const { return sampleRate_; }

    // Synthesises `text` at `wordsPerMinute`, handing the samples to `take`
    // block by block as they are made; gives up once `take` returns false.
    // False when the voice is not ready or `take` gave up.
    bool speak(const QString& text, int wordsPerMinute, const std::function<bool(const char*, qsizetype)>& take);

    // All the samples of `text` at once. Between its blocks the synthesis
    // asks `abandoned` and gives up, returning nothing, once it answers true.
    // Empty when the voice is not ready.
    QByteArray synthesize(const QString& text, int wordsPerMinute, const std::function<bool()>& abandoned = {});

    // The phonemes the voice says for `text`, in IPA, with a tie bar in each
    // affricate (t͡s); words are separated by blanks, where the voice does not
    // join them. Empty when the voice is not ready.
    QString phonemes(const QString& text);

private:
    EspeakVoice();
    Status load();

    std::mutex mutex_;
    Status status_ = Status::NoData;
    int sampleRate_ = 0;
};

} // namespace brelo::speech
