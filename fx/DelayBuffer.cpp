// Sizing and clearing of the delay ring.
#include "fx/DelayBuffer.h"

#include <algorithm>

namespace dvq
{
void DelayBuffer::prepare (int minimumLength)
{
    length = 1;
    while (length < minimumLength)
        length *= 2;
    mask = length - 1;
    data.assign ((size_t) length, 0.0f);
    writeIndex = 0;
}

void DelayBuffer::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
    writeIndex = 0;
}
} // namespace dvq
