// The framework's own display connection, for the X resources.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/DesktopScale.h"

namespace ui
{
namespace
{
// Gives 0 for anything but a plain positive decimal, which callers take as unset: "1.5" gives 1.5,
// while "", "-1" and "2x" give 0.
double positive (const juce::String& text)
{
    const auto value = text.trim().getDoubleValue();
    return text.trim().containsOnly ("0123456789.") && value > 0.0 ? value : 0.0;
}
} // namespace

double desktopScale (const juce::String& gdkScale, const juce::String& gdkDpiScale, double xftDpi)
{
    const auto window = positive (gdkScale);
    const auto text = positive (gdkDpiScale);
    // A window scale of 2 wins over any dpi. Without one, 144 dpi gives 1.5, and a text scale of
    // 1.25 makes that 1.875.
    const auto base = window > 0.0 ? window : xftDpi > 0.0 ? xftDpi / 96.0 : 1.0;
    return juce::jlimit (0.5, 4.0, base * (text > 0.0 ? text : 1.0));
}

double xftDpiIn (const juce::String& resources)
{
    // The first matching line decides; its value is trimmed because a tab usually follows the
    // colon.
    for (const auto& line : juce::StringArray::fromLines (resources))
        if (line.trimStart().startsWith ("Xft.dpi:"))
            return juce::jmax (0.0, line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue());

    return 0.0;
}

double currentDesktopScale()
{
    double dpi = 0.0;

    if (auto* system = juce::XWindowSystem::getInstance(); system != nullptr && system->getDisplay() != nullptr)
    {
        auto* display = system->getDisplay();
        auto* x11 = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // True asks only for an atom that already exists, so a server without one gives None and
        // the dpi stays 0.
        const auto atom = x11->xInternAtom (display, "RESOURCE_MANAGER", True);

        if (atom != None)
        {
            // The length is in 32-bit units, so up to 4 MiB are read. The property is released at
            // the end of this block, while the display is still locked.
            juce::XWindowSystemUtilities::GetXProperty property (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), atom, 0,
                                                                 1 << 20, false, XA_STRING);

            if (property.success && property.data != nullptr)
                dpi = xftDpiIn (juce::String::fromUTF8 ((const char*) property.data, (int) property.numItems));
        }
    }

    return desktopScale (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}),
                         juce::SystemStats::getEnvironmentVariable ("GDK_DPI_SCALE", {}), dpi);
}

const juce::Array<int>& zoomSteps()
{
    // Must stay in ascending order: nextZoom searches it from either end, and applyWindowScale
    // takes its first and last as the limits.
    static const juce::Array<int> steps { 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300 };
    return steps;
}

int nextZoom (int percent, int direction)
{
    const auto& steps = zoomSteps();

    if (direction > 0)
    {
        // The percentage need not be a step itself: from 105 this goes up to 110, and the search
        // below goes down to 100.
        for (auto step : steps)
            if (step > percent)
                return step;

        return steps.getLast();
    }

    for (int i = steps.size(); --i >= 0;)
        if (steps[i] < percent)
            return steps[i];

    return steps.getFirst();
}

void applyWindowScale (int zoomPercent)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* main = desktop.getDisplays().getPrimaryDisplay();
    // What the framework found for the display itself (a desktop's integer window scale).
    const auto own = main != nullptr ? main->scale / (double) desktop.getGlobalScaleFactor() : 1.0;
    const auto wanted = currentDesktopScale() * juce::jlimit (zoomSteps().getFirst(), zoomSteps().getLast(), zoomPercent) / 100.0;
    // The framework keeps each window's size on screen through the change and shrinks its own
    // units to match; the windows keep their own size instead and grow on screen.
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, juce::Rectangle<int>>> windows;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            windows.emplace_back (window, window->getBounds());

    // The display's scale is divided out because the framework multiplies it in again: with 2 of
    // its own and 3 wanted, the global factor becomes 1.5.
    desktop.setGlobalScaleFactor ((float) (wanted / juce::jmax (0.1, own)));

    // Grown, a window stays on its screen where it fits.
    for (auto& [window, bounds] : windows)
    {
        // Changing the scale or resizing another window can run code that deletes this one.
        if (window == nullptr)
            continue;

        const auto* display = desktop.getDisplays().getDisplayForRect (bounds);
        // A window too large for the display keeps its saved bounds, as constraining it would
        // shrink it.
        const bool fits = display != nullptr && bounds.getWidth() <= display->userArea.getWidth() && bounds.getHeight() <= display->userArea.getHeight();
        window->setBounds (fits ? bounds.constrainedWithin (display->userArea) : bounds);
    }
}
} // namespace ui
