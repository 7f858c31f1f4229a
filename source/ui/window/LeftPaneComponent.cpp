/*
 * Stacks a file browser, a history list and a lists pane in the same rectangle and shows one at a
 * time, chosen by three radio tabs, with a search field above that can take over the whole pane.
 * Tab clicks, search changes and resizing all end in updateVisibility, the one place that decides
 * what is seen. Directory scanning runs on a low-priority thread that the pane owns, so the
 * destructor must take things down in a set order.
 */
#include "ui/window/LeftPaneComponent.h"
#include "ZundraImages.h"
#include "foundation/CTRVResource.h"
#include "ui/history/HistoryKeeper.h"

LeftPaneComponent::LeftPaneComponent()
{
    setName ("Left Pane");

    // The list keeps references to the filter and the thread, so both must outlive it.
    contents = std::make_unique<juce::DirectoryContentsList> (&fileFilter, scannerThread);
    contents->setDirectory (juce::File::getSpecialLocation (juce::File::userHomeDirectory), true, true);
    scannerThread.startThread (juce::Thread::Priority::low);

    fileTree = std::make_unique<CustomFileTreeComponent> (*contents);
    fileTree->setName ("Program File Browser");
    fileTree->setColour (juce::TreeView::backgroundColourId, juce::Colour (0xff161616));
    fileTree->setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);
    fileTree->setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (0xff3d4a57));
    fileTree->setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colours::white);
    fileTree->setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colour (0xff3d4a57));
    fileTree->setColour (juce::TreeView::linesColourId, juce::Colours::white);
    fileTree->setColour (juce::TreeView::oddItemsColourId, juce::Colour (0xff202020));
    fileTree->setColour (juce::TreeView::evenItemsColourId, juce::Colour (0xff101010));
    fileTree->setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colour (0xffff0000));
    fileTree->setLookAndFeel (&treeLookAndFeel);
    addAndMakeVisible (*fileTree);
    // The true also passes on mouse events from components nested inside the tree.
    fileTree->addMouseListener (this, true);

    const auto refresh = juce::ImageCache::getFromMemory (ZundraImages::refresh_png, ZundraImages::refresh_pngSize);
    refreshButton = std::make_unique<juce::ImageButton> ("refresh button");
    refreshButton->setTooltip (localised ("BrowserRefreshTip"));
    // One image serves all three states; only the white tint differs, none normally, faint under
    // the mouse and stronger while pressed.
    refreshButton->setImages (false, true, true, refresh, 1.0f, {}, refresh, 1.0f, juce::Colour (0x1dffffff), refresh, 1.0f,
                              juce::Colour (0x3effffff));
    refreshButton->addListener (this);
    addAndMakeVisible (*refreshButton);

    historyList = std::make_unique<ui::HistoryListComponent> (ui::HistoryKeeper::getInstance()->getHistory());
    addChildComponent (*historyList);

    addChildComponent (listsPane);

    for (auto [tab, key] : { std::pair { &filesTab, textKey ("LeftPaneFilesTab") }, { &historyTab, textKey ("HistoryPaneTitle") },
                             { &listsTab, textKey ("ListsPaneTitle") } })
    {
        tab->setButtonText (localised (key));
        // A shared group id among siblings makes turning one tab on turn the others off, and a
        // click on the tab already on leaves it on.
        tab->setRadioGroupId (1);
        tab->setClickingTogglesState (true);
        tab->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff202020));
        tab->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3d4a57));
        tab->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        tab->onClick = [this] { updateVisibility(); };
        addAndMakeVisible (*tab);
    }

    // Sent without a notification because the click handler would run updateVisibility, which uses
    // the search component that is created only below.
    filesTab.setToggleState (true, juce::dontSendNotification);

    search = std::make_unique<ui::ProgramSearchComponent>();
    search->onSearchingChanged = [this] { updateVisibility(); };
    addAndMakeVisible (*search);

    // The callback is stored outside this object, so it holds a SafePointer, which becomes null
    // once the pane is deleted.
    ui::IndexedProgramActions::browserRevealer = [safe = juce::Component::SafePointer<LeftPaneComponent> (this)] (const juce::File& file) {
        if (safe != nullptr)
            safe->showInBrowser (file);
    };

    // Must follow the creation of every child, since resized and updateVisibility use them without
    // null checks.
    setSize (282, 555);
}

LeftPaneComponent::~LeftPaneComponent()
{
    ui::IndexedProgramActions::browserRevealer = nullptr;
    search.reset();
    // Stops scanning, waiting up to five seconds, before the list that the thread fills is
    // destroyed.
    scannerThread.stopThread (5000);
    fileTree->removeMouseListener (this);
    // The tree must let go of the look-and-feel object, a member of this pane, before that object
    // is destroyed.
    fileTree->setLookAndFeel (nullptr);
    refreshButton.reset();
    historyList.reset();
    // The tree was built on a reference to the contents list, so it goes first.
    fileTree.reset();
    contents.reset();
}

void LeftPaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
}

void LeftPaneComponent::resized()
{
    // The search field above the tabs; its results, when shown, cover the tabs and their content.
    const int top = ui::ProgramSearchComponent::fieldHeight;
    // At 282 by 555 the tree is 272 wide and ends at y = 549, 6 pixels above the bottom, whatever
    // the field height. The other two views copy these bounds.
    fileTree->setBounds (4, top + 24, getWidth() - 10, getHeight() - top - 30);
    historyList->setBounds (fileTree->getBounds());
    listsPane.setBounds (fileTree->getBounds());
    refreshButton->setBounds (getWidth() - 27, top + 3, 20, 16);
    filesTab.setBounds (4, top + 2, 76, 20);
    historyTab.setBounds (80, top + 2, 76, 20);
    listsTab.setBounds (156, top + 2, 76, 20);
    // The search bounds depend on both the pane's size and the search state, so they are set there
    // and not here.
    updateVisibility();
}

void LeftPaneComponent::updateVisibility()
{
    // The files tab is not read: the browser is what shows when neither other tab is on.
    const bool searching = search->isSearching(), history = historyTab.getToggleState(), lists = listsTab.getToggleState();
    fileTree->setVisible (! searching && ! history && ! lists);
    refreshButton->setVisible (! searching && ! history && ! lists);
    historyList->setVisible (! searching && history);
    listsPane.setVisible (! searching && lists);
    filesTab.setVisible (! searching);
    historyTab.setVisible (! searching);
    listsTab.setVisible (! searching);

    // Only the field while the tabs show; the whole pane while searching.
    search->setBounds (searching ? getLocalBounds().withTrimmedRight (2)
                                 : getLocalBounds().withTrimmedRight (2).withHeight (ui::ProgramSearchComponent::fieldHeight));
}

void LeftPaneComponent::showInBrowser (const juce::File& file)
{
    search->clear();
    // Turning this tab on switches the others off. If it was already on, nothing changes and no
    // click is sent, so updateVisibility is called directly as well.
    filesTab.setToggleState (true, juce::sendNotification);
    updateVisibility();
    fileTree->setSelectedFile (file);
}

void LeftPaneComponent::buttonClicked (juce::Button* button)
{
    if (button == refreshButton.get())
        fileTree->refresh();
}
