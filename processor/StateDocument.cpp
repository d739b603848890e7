// The plug-in state document and the state properties carried into the engine.
#include "presets/LeadingInt.h"
#include "processor/StateText.h"
#include "processor/VeskAudioProcessor.h"
#include "processor/StateXml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using vesk::statetext::firstChildTagged;
using vesk::statetext::flagAttribute;
using vesk::statetext::flagFromVar;

// The framework's wrapper: a little-endian magic number, the byte length of the text, the UTF-8 text.
constexpr std::uint32_t wrapperMagic = 0x21324356;

// The document inside the framework's wrapper, read as the framework reads it (the text ends at the
// header's length, at the end of the data or at a zero byte): the bytes come from a host project or a
// user preset file, so only the state document's own reader sees them. Null, with the reason, when it
// cannot be used.
std::unique_ptr<juce::XmlElement> unwrapDocument (const void* data, int sizeInBytes, juce::String& reason)
{
    reason = "the data is not a wrapped state document";
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != wrapperMagic)
        return nullptr;
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (textLength <= 0)
        return nullptr;
    const auto* text = bytes + 8;
    const auto* end = text + std::min (sizeInBytes - 8, textLength);
    const auto length = (std::size_t) (std::find (text, end, '\0') - text);
    return vesk::statetext::parseDocument (text, length, reason);
}

// The trees of a document hold text only. The framework's tree reader takes an attribute named
// "base64:" + name as binary data of the size the attribute itself declares, so a few bytes could make
// every restore and every later save of the state hold gigabytes; no save writes such an attribute, so
// a restore leaves them out.
void dropBinaryAttributes (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();
        for (int i = element->getNumAttributes(); --i >= 0;)
            if (element->getAttributeName (i).startsWith ("base64:"))
                element->removeAttribute (juce::Identifier (element->getAttributeName (i)));
        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}

// The first child that is an element, not text.
const juce::XmlElement* firstElementOf (const juce::XmlElement& parent)
{
    for (const auto* child : parent.getChildIterator())
        if (! child->isTextElement())
            return child;
    return nullptr;
}

// Stored parameter values are read here once, as numbers. One that is not a finite number would
// reach the parameter as NaN or infinity; it counts as absent, which gives the parameter its default,
// as a preset's unusable value leaves it. Finite values beyond the float range are limited to it, the
// parameter's own range limits them further.
void readParameterValues (juce::ValueTree& parameters)
{
    static const juce::Identifier paramType ("PARAM"), valueId ("value");
    constexpr double floatLimit = std::numeric_limits<float>::max();
    for (auto child : parameters)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueId))
            continue;
        const auto value = vesk::statetext::numberFromText (child.getProperty (valueId).toString());
        if (std::isfinite (value))
            child.setProperty (valueId, std::clamp (value, -floatLimit, floatLimit), nullptr);
        else
            child.removeProperty (valueId, nullptr);
    }
}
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
                const auto value = vesk::ui::leadingInt (pieces[i]);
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
    // A save on another thread than a restore or a preset still sees one whole state.
    const std::scoped_lock lock (stateWriteLock);
    juce::XmlElement root ("VESK");
    root.setAttribute ("stateVersion", "4");
    root.setAttribute ("liveSlotIsA", liveSlotIsA ? "1" : "0");
    if (auto xml = parameterTree.copyState().createXml())
        root.addChildElement (xml.release());
    for (const auto& [tag, slot] : { std::pair { "SLOTA", &slotA }, std::pair { "SLOTB", &slotB } })
        if (slot->isValid())
            if (auto xml = slot->createXml())
                root.createNewChildElement (tag)->addChildElement (xml.release());
    writeSamples (root);
    writeTuning (root);
    copyXmlToBinary (root, destination);
}

void VeskAudioProcessor::writeSamples (juce::XmlElement& root) const
{
    // One hold across the three slots, so the document never mixes two states of the store. The
    // tuning's lock is taken only after this one is released.
    const juce::ScopedLock hold (engine.sampleStore.mutex());
    juce::XmlElement* samples = nullptr;
    for (int slot = 0; slot < vesk::SampleStore::slotCount; ++slot)
    {
        const auto saved = engine.sampleStore.saved (slot);
        const auto& info = saved.info;
        if (info.name.isEmpty())
            continue;
        if (samples == nullptr)
            samples = root.createNewChildElement ("SAMPLES");
        auto* sample = samples->createNewChildElement ("SAMPLE");
        sample->setAttribute ("slot", slot + 1);
        sample->setAttribute ("name", info.name);
        sample->setAttribute ("path", info.path);
        sample->setAttribute ("root", info.root);
        sample->setAttribute ("loopStart", info.loopStart);
        sample->setAttribute ("loopEnd", info.loopEnd);
        if (info.embedded && saved.embeddedText.isNotEmpty())
        {
            sample->setAttribute ("gain", (double) info.gain);
            auto* embedded = sample->createNewChildElement ("EMBEDDED");
            embedded->setAttribute ("format", "flac");
            // The 16 MiB limit on embedded data keeps the count within 32 bits.
            embedded->setAttribute ("bytes", juce::String ((std::uint32_t) saved.embeddedBytes));
            embedded->addTextElement (saved.embeddedText);
        }
    }
}

