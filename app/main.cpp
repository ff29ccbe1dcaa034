#include "app/desktop.h"
#include "app/feedback.h"
#include "app/program.h"
#include "app/randomsource.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    brelo::choosePlatform();
    QApplication application(argc, argv);
    brelo::setDesktopIdentity();

    brelo::BoxFeedback feedback;
    brelo::RandomSource random;
    brelo::Program program(feedback, random);
    brelo::startProgram(program);
    return QApplication::exec();
}
