// The three one-frame band-limited tables of the analog oscillator model and the sub oscillator.
#pragma once

#include "sources/Wavetable.h"

namespace vesk
{
struct AnalogTables
{
    Wavetable saw, triangle, sine;

    /** Builds the tables once; later calls keep them. Message thread (engine prepare). */
    void build();
    bool isBuilt() const noexcept { return saw.frameCount > 0; }

    /** The process's one built set, made on the first call (thread-safe, a few tens of milliseconds) and
        never changed afterwards, so every engine and thread reads it without locks. Its saw is the Init Saw. */
    static const AnalogTables& shared();
};
} // namespace vesk
