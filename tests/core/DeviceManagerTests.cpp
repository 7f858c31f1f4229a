/*
 * Tests how the device manager finds an instrument, opens its ports and keeps the connection. Each
 * test fills a virtual MIDI world with devices, then builds the manager on it and either runs a
 * scan or names the ports by hand. Scans finish through the message loop, so the tests have to
 * pump messages while they wait. Port indices follow the order in which devices were added, with
 * inputs and outputs counted separately.
 */
#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"
#include "support/TestSupport.h"
#include "support/VirtualMidiSupport.h"

#include <gtest/gtest.h>

using testing_support::ScriptedInstrument;

namespace
{
struct ScanRecorder : midi::MidiDeviceManagerListener
{
    void deviceScanCompleted() override { ++completed; }
    int completed = 0;
};

struct DeviceManager : testing::Test
{
    // Not part of the fixture's construction, because a test first has to add the devices the
    // manager is to see. The identification codes are set before any scan, as they decide which
    // reply counts as a match.
    void makeManager()
    {
        world->flush();
        manager = std::make_unique<midi::MidiDeviceManager> (world->createService());
        manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
        manager->addListener (&recorder);
    }

    /** Runs a scan to its end on this (the message) thread; returns its length in ms. */
    int scan()
    {
        const auto before = recorder.completed;
        const auto start = juce::Time::getMillisecondCounter();
        manager->startDeviceScan();
        EXPECT_TRUE (manager->isScanRunning());

        // Completion is reported through messages on this thread, so sleeping instead of pumping
        // would block it. The 5000 ms limit turns a scan that does not end into a failed check
        // instead of a hang. Comparing with the earlier count lets a test scan more than once.
        while (recorder.completed == before && juce::Time::getMillisecondCounter() - start < 5000)
            testing_support::pumpMessages (10);

        EXPECT_EQ (recorder.completed, before + 1);
        EXPECT_FALSE (manager->isScanRunning());
        return (int) (juce::Time::getMillisecondCounter() - start);
    }

    std::shared_ptr<midi::VirtualMidiWorld> world = midi::VirtualMidiWorld::create();
    std::unique_ptr<midi::MidiDeviceManager> manager;
    ScanRecorder recorder;
};
} // namespace

TEST_F (DeviceManager, ScanFindsTheInstrumentBehindOtherInterfacesAndOpensExactlyItsPorts)
{
    // This device has no source, so it takes up an output index but no input index. The
    // instrument, added third, is therefore input 1 and output 2, which shows up any mix-up of the
    // two counts.
    world->addDevice ("Output Only", "", "MIDI In");
    ScriptedInstrument decoy (*world, "Other Synth");
    decoy.silent = true;
    ScriptedInstrument instrument (*world, "Zundra QX");
    makeManager();

    const auto took = scan();
    EXPECT_LT (took, 1500) << "a matching reply ends the wait early";
    EXPECT_TRUE (manager->getScanner().isFound());
    EXPECT_EQ (manager->getScanner().getFoundInputIndex(), 1);
    EXPECT_EQ (manager->getScanner().getFoundOutputIndex(), 2);

    const auto heard = decoy.takeHeard();
    // One search only: the matching reply ended the scan before a second round went out. The decoy
    // is output 1, hence the 01 before the final F7.
    ASSERT_EQ (heard.size(), 1u) << "the search went out on every output";
    EXPECT_EQ (testing_support::hex (heard[0]), "F07D500001F7") << "echo byte = that output's index";

    ASSERT_TRUE (manager->connectPorts());
    EXPECT_EQ (manager->getPort()->getInputIndex(), 1);
    EXPECT_EQ (manager->getPort()->getOutputIndex(), 2);
    EXPECT_EQ (manager->getPort()->getSourceName (1), "Zundra QX - MIDI Out");

    EXPECT_TRUE (manager->connectPorts()) << "already open";
    EXPECT_EQ (manager->getPort()->getInputIndex(), 1);

    manager->disconnectPorts();
    EXPECT_EQ (manager->getPort()->getInputIndex(), -1);
    EXPECT_EQ (manager->getPort()->getOutputIndex(), -1);
}

TEST_F (DeviceManager, RepliesWithOtherCodesAreIgnored)
{
    struct Case
    {
        const char* name;
        int family, member;
    };

    const Case cases[] { { "foreign family code", 0x0246, x47263_midi::zundraMemberCode }, { "other member code", x47263_midi::zundraFamilyCode, 0x0004 } };

    for (const auto& c : cases)
    {
        // A fresh world for each row, so that the instrument of the row before cannot answer.
        world = midi::VirtualMidiWorld::create();
        ScriptedInstrument other (*world, "Cousin");
        other.family = c.family;
        other.member = c.member;
        makeManager();

        // A reply that does not match must not shorten the wait, so the scan runs its full time.
        EXPECT_GE (scan(), 1500) << c.name;
        EXPECT_FALSE (manager->getScanner().isFound()) << c.name;
        EXPECT_FALSE (manager->connectPorts()) << c.name;
        EXPECT_EQ (manager->getPort()->getInputIndex(), -1) << c.name;
        EXPECT_EQ (other.takeHeard().size(), (size_t) midi::MidiDeviceScanner::searchesPerScan) << c.name << ": asked again within the wait";
        // The manager goes before the instrument of this row does, and before the next row
        // replaces the world.
        manager.reset();
    }
}

