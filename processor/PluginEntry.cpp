// The plug-in creation function: every new instance starts on the factory sound "Slow Pour".
#include "presets/FactoryBank.h"
#include "processor/VeskAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new VeskAudioProcessor();
    if (const auto* start = vesk::ui::FactoryBank::findByName ("Slow Pour"))
        processor->applyPresetElement (*start, {});
    else
        processor->loadBlankInit();

    processor->undoManager.clearUndoHistory();
    processor->slotA = processor->parameterTree.copyState().createCopy();
    processor->slotB = processor->parameterTree.copyState().createCopy();
    processor->liveSlotIsA = true;
    processor->undoManager.clearUndoHistory();
    return processor;
}
