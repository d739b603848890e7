// The one switch over every paint shortcut of the toolkit and the editor, so that tests can compare the window's
// pixels with the framework's own drawing of the same paint.
#pragma once

namespace tessel2
{
/** Whether paint shortcuts may be taken: pictures drawn row by row, kept clips, strokes and resampled pictures,
    text drawn from kept pictures, and what lies under opaque covers left unpainted. False has the framework draw
    everything itself (comparisons in tests); each shortcut gives the same pixels either way. Message thread. */
bool& paintShortcutsAllowed() noexcept;
} // namespace tessel2
