#pragma once

/** Base of every application-wide object: one instance, made on first use on the
    message thread and owned until the shutdown clean-up deletes it. */
template <typename T>
class Singleton
{
public:
    virtual ~Singleton() = default;

    static T* getInstance()
    {
        if (instance == nullptr)
            instance = new T();

        return instance;
    }

private:
    static inline T* instance = nullptr;
};
