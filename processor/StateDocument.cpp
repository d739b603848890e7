// The plug-in state document and the state properties carried into the engine.
#include "processor/VeskAudioProcessor.h"

namespace
{
bool readFlagProperty (const juce::ValueTree& state, const char* name)
{
    const auto value = state.getProperty (name);
    if (value.isVoid())
        return false;
    if (value.isString())
        return value.toString().trim() == "1" || value.toString().trim().equalsIgnoreCase ("true");
    return (bool) value;
}
} // namespace

void VeskAudioProcessor::syncSatMixLegacy()
{
    const auto& state = parameterTree.state;
    const auto wasEngine10Legacy = engine.engine10Legacy.load();
    engine.satMixLegacy = readFlagProperty (state, "satMixLegacy");
    engine.engineLegacy = readFlagProperty (state, "engineLegacy");
    engine.chordGlideLegacy = readFlagProperty (state, "chordGlideLegacy");
    engine.engine10Legacy = readFlagProperty (state, "engine10Legacy");
    // Six named tables are built differently under this flag.
    if (engine.engine10Legacy.load() != wasEngine10Legacy)
        syncTablesFromState();
}

void VeskAudioProcessor::syncTablesFromState()
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto name = parameterTree.state.getProperty ("osc" + juce::String (n) + "Table").toString();
        engine.setSlotTable (n, name.isEmpty() ? juce::String ("Init Saw") : name);
    }
}

void VeskAudioProcessor::syncFxOrderFromState()
{
    std::array<int, 9> order { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    const auto text = parameterTree.state.getProperty ("fxOrder").toString();
    if (text.isNotEmpty())
    {
        juce::StringArray pieces;
        pieces.addTokens (text, ",", "");
        if (pieces.size() == 9)
        {
            std::array<int, 9> parsed {};
            std::array<bool, 9> seen {};
            bool usable = true;
            for (int i = 0; i < 9 && usable; ++i)
            {
                const auto value = pieces[i].getIntValue();
                usable = value >= 0 && value <= 8 && !seen[(size_t) value];
                if (usable)
                {
                    seen[(size_t) value] = true;
                    parsed[(size_t) i] = value;
                }
            }
            if (usable)
                order = parsed;
        }
    }
    for (size_t i = 0; i < order.size(); ++i)
        engine.fxOrder[i].store (order[i]);
}

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement root ("VESK");
    root.setAttribute ("stateVersion", "4");
    root.setAttribute ("liveSlotIsA", liveSlotIsA ? "1" : "0");
    if (auto xml = parameterTree.copyState().createXml())
        root.addChildElement (xml.release());
    for (const auto& [tag, slot] : { std::pair { "SLOTA", &slotA }, std::pair { "SLOTB", &slotB } })
        if (slot->isValid())
            if (auto xml = slot->createXml())
                root.createNewChildElement (tag)->addChildElement (xml.release());
    copyXmlToBinary (root, destination);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("VESK"))
        return;

    const std::scoped_lock lock (stateWriteLock);
    for (const auto* child : xml->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("PARAMETERS"))
        {
            parameterTree.replaceState (juce::ValueTree::fromXml (*child));
            undoManager.clearUndoHistory();
            break;
        }
    syncSatMixLegacy();
    syncRoutesFromState();
    syncFxOrderFromState();
    syncTablesFromState();
}
