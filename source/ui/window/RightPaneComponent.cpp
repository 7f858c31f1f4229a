/*
 * Assembles the program list from the library document and takes its row height from the
 * preferences when they change. The document feeds a view and a controller, the list is built on
 * both, and a strip of marks sits below it. The pane listens to the preferences broadcaster from
 * the end of its constructor until its destructor.
 */
#include "ui/window/RightPaneComponent.h"
#include "application/PreferencesData.h"
#include "data/LibraryDocument.h"

RightPaneComponent::RightPaneComponent()
{
    setName ("Right Pane");

    auto& document = *x47263_data::LibraryDocument::getInstance();
    view = std::make_unique<x47263_ui::ProgramListView> (document);
    controller = std::make_unique<x47263_ui::ProgramListController> (document);
    lookAndFeel = std::make_unique<x47263_ui::ProgramListLookAndFeel>();
    programList = std::make_unique<ProgramListComponent> (*view, *controller);
    programList->setLookAndFeel (lookAndFeel.get());
    addAndMakeVisible (*programList);
    addAndMakeVisible (marksStrip);

    setSize (658, 555);
    application::PreferencesDataChangeBroadcaster::getInstance()->addListener (this);
}

RightPaneComponent::~RightPaneComponent()
{
    if (auto* broadcaster = application::PreferencesDataChangeBroadcaster::getExistingInstance())
        broadcaster->removeListener (this);
    // The list lets go of the look and feel, then goes itself, while the view and controller it
    // was built on still exist.
    programList->setLookAndFeel (nullptr);
    programList.reset();
}

void RightPaneComponent::preferencesDataChanged()
{
    programList->setRowHeight (x47263_preferences::PreferencesData::getInstance()->getInt ("ProgramListHeight", 0));
}

void RightPaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}

void RightPaneComponent::resized()
{
    auto area = getLocalBounds();
    marksStrip.setBounds (area.removeFromBottom (ui::MarksStrip::preferredHeight));
    programList->setBounds (area);
}
