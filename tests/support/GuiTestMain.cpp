#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A test executable is not an application to JUCE; with an application instance JUCE
// installs its X error handlers, so a harmless X error does not end the test process.
class TestApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Zundra QX Librarian Tests"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing_support::useTemporaryHome();
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new TestApplication(); };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
