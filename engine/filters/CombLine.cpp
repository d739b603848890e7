// Comb delay line state.
#include "engine/filters/CombLine.h"

#include <algorithm>

namespace vesk
{
void CombLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.begin() + std::min ((int) buffer.size(), written), 0.0f);
    writeIndex = 0;
    written = 0;
}
} // namespace vesk
