/*
 * Moves programs between the data objects in memory and zip library archives. The readers let
 * ZipLibraryFileReader parse the whole archive first and touch their target only once that has
 * succeeded; then they reset its slots and copy programs in archive order. The writers add
 * programs in slot order to a ZipLibraryFileWriter, so position alone ties a program to its slot.
 * Results are the read and write error codes of the file namespace.
 */
#include "file/ProgramFiles.h"
#include "foundation/ApplicationFolders.h"
#include "file/ZipLibraryFile.h"

namespace x47263_file
{
namespace
{
void addPresetTo (ZipLibraryFileWriter& writer, const x47263_data::PresetData& preset)
{
    // The text stays in a local variable so that the pointer to its UTF-8 bytes is valid
    // throughout the next call.
    const auto document = createPresetInformationXml (preset.getInformation())->toString (application::ApplicationFolders::xmlTextFormat());
    writer.addPresetInformation (presetInformationEntryName, { document.toRawUTF8(), document.getNumBytesAsUTF8() });

    for (int i = 0; i < x47263_data::numPresetPrograms; ++i)
        writer.addProgram (preset.getProgram (i));
}
} // namespace

int LibraryFileReader::read (const juce::File& file)
{
    ZipLibraryFileReader archive (file);

    if (const auto result = archive.readArchive(); result != file::ReadErrorNoError)
        return result;

    // All slots are reset first, so those beyond the archive's last program do not keep sounds of
    // the library loaded before.
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library->getProgram (slot).resetBinary();

    const auto& programs = archive.getPrograms();
    // Programs beyond the last slot are ignored, and a shorter archive fills just the first slots.
    const auto count = std::min<size_t> (programs.size(), x47263_data::numLibrarySlots);

    for (size_t i = 0; i < count; ++i)
        library->getProgram ((int) i) = programs[i].program;

    return file::ReadErrorNoError;
}

int LibraryFileWriter::write (const juce::File& file)
{
    ZipLibraryFileWriter writer;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        writer.addProgram (library->getProgram (slot));

    return writer.writeToFile (file);
}

int ProgramFileReader::read (const juce::File& file)
{
    ZipLibraryFileReader archive (file);

    if (const auto result = archive.readArchive(); result != file::ReadErrorNoError)
        return result;

    // An archive with several programs is accepted as well; its first one is taken and the rest
    // are ignored.
    if (archive.getPrograms().empty())
        return file::ReadErrorProgramDataMissing;

    *program = archive.getPrograms().front().program;
    return file::ReadErrorNoError;
}

int ProgramFileWriter::write (const juce::File& file)
{
    ZipLibraryFileWriter writer;
    writer.addProgram (*program);
    return writer.writeToFile (file);
}

int PresetFileReader::read (const juce::File& file)
{
    ZipLibraryFileReader archive (file);

    if (const auto result = archive.readArchive(); result != file::ReadErrorNoError)
        return result;

    for (int i = 0; i < x47263_data::numPresetPrograms; ++i)
        preset->getProgram (i).resetBinary();

    auto& info = preset->getInformation();
    info = {};
    info.NumOfProg = x47263_data::numPresetPrograms;

    // By now the target has been reset, so after this error it no longer holds its earlier preset.
    if (archive.getPresetInformation().empty())
        return file::ReadErrorPresetInformationMissing;

    // Replaces the whole structure, including the program count set above, with what the archive
    // records.
    info = archive.getPresetInformation().front().information;

    const auto& programs = archive.getPrograms();
    const auto count = std::min<size_t> (programs.size(), x47263_data::numPresetPrograms);

    for (size_t i = 0; i < count; ++i)
        preset->getProgram ((int) i) = programs[i].program;

    return file::ReadErrorNoError;
}

int PresetFileWriter::write (const juce::File& file)
{
    ZipLibraryFileWriter writer;
    addPresetTo (writer, *preset);
    return writer.writeToFile (file);
}

// Fills the writer through the same helper as write, so both produce the same entries.
bool PresetFileWriter::buildArchive (juce::MemoryBlock& archive) const
{
    ZipLibraryFileWriter writer;
    addPresetTo (writer, *preset);
    return writer.buildArchive (archive);
}
} // namespace x47263_file