TEST_F (DeviceManager, AnyMemberWhenNoneIsExpected)
{
    ScriptedInstrument other (*world, "Sibling");
    other.member = 0x0009;
    makeManager();
    // A member code of -1 accepts every member of the family. With the code set by makeManager,
    // this instrument would be passed over like the second row of the test above.
    manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, -1);

    scan();
    EXPECT_TRUE (manager->getScanner().isFound());
}

TEST_F (DeviceManager, NoEndpointsEndsTheScanAtOnce)
{
    makeManager();
    // With nobody to ask there is no reply to wait for, so the scan stays well under the 1500 ms
    // of a search without a match.
    EXPECT_LT (scan(), 1000);
    EXPECT_FALSE (manager->getScanner().isFound());
}

TEST_F (DeviceManager, OwnsWhereTheConnectionStands)
{
    using State = midi::MidiDeviceManager::ConnectionState;
    ScriptedInstrument instrument (*world);
    makeManager();
    EXPECT_EQ (manager->getConnectionState(), State::closed);
    // 0 stands for no scan having ended yet.
    EXPECT_EQ (manager->getLastScanEndTime(), 0u);

    const auto before = juce::Time::getMillisecondCounter();
    // Started by hand and not through scan(), since the searching state has to be seen before any
    // message is pumped.
    manager->startDeviceScan();
    EXPECT_EQ (manager->getConnectionState(), State::searching);
    while (recorder.completed == 0)
        testing_support::pumpMessages (10);

    // Connected without a call to connectPorts: a scan that finds the instrument opens its ports
    // as well.
    EXPECT_EQ (manager->getConnectionState(), State::connected);
    EXPECT_GE (manager->getLastScanEndTime(), before);

    manager->disconnectPorts();
    EXPECT_EQ (manager->getConnectionState(), State::closed);
}

TEST_F (DeviceManager, ConnectPortsInAutomaticModeStartsAScanFirst)
{
    ScriptedInstrument instrument (*world);
    makeManager();

    // False here means not yet: the call has only started the search, and the caller has to ask
    // again once the scan has completed.
    EXPECT_FALSE (manager->connectPorts());
    EXPECT_TRUE (manager->isScanRunning());

    while (recorder.completed == 0)
        testing_support::pumpMessages (10);

    EXPECT_TRUE (manager->isScanFinished());
    EXPECT_TRUE (manager->connectPorts());
}

TEST_F (DeviceManager, ASecondRequestDuringAScanJoinsIt)
{
    ScriptedInstrument other (*world, "Cousin");
    // With a foreign family the scan cannot end early, so every search round is sent and can be
    // counted.
    other.family = 0x0246;
    makeManager();

    manager->startDeviceScan();
    manager->startDeviceScan();

    const auto start = juce::Time::getMillisecondCounter();

    // Runs for a fixed time and not just until the first completion, so that a second scan would
    // show in the counts below.
    while (juce::Time::getMillisecondCounter() - start < 3000)
        testing_support::pumpMessages (10);

    EXPECT_EQ (recorder.completed, 1);
    EXPECT_EQ (other.takeHeard().size(), (size_t) midi::MidiDeviceScanner::searchesPerScan)
        << "the devices were not opened twice and the search went out once per round";
}

TEST_F (DeviceManager, ManualModeOpensPortsByDisplayName)
{
    ScriptedInstrument first (*world, "Interface A");
    ScriptedInstrument second (*world, "Zundra QX");
    world->addDevice ("Output Only", "", "Port 9");
    makeManager();
    manager->setAutoScan (false);

    struct Case
    {
        const char* name;
        const char* input;
        const char* output;
        bool opens;
        int inputIndex, outputIndex;
    };

    // A display name is the device name, a dash and the port name. Input 1 is Zundra QX, after
    // Interface A, and output 2 is the device without a source. In the last row the input exists,
    // yet it must not stay open when the output is missing.
    const Case cases[] {
        { "both found", "Zundra QX - MIDI Out", "Output Only - Port 9", true, 1, 2 },
        { "names are compared exactly", "zundra qx - MIDI Out", "Output Only - Port 9", false, -1, -1 },
        { "input missing", "Nothing - MIDI Out", "Zundra QX - MIDI In", false, -1, -1 },
        { "output missing leaves nothing open", "Zundra QX - MIDI Out", "Nothing - MIDI In", false, -1, -1 },
    };

    for (const auto& c : cases)
    {
        manager->setPortNames (c.input, c.output);
        EXPECT_EQ (manager->connectPorts(), c.opens) << c.name;
        EXPECT_EQ (manager->getPort()->getInputIndex(), c.inputIndex) << c.name;
        EXPECT_EQ (manager->getPort()->getOutputIndex(), c.outputIndex) << c.name;
        // Ports left open by one row would make connectPorts return true in the next, whatever the
        // names.
        manager->disconnectPorts();
    }

    EXPECT_FALSE (manager->isScanRunning()) << "manual mode never scans";
}

