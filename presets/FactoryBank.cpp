// Factory banks: parsing of the embedded bank files.
#include "presets/FactoryBank.h"

#include <BinaryData.h>

namespace vesk::ui
{
namespace
{
juce::String resourceText (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}
} // namespace

FactoryBank FactoryBank::parse (const juce::String& text)
{
    FactoryBank bank;
    bank.document = juce::parseXML (text);
    if (bank.document == nullptr || ! bank.document->hasTagNameIgnoringNamespace ("VESKBANK"))
    {
        bank.document.reset();
        return bank;
    }
    for (auto* child : bank.document->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("VESKPRESET"))
            bank.list.push_back ({ child->getStringAttribute ("presetName"), child });
    return bank;
}

const std::vector<FactoryBank::Entry>& FactoryBank::entries()
{
    static const FactoryBank bank = parse (resourceText ("factorybank_xml"));
    return bank.list;
}

const std::vector<FactoryBank::Entry>& FactoryBank::additions()
{
    static const FactoryBank bank = parse (resourceText ("factoryadditions_xml"));
    return bank.list;
}
const juce::XmlElement* FactoryBank::findByName (const juce::String& name)
{
    const auto& additionsBank = additions();
    const auto& mainBank = entries();
    for (const auto* bank : { &additionsBank, &mainBank })
        for (const auto& entry : *bank)
            if (entry.name == name && entry.element != nullptr)
                return entry.element;
    return nullptr;
}
} // namespace vesk::ui
