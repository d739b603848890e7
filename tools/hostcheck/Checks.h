// The host check's checks, one per way the instrument meets a host or a user. Each returns the exit status.
#pragma once

#include "tools/hostcheck/WindowPictures.h"

#include <juce_core/juce_core.h>

namespace vesk::hostcheck
{
/** Loads the built VST3 or LV2 binary as a host does (that very file, whatever is installed elsewhere): an
    instrument with all its parameters, its artwork found in its bundle, a note rendered. */
int checkPlugin (const juce::String& formatName, const juce::File& bundle, const juce::String& lv2Uri);

/** The Standalone program as a user starts it: every page reached by a click on the page rail, and the library by
    its key, each shown in the window as the editor paints it in memory. */
int checkStandalone (const juce::File& program, const PictureFolder& pictures);

/** The VST3 editor as a host opens it, at its first paint, after the host moves a parameter and after a click on
    the page rail. */
int checkVst3Editor (const juce::File& bundle, const PictureFolder& pictures);

/** The LV2 editor in Debian's jalv.gtk3 host on a JACK server of its own, at its first paint and after a click on
    the page rail. */
int checkLv2Editor (const juce::File& bundle, const juce::String& uri, const PictureFolder& pictures);

/** The binary inside a bundle of this format, which a host loads. */
juce::File binaryIn (const juce::File& bundle, const juce::String& formatName);

/** Fails unless the only file of that name process `pid` (0: this one) has mapped is `expected`; says which it is. */
int expectLoaded (pid_t pid, const juce::File& expected, const juce::String& what);
} // namespace vesk::hostcheck
