#pragma once

#include <juce_core/juce_core.h>
#include <type_traits>
#include <utility>

/** Base of every application-wide object: one instance, on the message thread, owned until
    the shutdown clean-up deletes it. One that needs no other is made on first use; one whose
    constructor takes the services it uses is made by the start-up (or a test) with make(). */
template <typename T>
class Singleton
{
public:
    /** A deleted instance is forgotten, so nothing reaches it through a stale pointer. */
    virtual ~Singleton()
    {
        // Compared as the base, whose address was kept while the object was whole: T's own
        // part is already gone here.
        if (this == instanceBase)
        {
            instance = nullptr;
            instanceBase = nullptr;
        }
    }

    static T* getInstance()
    {
        if constexpr (std::is_default_constructible_v<T>)
        {
            if (instance == nullptr)
                adopt (*new T());
        }

        // Made by the start-up with the services it uses, never behind its back.
        jassert (instance != nullptr);
        return instance;
    }

    /** Makes the instance from the services it uses. */
    template <typename... Args>
    static T& make (Args&&... args)
    {
        jassert (instance == nullptr);
        adopt (*new T (std::forward<Args> (args)...));
        return *instance;
    }

    /** The instance if it exists; for destructors that unregister from objects that may
        already be gone at shutdown. */
    static T* getExistingInstance() noexcept { return instance; }

    /** Makes an object built some other way the instance until it is deleted (an object on
        in-process services, in tests). */
    static void adopt (T& object) noexcept
    {
        instance = &object;
        instanceBase = instance;
    }

private:
    static inline T* instance = nullptr;
    static inline const Singleton* instanceBase = nullptr;
};