TEST_F (DeviceManager, DisconnectRemovesEveryListenerOfThePortLayer)
{
    ScriptedInstrument instrument (*world);
    makeManager();
    manager->setAutoScan (false);
    manager->setPortNames ("Zundra QX - MIDI Out", "Zundra QX - MIDI In");
    ASSERT_TRUE (manager->connectPorts());

    testing_support::RecordingListener listener;
    manager->getPort()->addListener (&listener);
    // Closing the ports also drops the listeners added to the port object. Opening them again does
    // not bring them back, so whoever listens has to register after each connection.
    manager->disconnectPorts();
    ASSERT_TRUE (manager->connectPorts());

    // Sent over the reopened ports, so a listener that was still registered would record it.
    instrument.device->emit ({ 0xF0, 0x01, 0xF7 });
    world->flush();
    EXPECT_EQ (listener.take().size(), 0);
}

TEST_F (DeviceManager, PortsThatGoAwayCloseAndTheInstrumentIsConnectedAgainWhenItReturns)
{
    auto instrument = std::make_unique<ScriptedInstrument> (*world);
    makeManager();
    scan();
    ASSERT_TRUE (manager->arePortsOpen()) << "a search that finds the instrument connects it";

    // Pumps messages until the ports are in the wanted state or 5 seconds have gone by, and tells
    // which it was. The test starts no scan of its own after this point: the manager has to notice
    // both changes by itself.
    const auto waitFor = [&] (bool open) {
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (manager->arePortsOpen() != open && juce::Time::getMillisecondCounter() < end)
            testing_support::pumpMessages (10);

        return manager->arePortsOpen() == open;
    };

    world->removeDevice (instrument->device);
    ASSERT_TRUE (waitFor (false));
    EXPECT_EQ (manager->getPort()->getInputIndex(), -1);

    // Back under another name, behind a new interface listed first.
    world->addDevice ("New Interface", "Out", "In");
    ScriptedInstrument back (*world, "Zundra QX 2");
    ASSERT_TRUE (waitFor (true));
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getPort()->getInputIndex()), "Zundra QX 2 - MIDI Out");

    x47263_midi::DeviceInquiry inquiry (manager->getPort(), manager->getFamilyCode());
    // Shows that the reopened ports carry messages both ways, not just that they count as open.
    EXPECT_EQ (inquiry.execute(), x47263_midi::MidiCommunicationNoError);
}

// The same instrument seen directly and through a bridge (the ALSA sequencer and JACK): the
// direct endpoints win even when the bridge answers first; a bridge alone still finds it.
TEST_F (DeviceManager, ADirectAnswerWinsOverABridgedOne)
{
    const auto markBridged = [] (ScriptedInstrument& instrument) {
        // Both ends are marked, since a scan reports an input and an output.
        instrument.device->source.preferred = instrument.device->destination.preferred = false;
    };

    {
        // Added first, so the bridge has index 0 in both directions and the direct instrument
        // index 1.
        ScriptedInstrument bridged (*world, "Bridge");
        markBridged (bridged);
        ScriptedInstrument direct (*world, "Zundra QX");
        makeManager();
        scan();

        ASSERT_TRUE (manager->getScanner().isFound());
        EXPECT_EQ (manager->getScanner().getFoundInputIndex(), 1);
        EXPECT_EQ (manager->getScanner().getFoundOutputIndex(), 1);
        EXPECT_FALSE (bridged.takeHeard().empty()) << "the bridge heard the search and answered first";
        // The manager is dropped and both devices are removed, so that the second half starts with
        // the bridge as the only device.
        manager.reset();
        world->removeDevice (bridged.device);
        world->removeDevice (direct.device);
    }

    ScriptedInstrument bridgedOnly (*world, "Bridge");
    markBridged (bridgedOnly);
    makeManager();
    scan();

    ASSERT_TRUE (manager->getScanner().isFound());
    ASSERT_TRUE (manager->connectPorts());
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getPort()->getInputIndex()), "Bridge - MIDI Out");
}
