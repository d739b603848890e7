// toolkit/updates/PriorityMutex.h — a recursive mutex with priority inheritance, for locks that the message
// thread may wait on while a low-priority worker holds them.
#pragma once

#include <pthread.h>

namespace tolmar::updates
{
/** Meets the standard Lockable requirements, so std::lock_guard and std::unique_lock take it. Where the
    system has no priority inheritance it is a plain recursive mutex. */
class PriorityMutex
{
public:
    PriorityMutex() noexcept
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init (&attributes);
        pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
        if (pthread_mutex_init (&mutex, &attributes) != 0)
        {
            pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
            pthread_mutex_init (&mutex, &attributes);
        }
        pthread_mutexattr_destroy (&attributes);
    }

    ~PriorityMutex() { pthread_mutex_destroy (&mutex); }

    void lock() noexcept { pthread_mutex_lock (&mutex); }
    void unlock() noexcept { pthread_mutex_unlock (&mutex); }
    bool try_lock() noexcept { return pthread_mutex_trylock (&mutex) == 0; }

    PriorityMutex (const PriorityMutex&) = delete;
    PriorityMutex& operator= (const PriorityMutex&) = delete;

private:
    pthread_mutex_t mutex;
};
} // namespace tolmar::updates
