#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test thread is the message thread, so asynchronous updates can be pumped.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing_support::useTemporaryHome();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    const int result = RUN_ALL_TESTS();

    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
