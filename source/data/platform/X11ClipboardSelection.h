#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The X11 CLIPBOARD selection carrying one private data type, whose value is a byte block.

    It keeps its own display connection and a hidden window, and a thread of its own answers
    other programs' requests (TARGETS, TIMESTAMP and the data type) while we own the selection,
    so they are served even while the message thread sits in a modal loop. Large values are
    received in pieces (INCR); values beyond a few megabytes are refused.

    That thread is the X connection's, owned by the selection and started with it: it sleeps
    in poll() on the connection and a wake pipe, wakes when an event arrives or a request on
    another thread nudges it, and ends when the selection goes. */
class X11ClipboardSelection
{
public:
    /** nullptr when no X display can be opened. */
    static std::unique_ptr<X11ClipboardSelection> open (const char* dataType);
    ~X11ClipboardSelection();

    /** Takes the selection with these bytes as its only content; false when it could not. */
    bool take (const juce::MemoryBlock& bytes);

    /** True when the selection's owner offers the data type. */
    bool offersType();

    /** The bytes the owner gives for the data type; empty when there are none. Text an owner
        answers with instead is never taken. */
    juce::MemoryBlock read();

private:
    class Connection;
    explicit X11ClipboardSelection (std::unique_ptr<Connection>);

    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11ClipboardSelection)
};
