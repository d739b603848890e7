// The scheduling priority of the sound-matching search's threads.
#pragma once

namespace vesk::anneal
{
// Puts the calling thread at the lowest priority the platform gives (on Linux the idle scheduling class, or the
// weakest nice value where that is refused), so that a search never takes time from the host's audio or any
// other work of the machine. Call it from the thread itself; false when the platform refused every step.
bool lowerToIdlePriority() noexcept;
} // namespace vesk::anneal
