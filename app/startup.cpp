#include "app/startup.h"

#include "app/alap.h"
#include "app/program.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace brelo {

namespace {

// Well after the splash window's first paint, well before its 800 ms are up.
constexpr int warmUpDelayMs = 200;

// The splash window shows for 800 ms while the program has nothing to do.
// In that time the chooser is made once off screen, drawn into a picture and
// thrown away. The fonts and glyphs it loads stay loaded, so the real
// chooser appears without that wait when the splash window's time is up.
// Nothing of the program's state changes.
void warmUpChooser(Program& program)
{
    if (!program.sobre() || program.alap() || program.hasEnded())
        return;
    Alap chooser(program);
    QPixmap canvas(chooser.size());
    chooser.render(&canvas);
}

} // namespace

void startProgram(Program& program)
{
    program.start();
    QPointer<Program> running = &program;
    QTimer::singleShot(warmUpDelayMs, &program, [running] {
        if (running)
            warmUpChooser(*running);
    });
}

} // namespace brelo
