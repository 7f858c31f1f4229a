#pragma once

#include "application/CommandLineDocument.h"

namespace x47263_application
{
class ApplicationStartupProcess;

/** Opens the document named on a command line, at launch or handed over by a second launch. */
class CommandLineProcessor
{
public:
    explicit CommandLineProcessor (ApplicationStartupProcess& startupProcess);

    /** Relative paths are taken from the given folder (the launching process's). */
    void processCommandLine (const juce::String& commandLine,
                             const juce::File& workingFolder = juce::File::getCurrentWorkingDirectory());

    /** Splits at spaces outside double quotes; a quoted run is one token, quotes dropped. */
    static juce::StringArray tokenise (const juce::String& commandLine);

    /** Walks the tokens: options ("-NS" with its value, anything starting with "-") are skipped,
        and the first token with a known extension (compared without case) is the document. */
    static CommandLineDocument findDocument (const juce::StringArray& tokens, const juce::File& workingFolder);

    /** Whether a token of the command line is exactly the option (e.g. "--inspection"). */
    static bool hasOption (const juce::String& commandLine, const juce::String& option);

    /** The extension from the last "." after the last "/", including the dot. */
    static juce::String extensionOf (const juce::String& path);

private:
    ApplicationStartupProcess& startup;
};
} // namespace x47263_application
