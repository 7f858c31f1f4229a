/*
 * Keeps one database of marks open, answers what is marked and turns a marking into an undoable
 * step. mark() drops repeated sounds and hands a MarkAction to the LibraryDocument; the action
 * writes through get() and reports with changedHere(). seenVersion holds the database version last
 * known here, and a different one on return to the window means that something else wrote.
 * Listeners are told through triggerAsyncUpdate, so they hear after the current call and not
 * inside it.
 */
#include "ui/collection/CollectionKeeper.h"
#include "data/LibraryDocument.h"
#include "foundation/CTRVResource.h"
#include "ui/dialogs/DialogWindows.h"

namespace ui
{
namespace
{
using file::collection::Marks;
using file::collection::MarkChange;
using file::collection::Sound;

/** One marking in the document's history: done once, then undone and redone exactly. */
class MarkAction : public juce::UndoableAction
{
public:
    MarkAction (CollectionKeeper& keeperToUse, std::vector<Sound> soundsToMark, MarkChange changeToMake)
        : keeper (keeperToUse), sounds (std::move (soundsToMark)), change (std::move (changeToMake))
    {
    }

    bool perform() override
    {
        auto* collection = keeper.get();

        if (collection == nullptr)
            return false;

        // The first run applies the change and keeps the marks before and after it; a redo finds
        // before set and writes the kept marks back. Applying the change afresh could give another
        // result if the marks had been altered in between.
        if (! before)
        {
            before = collection->change (sounds, change);

            if (! before)
                return false;

            after = collection->marksOf (sounds);

            // Nothing changed: no step.
            if (after == *before)
                return false;
        }
        else if (! collection->restore (after))
            return false;

        keeper.changedHere();
        return true;
    }

    bool undo() override
    {
        auto* collection = keeper.get();

        if (collection == nullptr || ! before || ! collection->restore (*before))
            return false;

        keeper.changedHere();
        return true;
    }

    // The undo manager weighs steps by this to limit its history: three sounds count 3 * 16 + 16 =
    // 64.
    int getSizeInUnits() override { return (int) sounds.size() * 16 + 16; }

private:
    CollectionKeeper& keeper;
    std::vector<Sound> sounds;
    MarkChange change;
    std::optional<std::map<Sound, Marks>> before;
    std::map<Sound, Marks> after;
};
} // namespace

CollectionKeeper::CollectionKeeper() : file (file::collection::Collection::defaultDatabaseFile())
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

CollectionKeeper::~CollectionKeeper() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

void CollectionKeeper::globalFocusChanged (juce::Component* focused)
{
    // zdrtool marks while the user is in a terminal: seen as the window comes back.
    if (focused != nullptr && ! inFront)
    {
        // Clears the way for another attempt: the listeners are called, ask for marks again, and
        // get() tries to open. warned stays set, so a second failure is silent.
        if (unavailable)
        {
            unavailable = false;
            triggerAsyncUpdate();
        }

        lookForOutsideChanges();
    }

    // A null focus means that no component of this program has it. Focus moving between two of its
    // components leaves inFront true and causes no look at the database.
    inFront = focused != nullptr;
}

void CollectionKeeper::setDatabaseFile (const juce::File& newFile)
{
    // Forgets what belonged to the old file, including the warning, so that trouble with the new
    // one is told again.
    collection.reset();
    unavailable = false;
    file = newFile;
    seenVersion = -1;
    warned = false;
    triggerAsyncUpdate();
}

file::collection::Collection* CollectionKeeper::get()
{
    // One that did not open is tried again when the window next comes to the front, not on
    // every paint.
    if (collection == nullptr && ! unavailable)
    {
        collection = std::make_unique<file::collection::Collection> (file);

        // A file set aside is reported even when the collection then opened. If opening fails too,
        // warnOnce lets just this first message through.
        if (collection->getSetAsideFile() != juce::File())
            warnOnce (localised ("CollectionSetAside").replace ("%1", collection->getSetAsideFile().getFullPathName()));

        if (! collection->isOpen())
        {
            warnOnce (localised (collection->isNewerSchema() ? "CollectionNewer" : "CollectionCannotOpen").replace ("%1", file.getFullPathName()));
            collection.reset();
            unavailable = true;
            return nullptr;
        }

        // Taken at opening, so the first look compares with this and not with -1, which would
        // count as an outside change.
        seenVersion = collection->dataVersion();
    }

    return collection.get();
}

Marks CollectionKeeper::marksOf (const x47263_data::ProgramBinary& program) { return marksOf (file::collection::soundOf (program)); }

Marks CollectionKeeper::marksOf (Sound sound)
{
    auto* c = get();
    return c != nullptr ? c->marksOf (sound) : Marks();
}

std::vector<file::collection::Tag> CollectionKeeper::tags()
{
    auto* c = get();
    return c != nullptr ? c->tags() : std::vector<file::collection::Tag>();
}

juce::Colour CollectionKeeper::colourOf (const juce::String& tag)
{
    for (const auto& t : tags())
        if (t.name.equalsIgnoreCase (tag))
            return t.colour;

    return juce::Colours::grey;
}

bool CollectionKeeper::mark (const std::vector<Sound>& given, const MarkChange& change)
{
    std::vector<Sound> sounds;

    // Keeps the first of equal sounds, in the order given: A, B, A becomes A, B.
    for (const auto sound : given)
        if (std::find (sounds.begin(), sounds.end(), sound) == sounds.end())
            sounds.push_back (sound);

    if (sounds.empty() || get() == nullptr)
        return false;

    return x47263_data::LibraryDocument::getInstance()->performBeside (describe (change), std::make_unique<MarkAction> (*this, sounds, change));
}

void CollectionKeeper::changedHere()
{
    if (collection != nullptr)
        seenVersion = collection->dataVersion();

    triggerAsyncUpdate();
}

void CollectionKeeper::lookForOutsideChanges()
{
    if (collection == nullptr)
        return;

    if (const auto version = collection->dataVersion(); version != seenVersion)
    {
        seenVersion = version;
        triggerAsyncUpdate();
    }
}

juce::String CollectionKeeper::describe (const MarkChange& change)
{
    // The first field that is set names the step, in this order, so a change of favourite and
    // rating together is named after favourite. A rating of 0 means cleared.
    if (change.favourite)
        return localised (*change.favourite ? "MarkStepFavourite" : "MarkStepNotFavourite");
    if (change.hidden)
        return localised (*change.hidden ? "MarkStepHide" : "MarkStepShow");
    if (change.reviewed)
        return localised (*change.reviewed ? "MarkStepReviewed" : "MarkStepNotReviewed");
    if (change.rating)
        return *change.rating == 0 ? localised ("MarkStepClearRating") : localised ("MarkStepRating").replace ("%1", juce::String (*change.rating));
    if (! change.addTags.isEmpty())
        return localised ("MarkStepTag").replace ("%1", change.addTags.joinIntoString (", "));
    return localised ("MarkStepUntag").replace ("%1", change.removeTags.joinIntoString (", "));
}

void CollectionKeeper::warnOnce (const juce::String& message)
{
    if (warned)
        return;

    warned = true;
    juce::Logger::writeToLog (message);

    // Told once no other dialog is open, never in the middle of a paint.
    later.post ([this, message] { warning.run ([message] { showAlert (localised ("CollectionTitle"), message); }); });
}
} // namespace ui
