#include "app/startup.h"

#include "app/program.h"

namespace brelo {

void startProgram(Program& program)
{
    program.start();
}

} // namespace brelo
