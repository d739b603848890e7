// The Source page's side of user samples: the Load word's chooser, a file into an oscillator, and Clear.
#include "ui/pages/SourcePage.h"

#include "processor/VeskAudioProcessor.h"

namespace vesk::ui::pages
{
namespace
{
void tellHostStateChanged (VeskAudioProcessor& processor)
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}
} // namespace

void SourcePage::openChooser()
{
    const auto osc = currentOsc();
    const auto title = "Load a sample into Osc " + juce::String (osc + 1);
    chooser = std::make_unique<juce::FileChooser> (title, juce::File(), "*.wav;*.aif;*.aiff;*.flac");
    const juce::WeakReference<SourcePage> self (this);
    // The file goes to the oscillator the chooser's title names, whichever is shown when it is chosen.
    auto done = [self, osc] (const juce::File& result)
    {
        if (self == nullptr || result == juce::File())
            return;
        self->loadSampleInto (osc, result);
    };
    if (launchChooser)
    {
        launchChooser (title, std::move (done));
        return;
    }
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [done] (const juce::FileChooser& finished) { done (finished.getResult()); });
}

void SourcePage::loadSample (const juce::File& file) { loadSampleInto (currentOsc(), file); }

void SourcePage::loadSampleInto (int osc, const juce::File& file)
{
    if (osc < 0 || osc > 2)
        return;
    // The store decodes, encodes and checks the embedding budget; a refused file changes only the slot's
    // status text and leaves its sample playing.
    const auto outcome = processor.engine.sampleStore.importFile (osc, file);
    refused[(size_t) osc] = ! outcome.loaded;
    if (! outcome.loaded)
    {
        repaint();
        return;
    }
    tellHostStateChanged (processor);

    if (auto* parameter = tree().getParameter ("osc" + juce::String (osc + 1) + "Engine"))
    {
        if (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) != 2)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
            parameter->endChangeGesture();
        }
    }
    wave.refresh();
    repaint();
}

void SourcePage::clearSample()
{
    const auto osc = currentOsc();
    auto& store = processor.engine.sampleStore;
    const auto hadName = store.info (osc).name.isNotEmpty();
    store.clear (osc);
    refused[(size_t) osc] = false;
    if (hadName)
        tellHostStateChanged (processor);
    wave.refresh();
    repaint();
}

juce::String SourcePage::statusText (int osc) const { return processor.engine.sampleStore.info (osc).status; }
} // namespace vesk::ui::pages
