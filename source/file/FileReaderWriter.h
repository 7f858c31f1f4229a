#pragma once

#include "file/FileErrors.h"

namespace file
{
class FileReader
{
public:
    virtual ~FileReader() = default;
    /** Returns a ReadError value. */
    virtual int read (const juce::File& file) = 0;
};

class FileWriter
{
public:
    virtual ~FileWriter() = default;
    /** Returns a WriteError value. */
    virtual int write (const juce::File& file) = 0;
};

/** Forces a file kind's extension onto a name chosen for saving. */
class FileExtensionChecker
{
public:
    explicit FileExtensionChecker (const juce::String& extension)
        : expected (extension.startsWithChar ('.') ? extension : "." + extension)
    {
    }

    const juce::String& getExtension() const noexcept { return expected; }

    /** The same folder and name, with the text from the name's last dot (unless that dot is its
        first character) replaced by the expected extension. */
    juce::File getFileWithExtension (const juce::File& chosen) const
    {
        const auto name = chosen.getFileName();
        const auto dot = name.lastIndexOfChar ('.');
        const auto stem = dot > 0 ? name.substring (0, dot) : name;
        return chosen.getParentDirectory().getChildFile (stem + expected);
    }

private:
    juce::String expected;
};
} // namespace file
