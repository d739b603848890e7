// Tuning (placeholder until Scala files land: twelve-tone equal temperament only).
#include "sources/Tuning.h"

namespace vesk
{
Tuning::Tuning() = default;
Tuning::~Tuning() = default;

bool Tuning::setLocal (const juce::String& scaleText, const juce::String&, const juce::String& keyMapText,
                       const juce::String&, juce::String& error)
{
    if (scaleText.isEmpty() && keyMapText.isEmpty())
    {
        clearLocal();
        return true;
    }
    error = ".scl: Scala files are not supported yet.";
    return false;
}

void Tuning::clearLocal() {}
} // namespace vesk
