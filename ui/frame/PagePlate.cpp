// The page base.
#include "ui/frame/PagePlate.h"

namespace vesk::ui::frame
{
// The callback may hold what the page's subclass owns: it goes before the component base.
PagePlate::~PagePlate() { glassChanged = nullptr; }
} // namespace vesk::ui::frame
