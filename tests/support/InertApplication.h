#pragma once

#include <juce_events/juce_events.h>

namespace testing_support
{
/** An application object that does nothing. A program that is not an application to JUCE
    gets no X error handlers, so a harmless X error would end it; tests and benchmarks that
    open windows install this one through JUCEApplicationBase::createInstance. */
class InertApplication : public juce::JUCEApplicationBase
{
public:
    explicit InertApplication (juce::String nameToUse) : name (std::move (nameToUse)) {}

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

private:
    juce::String name;
};
} // namespace testing_support
