// Voice drive (pass-through until the drive curves land).
#include "engine/BassDrive.h"

namespace vesk
{
void BassDrive::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void BassDrive::reset() noexcept {}

void BassDrive::process (float*, float*, int, const Settings&, int) noexcept {}
} // namespace vesk
