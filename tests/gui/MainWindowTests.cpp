#include "foundation/CTRVResource.h"
#include "support/LibraryFixture.h"
#include "support/TestSupport.h"
#include "ui/window/MainAppWindow.h"
#include "ui/window/MainWindowManager.h"
#include "ui/window/ProgramPaneComponent.h"

#include <gtest/gtest.h>

TEST (MainWindow, TitleCases)
{
    const auto app = localised ("CommonApplicationName");
    const auto untitled = localised ("CommonUntitledFileName");
    const auto mark = localised ("CommonWindowTitleModified");
    ASSERT_TRUE (app.isNotEmpty() && untitled.isNotEmpty() && mark.isNotEmpty());

    EXPECT_EQ (MainAppWindow::makeTitle ("", false), app + " - " + untitled);
    EXPECT_EQ (MainAppWindow::makeTitle ("", true), app + " - " + untitled + mark);
    EXPECT_EQ (MainAppWindow::makeTitle ("/home/user/Bank.zdrlib", false), app + " - Bank.zdrlib");
    EXPECT_EQ (MainAppWindow::makeTitle ("/home/user/Bank.zdrlib", true), app + " - Bank.zdrlib" + mark);
    EXPECT_EQ (MainAppWindow::makeTitle ("Bank.zdrlib", false), app + " - Bank.zdrlib") << "a path without a slash is used whole";
}

TEST (MainWindow, PlacementAndPaneSplit)
{
    using x47263_ui::MainWindowManager;
    EXPECT_FALSE (MainWindowManager::storedPlacement (-1, -1).has_value());
    EXPECT_FALSE (MainWindowManager::storedPlacement (10, -1).has_value());
    EXPECT_EQ (MainWindowManager::storedPlacement (0, 0), juce::Rectangle<int> (0, 0, 940, 511)) << "(0, 0) counts as stored";

    EXPECT_EQ (ProgramPaneComponent::splitWidths (940), (std::pair<int, int> { 281, 659 }));

    ProgramPaneComponent pane;
    pane.setBounds (0, 0, 940, 445);
    EXPECT_EQ (pane.getLeftPane().getBounds(), juce::Rectangle<int> (0, 0, 281, 445));
    EXPECT_EQ (pane.getRightPane().getBounds(), juce::Rectangle<int> (281, 0, 659, 445));
    EXPECT_EQ (pane.getLeftPane().getRefreshButton().getBounds(), juce::Rectangle<int> (254, 27, 20, 16)) << "beside the tabs, below the search field";
}

TEST (MainWindow, TitleFollowsTheStatusObjects)
{
    auto* manager = x47263_ui::MainWindowManager::getInstance();
    auto* window = manager->createWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 940);

    LibraryDocumentTestAccess::savedFile (testing_support::document()).setLastSavedFile ("/tmp/Live Set.zdrlib");
    LibraryDocumentTestAccess::editStatus (testing_support::document()).setModified (true);
    testing_support::pumpMessages (50);
    EXPECT_EQ (window->getName(), MainAppWindow::makeTitle ("/tmp/Live Set.zdrlib", true));

    LibraryDocumentTestAccess::editStatus (testing_support::document()).setModified (false);
    testing_support::pumpMessages (50);
    EXPECT_EQ (window->getName(), MainAppWindow::makeTitle ("/tmp/Live Set.zdrlib", false));

    manager->deleteWindow();
    LibraryDocumentTestAccess::savedFile (testing_support::document()).setLastSavedFile ({});
}
