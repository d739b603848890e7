// The two factory banks embedded in the plug-in, parsed once per process, and their merged list.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace vesk::ui
{
class FactoryBank
{
public:
    struct Entry
    {
        juce::String name;                         // the element's "presetName", empty when absent
        juce::String tag;                          // the element's "presetTag", empty when absent
        bool mpe = false;                          // "mpe" read as atoi reads it, non-zero
        const juce::XmlElement* element = nullptr; // inside the owning bank's document; not owned
    };

    /** One parsed bank. Embedded banks are taken as they are: no checks, duplicates stay. */
    class Bank
    {
    public:
        /** Parses `size` bytes of UTF-8 text; a null pointer or a first byte of 0 counts as empty text.
            Text that does not parse leaves the document and the entries empty. */
        Bank (const void* data, std::size_t size);

        std::unique_ptr<juce::XmlElement> document;
        std::vector<Entry> entries;

        auto begin() const noexcept { return entries.begin(); }
        auto end() const noexcept { return entries.end(); }
        std::size_t size() const noexcept { return entries.size(); }
        bool empty() const noexcept { return entries.empty(); }
        const Entry& operator[] (std::size_t index) const noexcept { return entries[index]; }
    };

    /** The main bank "factory-bank.xml". Built on first use from any thread; lives until process exit. */
    static const Bank& entries();

    /** The additions bank "factory-additions.xml", likewise. */
    static const Bank& additions();

    /** Main-bank entries, then additions entries, each in document order (built once, likewise). */
    static const std::vector<Entry>& browsable();

    /** The merge behind browsable(): when any additions entry is tagged exactly "Bass", main-bank entries
        tagged exactly "Bass" are listed as "Legacy Bass" (the banks themselves stay as they are). */
    static std::vector<Entry> merge (const Bank& main, const Bank& additionsBank);

    /** The preset element of the first entry named exactly `name`, in the additions bank first, then in
        the main bank; null when neither holds one. */
    static const juce::XmlElement* findByName (const juce::String& name);
};
} // namespace vesk::ui
