// Turns the reverb's six band decay times into the shelf gains of every network line: a damped Gauss-Newton
// fit per line, a stricter fallback when the fit would ring too long, a per-call glide of the applied gains and
// a safety trim that keeps every line's loop gain below 0 dB.
#pragma once

#include "fx/ShelfCascade.h"

#include <array>

namespace corra::dsp
{
class DecayDesign
{
public:
    static constexpr int numLines = 8;
    static constexpr int numBands = 6;

    using Cascade = ShelfCascade<numBands>;
    using Gains = Cascade::Gains;
    using Cascades = std::array<Cascade, numLines>;

    /** What the design needs to know of the lines: lengths in samples at the sample rate. */
    struct Geometry
    {
        std::array<float, numLines> baseLength{};
        std::array<int, numLines> allpassLength{};
        double sampleRate = 48000.0;
    };

    /** Forgets every design: the next update designs all lines at once. Used when a space is loaded. */
    void reset() noexcept;

    /** Once per processing call, audio thread: redesigns where the decay times or the size moved, at most one
        expensive design per call, then glides the applied gains and writes the cascades' coefficients. */
    void update (const std::array<float, numBands>& bandDecaySeconds, float effectiveSize, const Geometry& geometry,
                 Cascades& cascades) noexcept;

    /** Wanted level of every band per pass through a line, in dB. */
    static Gains passLevels (float loopSeconds, const std::array<float, numBands>& bandDecaySeconds) noexcept;

    /** The fit without fallback; exposed so its accuracy can be checked on its own. */
    static Gains quickDesign (const Cascade& cascade, const Gains& wanted) noexcept;
    static Gains fullDesign (const Cascade& cascade, const Gains& wanted) noexcept;

    /** Level in dB of a gain set at the cascade's probe of band j. */
    static double levelAtProbe (const Cascade& cascade, const Gains& gains, int probe) noexcept;

    const Gains& targetGains (int line) const noexcept { return lines[static_cast<size_t> (line)].target; }
    const Gains& appliedGains (int line) const noexcept { return lines[static_cast<size_t> (line)].applied; }
    float trimDb (int line) const noexcept { return lines[static_cast<size_t> (line)].trimDb; }
    bool isPending (int line) const noexcept { return lines[static_cast<size_t> (line)].isPending; }

private:
    struct Line
    {
        Gains target{}, applied{}, lastApplied{};
        float trimDb = 0.0f;
        bool isPending = false, isDeferred = false;
        int countdown = 0; // calls to wait before the next full design
    };

    void commitTrim (Line& line, const Cascade& cascade) const noexcept;

    std::array<Line, numLines> lines{};
    std::array<float, numBands> cachedDecay{};
    float cachedSize = -1.0f;
    bool wasRequested = false;
    int startLine = 0;
};
} // namespace corra::dsp
