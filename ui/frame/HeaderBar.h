// The 48-pixel bar across the top of the window: logo, product word, preset rocker and title, tuning tag,
// Save and Library keys, update notice and Options key.
#pragma once

#include "toolkit/KeptResample.h"
#include "ui/controls/KeptText.h"
#include "ui/frame/HeaderParts.h"
#include "ui/frame/UpdateNotice.h"

namespace vesk::ui
{
class TuningTag;
}

namespace vesk::ui::frame
{
class HeaderBar : public juce::Component
{
public:
    // The tuning tag stays the editor's; the header only places it.
    explicit HeaderBar (juce::Component& tuningTag);
    ~HeaderBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    PresetRocker rocker;
    PresetTitle title;
    HeaderKey saveKey { "Save", HeaderKey::Glyph::text };
    HeaderKey libraryKey { "Library", HeaderKey::Glyph::text };
    HeaderKey optionsKey { "Options", HeaderKey::Glyph::dots };
    UpdateNotice notice;
    juce::Component* tuningTag = nullptr;
    float scale = 1.0f;

private:
    obj::KeptText productWord;
    tessel2::KeptResample logoPicture;
};
} // namespace vesk::ui::frame
