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
        if (instance == static_cast<T*> (this))
            instance = nullptr;
    }

    static T* getInstance()
    {
        if (instance == nullptr)
            instance = new T();

        return instance;
    }

    /** The instance if it exists; for destructors that unregister from objects that may
        already be gone at shutdown. */
    static T* getExistingInstance() noexcept { return instance; }

private:
    static inline T* instance = nullptr;
};
