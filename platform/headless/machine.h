// Inside the headless backend: the machines of network play, each on a thread of its own.
#pragma once

namespace headless {
// This thread gets a backend of its own (screen, keys, clock, files channel, chance) until it ends.
void becomeMachine();
double& clock(); // this machine's virtual seconds since its reset
// The clock moved on of itself (a delay, a slow write): the link sends the keep-alives due
// meanwhile, each at its time, and the other machine runs until its clock has caught up, as it
// would have run meanwhile.
void keepLink();
} // namespace headless
