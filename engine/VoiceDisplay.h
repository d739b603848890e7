// Per-voice display records for the editor, handed over through a lock-free triple buffer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vesk
{
struct VoiceDisplay
{
    struct Entry
    {
        std::int32_t displayId = 0;
        std::uint8_t active = 0;
        std::uint8_t displayNote = 0;
        std::uint8_t chordGlided = 0;
        std::uint8_t noteStarted = 0;
        float pitch = 0.0f;
        float originPitch = 0.0f;
        float level = 0.0f;
        float driveChangeDb = 0.0f;
        std::uint8_t unison = 1;
        float unisonDetune = 0.0f;
    };

    std::uint64_t sequence = 0;
    std::int32_t activeCount = 0;
    std::array<Entry, 64> voices {};
};

// Three frames: the writer fills one, readers hold one, the third waits. The shared byte holds the
// spare frame's index plus the value 4 while a frame newer than the readers' is waiting.
class VoiceDisplayBuffer
{
public:
    static constexpr std::uint8_t newFrame = 4;

    /** Audio thread: the frame to fill next. */
    VoiceDisplay& writeFrame() noexcept { return frames[writeIndex]; }

    /** Audio thread: hands the filled frame over and takes the spare one for the next fill. */
    void publish() noexcept
    {
        writeIndex =
            (std::uint8_t) (shared.exchange ((std::uint8_t) (writeIndex | newFrame), std::memory_order_acq_rel) & 3);
    }

    /** Message thread (all readers share the read index): the newest complete frame. */
    const VoiceDisplay& read() noexcept
    {
        if ((shared.load (std::memory_order_relaxed) & newFrame) != 0)
            readIndex = (std::uint8_t) (shared.exchange (readIndex, std::memory_order_acq_rel) & 3);
        return frames[readIndex];
    }

private:
    std::array<VoiceDisplay, 3> frames {};
    std::uint8_t writeIndex = 0;
    std::uint8_t readIndex = 2;
    std::atomic<std::uint8_t> shared { 1 };
};
} // namespace vesk
