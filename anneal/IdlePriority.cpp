// The search threads' priority, one platform at a time.
#include "anneal/IdlePriority.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#endif
#if JUCE_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if JUCE_MAC
#include <pthread.h>
#endif
#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace vesk::anneal
{
bool lowerToIdlePriority() noexcept
{
#if JUCE_LINUX || JUCE_BSD
#ifdef SCHED_IDLE
    // The idle class runs only when nothing else of any nice value wants the processor.
    const sched_param none {};
    if (pthread_setschedparam (pthread_self(), SCHED_IDLE, &none) == 0)
        return true;
#endif
#if JUCE_LINUX
    // Where the idle class is refused, the weakest nice value, for this thread alone: Linux takes a thread id here.
    return setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), 19) == 0;
#else
    return false;
#endif
#elif JUCE_MAC
    return pthread_set_qos_class_self_np (QOS_CLASS_BACKGROUND, 0) == 0;
#elif JUCE_WINDOWS
    return SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_IDLE) != 0;
#else
    return false;
#endif
}
} // namespace vesk::anneal
