// Renders the program's windows in their main states to PNG files, headless.
// Usage: brelo_screenshots [output folder]   (default: screenshots)

#include "tests/support.h"

#include <QDir>

using namespace brelo;

namespace {

QString folder;

void save(QWidget* window, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window || !window->grab().save(path))
        qWarning("could not save %s", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    test::Run run(7);
    Program& program = run.program;
    program.start();
    save(program.sobre(), QStringLiteral("sobre-splash"));
    program.sobre()->onTimer1();
    save(program.alap(), QStringLiteral("alap"));
    program.alap()->showAbout();
    save(program.sobre(), QStringLiteral("sobre-about"));
    program.sobre()->close();

    for (int code = 1; code <= 5; ++code) {
        program.openExercise(program.alap(), code);
        B09d1* drill = program.b09d1();
        save(drill, QStringLiteral("b09d1-%1-ready").arg(code));
        drill->startClicked();
        for (int i = 0; i < 5; ++i) {
            test::child<QLineEdit>(drill, "Text1")->setText(program.wordFormState().expectedAnswer);
            drill->nextClicked();
        }
        save(drill, QStringLiteral("b09d1-%1-running").arg(code));
        drill->charClicked();
        save(drill, QStringLiteral("b09d1-%1-chart").arg(code));
        drill->exitClicked();
    }

    program.openExercise(program.alap(), 6, Alap::exercise4Heading());
    B09d4* story = program.b09d4();
    save(story, QStringLiteral("b09d4-ready"));
    story->startClicked();
    for (int i = 0; i < 5; ++i) {
        test::child<QLineEdit>(story, "Text1")->setText(program.rewriteState().answerList.value(i));
        story->nextClicked();
    }
    save(story, QStringLiteral("b09d4-running"));
    story->charClicked();
    save(story, QStringLiteral("b09d4-chart"));
    return 0;
}
