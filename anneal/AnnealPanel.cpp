// The sound-matching panel.
#include "anneal/AnnealPanel.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

namespace vesk::ui
{
// The search's worker: created with the panel, started for a search, stopped and joined with the panel.
class AnnealPanel::Search : public juce::Thread
{
public:
    Search()
        : juce::Thread ("Vesk Anneal")
    {
    }

    ~Search() override { stopThread (4000); }

    void run() override {}
};

AnnealPanel::AnnealPanel (VeskAudioProcessor& owner)
    : processor (owner)
    , search (std::make_unique<Search>())
{
    setTitle ("Anneal");
    setVisible (false);
    juce::ignoreUnused (processor);
}

AnnealPanel::~AnnealPanel() { search.reset(); }

const juce::Thread& AnnealPanel::searchThread() const { return *search; }

void AnnealPanel::paint (juce::Graphics& g)
{
    g.fillAll (theme::ground.withAlpha (0.94f));
    const auto s = (float) getWidth() / 1280.0f;
    g.setColour (theme::textMid);
    g.setFont (type::regular (15.0f * s));
    g.drawText ("Anneal from audio", getLocalBounds(), juce::Justification::centred, false);
}
} // namespace vesk::ui
