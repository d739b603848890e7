// The plug-in state document and the state properties carried into the engine.
#include "processor/StateText.h"
#include "processor/VeskAudioProcessor.h"

namespace
{
using vesk::statetext::firstChildTagged;
using vesk::statetext::flagAttribute;
using vesk::statetext::flagFromVar;
} // namespace

void VeskAudioProcessor::syncSatMixLegacy()
{
    const auto& state = parameterTree.state;
    const auto wasEngine10Legacy = engine.engine10Legacy.load();
    engine.satMixLegacy = flagFromVar (state.getProperty ("satMixLegacy"), false);
    engine.engineLegacy = flagFromVar (state.getProperty ("engineLegacy"), false);
    engine.chordGlideLegacy = flagFromVar (state.getProperty ("chordGlideLegacy"), false);
    engine.engine10Legacy = flagFromVar (state.getProperty ("engine10Legacy"), false);
    // Six named tables are built differently under this flag.
    if (engine.engine10Legacy.load() != wasEngine10Legacy)
        syncTablesFromState();
}

void VeskAudioProcessor::syncTablesFromState()
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto name = parameterTree.state.getProperty ("osc" + juce::String (n) + "Table").toString();
        // An empty or absent name is the engine's default one-frame saw on every path, so a sound plays
        // the same before and after it is saved and restored.
        engine.setSlotTable (n, name);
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
                usable = value >= 0 && value <= 8 && ! seen[(size_t) value];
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
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("VESK"))
        return;

    const std::scoped_lock lock (stateWriteLock);
    // A leading integer; a document without a version is from the first release.
    const auto version =
        xml->hasAttribute ("stateVersion") ? xml->getStringAttribute ("stateVersion").getIntValue() : 1;

    if (const auto* parameters = firstChildTagged (*xml, "PARAMETERS"))
    {
        parameterTree.replaceState (juce::ValueTree::fromXml (*parameters));
        undoManager.clearUndoHistory();
    }

    liveSlotIsA = flagAttribute (*xml, "liveSlotIsA", true);
    for (const auto& [tag, slot] : { std::pair { "SLOTA", &slotA }, std::pair { "SLOTB", &slotB } })
        if (const auto* element = firstChildTagged (*xml, tag))
            if (const auto* tree = element->getFirstChildElement())
                *slot = juce::ValueTree::fromXml (*tree);

    migrate (version);
    syncSatMixLegacy();
    syncRoutesFromState();
    syncFxOrderFromState();
    syncTablesFromState();
}

void VeskAudioProcessor::migrate (int version)
{
    // Older documents keep the behaviour they were made with through flags on every tree.
    std::vector<const char*> flags;
    if (version <= 1)
        flags.push_back ("satMixLegacy");
    if (version <= 2)
        flags.push_back ("engineLegacy");
    if (version <= 3)
    {
        flags.push_back ("chordGlideLegacy");
        flags.push_back ("engine10Legacy");
    }
    for (auto* tree : { &parameterTree.state, &slotA, &slotB })
        if (tree->isValid())
            for (auto* flag : flags)
                tree->setProperty (flag, true, nullptr);
}
