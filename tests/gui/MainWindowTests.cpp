/*
 * Checks the main window from its plain helper functions up to the live window: title text, stored
 * place, pane split, desktop scale and zoom. The tests with a live window get it from the
 * MainWindowManager singleton, change shared state such as the document's status or GDK_SCALE, and
 * pump messages until the window has followed. They end by deleting the window and undoing their
 * changes, because that state outlives the test.
 */
#include "foundation/CTRVResource.h"
#include "support/GuiTestSupport.h"
#include "support/LibraryFixture.h"
#include "support/TestSupport.h"
#include "ui/platform/DesktopScale.h"
#include "ui/window/MainAppWindow.h"
#include "ui/window/MainWindowManager.h"
#include "ui/window/ProgramPaneComponent.h"

#include <gtest/gtest.h>

TEST (MainWindow, TitleCases)
{
    const auto app = localised ("CommonApplicationName");
    const auto untitled = localised ("CommonUntitledFileName");
    const auto mark = localised ("CommonWindowTitleModified");
    // An empty text would weaken the comparisons below: with an empty mark, for instance, the
    // modified and unmodified titles would be equal.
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
    // A coordinate of -1 means that no place was stored. The function takes a position alone and
    // supplies the size of 940 x 511 itself.
    EXPECT_FALSE (MainWindowManager::storedPlacement (-1, -1).has_value());
    EXPECT_FALSE (MainWindowManager::storedPlacement (10, -1).has_value());
    EXPECT_EQ (MainWindowManager::storedPlacement (0, 0), juce::Rectangle<int> (0, 0, 940, 511)) << "(0, 0) counts as stored";

    EXPECT_EQ (ProgramPaneComponent::splitWidths (940), (std::pair<int, int> { 281, 659 }));

    ProgramPaneComponent pane;
    pane.setBounds (0, 0, 940, 445);
    EXPECT_EQ (pane.getLeftPane().getBounds(), juce::Rectangle<int> (0, 0, 281, 445));
    EXPECT_EQ (pane.getRightPane().getBounds(), juce::Rectangle<int> (281, 0, 659, 445));
    // Relative to the left pane: the button's right edge is at 254 + 20 = 274, 7 short of the
    // pane's 281.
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

namespace
{
/** The width of a window in the X server's own pixels. */
int physicalWidthOf (juce::Component& window)
{
    juce::ChildProcess xwininfo;
    // xwininfo takes the window's id as a number, which is what the native handle of an X11 peer
    // is. The window must be on the desktop, since getPeer() is null otherwise.
    const auto id = juce::String ((juce::pointer_sized_uint) window.getPeer()->getNativeHandle());

    if (! xwininfo.start ("xwininfo -id " + id, juce::ChildProcess::wantStdOut))
        return -1;

    const auto text = xwininfo.readAllProcessOutput();
    // From a line such as "Width: 1410" this keeps what follows the label, and getIntValue() reads
    // the number at its start. Output without the label gives 0.
    return text.fromFirstOccurrenceOf ("Width:", false, false).trim().getIntValue();
}
} // namespace

// The desktop's scale (GDK_SCALE, GDK_DPI_SCALE, else Xft.dpi), fractional ones included, times the
// user's zoom: the window is that much larger in the X server's pixels, and the same size in its
// own units, where its place is kept.
TEST (MainWindow, FollowsTheDesktopsScaleAndTheZoom)
{
    struct Case
    {
        const char *gdkScale, *gdkDpiScale;
        double xftDpi, expected;
    };

    // The two GDK values multiply and go before Xft.dpi: 2 x 0.5 gives 1.0, although 192 dpi alone
    // gives 192 / 96 = 2.0. A GDK_SCALE of -1 is passed over, so 120 dpi gives 1.25, and 8 is held
    // to 4.0.
    for (const auto& c : { Case { "2", "", 0, 2.0 }, Case { "", "", 192, 2.0 }, Case { "", "", 144, 1.5 }, Case { "2", "0.5", 192, 1.0 },
                           Case { "", "1.25", 0, 1.25 }, Case { "1.5", "", 96, 1.5 }, Case { "x2", "", 0, 1.0 }, Case { "", "", 0, 1.0 },
                           Case { "8", "", 0, 4.0 }, Case { "-1", "", 120, 1.25 } })
        EXPECT_DOUBLE_EQ (ui::desktopScale (c.gdkScale, c.gdkDpiScale, c.xftDpi), c.expected) << c.gdkScale << " " << c.gdkDpiScale << " " << c.xftDpi;

    EXPECT_DOUBLE_EQ (ui::xftDpiIn ("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    EXPECT_DOUBLE_EQ (ui::xftDpiIn ("Xcursor.size:\t24\n"), 0.0);

    EXPECT_EQ (ui::nextZoom (100, 1), 110);
    EXPECT_EQ (ui::nextZoom (100, -1), 90);
    EXPECT_EQ (ui::nextZoom (105, 1), 110) << "a stored zoom between steps goes to the next one";
    EXPECT_EQ (ui::nextZoom (ui::zoomSteps().getLast(), 1), ui::zoomSteps().getLast());
    EXPECT_EQ (ui::nextZoom (ui::zoomSteps().getFirst(), -1), ui::zoomSteps().getFirst());

    auto* manager = x47263_ui::MainWindowManager::getInstance();
    auto* window = manager->createWindow();
    ASSERT_NE (window, nullptr);

    for (const auto& [gdkScale, zoom, expectedWidth] : { std::tuple { "1.5", 100, 1410 }, std::tuple { "1", 150, 1410 }, std::tuple { "2", 100, 1880 },
                                                         std::tuple { "1", 100, 940 } })
    {
        ::setenv ("GDK_SCALE", gdkScale, 1);
        ui::applyWindowScale (zoom);
        // The X server resizes the window in its own time, so the width is polled, with one pixel
        // allowed for rounding. 940 x 1.5 = 1410 whether the 1.5 comes from the desktop or from
        // the zoom.
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return std::abs (physicalWidthOf (*window) - expectedWidth) <= 1; }))
            << gdkScale << " x " << zoom << "%: " << physicalWidthOf (*window);
        EXPECT_EQ (window->getWidth(), 940) << "the window's own units stay";
    }

    ::unsetenv ("GDK_SCALE");
    // Applied after the variable is gone, so that the last GDK_SCALE of the loop no longer counts
    // in the scale left behind.
    ui::applyWindowScale (100);
    manager->deleteWindow();
}
