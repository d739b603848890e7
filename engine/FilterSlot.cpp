// Filter slot (pass-through until the filter models land).
#include "engine/FilterSlot.h"

namespace vesk
{
void FilterSlot::prepare() { reset (0); }

void FilterSlot::reset (std::uint64_t) noexcept {}

void FilterSlot::update (const Settings&, double, double, double) noexcept {}

void FilterSlot::processBlock (float*, float*, int, const Settings&) noexcept {}
} // namespace vesk
