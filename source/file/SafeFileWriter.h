#pragma once

#include "file/FileErrors.h"

namespace file
{
/** Replaces a file's whole content without ever leaving it truncated or missing: the
    bytes go to a temporary file beside the target, are flushed to disk and then renamed
    over the target. On any failure the old file stays as it was and the temporary file
    is removed. */
class SafeFileWriter
{
public:
    enum class Result
    {
        ok,
        cannotReplaceTarget, ///< the target exists but may not be replaced (read-only, a folder)
        cannotCreate,        ///< the folder does not take new files
        writeFailed          ///< writing or flushing the bytes failed (a full disk)
    };

    static Result replaceWithData (const juce::File& target, const void* data, size_t numBytes);
    static Result replaceWithText (const juce::File& target, const juce::String& utf8Text);
};

/** The write error code the readers' and writers' callers know for a result. */
int toWriteError (SafeFileWriter::Result result) noexcept;
} // namespace file
