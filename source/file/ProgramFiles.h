/*
 * Declares a reader and a writer each for libraries, single programs and presets, together with
 * their file extensions. Every object is a thin adapter around a pointer to the caller's data:
 * read fills that data from a file and write stores it. The pointer is neither owned nor checked,
 * so it must not be null and the data must outlive the adapter.
 */
#pragma once

#include "data/LibraryData.h"
#include "data/PresetData.h"
#include "file/FileReaderWriter.h"

/** Readers and writers of the three user file kinds; all three are library archives. */
namespace x47263_file
{
// The extensions include their dot and are in lower case, because they are appended directly to
// names and compared with lower-cased extensions.
constexpr const char* libraryFileExtension = ".zdrlib";
constexpr const char* programFileExtension = ".zdrprog";
constexpr const char* presetFileExtension = ".zdrpreset";
// Used for the copies PresetFileManager keeps. The importer's list of candidates does not include
// it, so a folder import passes over them.
constexpr const char* importedPresetFileExtension = ".izdrpreset";

class LibraryFileReader : public file::FileReader
{
public:
    explicit LibraryFileReader (x47263_data::LibraryData* target) : library (target) {}
    int read (const juce::File& file) override;

private:
    x47263_data::LibraryData* library;
};

class LibraryFileWriter : public file::FileWriter
{
public:
    explicit LibraryFileWriter (const x47263_data::LibraryData* source) : library (source) {}
    int write (const juce::File& file) override;

private:
    const x47263_data::LibraryData* library;
};

class ProgramFileReader : public file::FileReader
{
public:
    explicit ProgramFileReader (x47263_data::ProgramData* target) : program (target) {}
    int read (const juce::File& file) override;

private:
    x47263_data::ProgramData* program;
};

class ProgramFileWriter : public file::FileWriter
{
public:
    explicit ProgramFileWriter (const x47263_data::ProgramData* source) : program (source) {}
    int write (const juce::File& file) override;

private:
    const x47263_data::ProgramData* program;
};

class PresetFileReader : public file::FileReader
{
public:
    explicit PresetFileReader (x47263_data::PresetData* target) : preset (target) {}
    int read (const juce::File& file) override;

private:
    x47263_data::PresetData* preset;
};

class PresetFileWriter : public file::FileWriter
{
public:
    explicit PresetFileWriter (const x47263_data::PresetData* source) : preset (source) {}
    int write (const juce::File& file) override;

    /** The archive as it would be written. */
    bool buildArchive (juce::MemoryBlock& archive) const;

private:
    const x47263_data::PresetData* preset;
};
} // namespace x47263_file
