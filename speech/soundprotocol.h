#pragma once

#include <QtGlobal>

#include <time.h>

// How the speaking module and its sound process talk. The sound process
// (brelo_sound, beside the module) holds the speech synthesizer and the
// connection to the desktop's sound server, so that whatever goes wrong in
// either (damaged voice data crash the synthesizer) ends that process only;
// the module starts a new one.
//
// Requests go to the sound process's standard input: a header, for Say
// followed by `bytes` bytes of UTF-8 text. A new request stops what is being
// said. A request that has not started to sound `startWithinMs` after the
// program made it is dropped. End of input ends the process.
//
// Reports come from its standard output, one line each:
//   hello FINGERPRINT     first, before the voice is loaded: which voice data
//                         it uses (sizes and times of the files; "-" without
//                         the voice)
//   voice ready|missing|damaged
//   sound ready|noserver|stalled|nodevice
//                         whenever the sound output changes: the server is
//                         there with an output device, is not running, does
//                         not answer within `answerWithinMs`, has no device
//   started ID NS         the server began to play request ID at NS
//                         nanoseconds of the monotonic clock
//   dropped ID            request ID could not start in time and never will
//
// Started with `noVoiceArgument` it loads no voice and only sounds tones.
namespace brelo::speech::sound {

// The system's monotonic clock in nanoseconds, which the program and the
// sound process share: a request carries when it was made, a report when
// the server began to play.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Request {
    enum Kind : quint32 { Say = 1, Tone = 2 };
    quint32 kind = Say;
    quint32 id = 0;
    qint64 madeNs = 0; // when the program asked, on the monotonic clock
    quint32 wordsPerMinute = 0;
    quint32 bytes = 0; // of text after the header (Say only)
};
static_assert(sizeof(Request) == 24);

// A longer text than this is not what the program says.
inline constexpr quint32 maxTextBytes = 64 * 1024;

// A request that cannot start sounding within this is dropped.
inline constexpr int startWithinMs = 500;
// A server or a sound process that does not answer within this is taken
// as not answering.
inline constexpr int answerWithinMs = 2000;

// The exit status of a sound process whose voice stopped making progress.
inline constexpr int voiceStuckExit = 70;

inline constexpr char noVoiceArgument[] = "--no-voice";

inline constexpr char hello[] = "hello";
inline constexpr char voice[] = "voice";
inline constexpr char sound[] = "sound";
inline constexpr char started[] = "started";
inline constexpr char dropped[] = "dropped";

inline constexpr char ready[] = "ready";
inline constexpr char missing[] = "missing";
inline constexpr char damaged[] = "damaged";
inline constexpr char noServer[] = "noserver";
inline constexpr char stalled[] = "stalled";
inline constexpr char noDevice[] = "nodevice";

} // namespace brelo::speech::sound
