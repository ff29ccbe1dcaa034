// The sound process of the speaking module (speech/soundprotocol.h).

#include "speech/soundplayer.h"

#include <QCoreApplication>

#include <sys/prctl.h>

#include <csignal>

int main(int argc, char* argv[])
{
    // It serves one program and goes when that program goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    brelo::speech::SoundPlayer player;
    return QCoreApplication::exec();
}
