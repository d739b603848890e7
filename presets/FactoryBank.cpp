// Factory banks: parsing of the embedded bank files and the merged factory list.
#include "presets/FactoryBank.h"
#include "presets/LeadingInt.h"
#include "sources/XmlReader.h"

#include <BinaryData.h>

namespace vesk::ui
{
// Does nothing more when given a null pointer, a zero size or a leading NUL byte. In each of these
// cases `document` stays null and `entries` stays empty, the same result as text that fails to
// parse.
FactoryBank::Bank::Bank (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || *static_cast<const char*> (data) == 0)
        return;

    // The embedded banks are read like any bank file, with room for far more presets than they hold.
    static const vesk::xml::Limits limits = []
    {
        vesk::xml::Limits l;
        l.maxBytes = 64 * 1024 * 1024;
        l.maxElements = 1 << 20;
        l.maxAttributes = 1 << 22;
        l.maxTextBytes = l.maxBytes;
        return l;
    }();
    // Only the parsed root is kept. It owns every element that the entries point at, so those
    // pointers stay valid for as long as the Bank lives.
    document = vesk::xml::parse (data, size, limits).root;
    if (document == nullptr)
        return;

    // Only direct children of the root tagged VESKPRESET (in any case) become entries, in document
    // order. Other children and nested elements are ignored, and name and tag are not trimmed.
    for (const auto* child : document->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("VESKPRESET"))
            entries.push_back ({ child->getStringAttribute ("presetName"), child->getStringAttribute ("presetTag"),
                                 leadingInt (child->getStringAttribute ("mpe")) != 0, child });
}

const FactoryBank::Bank& FactoryBank::entries()
{
    // A function-local static: it is initialised once, thread-safely, and is never destroyed
    // before the process exits.
    static const Bank bank (BinaryData::factorybank_xml, (std::size_t) BinaryData::factorybank_xmlSize);
    return bank;
}

const FactoryBank::Bank& FactoryBank::additions()
{
    static const Bank bank (BinaryData::factoryadditions_xml, (std::size_t) BinaryData::factoryadditions_xmlSize);
    return bank;
}

std::vector<FactoryBank::Entry> FactoryBank::merge (const Bank& main, const Bank& additionsBank)
{
    // Checked once, before the loop. For example, additions holding one "Bass" entry turn every
    // main "Bass" entry into "Legacy Bass"; with none, main tags pass through unchanged.
    const auto additionsHoldBasses = std::any_of (additionsBank.begin(), additionsBank.end(),
                                                  [] (const Entry& entry) { return entry.tag == "Bass"; });
    std::vector<Entry> list;
    list.reserve (main.size() + additionsBank.size());
    for (const auto& entry : main)
    {
        // The retag changes only the copy in `list`; the Bank's own entry keeps "Bass".
        list.push_back (entry);
        if (additionsHoldBasses && entry.tag == "Bass")
            list.back().tag = "Legacy Bass";
    }
    // No names are compared, so a name present in both banks appears twice.
    list.insert (list.end(), additionsBank.begin(), additionsBank.end());
    return list;
}

const std::vector<FactoryBank::Entry>& FactoryBank::browsable()
{
    static const std::vector<Entry> list = []
    {
        // Bound first so that the additions bank is built before the main bank. Argument
        // evaluation order in the merge call alone would leave that unspecified.
        const auto& additionsBank = additions();
        return merge (entries(), additionsBank);
    }();
    return list;
}

const juce::XmlElement* FactoryBank::findByName (const juce::String& name)
{
    // The additions bank is searched first, so an additions preset shadows a main-bank preset of
    // the same name.
    for (const auto* bank : { &additions(), &entries() })
        for (const auto& entry : *bank)
            if (entry.name == name && entry.element != nullptr)
                return entry.element;
    return nullptr;
}
} // namespace vesk::ui
