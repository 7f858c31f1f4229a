/*
 * Builds the editable cells of the program table: a label that shows and edits the text, and a
 * wrapper that stores finished edits in the library document. Mouse events travel from the label
 * to the wrapper, which sends them on with itself as the source, so its listeners deal with the
 * cell and not the label inside. While a name is edited, an input filter trims the typing and
 * reports refusals, which the wrapper shows as a hint and a red edge beside a character counter.
 * Otherwise the same overlay shows the mark signs.
 */
#include "ui/programlist/ProgramListItemComponents.h"
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "data/LibraryDocument.h"
#include "ui/collection/MarkableView.h"

int programListRowHeight() { return x47263_preferences::PreferencesData::getInstance()->getInt ("ProgramListHeight", 25); }

ProgramListItemLabel::ProgramListItemLabel()
{
    setSize (220, programListRowHeight());
    setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // A single click stays free for selecting rows, a double click opens the editor, and losing
    // the focus discards the unfinished text.
    setEditable (false, true, true);
}

void ProgramListItemLabel::mouseDown (const juce::MouseEvent& e)
{
    callItemMouseListeners ([&] (ProgramListItemMouseListener& l) { l.itemMouseDown (this, e); });
}

void ProgramListItemLabel::mouseDrag (const juce::MouseEvent& e)
{
    callItemMouseListeners ([&] (ProgramListItemMouseListener& l) { l.itemMouseDrag (this, e); });
}

void ProgramListItemLabel::mouseUp (const juce::MouseEvent& e)
{
    callItemMouseListeners ([&] (ProgramListItemMouseListener& l) { l.itemMouseUp (this, e); });
}

void ProgramListItemLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Label::mouseDoubleClick (e);
}

void ProgramListItemLabel::editorShown (juce::TextEditor* textEditor)
{
    // This colour applies to text added from now on; the text already in the editor is recoloured
    // separately below.
    textEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);

    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                     juce::TextEditor::shadowColourId })
        textEditor->setColour (id, juce::Colours::transparentBlack);

    // The editor shows the text in white; keep the label's own text colour for afterwards.
    textEditor->applyColourToAllText (juce::Colours::white, true);

    // The cell's listener sets what the editor takes.
    juce::Label::editorShown (textEditor);
}

void ProgramListItemLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    // The row may have been selected or deselected during the edit, so the colour is worked out
    // from its state now.
    setColour (juce::Label::textColourId, textColourFor (rowSelected));

    // The cell's listener hears that the editor goes.
    juce::Label::editorAboutToBeHidden (textEditor);
}

ProgramListItemComponentWrapper::ProgramListItemComponentWrapper (x47263_data::LibraryDocument& doc) : document (doc)
{
    setSize (220, programListRowHeight());
    label.addItemMouseListener (this);
    label.addListener (this);
    addAndMakeVisible (label);
}

ProgramListItemComponentWrapper::~ProgramListItemComponentWrapper()
{
    // The label is a member and outlives this body, so both registrations are undone while the
    // wrapper still exists.
    label.removeListener (this);
    label.removeItemMouseListener (this);
}

void ProgramListItemComponentWrapper::resized()
{
    label.setBounds (getLocalBounds());
}

void ProgramListItemComponentWrapper::itemMouseDown (juce::Component*, const juce::MouseEvent& e)
{
    callItemMouseListeners ([&] (ProgramListItemMouseListener& l) { l.itemMouseDown (this, e); });
}

void ProgramListItemComponentWrapper::itemMouseUp (juce::Component*, const juce::MouseEvent& e)
{
    callItemMouseListeners ([&] (ProgramListItemMouseListener& l) { l.itemMouseUp (this, e); });
}

void ProgramListItemComponentWrapper::itemMouseDrag (juce::Component*, const juce::MouseEvent& e)
{
    callItemMouseListeners ([&] (ProgramListItemMouseListener& l) { l.itemMouseDrag (this, e); });
}

// Cuts new input down to what fits. Highlighted text counts as free room because the input
// replaces it: with a limit of 16, 14 characters present and 3 highlighted, room is 16 - (14 - 3)
// = 5, so a paste of 8 permitted characters keeps 5 and reports an empty leftOut.
juce::String NameInputFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    auto kept = x47263_data::ProgramData::filterName (newInput);
    const auto leftOut = newInput.removeCharacters (x47263_data::ProgramData::nameCharacters());
    const auto room = x47263_data::ProgramField::nameLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
    const bool tooLong = kept.length() > room;

    // Room is negative when the existing text is already over the limit, hence the floor of 0.
    if (tooLong)
        kept = kept.substring (0, juce::jmax (0, room));

    if ((leftOut.isNotEmpty() || tooLong) && onRefused != nullptr)
        onRefused (leftOut);

    return kept;
}

