#pragma once

namespace brelo {

class Program;

// Program start, shared by main and by the start-up benchmark so that the
// two cannot drift apart: the splash window comes first and nothing of the
// program runs before it loads.
void startProgram(Program& program);

} // namespace brelo
