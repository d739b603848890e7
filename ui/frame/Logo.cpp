// The embedded logo.
#include "ui/frame/Logo.h"

#include <BinaryData.h>

namespace tolmar
{
juce::Image logo()
{
    // The lambda runs once, on the first call; every later call returns the same decoded image.
    static const juce::Image image = []
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("tolmar_logo_png", size);
        if (data == nullptr || size <= 0)
            return juce::Image();
        juce::PNGImageFormat png;
        juce::MemoryInputStream in (data, (size_t) size, false);
        auto decoded = png.decodeImage (in);
        // A failed decode leaves a null image rather than a partial one; the decoded logo is
        // converted to a software image.
        return decoded.isValid() ? juce::SoftwareImageType().convert (decoded) : juce::Image();
    }();
    return image;
}
} // namespace tolmar
