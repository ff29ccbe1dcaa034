#include "app/feedback.h"
#include "app/program.h"
#include "app/randomsource.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brelo"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.brelo"));

    brelo::BoxFeedback feedback;
    brelo::RandomSource random;
    brelo::Program program(feedback, random);
    brelo::startProgram(program);
    return QApplication::exec();
}
