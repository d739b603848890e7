// Fuzz target: the check in front of the shared settings file. It must never fault, and whatever it accepts the
// framework's reader must read as the properties root.
#include "toolkit/SettingsFileCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (! tessel2::ui::detail::isPlainSettingsText (text, size))
        return 0;
    // Read as the properties file reads its file: a byte-order mark is dropped.
    const auto parsed = juce::parseXML (juce::MemoryInputStream (data, size, false).readEntireStreamAsString());
    if (parsed == nullptr || ! parsed->hasTagName ("PROPERTIES"))
        std::abort();
    return 0;
}
