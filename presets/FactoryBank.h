// The two factory banks embedded in the plug-in, parsed once per process.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vesk::ui
{
class FactoryBank
{
public:
    struct Entry
    {
        juce::String name;                         // the element's "presetName", empty when absent
        const juce::XmlElement* element = nullptr; // owned by the bank, valid for the process's life
    };

    /** The main bank "factory-bank.xml". Thread-safe first use; never fails (unparsable: no entries). */
    static const std::vector<Entry>& entries();

    /** The additions bank "factory-additions.xml", likewise. */
    static const std::vector<Entry>& additions();

    /** The preset element of the first entry named exactly `name`, in the additions bank first, then
        in the main bank; null when neither holds one. Both banks are parsed by the first call. */
    static const juce::XmlElement* findByName (const juce::String& name);

    /** Parses bank text: the "VESKPRESET" children of a "VESKBANK" root, in file order. */
    static FactoryBank parse (const juce::String& text);

    const std::vector<Entry>& bankEntries() const noexcept { return list; }

private:
    std::unique_ptr<juce::XmlElement> document;
    std::vector<Entry> list;
};
} // namespace vesk::ui
