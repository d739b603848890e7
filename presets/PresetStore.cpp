// User preset store.
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"

namespace vesk::ui
{
namespace
{
const juce::StringArray& soundTypes()
{
    static const juce::StringArray seven { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };
    return seven;
}
} // namespace

void PresetStore::load (VeskAudioProcessor& processor, const juce::File& file)
{
    const auto root = juce::XmlDocument (file).getDocumentElement();
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("VESK"))
        return;

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*root, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    auto state = processor.parameterTree.state;
    state.setProperty ("patchName", file.getFileNameWithoutExtension(), nullptr);
    state.removeProperty ("patchPack", nullptr);
}

std::unique_ptr<juce::XmlElement> PresetStore::presetDocument (VeskAudioProcessor& processor, const juce::String& name,
                                                               const juce::String& type)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (document == nullptr)
        return nullptr;

    for (auto* child : document->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (processor.parameterTree.state.getType().toString()))
        {
            child->removeAttribute ("patchPack");
            break;
        }
    document->setAttribute ("presetName", name);
    document->setAttribute ("presetTag", type);
    if (soundTypes().contains (type))
        document->setAttribute ("presetType", type);
    return document;
}
} // namespace vesk::ui
