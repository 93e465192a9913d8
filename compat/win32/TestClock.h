// The virtual clock, a test hook: while KORVAN_TEST_CLOCK holds a step in seconds, the performance counter
// stands still between Presents and moves exactly that step at each one, so that a run sees the same times
// however fast the machine draws. Read only inside compat/.
#pragma once

#include <cstdint>

namespace compat
{
// Moves the virtual clock one step (nothing when it is off). Called by Present.
void AdvanceTestClock();
// Whether the virtual clock runs; seconds it has moved since its first reading.
bool TestClockElapsed(double& seconds);
// Reads KORVAN_TEST_CLOCK again at the next use (for tests of the hook).
void ResetTestClock();
} // namespace compat
