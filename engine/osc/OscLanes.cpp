// Oscillator lanes: the lane width chosen for this processor and the gather offsets of the wide lanes.
#include "engine/osc/OscLanes.h"
#include "engine/osc/SimdAvx2.h"

#include <atomic>

namespace vesk
{
namespace
{
bool processorRunsAvx2() noexcept
{
#if defined(VESK_SIMD_AVX2) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

// Read once at load time; the audio thread only reads the flag.
const bool hasAvx2 = processorRunsAvx2();
std::atomic<bool> wideAllowed { true };
} // namespace

int OscLanes::width() noexcept { return hasAvx2 && wideAllowed.load (std::memory_order_relaxed) ? 8 : 4; }

void OscLanes::allowWide (bool allowed) noexcept { wideAllowed.store (allowed, std::memory_order_relaxed); }

} // namespace vesk
