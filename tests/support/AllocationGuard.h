// Counts heap allocations and frees made by the current thread while a guard is alive, so a test can
// prove that an audio callback neither allocates nor frees.
#pragma once

#include <cstddef>

namespace vesk::test
{
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;
    bool clean() const noexcept { return allocations() == 0 && frees() == 0; }

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

private:
    bool wasActive;
    std::size_t allocationsAtStart, freesAtStart;
};
} // namespace vesk::test
