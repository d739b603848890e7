// Sample store (placeholder until sample loading lands: every slot stays empty).
#include "sources/SampleStore.h"

namespace vesk
{
SampleStore::SampleStore() = default;
SampleStore::~SampleStore() = default;

void SampleStore::clear (int) {}
} // namespace vesk
