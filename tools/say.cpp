// brelo_say TEXT...: says a Hungarian text through the program's speech, as
// the drill windows do, and ends when it has been played; with --slow, at
// the slow rate. Ends with status 0 when the sound was handed to the sound
// server, 1 with the reason on standard error when speech is off. The
// install check runs it beside the installed program, so that it speaks
// through the installed module, sound process and voice; with
// --until-input-ends it ends, once the sound was handed, only when its
// standard input ends: the check listens to the sound server and knows
// when the sound has been played, which on a busy machine can take longer
// than the voice would.

#include "speech/modulespeech.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList words = QCoreApplication::arguments().mid(1);
    const bool slow = words.removeAll(QStringLiteral("--slow")) > 0;
    const bool untilInputEnds = words.removeAll(QStringLiteral("--until-input-ends")) > 0;
    if (words.isEmpty()) {
        std::fprintf(stderr, "usage: brelo_say [--slow] [--until-input-ends] TEXT...\n");
        return 64;
    }
    brelo::ModuleSpeech speech;
    int status = 1;
    const QString text = words.join(QLatin1Char(' '));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
    // Said once the sound process is there, or given up after a while.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &application, &QCoreApplication::quit);
    QObject::connect(&speech, &brelo::Speech::soundStarted, &application, [&] {
        status = 0;
        // What is handed to the server plays on; the process waits for it,
        // a little longer than the slow voice takes, or until it is told.
        if (untilInputEnds) {
            giveUp.stop();
            input.setEnabled(true);
        } else {
            QTimer::singleShot(500 + 120 * int(text.size()), &application, &QCoreApplication::quit);
        }
    });
    QObject::connect(&speech, &brelo::Speech::troubleChanged, &application, [&] {
        if (!speech.canSpeak())
            QCoreApplication::quit();
    });
    speech.prepare();
    QTimer::singleShot(0, &application, [&] { speech.say(text, slow); });
    giveUp.start(15000);
    QCoreApplication::exec();
    if (status != 0 && speech.canSpeak())
        std::fprintf(stderr, "brelo_say: no sound was handed to the sound server\n");
    return status;
}
