#include "ui/dialogs/ModalDialogWindow.h"
#include "foundation/CTRVResource.h"
#include "ui/platform/ModalLoop.h"
#include "ui/platform/X11WindowSizeHints.h"

namespace ui
{
namespace
{
/** A dialog window with the native title bar from the start, so the framework's own title bar
    and border never enter its size: the window is exactly its content. */
class ModalDialogWindow : public juce::DialogWindow
{
public:
    ModalDialogWindow (const juce::String& title, juce::Component& content, juce::Component* centreAround)
        : juce::DialogWindow (title, juce::Colours::white, true, false,
                              centreAround != nullptr ? juce::Component::getApproximateScaleFactorForComponent (centreAround) : 1.0f)
    {
        // On the desktop only once sized, so that no window manager ever sees it at another size.
        setUsingNativeTitleBar (true);
        setResizable (false, false);
        setContentNonOwned (&content, true);
        centreAroundComponent (centreAround, getWidth(), getHeight());
        addToDesktop();
    }

    void closeButtonPressed() override { setVisible (false); }

    void paintOverChildren (juce::Graphics& g) override
    {
        juce::DialogWindow::paintOverChildren (g);
        fixedSize.windowPainted (*this);
    }

private:
    FixedWindowSize fixedSize;
};

} // namespace

int runModalDialogTitled (juce::Component& content, const juce::String& title)
{
    int result = 0;
    {
        ModalDialogWindow window (title, content, juce::TopLevelWindow::getActiveTopLevelWindow());
        result = runModalLoop (window);
    }
    repaintWindowsAfterDialog();
    return result;
}

void repaintWindowsAfterDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        juce::TopLevelWindow::getTopLevelWindow (i)->repaint();
}

void endDialog (juce::Component& content, int result)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
    else
        content.exitModalState (result);
}

int runModalDialog (juce::Component& content, const juce::String& titleKey)
{
    return runModalDialogTitled (content, localised (titleKey));
}

} // namespace ui
