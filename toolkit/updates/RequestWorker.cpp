// toolkit/updates/RequestWorker.cpp — naming the update worker's thread per platform.
#include "toolkit/updates/RequestWorker.h"

// On macOS this also declares the quality-of-service calls.
#include <pthread.h>

namespace tolmar::updates
{
void RequestWorker::nameCallingThread (const juce::String& threadName)
{
#if JUCE_MAC
    pthread_setname_np (threadName.toRawUTF8());
    pthread_set_qos_class_self_np (QOS_CLASS_UTILITY, 0);
#else
    // Linux refuses names longer than 15 bytes (plus the end mark) outright, so cut, on a character boundary.
    constexpr std::size_t maxBytes = 15;
    auto cut = threadName;
    while (cut.getNumBytesAsUTF8() > maxBytes)
        cut = cut.dropLastCharacters (1);
    pthread_setname_np (pthread_self(), cut.toRawUTF8());
#endif
}
} // namespace tolmar::updates
