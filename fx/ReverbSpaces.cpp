// Values of the eight reverb spaces.
#include "fx/ReverbSpaces.h"

namespace corra::dsp
{
// clang-format off
const std::array<SpaceTuning, 8> spaceTunings { {
    // lineMs, allpassMs, modMode, modRateHz, modDepth, erSpreadMs, erOffsetMs, erGainPower, seed
    { { 83.0f, 101.0f, 127.0f, 149.0f, 173.0f, 199.0f, 227.0f, 251.0f },
      { 13.1f, 16.7f, 19.3f, 22.9f, 25.7f, 28.1f, 30.1f, 31.9f },       0, 0.5f,  7.0f,  80.0f, 12.0f, 1.4f, 0xA11CE501u },
    { { 43.0f, 53.0f, 67.0f, 79.0f, 94.0f, 109.0f, 127.0f, 141.0f },
      { 9.2f, 11.3f, 13.7f, 15.1f, 17.3f, 19.1f, 20.9f, 21.7f },        1, 0.8f,  5.0f,  50.0f,  8.0f, 1.2f, 0xA11CE502u },
    { { 37.0f, 45.0f, 57.0f, 67.0f, 79.0f, 91.0f, 103.0f, 113.0f },
      { 7.9f, 9.7f, 11.3f, 12.7f, 14.3f, 15.7f, 17.3f, 18.1f },         1, 1.0f,  6.0f,  25.0f,  3.0f, 1.0f, 0xA11CE503u },
    { { 23.0f, 31.0f, 41.0f, 53.0f, 61.0f, 73.0f, 83.0f, 97.0f },
      { 6.1f, 7.3f, 8.9f, 10.1f, 11.3f, 12.7f, 13.9f, 14.9f },          0, 0.7f,  4.0f,  40.0f,  5.0f, 1.1f, 0xA11CE504u },
    { { 11.0f, 15.0f, 19.0f, 24.0f, 29.0f, 34.0f, 40.0f, 47.0f },
      { 3.1f, 4.3f, 5.3f, 6.1f, 7.1f, 7.9f, 8.9f, 9.7f },               1, 1.2f,  3.0f,  35.0f,  2.0f, 0.9f, 0xA11CE505u },
    { { 127.0f, 157.0f, 191.0f, 229.0f, 263.0f, 293.0f, 331.0f, 373.0f },
      { 17.3f, 21.1f, 25.7f, 29.3f, 33.1f, 36.7f, 39.1f, 41.3f },       0, 0.3f,  8.0f, 120.0f, 25.0f, 1.6f, 0xA11CE506u },
    { { 29.0f, 37.0f, 47.0f, 59.0f, 71.0f, 83.0f, 89.0f, 101.0f },
      { 6.7f, 8.3f, 9.7f, 11.3f, 12.9f, 14.3f, 15.7f, 16.3f },          0, 0.7f,  4.0f,  45.0f,  4.0f, 1.1f, 0xA11CE507u },
    { { 89.0f, 109.0f, 131.0f, 157.0f, 181.0f, 205.0f, 233.0f, 263.0f },
      { 13.7f, 17.1f, 20.3f, 23.9f, 26.9f, 29.3f, 31.7f, 33.7f },       0, 0.45f, 7.5f,  90.0f, 14.0f, 1.4f, 0xA11CE508u },
} };
// clang-format on
} // namespace corra::dsp
