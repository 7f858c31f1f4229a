/*
 * Shows a content component in a modal window and returns the number it ends with.
 * runModalDialogTitled builds the window around the content, and the window builds a DialogKeys,
 * which attaches itself to the controls it finds at that moment, so the content needs its size and
 * its controls beforehand. The content ends the run through endDialog, whose result comes back
 * through runModalLoop. Keys reach DialogKeys from the focused button first and then from the
 * window.
 */
#include "ui/dialogs/ModalDialogWindow.h"
#include "foundation/CTRVResource.h"
#include "ui/platform/ModalLoop.h"
#include "ui/platform/X11WindowSizeHints.h"
#include "ui/style/DefaultLookAndFeel.h"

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
        setLookAndFeel (&look);
        setUsingNativeTitleBar (true);
        setResizable (false, false);
        // The caller keeps ownership, so the content must outlive this window. The window takes
        // its size from the content, which is why centring comes after this.
        setContentNonOwned (&content, true);
        centreAroundComponent (centreAround, getWidth(), getHeight());
        // Made before the window goes on the desktop, because focusGained uses keys without a null
        // check.
        keys = std::make_unique<DialogKeys> (*this, content);
        addToDesktop();
    }

    ~ModalDialogWindow() override
    {
        // The key listeners come off while the window is still whole. The look is a member and
        // dies before the base class, so the window must let go of it here.
        keys.reset();
        setLookAndFeel (nullptr);
    }

    // Escape arrives here too, as the constructor asks for it. Hiding a modal component ends its
    // modal state with 0.
    void closeButtonPressed() override { setVisible (false); }

    // The window takes the focus when it appears; a control should have it, or Tab goes nowhere.
    void focusGained (FocusChangeType) override { keys->focusFirstControl(); }

    void paintOverChildren (juce::Graphics& g) override
    {
        juce::DialogWindow::paintOverChildren (g);
        fixedSize.windowPainted (*this);
    }

private:
    x47263_ui::DialogLook look;
    FixedWindowSize fixedSize;
    std::unique_ptr<DialogKeys> keys;
};

const juce::Identifier initialFocusProperty ("initialFocus");

// Depth first, each parent before its own children. The visitor must not add or remove components
// during the walk.
template <typename Visit>
void forEachDescendant (juce::Component& parent, Visit&& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

// The walk goes on after a match, so the null test is what keeps the first one. Since isShowing
// needs the window on screen, this finds nothing before then.
juce::Component* findFirst (juce::Component& content, const std::function<bool (juce::Component&)>& marked)
{
    juce::Component* found = nullptr;
    forEachDescendant (content, [&] (juce::Component& c) {
        if (found == nullptr && marked (c) && c.isShowing() && c.isEnabled())
            found = &c;
    });
    return found;
}

} // namespace

void setInitialFocus (juce::Component& component) { component.getProperties().set (initialFocusProperty, true); }

DialogKeys::DialogKeys (juce::Component& w, juce::Component& c) : window (w), content (c)
{
    window.addKeyListener (this);
    listenedTo.emplace_back (&window);

    forEachDescendant (content, [this] (juce::Component& control) {
        if (! control.getWantsKeyboardFocus())
            return;

        control.setHasFocusOutline (true);

        // An unconsumed key travels up the parents until it reaches the window's listener.
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&control))
            editor->setEscapeAndReturnKeysConsumed (false);

        // Listening on the button itself lets keyPressed see the key before the button does, with
        // the button as its origin.
        if (dynamic_cast<juce::Button*> (&control) != nullptr)
        {
            control.addKeyListener (this);
            listenedTo.emplace_back (&control);
        }
    });
}

DialogKeys::~DialogKeys()
{
    // The content is not owned, so a control may have been deleted already; its safe pointer is
    // then null.
    for (auto& c : listenedTo)
        if (c != nullptr)
            c->removeKeyListener (this);
}

juce::Button* DialogKeys::defaultButton() const
{
    return dynamic_cast<juce::Button*> (findFirst (content, [] (juce::Component& c) {
        auto* button = dynamic_cast<juce::Button*> (&c);
        return button != nullptr && isDefaultButton (*button);
    }));
}

void DialogKeys::focusFirstControl()
{
    // A control without the property yields a void value, which converts to false.
    if (auto* marked = findFirst (content, [] (juce::Component& c) { return (bool) c.getProperties()[initialFocusProperty]; }))
        marked->grabKeyboardFocus();
    else if (auto* button = defaultButton())
        button->grabKeyboardFocus();
    else
        content.grabKeyboardFocus();
}

bool DialogKeys::keyPressed (const juce::KeyPress& key, juce::Component* originating)
{
    auto* button = dynamic_cast<juce::Button*> (originating);

    if (key == juce::KeyPress::spaceKey && button != nullptr)
    {
        button->triggerClick();
        return true;
    }

    // Taken only at the window: a key from a focused button passes here twice, and onEscape would
    // run twice if it returned false.
    if (key == juce::KeyPress::escapeKey && onEscape != nullptr && originating == &window)
        return onEscape();

    if (key != juce::KeyPress::returnKey)
        return false;

    // A focused push button presses itself; a tick box is not pressed by Return.
    if (button != nullptr && ! button->isToggleable())
        return false;

    if (auto* target = defaultButton())
    {
        // The click is posted as a message, so the dialog does not end inside this key callback.
        target->triggerClick();
        return true;
    }

    return false;
}

int runModalDialogTitled (juce::Component& content, const juce::String& title)
{
    // The inner scope destroys the window before the other windows are repainted.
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
    // Without a dialog window around it, the content is taken to be the modal component itself.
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
