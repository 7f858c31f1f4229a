/*
 * Builds programs with recognisable contents and stores them on disk as library, single-program,
 * preset or SysEx files, using the application's own writers and dump functions. A test makes its
 * programs first and passes them to one of the write functions, which copies them into a local
 * container and saves that. The functions share no state, and each write function turns the
 * writer's code 0 into true, so a false result means the file can't be relied on.
 */
#pragma once

#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
#include <vector>

namespace testing_support
{
/** A program whose sound is told by the number (bytes 0 to 7), with the texts given. */
inline x47263_data::ProgramData makeProgram (const juce::String& name, juce::uint64 sound, const juce::String& author = {},
                                             const juce::String& comment = {})
{
    x47263_data::ProgramData program;

    // The lowest byte goes first: sound 1,000,003 (0xF4243) gives bytes 0x43, 0x42, 0x0F and then
    // five zeros.
    for (int i = 0; i < 8; ++i)
        program.getBinary()[(size_t) i] = (juce::uint8) (sound >> (8 * i));

    // The length is counted in UTF-8 bytes, not characters, and leaves out the terminating zero.
    program.setNameBytes ({ name.toRawUTF8(), name.getNumBytesAsUTF8() });
    program.getInformation().Programmer = author;
    program.getInformation().Comment = comment;
    return program;
}

/** Slots beyond the programs given get sounds and names of their own ("Spare" and the sound
    1,000,000 + slot + spare in hex). */
inline bool writeLibrary (const juce::File& file, const std::vector<x47263_data::ProgramData>& programs, juce::uint64 spare = 0)
{
    x47263_data::LibraryData library;

    // Programs past the last slot are ignored. With two programs and spare 0, slot 2 becomes
    // "Spare f4242" with sound 1,000,002. Spare values at least numLibrarySlots apart give two
    // libraries fillers with no sound in common.
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot) = slot < (int) programs.size() ? programs[(size_t) slot]
                                                                 : makeProgram ("Spare " + juce::String::toHexString ((juce::int64) (1000000 + (juce::uint64) slot + spare)),
                                                                                1000000 + (juce::uint64) slot + spare);

    return x47263_file::LibraryFileWriter (&library).write (file) == 0;
}

inline bool writeProgram (const juce::File& file, const x47263_data::ProgramData& program)
{
    return x47263_file::ProgramFileWriter (&program).write (file) == 0;
}

inline bool writePreset (const juce::File& file, const std::vector<x47263_data::ProgramData>& programs, const juce::String& dataId)
{
    auto preset = std::make_unique<x47263_data::PresetData>();
    preset->getInformation().DataID = dataId;
    preset->getInformation().Name = dataId;
    // The count is a field of its own, so it has to match the number of programs copied below.
    preset->getInformation().NumOfProg = (int) programs.size();

    for (size_t i = 0; i < programs.size(); ++i)
        preset->getProgram ((int) i) = programs[i];

    return x47263_file::PresetFileWriter (preset.get()).write (file) == 0;
}

/** Edit-buffer dumps back to back, as many as there are programs. */
inline bool writeSysEx (const juce::File& file, const std::vector<x47263_data::ProgramData>& programs)
{
    juce::MemoryBlock bytes;

    // Dumps follow the order of the vector, with nothing between them; an empty vector leaves the
    // block empty.
    for (const auto& program : programs)
    {
        const auto dump = x47263_file::makeSysExEditBufferDump (program);
        bytes.append (dump.getData(), dump.getSize());
    }

    return x47263_file::writeSysExFile (file, bytes) == 0;
}
} // namespace testing_support
