// The one switch over every paint shortcut.
#include "toolkit/PaintShortcuts.h"

namespace tessel2
{
bool& paintShortcutsAllowed() noexcept
{
    static bool allowed = true;
    return allowed;
}
} // namespace tessel2
