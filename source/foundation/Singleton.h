#pragma once

/** Base of every application-wide object: one instance, made on first use on the
    message thread and owned until the shutdown clean-up deletes it. */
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
        if (instance == nullptr)
        {
            instance = new T();
            instanceBase = instance;
        }

        return instance;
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
