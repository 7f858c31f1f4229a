#pragma once

#include <juce_core/juce_core.h>

namespace file
{
/** Results of the file readers; each value's name is also its localisation key. Values
    that no reader raises keep their places so every code has its message. */
enum ReadError
{
    ReadErrorNoError = 0,
    ReadErrorOpenFile,
    ReadErrorInvalidType,
    ReadErrorInvalidType1,
    ReadErrorInvalidType2,
    ReadErrorInvalidType3,
    ReadErrorInvalidType4,
    ReadErrorInvalidType5,
    ReadErrorInvalidType6,
    ReadErrorInvalidType7,
    ReadErrorInvalidType8,
    ReadErrorReadData,
    ReadErrorInvalidProgramNumber,
    ReadErrorDifferentTargetDevice,
    ReadErrorFailedToUncompressZipFile,
    ReadErrorFailedToParseXmlDocument,
    ReadErrorInvalidXmlDocument,
    ReadErrorProgramDataMissing,
    ReadErrorPresetInformationMissing,
    ReadErrorFailedToReadProgramBinary,
    ReadErrorFailedToReadProgramInformation,
    ReadErrorFailedToReadPresetInformation,
    ReadErrorFailedToImportPresetData,
    ReadErrorFailedToImportMapData,
    ReadErrorNotRegularFile, ///< a pipe, device or socket: never opened for reading
    numReadErrors
};

enum WriteError
{
    WriteErrorNoError = 0,
    WriteErrorDeleteFile, ///< an existing target that cannot be replaced
    WriteErrorOpenFile,   ///< the folder does not take a new file
    WriteErrorWriteData,  ///< building the archive or writing it failed
    numWriteErrors
};

/** The localisation key of a code; empty for a value outside the table. */
juce::String getReadErrorKey (int code);
juce::String getWriteErrorKey (int code);
} // namespace file
