// Allocation counting: the global operator new and delete of the test executables count while a
// guard is active on the calling thread.
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
// Each thread has its own flag and counters, so allocations made on other threads never reach a
// guard's counts.
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocationCount;
    // A zero-byte request asks malloc for one byte, so a zero-size new gets a distinct pointer
    // rather than a possible null that would throw.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationCount;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a whole multiple of the alignment: 10 bytes at alignment
    // 64 become (10 + 63) / 64 * 64 = 64.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting a null pointer is not counted as a free.
    if (p == nullptr)
        return;
    if (counting)
        ++freeCount;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms count just as the throwing ones do and turn bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Every delete form ignores size and alignment and frees with std::free, which releases both
// malloc and aligned_alloc blocks.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace vesk::test
{
// Keeps the thread's earlier state and counts, so a nested guard measures from its own start and
// its destructor restores the outer guard's counting.
AllocationGuard::AllocationGuard()
    : wasActive (counting)
    , allocationsAtStart (allocationCount)
    , freesAtStart (freeCount)
{
    counting = true;
}

AllocationGuard::~AllocationGuard() { counting = wasActive; }

// Counts since construction, including those made while a nested guard was alive.
std::size_t AllocationGuard::allocations() const noexcept { return allocationCount - allocationsAtStart; }
std::size_t AllocationGuard::frees() const noexcept { return freeCount - freesAtStart; }
} // namespace vesk::test
