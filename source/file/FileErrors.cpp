/*
 * Maps the integer codes of file readers and writers to localisation keys. Each function indexes a
 * static table by the enum value, so the order of a table must match its enum in FileErrors.h; the
 * returned key still has to be looked up for its text.
 */
#include "file/FileErrors.h"
#include "foundation/CTRVResource.h"

namespace file
{
juce::String getReadErrorKey (int code)
{
    // Position is the code: ReadErrorReadData is 11 in the enum and the twelfth entry here. Insert
    // a new key at the same place as its enumerator.
    static const char* const keys[] = {
        textKey ("ReadErrorNoError"),
        textKey ("ReadErrorOpenFile"),
        textKey ("ReadErrorInvalidType"),
        textKey ("ReadErrorInvalidType1"),
        textKey ("ReadErrorInvalidType2"),
        textKey ("ReadErrorInvalidType3"),
        textKey ("ReadErrorInvalidType4"),
        textKey ("ReadErrorInvalidType5"),
        textKey ("ReadErrorInvalidType6"),
        textKey ("ReadErrorInvalidType7"),
        textKey ("ReadErrorInvalidType8"),
        textKey ("ReadErrorReadData"),
        textKey ("ReadErrorInvalidProgramNumber"),
        textKey ("ReadErrorDifferentTargetDevice"),
        textKey ("ReadErrorFailedToUncompressZipFile"),
        textKey ("ReadErrorFailedToParseXmlDocument"),
        textKey ("ReadErrorInvalidXmlDocument"),
        textKey ("ReadErrorProgramDataMissing"),
        textKey ("ReadErrorPresetInformationMissing"),
        textKey ("ReadErrorFailedToReadProgramBinary"),
        textKey ("ReadErrorFailedToReadProgramInformation"),
        textKey ("ReadErrorFailedToReadPresetInformation"),
        textKey ("ReadErrorFailedToImportPresetData"),
        textKey ("ReadErrorFailedToImportMapData"),
        textKey ("ReadErrorNotRegularFile"),
    };
    // Catches a missing or surplus key, but not two keys in swapped places.
    static_assert (std::size (keys) == numReadErrors);

    return code >= 0 && code < numReadErrors ? keys[code] : "";
}

juce::String getWriteErrorKey (int code)
{
    static const char* const keys[] = {
        textKey ("WriteErrorNoError"),
        textKey ("WriteErrorDeleteFile"),
        textKey ("WriteErrorOpenFile"),
        textKey ("WriteErrorWriteData"),
    };
    static_assert (std::size (keys) == numWriteErrors);

    // With four keys, codes 0 to 3 are valid; numWriteErrors itself and negative codes give an
    // empty string.
    return code >= 0 && code < numWriteErrors ? keys[code] : "";
}
} // namespace file
