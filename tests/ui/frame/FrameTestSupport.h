// The editor's parts around a window frame for the frame's tests: the real processor, the keyboard and the
// tuning tag the editor owns, and the frame, built in the editor's order.
#pragma once

#include "PaintingTestSupport.h"
#include "ui/frame/TuningTag.h"
#include "ui/frame/VeskFrame.h"
#include "ui/frame/VeskKeyboard.h"

namespace vesk::test
{
// The editor's parts around a frame: the processor, the keyboard and the tuning tag the editor owns, and the
// frame, in the editor's order.
struct FrameRig
{
    explicit FrameRig (int width = 1280)
    {
        frame.setBounds (0, 0, width, (int) std::lround (width * 860.0 / 1280.0));
        keyboard.onTypingOctaveChanged = [this]
        {
            frame.octaveCheek.placeChevrons();
            frame.octaveCheek.repaint();
            frame.keyBed.repaint();
        };
    }

    void setWidth (int width) { frame.setSize (width, (int) std::lround (width * 860.0 / 1280.0)); }

    VeskAudioProcessor processor;
    vesk::ui::VeskKeyboard keyboard { processor.keyboardState };
    vesk::ui::TuningTag tuningTag { processor };
    vesk::ui::frame::VeskFrame frame { processor, keyboard, tuningTag };
};

} // namespace vesk::test
