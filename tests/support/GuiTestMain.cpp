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
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
