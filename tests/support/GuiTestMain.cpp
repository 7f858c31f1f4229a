#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/LibraryDocument.h"
#include "midi/MidiCommunicationManager.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/VirtualMidiService.h"
#include "support/InertApplication.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing_support::useTemporaryHome();
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new testing_support::InertApplication ("Zundra QX Librarian Tests"); };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());

        // The services every window reaches that are made from others, as the start-up makes
        // them; the rest are made on first use. The windows' MIDI is in-process and silent:
        // a test that talks to an instrument brings its own.
        const auto world = midi::VirtualMidiWorld::create();
        auto& devices = midi::MidiDeviceManager::make (world->createService());
        x47263_midi::MidiCommunicationManager::make (devices);
        x47263_data::CurrentProgramData::make (*x47263_data::LibraryDocument::getInstance(), *x47263_data::DataCenter::getInstance(),
                                               *ui::SelectedProgramStatus::getInstance());

        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
