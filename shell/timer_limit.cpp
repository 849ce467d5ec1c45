/*
 * Supplies TimerTable's default limit, with which Acquire skips its count check.
 */
#include "shell/timer_table.h"

namespace mj {

int SystemTimerLimit() { return NoTimerLimit; }

} // namespace mj
