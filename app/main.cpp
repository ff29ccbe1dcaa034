#include "app/program.h"
#include "app/startup.h"
#include "kit/desktop.h"
#include "kit/feedback.h"
#include "kit/randomsource.h"
#include "speech/speech.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    brelo::choosePlatform();
    QApplication application(argc, argv);
    brelo::setDesktopIdentity();

    brelo::BoxFeedback feedback;
    brelo::RandomSource random;
    // After the names are set: they name the folders of the record.
    brelo::Program program(feedback, random, brelo::RecordPlace::standard());
    feedback.setToneSource(&program.speech());
    brelo::startProgram(program);
    return QApplication::exec();
}
