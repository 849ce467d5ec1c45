#include "shell/timer_table.h"

// Linked only into the test builds that show the timer error: the system gives the patrol
// its timer and has none left for the beam. Never shipped.
namespace mj {

int SystemTimerLimit() { return 1; }

} // namespace mj
