#pragma once

#include "file/collection/Collection.h"
#include "foundation/AsyncNotifier.h"
#include "foundation/ModalDialogState.h"
#include "foundation/ResultInbox.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
class CollectionListener
{
public:
    virtual ~CollectionListener() = default;
    virtual void collectionChanged() = 0;
};

/** The user's collection as the window uses it: the marks of the sounds on screen, marking as
    steps of the document's undo history, and a change another program (zdrtool) made, seen
    when the window comes to the front. Opened on first use; message thread. */
class CollectionKeeper : public AsyncNotifier<CollectionKeeper, CollectionListener>,
                         private juce::FocusChangeListener
{
public:
    CollectionKeeper();
    ~CollectionKeeper() override;

    /** Another database from now on (tests, and a fresh start after a failure). */
    void setDatabaseFile (const juce::File& file);

    /** The collection, or nothing when it cannot be opened (the user has been told once). */
    file::collection::Collection* get();

    file::collection::Marks marksOf (const x47263_data::ProgramBinary& program);
    file::collection::Marks marksOf (file::collection::Sound sound);
    std::vector<file::collection::Tag> tags();
    /** The tag's colour; grey for a name that is no tag. */
    juce::Colour colourOf (const juce::String& tag);

    /** Marks every sound as one undo step named after the change; false when nothing was
        written (the user has been told why). */
    bool mark (const std::vector<file::collection::Sound>& sounds, const file::collection::MarkChange& change);

    /** Tells the listeners when any connection committed a change since the last look. */
    void lookForOutsideChanges();

    /** The undo step's name for a change, in the user's language. */
    static juce::String describe (const file::collection::MarkChange& change);

    /** After a change made here: the listeners hear of it, and the next look sees nothing new. */
    void changedHere();

private:
    void notify (CollectionListener& l) override { l.collectionChanged(); }
    void globalFocusChanged (juce::Component* focused) override;
    void warnOnce (const juce::String& message);

    juce::File file;
    std::unique_ptr<file::collection::Collection> collection;
    juce::int64 seenVersion = -1;
    bool warned = false, inFront = false, unavailable = false;
    RunWhenNoModalDialog warning;
    ResultInbox later;
};
} // namespace ui
