// Fuzz target "settings": the check in front of the shared settings file. It must never fault, and whatever it
// accepts the framework's reader must read as the properties root.
#include "toolkit/SettingsFileCheck.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{
void run (const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (! tessel2::ui::detail::isPlainSettingsText (text, size))
        return;
    // Read as the properties file reads its file: a byte-order mark is dropped.
    const auto parsed = juce::parseXML (juce::MemoryInputStream (data, size, false).readEntireStreamAsString());
    vesk::fuzz::check (parsed != nullptr && parsed->hasTagName ("PROPERTIES"), "accepted text reads as the properties");
}

void writeSeeds (const juce::File& folder)
{
    folder.getChildFile ("settings.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"scale\" "
                          "val=\"1.25\"/>\n  <VALUE name=\"a&amp;b\" val=\"&#10;x\"/>\n</PROPERTIES>\n");
}
} // namespace

namespace vesk::fuzz
{
extern const Target settingsTarget { "settings", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
