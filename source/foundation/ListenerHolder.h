#pragma once

#include <algorithm>
#include <vector>

/** An ordered list of observers that do not belong to the holder. Adding twice means
    being called twice; owners deliver their notifications through an AsyncUpdater. */
template <typename ListenerType>
class ListenerHolder
{
public:
    virtual ~ListenerHolder() = default;

    void addListener (ListenerType* listener) { listeners.push_back (listener); }

    void removeListener (ListenerType* listener)
    {
        auto it = std::find (listeners.begin(), listeners.end(), listener);

        if (it != listeners.end())
            listeners.erase (it);
    }

    int getNumListeners() const noexcept { return (int) listeners.size(); }

protected:
    /** Calls each observer present when the delivery began, in the order they were added.
        An observer removed during the delivery (by itself or by another) is not called
        afterwards, and the others are still called exactly once. */
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        const auto snapshot = listeners;

        for (auto* listener : snapshot)
            if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
                callback (*listener);
    }

private:
    std::vector<ListenerType*> listeners;
};
