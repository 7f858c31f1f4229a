// The program file browser over a home folder of 10,000 files in 200 folders: how soon the
// first rows show, the longest stretches the message thread is busy while every folder is
// opened and read (the tree painted on each turn), the same for a refresh with everything open,
// and how long opening a library row takes to list its programs. Prints the figures; run it on
// a display (Xvfb will do).
#include "MessageThreadHeartbeat.h"
#include "application/PreferencesActions.h"
#include "file/ProgramFiles.h"
#include "support/InertApplication.h"
#include "ui/filebrowser/CustomFileListTreeItem.h"
#include "ui/window/LeftPaneComponent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <vector>

namespace
{
constexpr int numFolders = 200;
constexpr int filesPerFolder = 50;

using bench::Figures;
using bench::Heartbeat;
using bench::now;

void makeHome (const juce::File& home, const juce::File& library)
{
    // Each folder holds library, program and preset files in turn; their contents do not
    // matter for listing. One real library file is opened below.
    const char* extensions[] = { ".zdrprog", ".zdrlib", ".zdrpreset" };

    for (int f = 0; f < numFolders; ++f)
    {
        const auto folder = home.getChildFile ("Folder " + juce::String (f).paddedLeft ('0', 3));
        folder.createDirectory();

        for (int i = 0; i < filesPerFolder; ++i)
            folder.getChildFile ("Sound " + juce::String (i).paddedLeft ('0', 2) + extensions[i % 3]).replaceWithText ("x");
    }

    x47263_data::LibraryData programs;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        const auto name = "Program " + juce::String (slot + 1);
        programs.getProgram (slot).setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
    }

    x47263_file::LibraryFileWriter (&programs).write (library);
}
} // namespace

int main()
{
    char homeTemplate[] = "/tmp/zundra-bench-home-XXXXXX";
    const char* folder = ::mkdtemp (homeTemplate);

    if (folder == nullptr)
        return 1;

    ::setenv ("HOME", folder, 1);
    ::setenv ("XDG_CONFIG_HOME", (juce::String (folder) + "/.config").toRawUTF8(), 1);
    const juce::File home (folder);
    const auto library = home.getChildFile ("Folder 000").getChildFile ("Bank.zdrlib");

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new testing_support::InertApplication ("File browser benchmark"); };
    {
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());

        bench::setUpLikeTheProgram();

        const auto made = now();
        makeHome (home, library);
        std::printf ("home folder: %d folders of %d files made in %.0f ms\n", numFolders, filesPerFolder, now() - made);

        auto window = std::make_unique<juce::DocumentWindow> ("Browser", juce::Colours::black, juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (true);
        window->setBounds (0, 0, 282, 700);
        window->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        // 1. From creating the pane (which starts reading the home folder) to its first rows.
        const auto created = now();
        auto* pane = new LeftPaneComponent();
        window->setContentOwned (pane, false);
        auto& tree = pane->getFileTree();
        auto* root = tree.getRootItem();

        Heartbeat firstRows;
        firstRows.peer = window->getPeer();
        firstRows.step = [&] { return root->getNumSubItems() == 0; };
        firstRows.run();
        std::printf ("%-50s %7.2f ms\n", "time to the first rows", now() - created);
        firstRows.gaps.print ("message-thread gaps until then");

        Heartbeat homeRead;
        homeRead.peer = window->getPeer();
        homeRead.step = [&] { return tree.isStillLoading(); };
        std::printf ("%-50s %7.2f ms\n", "home folder completely listed after a further", homeRead.run());
        homeRead.gaps.print ("message-thread gaps while the home folder fills");

        // 2. Every folder opened at once; the tree fills as the scanner reads them.
        Heartbeat fill;
        fill.peer = window->getPeer();
        bool opened = false;
        fill.step = [&] {
            if (! opened)
            {
                for (int i = 0; i < root->getNumSubItems(); ++i)
                    root->getSubItem (i)->setOpen (true);

                opened = true;
            }

            return tree.isStillLoading();
        };
        const auto fillTime = fill.run();
        std::printf ("%-50s %7.2f ms (%d rows)\n", "all 200 folders opened and read", fillTime, tree.getNumRowsInTree());
        fill.gaps.print ("message-thread gaps while the tree fills");

        // 3. A refresh with everything open, scrolled to the middle.
        tree.getViewport()->setViewPosition (0, tree.getViewport()->getViewedComponent()->getHeight() / 2);
        Heartbeat refresh;
        refresh.peer = window->getPeer();
        bool refreshed = false;
        refresh.step = [&] {
            if (! refreshed)
            {
                tree.refresh();
                refreshed = true;
            }

            return tree.isStillLoading();
        };
        std::printf ("%-50s %7.2f ms (%d rows)\n", "refresh with everything open", refresh.run(), tree.getNumRowsInTree());
        refresh.gaps.print ("message-thread gaps during the refresh");

        // 4. Opening a library row: read the file, list its 14 programs.
        CustomFileListTreeItem* bank = nullptr;
        auto* first = root->getSubItem (0);

        for (int i = 0; i < first->getNumSubItems() && bank == nullptr; ++i)
            if (auto* item = dynamic_cast<CustomFileListTreeItem*> (first->getSubItem (i)); item != nullptr && item->getFile() == library)
                bank = item;

        if (bank != nullptr)
        {
            Figures open;

            for (int i = 0; i < 50; ++i)
            {
                bank->setOpen (false);
                const auto t = now();
                bank->setOpen (true);
                open.values.push_back (now() - t);
            }

            std::printf ("library row lists %d programs\n", bank->getNumSubItems());
            open.print ("opening a library row");
        }

        window = nullptr;
    }

    home.deleteRecursively();
    return 0;
}
