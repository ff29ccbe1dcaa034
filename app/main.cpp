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
    // After the names are set: they name the folders of the record.
    brelo::Program program(feedback, random, brelo::RecordPlace::standard());
    brelo::startProgram(program);
    return QApplication::exec();
}
