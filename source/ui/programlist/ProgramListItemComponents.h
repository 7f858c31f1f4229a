#pragma once

#include "data/LibraryDocument.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The program list's row height from the preferences. */
int programListRowHeight();

class ProgramListItemMouseListener
{
public:
    virtual ~ProgramListItemMouseListener() = default;
    virtual void itemMouseDown (juce::Component* source, const juce::MouseEvent&) = 0;
    virtual void itemMouseUp (juce::Component* source, const juce::MouseEvent&) = 0;
    virtual void itemMouseDrag (juce::Component* source, const juce::MouseEvent&) = 0;
};

class ProgramListItemMouseListenerHolder
{
public:
    virtual ~ProgramListItemMouseListenerHolder() = default;

    void addItemMouseListener (ProgramListItemMouseListener* l) { itemMouseListeners.push_back (l); }
    void removeItemMouseListener (ProgramListItemMouseListener* l)
    {
        itemMouseListeners.erase (std::remove (itemMouseListeners.begin(), itemMouseListeners.end(), l), itemMouseListeners.end());
    }

protected:
    template <typename Callback>
    void callItemMouseListeners (Callback&& callback)
    {
        const auto copy = itemMouseListeners;

        for (auto* l : copy)
            callback (*l);
    }

private:
    std::vector<ProgramListItemMouseListener*> itemMouseListeners;
};

/** The text of one cell; mouse presses go to the row selection, a double click edits. */
class ProgramListItemLabel : public juce::Label,
                             public ProgramListItemMouseListenerHolder
{
public:
    ProgramListItemLabel();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;

    int slot = 0;
    bool rowSelected = false;

    static juce::Colour textColourFor (bool selected) { return selected ? juce::Colours::white : juce::Colour (0xffd3d3d3); }
};

/** One cell of the program table: its label, and the edit it turns into an undoable change. */
/** What a name editor takes: the characters a program name holds, up to its length. It says
    when it took less than was typed (a character no name holds, or one too many). */
struct NameInputFilter : juce::TextEditor::InputFilter
{
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    /** The characters left out (empty when only the length cut the text). */
    std::function<void (const juce::String& leftOut)> onRefused;
};

class ProgramListItemComponentWrapper : public juce::Component,
                                        public ProgramListItemMouseListener,
                                        public ProgramListItemMouseListenerHolder,
                                        public juce::Label::Listener,
                                        private juce::Timer
{
public:
    enum CellKind
    {
        nameCell = 0,
        authorCell = 1,
        otherCell = 2
    };

    explicit ProgramListItemComponentWrapper (x47263_data::LibraryDocument& document);
    ~ProgramListItemComponentWrapper() override;

    void resized() override;

    void itemMouseDown (juce::Component*, const juce::MouseEvent&) override;
    void itemMouseUp (juce::Component*, const juce::MouseEvent&) override;
    void itemMouseDrag (juce::Component*, const juce::MouseEvent&) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    /** While a name is edited: "5/16" at the cell's right; and whether the cell flashes because
        the editor refused what was typed. */
    juce::String getNameCounter() const;
    bool isFlashing() const noexcept { return flashing; }

    /** Where the name editor's hint and refusals are shown (the header's status line). */
    static inline std::function<void (const juce::String&)> showNameHint;

    ProgramListItemLabel& getLabel() noexcept { return label; }

    /** What the slot cell shows of the sound's marks beside its name: a star for a favourite,
        a dot per tag (the first four), the slot dimmed for a hidden sound. */
    struct MarkSigns
    {
        bool favourite = false, hidden = false;
        std::vector<juce::Colour> tagColours;
        bool operator== (const MarkSigns& o) const { return favourite == o.favourite && hidden == o.hidden && tagColours == o.tagColours; }
    };

    void setMarkSigns (MarkSigns signs);
    void paintOverChildren (juce::Graphics&) override;

    int cellKind = otherCell;
    int slot = 0;
    bool rowSelected = false;

private:
    void timerCallback() override;

    ProgramListItemLabel label;
    x47263_data::LibraryDocument& document;
    MarkSigns markSigns;
    NameInputFilter nameFilter;
    bool flashing = false;
};