void VeskAudioProcessor::writeTuning (juce::XmlElement& root) const
{
    // One copy under the tuning's lock: active exactly when one of the two texts is loaded.
    const auto local = engine.tuning.local();
    if (local.sclText.isEmpty() && local.kbmText.isEmpty())
        return;
    auto* tuning = root.createNewChildElement ("TUNING");
    tuning->setAttribute ("sclName", local.sclName);
    tuning->setAttribute ("kbmName", local.kbmName);
    if (local.sclText.isNotEmpty())
        tuning->createNewChildElement ("SCL")->addTextElement (local.sclText);
    if (local.kbmText.isNotEmpty())
        tuning->createNewChildElement ("KBM")->addTextElement (local.kbmText);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes) { restoreState (data, sizeInBytes); }

juce::Result VeskAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Nothing may escape into the host: a document too large to hold in memory changes nothing.
    try
    {
        juce::String reason;
        const auto xml = unwrapDocument (data, sizeInBytes, reason);
        if (xml == nullptr)
            return juce::Result::fail (reason);
        if (! xml->getTagName().equalsIgnoreCase ("VESK"))
            return juce::Result::fail ("the root element is <" + xml->getTagName() + ">, not <VESK>");
        dropBinaryAttributes (*xml);
        juce::ValueTree parameters;
        if (const auto* element = firstChildTagged (*xml, "PARAMETERS"))
        {
            parameters = juce::ValueTree::fromXml (*element);
            readParameterValues (parameters);
        }
        restoreDocument (*xml, parameters);
        return juce::Result::ok();
    }
    catch (...)
    {
        return juce::Result::fail ("the document is too large to hold in memory");
    }
}

void VeskAudioProcessor::restoreDocument (const juce::XmlElement& xml, const juce::ValueTree& parameters)
{
    const std::scoped_lock lock (stateWriteLock);
    // A leading integer; a document without a version is from the first release.
    const auto version =
        xml.hasAttribute ("stateVersion") ? vesk::ui::leadingInt (xml.getStringAttribute ("stateVersion")) : 1;

    if (parameters.isValid())
    {
        parameterTree.replaceState (parameters);
        undoManager.clearUndoHistory();
    }

    liveSlotIsA = flagAttribute (xml, "liveSlotIsA", true);
    for (const auto& [tag, slot] : { std::pair { "SLOTA", &slotA }, std::pair { "SLOTB", &slotB } })
        if (const auto* element = firstChildTagged (xml, tag))
            if (const auto* tree = firstElementOf (*element))
                *slot = juce::ValueTree::fromXml (*tree);

    migrate (version);
    syncSatMixLegacy();
    syncRoutesFromState();
    syncFxOrderFromState();
    syncTablesFromState();
    restoreSamples (xml);
    restoreTuning (xml);
}

void VeskAudioProcessor::restoreSamples (const juce::XmlElement& root)
{
    auto& store = engine.sampleStore;
    std::array<bool, vesk::SampleStore::slotCount> restored {};
    if (const auto* samples = firstChildTagged (root, "SAMPLES"))
        for (const auto* sample : samples->getChildIterator())
        {
            if (! sample->getTagName().equalsIgnoreCase ("SAMPLE"))
                continue;
            // Strict: "2.0", "+2" or " 2x" name no slot; the first element for a slot wins.
            std::int64_t slot = 0;
            if (! vesk::SampleStore::intAttr (*sample, "slot", 1, vesk::SampleStore::slotCount, slot))
                continue;
            const auto index = (int) slot - 1;
            if (restored[(size_t) index])
                continue;
            restored[(size_t) index] = true;
            store.restoreSlot (index, *sample);
        }

    // Slots the document does not name are emptied, so the restored sound has no sample it lacked.
    for (int index = 0; index < vesk::SampleStore::slotCount; ++index)
        if (! restored[(size_t) index] && store.info (index).name.isNotEmpty())
            store.clear (index);
}

void VeskAudioProcessor::restoreTuning (const juce::XmlElement& root)
{
    auto& tuning = engine.tuning;
    const auto* element = firstChildTagged (root, "TUNING");
    if (element == nullptr)
    {
        if (tuning.hasLocal())
            tuning.clearLocal();
        return;
    }
    const auto textOf = [element] (const char* tag)
    {
        const auto* child = firstChildTagged (*element, tag);
        return child != nullptr ? child->getAllSubText() : juce::String();
    };
    juce::String error;
    if (! tuning.setLocal (textOf ("SCL"), element->getStringAttribute ("sclName"), textOf ("KBM"),
                           element->getStringAttribute ("kbmName"), error))
        tuning.clearLocal();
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
