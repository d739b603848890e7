// The catalogue of pieces and the contracts file it writes.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
void Catalogue::contract (const juce::String& name, juce::var record)
{
    if (const auto index = contractNames.indexOf (name); index >= 0)
    {
        contractRecords.set (index, std::move (record));
        return;
    }
    contractNames.add (name);
    contractRecords.add (std::move (record));
}

juce::String Catalogue::contractsJson() const
{
    // Written by hand rather than by the framework's writer so that every record sits on one line: the file
    // stays short and a change of one piece shows as a change of one line.
    juce::String text;
    text << "{\n    \"_about\": \"Made by vesk-artgen from tools/artgen/art.json; edit that file, not this one.\",\n"
         << "    \"assets\": {\n";
    for (int i = 0; i < contractNames.size(); ++i)
    {
        text << "        " << juce::JSON::toString (contractNames[i]) << ": "
             << juce::JSON::toString (contractRecords[i], true) << (i + 1 < contractNames.size() ? ",\n" : "\n");
    }
    text << "    }\n}\n";
    return text;
}

ContractRecord::ContractRecord (const juce::String& kind)
    : object (new juce::DynamicObject())
{
    object->setProperty ("kind", kind);
}

ContractRecord& ContractRecord::size (Vec2 size1x) { return array ("size_1x", { size1x.x, size1x.y }); }

ContractRecord& ContractRecord::set (const juce::String& key, const juce::var& value)
{
    object->setProperty (key, value);
    return *this;
}

ContractRecord& ContractRecord::array (const juce::String& key, std::initializer_list<float> values)
{
    juce::Array<juce::var> list;
    for (auto v : values)
        list.add (v == std::floor (v) ? juce::var ((int) v) : juce::var ((double) v));
    return set (key, list);
}
} // namespace vesk::artgen
