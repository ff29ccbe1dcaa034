#pragma once

#include <QtGlobal>

// How the speaking module and its sound process talk. The sound process
// (brelo_sound, beside the module) plays what it is sent through Qt
// Multimedia's QAudioSink on the desktop's sound server. It is a process of
// its own because Qt's connection to the sound server, once lost or never
// made, is not made again in the same process: a new sound process, started
// when the old one has ended, finds the server when it is back.
//
// Commands go to the sound process's standard input: a header, for Play
// followed by `bytes` bytes of 16-bit mono samples in the machine's byte
// order. A new Play stops what is playing. End of input ends the process.
//
// Reports come from its standard output, one line each:
//   ready             sound can be heard
//   nosound           there is no sound server or no output device; after
//                     losing the server the process ends
//   started NS        the first samples of the latest Play were handed to
//                     the sound server at NS nanoseconds of the monotonic clock
namespace brelo::speech::sound {

struct Command {
    enum Kind : quint32 { Play = 1, Stop = 2 };
    quint32 kind = Play;
    quint32 sampleRate = 0;
    quint32 bytes = 0; // of samples after the header (Play only)
};
static_assert(sizeof(Command) == 12);

// A longer utterance than this is not what the program says.
inline constexpr quint32 maxBytes = 32u * 1024 * 1024;

inline constexpr char ready[] = "ready";
inline constexpr char noSound[] = "nosound";
inline constexpr char started[] = "started";

} // namespace brelo::speech::sound
