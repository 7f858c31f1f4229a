#include "ui/style/FileDescriptions.h"
#include "foundation/CTRVResource.h"

namespace ui
{
juce::String describeFileSize (juce::int64 bytes)
{
    // The framework's text, but for the bytes unit: the larger units read the same in both
    // languages.
    if (bytes < 1024)
        return localised (bytes == 1 ? "FileSizeByte" : "FileSizeBytes").replace ("%d", juce::String (bytes));

    return juce::File::descriptionOfSizeInBytes (bytes);
}

juce::String describeFileTime (juce::Time time)
{
    return time.formatted (localised ("FileTimeFormat"));
}
} // namespace ui
