#pragma once

#include "file/FileErrors.h"

namespace file
{
/** Replaces a file's whole content without ever leaving it truncated or missing: the
    bytes go to a new file beside the target that has no name until it is whole (a
    temporary name where the file system has no unnamed files), are flushed to disk and
    then renamed over the target, and the folder is flushed after the rename. On any failure
    the old file stays as it was and the temporary file is removed; a save that is killed
    leaves nothing that the next save into the folder does not remove.

    A symbolic link is written through: its final target gets the new content and the link
    stays a link. An existing file keeps its permissions; a new one gets 0644 less the
    user's umask. */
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
    /** Creates the file with the bytes and the mode (for example 0444) in one step: it
        appears complete or not at all, and an existing file of that name is never touched
        (cannotReplaceTarget). */
    static Result createWithData (const juce::File& target, const void* data, size_t numBytes, int mode);

    static Result replaceWithText (const juce::File& target, const juce::String& utf8Text);

    /** The file a write to this path lands in: symbolic links followed to their end (a link
        to a missing file gives that file). The path itself when it is no link. */
    static juce::File resolveLinks (const juce::File& path);

    /** Removes the temporary files of saves into the folder that were killed: those of a
        process that has ended, and those of older versions not changed for a minute. Every
        save into a folder does this once it has written. */
    static void removeLeftTemporaryFiles (const juce::File& folder);

    /** Creates a new file under a name no one else has (prefix, random part, suffix) in the
        folder, readable by the user only, holding the bytes. juce::File() on failure. */
    static juce::File createUniqueFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                                        const void* data, size_t numBytes);
};

/** The write error code the readers' and writers' callers know for a result. */
int toWriteError (SafeFileWriter::Result result) noexcept;
} // namespace file
