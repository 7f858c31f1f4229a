#pragma once

#include <optional>

namespace ui
{
/** How often the framework looks for parts of the windows to repaint. On Linux every window
    has a timer of its own for this that runs at its display's refresh rate for as long as the
    window exists, whether anything needs painting or not (100 times a second where the display
    reports no rate, as Xvfb does). The timer takes its rate from the displays' description
    whenever the window's bounds are configured; this sets that rate for every display and
    has every window read it again. No value restores the displays' own rates. */
void setWindowRepaintRate (std::optional<int> timesPerSecond);
} // namespace ui
