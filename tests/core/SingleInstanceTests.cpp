/*
 * Checks how a later launch passes its command line and working folder to the instance that is
 * already running, using channels in one process that share a folder. The sending call runs on its
 * own thread while the test thread pumps messages, so that the first instance's callback can run.
 * Other cases cover a folder with no primary and one holding a leftover socket file.
 */
#include "application/SingleInstanceChannel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST (SingleInstance, SecondLaunchHandsItsCommandLineToTheFirst)
{
    testing_support::TemporaryFolder folder;
    const auto channelFolder = folder / "channel";

    application::SingleInstanceChannel first (channelFolder);
    juce::StringArray received;
    juce::File receivedFolder;
    // The callback captures the locals by reference, so received and receivedFolder must stay
    // alive while first can still deliver.
    ASSERT_TRUE (first.becomePrimary ([&] (const juce::String& line, const juce::File& cwd) {
        received.add (line);
        receivedFolder = cwd;
    }));

    struct stat info;
    ASSERT_EQ (::stat (channelFolder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u) << "only the user may talk to the running instance";

    // Two later launches, one after the other; each finds the lock taken.
    for (const auto* line : { "\"/tmp/My Bank.zdrlib\"", "second.zdrprog" })
    {
        application::SingleInstanceChannel second (channelFolder);
        // An empty callback is enough here, since this channel must not become primary.
        EXPECT_FALSE (second.becomePrimary ({}));

        std::atomic<bool> sent { false };
        juce::Thread::launch ([&] { sent = second.sendToPrimary (line, juce::File ("/work/dir")); });

        // Reading the size after the launch relies on the callback running only while this thread
        // pumps messages. The loop gives up after 200 rounds of 10 ms, about two seconds.
        const auto before = received.size();
        for (int i = 0; i < 200 && received.size() == before; ++i)
            testing_support::pumpMessages (10);

        // The launched thread uses second and sent by reference, so the loop body must not end
        // before the send has reported success.
        while (! sent)
            juce::Thread::sleep (5);

        EXPECT_EQ (received.size(), before + 1);
        EXPECT_EQ (received[before], line);
        EXPECT_EQ (receivedFolder.getFullPathName(), "/work/dir");
    }
}

TEST (SingleInstance, NobodyListeningMeansTheHandOverFails)
{
    testing_support::TemporaryFolder folder;
    application::SingleInstanceChannel channel (folder / "channel");
    // No channel has become primary in this folder, so the send must return false instead of
    // waiting for one.
    EXPECT_FALSE (channel.sendToPrimary ("x.zdrlib", folder.folder, 300));
}

// An instance that was killed leaves its socket behind; the lock says it is gone.
TEST (SingleInstance, ASocketLeftByAKilledInstanceIsTakenOver)
{
    testing_support::TemporaryFolder folder;
    const auto channelFolder = folder / "channel";
    ASSERT_TRUE (channelFolder.createDirectory());
    // An ordinary empty file takes the socket's place; what matters is that the name is occupied
    // while no instance holds the lock.
    ASSERT_TRUE (channelFolder.getChildFile ("instance.socket").create());

    application::SingleInstanceChannel first (channelFolder);
    juce::String received;
    ASSERT_TRUE (first.becomePrimary ([&] (const juce::String& line, const juce::File&) { received = line; }));

    std::atomic<bool> sent { false };
    // The sender is a temporary that lives until sendToPrimary returns, and it sends without
    // having called becomePrimary first.
    juce::Thread::launch ([&] { sent = application::SingleInstanceChannel (channelFolder).sendToPrimary ("bank.zdrlib", folder.folder); });

    // An empty string means "nothing yet", which works because the line sent is not empty.
    for (int i = 0; i < 200 && received.isEmpty(); ++i)
        testing_support::pumpMessages (10);

    while (! sent)
        juce::Thread::sleep (5);

    EXPECT_EQ (received, "bank.zdrlib");
}
