// brelo_say TEXT...: says a Hungarian text through the program's speech, as
// the drill windows do, and ends when it has been played; with --slow, at
// the slow rate. Ends with status 0 when the sound was handed to the sound
// server, 1 with the reason on standard error when speech is off. The
// install check runs it beside the installed program, so that it speaks
// through the installed module, sound process and voice.

#include "speech/modulespeech.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList words = QCoreApplication::arguments().mid(1);
    const bool slow = words.removeAll(QStringLiteral("--slow")) > 0;
    if (words.isEmpty()) {
        std::fprintf(stderr, "usage: brelo_say [--slow] TEXT...\n");
        return 64;
    }
    brelo::ModuleSpeech speech;
    int status = 1;
    const QString text = words.join(QLatin1Char(' '));
    QObject::connect(&speech, &brelo::Speech::soundStarted, &application, [&] {
        status = 0;
        // What is handed to the server plays on; the process waits for it,
        // a little longer than the slow voice takes.
        QTimer::singleShot(500 + 120 * int(text.size()), &application, &QCoreApplication::quit);
    });
    QObject::connect(&speech, &brelo::Speech::troubleChanged, &application, [&] {
        if (!speech.canSpeak())
            QCoreApplication::quit();
    });
    speech.prepare();
    // Said at once (the sound process drops it if it cannot start within
    // half a second), or given up after a while. Without a sound server
    // speech is off from the start.
    QTimer::singleShot(0, &application, [&] {
        speech.say(text, slow);
        if (!speech.canSpeak())
            QCoreApplication::quit();
    });
    QTimer::singleShot(15000, &application, &QCoreApplication::quit);
    QCoreApplication::exec();
    if (status != 0 && speech.canSpeak())
        std::fprintf(stderr, "brelo_say: no sound was handed to the sound server\n");
    return status;
}
