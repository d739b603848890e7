// Tuning tag: text, menu, file loading and refusals.
#include "ui/frame/TuningTag.h"

#include "processor/VeskAudioProcessor.h"
#include "toolkit/MillisecondCounter.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/TuningFile.h"

namespace vesk::ui
{
namespace
{
// Stays until refresh has a local tuning to describe, because refresh only ever replaces the
// tooltip with a non-empty one.
const char* const defaultTooltip =
    "Tuning\nThe active scale or keyboard map. Click for the tuning items, also in the options menu.";

// Reports through updateHostDisplay that state outside the parameters changed.
void tellHost (VeskAudioProcessor& processor)
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}
} // namespace

TuningTag::TuningTag (VeskAudioProcessor& owner, tessel2::Clock& clockToUse)
    : processor (owner)
    , clock (clockToUse)
{
    setTooltip (defaultTooltip);
    // Plain 12-TET shows nothing, and a click there belongs to the header.
    setInterceptsMouseClicks (false, false);
    // Polling every 250 ms picks up tuning changes made elsewhere and takes a refusal down within
    // about a quarter second of its six seconds.
    startTimer (250);
    refresh();
}

TuningTag::~TuningTag()
{
    // The timer stops before the chooser and other members are destroyed.
    stopTimer();
    chooser.reset();
}

juce::uint32 TuningTag::now() const { return tessel2::ui::millisecondCounter (clock); }

void TuningTag::refresh()
{
    // Priority runs from a live refusal, to an MTS-ESP master, to a local tuning; with none of
    // these the text is empty and nothing shows.
    auto& tuning = processor.engine.tuning;
    juce::String newText;
    bool newShowing = false;
    juce::String newTooltip;
    // A wrapping counter: the message shows while the time left, read as a signed difference, is positive.
    if (message.isNotEmpty() && (juce::int32) (messageUntil - now()) > 0)
    {
        // For example, messageUntil = 100 just after the counter wrapped, with now = 0xFFFFFF00,
        // gives a difference of 356, so the message still shows.
        newText = message;
        newShowing = true;
    }
    else if (tuning.hasMtsMaster())
    {
        newText = "MTS-ESP";
    }
    else if (tuning.published() != nullptr)
    {
        const auto info = tuning.local(); // copied under the tuning's lock
        // The scale name loses its extension, so "meantone.scl" becomes "meantone"; with only a
        // map loaded the line reads "Scale: 12-TET + Map".
        const auto scaleShown =
            info.sclName.isNotEmpty() ? info.sclName.upToLastOccurrenceOf (".", false, false) : juce::String ("12-TET");
        newText = "Scale: " + scaleShown + (info.kbmName.isNotEmpty() ? " + Map" : "");
        newTooltip = "Tuning\n" + (info.sclName.isNotEmpty() ? info.sclName : juce::String ("12-TET")) +
                     (info.kbmName.isNotEmpty() ? " with " + info.kbmName : juce::String()) +
                     (info.description.isNotEmpty() ? " (" + info.description + ")" : juce::String()) +
                     ". The options menu loads or resets it.";
    }
    if (newTooltip.isNotEmpty() && newTooltip != getTooltip())
        setTooltip (newTooltip);
    if (newText == text && newShowing == showingMessage)
        return;
    text = newText;
    showingMessage = newShowing;
    // Clicks are taken only while text shows; an empty tag leaves them to the header.
    setInterceptsMouseClicks (text.isNotEmpty(), false);
    repaint();
}

void TuningTag::timerCallback() { refresh(); }

void TuningTag::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;
    // Sizes follow a 14-pixel design height; a refusal is drawn bright, a tuning in the ice
    // colour.
    const float k = (float) getHeight() / 14.0f;
    g.setColour (showingMessage ? vesk::theme::textHi : vesk::theme::ice);
    g.setFont (vesk::ui::type::regular (11.0f * k));
    g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, true);
}

void TuningTag::mouseUp (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    // A release outside the tag after dragging off, or on an empty tag, opens nothing.
    if (at.x < 0 || at.y < 0 || at.x >= getWidth() || at.y >= getHeight() || text.isEmpty())
        return;
    juce::PopupMenu menu;
    addMenuItems (menu);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void TuningTag::addMenuItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addSectionHeader ("Tuning");
    // The menu and the chooser call back later; the SafePointer turns each callback into nothing
    // once the tag is deleted.
    juce::Component::SafePointer<TuningTag> self (this);
    menu.addItem ("Load scale (.scl)" + juce::String::charToString (0x2026),
                  [self]
                  {
                      if (self != nullptr)
                          self->choose (false);
                  });
    menu.addItem ("Load keyboard map (.kbm)" + juce::String::charToString (0x2026),
                  [self]
                  {
                      if (self != nullptr)
                          self->choose (true);
                  });
    menu.addItem ("Reset tuning to 12-TET", processor.engine.tuning.published() != nullptr, false,
                  [self]
                  {
                      if (self != nullptr)
                          self->resetTuning();
                  });
}

void TuningTag::choose (bool keyboardMap)
{
    // Any open chooser is deleted first. With no launcher set nothing opens, and a cancelled
    // choice, which arrives as an empty File, is ignored.
    chooser.reset();
    const ChooserRequest request { keyboardMap ? "Load a Scala keyboard map" : "Load a Scala scale",
                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                   keyboardMap ? "*.kbm" : "*.scl" };
    juce::Component::SafePointer<TuningTag> self (this);
    if (launchChooser)
        launchChooser (*this, request,
                       [self] (const juce::File& file)
                       {
                           if (self != nullptr && file != juce::File())
                               self->loadFile (file);
                       });
}

void TuningTag::launchFileChooser (TuningTag& tag, const ChooserRequest& request, ChosenFile result)
{
    // The tag owns the chooser, keeping it alive until its asynchronous result arrives.
    tag.chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    tag.chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [result = std::move (result)] (const juce::FileChooser& done)
                              { result (done.getResult()); });
}

void TuningTag::refuse (const juce::String& reason)
{
    message = "Tuning refused: " + reason;
    // The refusal lasts messageMs, 6000 ms on the wrapping counter, and refresh shows it at once.
    messageUntil = now() + messageMs;
    refresh();
}

void TuningTag::loadFile (const juce::File& file)
{
    const auto read = readTuningFile (file);
    if (read.reason.isNotEmpty())
    {
        refuse (read.reason);
        return;
    }
    auto& tuning = processor.engine.tuning;
    // The file replaces only its own half of a copy of the current tuning, so loading a map keeps
    // the scale and the other way round. Any extension other than .kbm counts as a scale.
    auto info = tuning.local(); // copied under the tuning's lock, which setLocal takes itself
    if (file.getFileExtension().equalsIgnoreCase (".kbm"))
    {
        info.kbmText = read.text;
        info.kbmName = file.getFileName();
    }
    else
    {
        info.sclText = read.text;
        info.sclName = file.getFileName();
    }
    juce::String error;
    // A refusal by setLocal shows its error text, and the host is not told.
    if (! tuning.setLocal (info.sclText, info.sclName, info.kbmText, info.kbmName, error))
    {
        refuse (error);
        return;
    }
    // A tuning that loads ends a refusal still showing: the tag shows what now plays.
    message.clear();
    tellHost (processor);
    refresh();
}

void TuningTag::resetTuning()
{
    auto& tuning = processor.engine.tuning;
    if (tuning.published() != nullptr)
    {
        tuning.clearLocal();
        tellHost (processor);
    }
    refresh();
}
} // namespace vesk::ui
