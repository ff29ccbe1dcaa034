// The sound process of the speaking module (speech/soundprotocol.h).

#include "speech/soundprocess.h"
#include "speech/soundprotocol.h"

#include <QCoreApplication>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Where the process shares a processor with the program's windows, the
// windows come first. Set before any thread starts, so that all have it.
constexpr int backgroundNiceness = 5;

} // namespace

int main(int argc, char* argv[])
{
    // It serves one program and goes when that program goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    setpriority(PRIO_PROCESS, 0, backgroundNiceness);
    bool withVoice = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], brelo::speech::sound::noVoiceArgument) == 0)
            withVoice = false;
    }
    QCoreApplication application(argc, argv);
    brelo::speech::SoundProcess process(withVoice);
    QCoreApplication::exec();
    // Neither eSpeak's nor the sound server library's threads are waited for.
    std::_Exit(0);
}
