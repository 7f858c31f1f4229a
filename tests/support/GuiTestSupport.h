#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** Finds the modal dialog window on the desktop, if one is showing. */
inline juce::DialogWindow* findDialogWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (window->isCurrentlyModal())
                return window;

    return nullptr;
}

/** Runs an action on the next modal dialog as soon as it shows (from inside its modal loop). */
class WhenDialogShows : private juce::Timer
{
public:
    explicit WhenDialogShows (std::function<void (juce::DialogWindow&)> actionToRun) : action (std::move (actionToRun))
    {
        startTimer (20);
    }

    ~WhenDialogShows() override { stopTimer(); }

    bool hasRun() const noexcept { return ran; }

private:
    void timerCallback() override
    {
        if (auto* window = findDialogWindow())
        {
            stopTimer();
            ran = true;
            action (*window);
        }
    }

    std::function<void (juce::DialogWindow&)> action;
    bool ran = false;
};

/** Keeps a picture of a component in screenshots/ under the working folder, for people to look at. */
inline void saveSnapshot (juce::Component& component, const juce::String& name)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), out);
}

/** Real pointer and key events through the test display's input extension. */
inline bool xdotool (const juce::String& arguments)
{
    juce::ChildProcess process;
    return process.start ("xdotool " + arguments) && process.waitForProcessToFinish (5000) && process.getExitCode() == 0;
}

/** Runs the message loop until a condition holds, giving up after a generous while. */
inline bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 150 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    return condition();
}

template <typename ComponentType>
ComponentType* findChild (juce::Component& root, const juce::String& name)
{
    if (auto* c = dynamic_cast<ComponentType*> (&root); c != nullptr && root.getName() == name)
        return c;

    for (auto* child : root.getChildren())
        if (auto* found = findChild<ComponentType> (*child, name))
            return found;

    return nullptr;
}
} // namespace testing_support