void ProgramListItemComponentWrapper::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The editor takes only what the cell can store, so what the user sees is what is kept;
    // what it leaves out is never left out silently.
    if (cellKind == nameCell)
    {
        // Each refusal restarts the 600 ms, so the edge stays on while refused keys keep coming.
        // When characters and length are both at fault, the hint names the characters, at most
        // eight of them.
        nameFilter.onRefused = [this] (const juce::String& leftOut) {
            flashing = true;
            startTimer (600);
            repaint();

            if (showNameHint != nullptr)
                showNameHint (leftOut.isNotEmpty() ? localised ("NameRefusedCharacters").replace ("%1", leftOut.substring (0, 8))
                                                   : localised ("NameRefusedLength"));
        };
        // False leaves the filter's ownership with this cell, where it is a member; the editor
        // must not delete it.
        editor.setInputFilter (&nameFilter, false);
        // The counter is painted by the wrapper, not the editor, so it needs a repaint at every
        // change.
        editor.onTextChange = [this] { repaint(); };

        if (showNameHint != nullptr)
            showNameHint (localised ("NameEditorHint"));
    }
    else if (cellKind == authorCell)
    {
        editor.setInputRestrictions (x47263_data::ProgramInformation::maxAuthorLength);
    }
}

void ProgramListItemComponentWrapper::editorHidden (juce::Label*, juce::TextEditor&)
{
    // An empty text clears the hint. The flash is ended here too, so that it can't carry over into
    // the next edit.
    if (cellKind == nameCell && showNameHint != nullptr)
        showNameHint ({});

    flashing = false;
    stopTimer();
    repaint();
}

// The empty result also tells paintOverChildren that no name is being edited.
juce::String ProgramListItemComponentWrapper::getNameCounter() const
{
    auto* editor = label.getCurrentTextEditor();

    if (cellKind != nameCell || editor == nullptr)
        return {};

    return juce::String (editor->getTotalNumChars()) + "/" + juce::String (x47263_data::ProgramField::nameLength);
}

void ProgramListItemComponentWrapper::timerCallback()
{
    // JUCE timers repeat until stopped, and the flash needs a single shot.
    stopTimer();
    flashing = false;
    repaint();
}

// The slot field decides which program receives the text, so it must match the cell's row when an
// edit ends.
void ProgramListItemComponentWrapper::labelTextChanged (juce::Label*)
{
    if (cellKind == authorCell)
        document.setProgramAuthor (slot, label.getText());
    else if (cellKind == nameCell)
        document.renameProgram (slot, label.getText());
}

void ProgramListItemComponentWrapper::setMarkSigns (MarkSigns signs)
{
    if (signs == markSigns)
        return;

    markSigns = std::move (signs);
    repaint();
}

void ProgramListItemComponentWrapper::paintOverChildren (juce::Graphics& g)
{
    if (const auto counter = getNameCounter(); counter.isNotEmpty())
    {
        // How much of the 16 is used, and a red edge for a moment when a key was refused.
        g.setFont (juce::Font (11.0f));
        g.setColour (juce::Colour (0xffa0a8b0));
        g.drawText (counter, getLocalBounds().reduced (4, 0), juce::Justification::centredRight, false);

        if (flashing)
        {
            g.setColour (juce::Colour (0xffe05a4e));
            g.drawRect (getLocalBounds(), 2);
        }

        // During a name edit the counter takes the right edge, where the marks would otherwise be
        // drawn.
        return;
    }

    if (! markSigns.favourite && markSigns.tagColours.empty())
        return;

    // Right-aligned in the cell, the star above the dots: the slot name stays where it was.
    const auto h = (float) getHeight();
    // In a cell of 220 by 25, right is 217: the star gets size 11 and centre x 211.5, and the dots
    // are 5 wide, centred at y 18.
    const auto right = (float) getWidth() - 3.0f;

    if (markSigns.favourite)
    {
        const auto size = juce::jmin (11.0f, h * 0.45f);
        g.setColour (ui::favouriteColour);
        g.fillPath (ui::favouriteStar ({ right - size / 2.0f, h * 0.32f }, size));
    }

    const auto dot = juce::jmin (5.0f, h * 0.2f);
    auto x = right - dot;

    // Dots run leftwards from the edge, so the first tag is the rightmost: with 5 wide dots the
    // step is 6.5, giving x 212, 205.5, 199 and 192.5.
    for (size_t i = 0; i < markSigns.tagColours.size() && i < 4; ++i, x -= dot + 1.5f)
    {
        g.setColour (markSigns.tagColours[i]);
        g.fillEllipse (x, h * 0.72f - dot / 2.0f, dot, dot);
    }
}
