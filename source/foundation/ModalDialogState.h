#pragma once

#include "foundation/AsyncNotifier.h"
#include <functional>
#include <juce_events/juce_events.h>

namespace ui
{
class ModalDialogStateObserver
{
public:
    virtual ~ModalDialogStateObserver() = default;
    virtual void modalDialogStateChanged() = 0;
};

/** Whether a modal dialog or file chooser is open. Callers bracket each dialog with
    beginModalDialog and endModalDialog, passing back what begin returned, so only the
    outermost dialog clears the flag. */
class ModalDialogState : public AsyncNotifier<ModalDialogState, ModalDialogStateObserver>
{
public:
    bool isModalDialogOpen() const noexcept { return modalDialogOpen; }

    /** Returns whether a modal dialog was already open. */
    bool beginModalDialog()
    {
        if (modalDialogOpen)
            return true;

        modalDialogOpen = true;
        triggerAsyncUpdate();
        return false;
    }

    void endModalDialog (bool wasAlreadyOpen)
    {
        if (wasAlreadyOpen)
            return;

        modalDialogOpen = false;
        triggerAsyncUpdate();
    }

private:
    void notify (ModalDialogStateObserver& o) override { o.modalDialogStateChanged(); }


    bool modalDialogOpen = false;
};

/** Runs an action now, or once no modal dialog is open any more: commands do nothing while
    one is open, so work started by the program itself waits for the user's dialog to close. */
class RunWhenNoModalDialog : private ModalDialogStateObserver
{
public:
    RunWhenNoModalDialog() = default;

    ~RunWhenNoModalDialog() override
    {
        if (auto* state = ModalDialogState::getExistingInstance())
            state->removeListener (this);
    }

    /** Replaces an action that is still waiting. */
    void run (std::function<void()> action)
    {
        auto* state = ModalDialogState::getInstance();
        state->removeListener (this);
        pending = nullptr;

        if (! state->isModalDialogOpen())
        {
            action();
            return;
        }

        pending = std::move (action);
        state->addListener (this);
    }

    bool isWaiting() const noexcept { return pending != nullptr; }

private:
    void modalDialogStateChanged() override
    {
        auto* state = ModalDialogState::getInstance();

        if (pending == nullptr || state->isModalDialogOpen())
            return;

        state->removeListener (this);
        std::exchange (pending, nullptr)();
    }

    std::function<void()> pending;
    JUCE_DECLARE_NON_COPYABLE (RunWhenNoModalDialog)
};

/** Brackets one modal dialog for the lifetime of the object. */
class ScopedModalDialog
{
public:
    ScopedModalDialog() : wasAlreadyOpen (ModalDialogState::getInstance()->beginModalDialog()) {}
    ~ScopedModalDialog() { ModalDialogState::getInstance()->endModalDialog (wasAlreadyOpen); }

    bool wasNested() const noexcept { return wasAlreadyOpen; }

private:
    const bool wasAlreadyOpen;
    JUCE_DECLARE_NON_COPYABLE (ScopedModalDialog)
};
} // namespace ui
