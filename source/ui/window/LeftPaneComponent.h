#pragma once

#include "ui/collection/ListsPane.h"
#include "ui/filebrowser/CustomFileTreeComponent.h"
#include "ui/filebrowser/FileBrowserLookAndFeel.h"
#include "ui/history/HistoryListComponent.h"
#include "ui/search/ProgramSearchComponent.h"

/** The left pane: the search over every indexed program at the top, and three tabs, the file
    browser (the user's folders, read in the background, with a refresh button), the history
    of the instrument and the user's lists of sounds. While the search field holds text its
    results replace the tabs. */
class LeftPaneComponent : public juce::Component,
                          public juce::Button::Listener
{
public:
    LeftPaneComponent();
    ~LeftPaneComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    CustomFileTreeComponent& getFileTree() noexcept { return *fileTree; }
    juce::ImageButton& getRefreshButton() noexcept { return *refreshButton; }
    ui::HistoryListComponent& getHistoryList() noexcept { return *historyList; }
    juce::TextButton& getFilesTab() noexcept { return filesTab; }
    juce::TextButton& getHistoryTab() noexcept { return historyTab; }
    juce::TextButton& getListsTab() noexcept { return listsTab; }
    ui::ListsPane& getListsPane() noexcept { return listsPane; }
    ui::ProgramSearchComponent& getSearch() noexcept { return *search; }

    /** Clears the search and selects the file's row in the browser. */
    void showInBrowser (const juce::File& file);

private:
    /** The framework's directory list reads folders only on a juce::TimeSliceThread, and the
        browser's rows look up their icons on the same one, as the framework's file tree does.
        Owned by the pane and started with it; it wakes while a listed folder is being read or a
        row wants its icon, and the pane stops it before the list and the tree go. */
    juce::TimeSliceThread scannerThread { "Preset Scanner Thread" };
    juce::WildcardFileFilter fileFilter { "*.zdrlib;*.zdrprog;*.zdrpreset", "*", "Zundra Data" };
    std::unique_ptr<juce::DirectoryContentsList> contents;
    x47263_ui::FileBrowserLookAndFeel treeLookAndFeel;
    std::unique_ptr<CustomFileTreeComponent> fileTree;
    std::unique_ptr<juce::ImageButton> refreshButton;
    std::unique_ptr<ui::HistoryListComponent> historyList;
    juce::TextButton filesTab, historyTab, listsTab;
    ui::ListsPane listsPane;
    std::unique_ptr<ui::ProgramSearchComponent> search;

    void updateVisibility();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPaneComponent)
};
