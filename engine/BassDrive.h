// The voice's drive stage.
#pragma once

namespace vesk
{
class BassDrive
{
public:
    // Plain per-block copy of the drive parameters.
    struct Settings
    {
        bool on = false;
        int type = 0; // 0 Soft, 1 Tube, 2 Hard, 3 Fold, 4 Fuzz, 5 Even
        float drive = 12.0f;
        float bias = 0.0f;
        float tone = 0.0f;
        float lowKeep = 0.0f;
        float mix = 1.0f;
        float outGain = 0.0f;
    };
};
} // namespace vesk
