#pragma once

#include "data/PresetData.h"
#include "file/MemoryBasedZipBuilder.h"
#include "file/MemoryBasedZipUncompressor.h"

namespace x47263_file
{
/** What every archive of this program says it was made for. */
constexpr const char* productIdentifier = "zundra qx";
constexpr const char* manifestEntryName = "FileInformation.xml";
constexpr const char* presetInformationEntryName = "PresetInformation.xml";

/** A manifest element of our own after "Contents": what a library file is beyond its programs
    (a snapshot's kind and the slots it holds). Readers that do not know it skip it. */
constexpr const char* libraryInformationElementName = "LibraryInformation";

/** Builds a library archive: programs as pairs of entries, optional preset information
    documents, and the manifest that lists them. */
class ZipLibraryFileWriter
{
public:
    class FileInformation
    {
    public:
        explicit FileInformation (juce::String n) : name (std::move (n)) {}
        const juce::String& getName() const noexcept { return name; }

    private:
        juce::String name;
    };

    void addProgram (const x47263_data::ProgramData& program);
    void addPresetInformation (const juce::String& entryName, const juce::MemoryBlock& document);

    /** Attributes of the manifest's library information element; none means no element. */
    void setLibraryInformation (const juce::StringPairArray& attributes) { libraryInformation = attributes; }

    /** The complete archive, manifest included. */
    bool buildArchive (juce::MemoryBlock& archive);

    /** Replaces the file safely; returns a WriteError value. */
    int writeToFile (const juce::File& target);

private:
    std::unique_ptr<juce::XmlElement> createManifest() const;

    MemoryBasedZipBuilder builder;
    std::vector<FileInformation> programs;
    std::vector<FileInformation> presetInformation;
    juce::StringPairArray libraryInformation;
};

/** Reads and checks a library archive, in the manifest's order. */
class ZipLibraryFileReader
{
public:
    struct ProgramFileInformation
    {
        juce::String informationName, binaryName;
        x47263_data::ProgramData program;
    };

    struct PresetInformationFileInformation
    {
        juce::String name;
        x47263_data::PresetInformation information;
    };

    explicit ZipLibraryFileReader (const juce::File& file) : zip (file) {}

    /** An archive already opened (one met inside another archive). */
    explicit ZipLibraryFileReader (MemoryBasedZipUncompressor archive) : zip (std::move (archive)) {}

    /** Returns a ReadError value; the lists are meaningful only after 0. */
    int readArchive();

    const std::vector<ProgramFileInformation>& getPrograms() const noexcept { return programs; }
    const std::vector<PresetInformationFileInformation>& getPresetInformation() const noexcept { return presetInformation; }

    /** The manifest's product text. */
    const juce::String& getProduct() const noexcept { return product; }

    /** The attributes of the manifest's library information element; empty when it has none. */
    const juce::StringPairArray& getLibraryInformation() const noexcept { return libraryInformation; }

private:
    MemoryBasedZipUncompressor zip;
    std::vector<ProgramFileInformation> programs;
    std::vector<PresetInformationFileInformation> presetInformation;
    juce::String product;
    juce::StringPairArray libraryInformation;
};

/** The preset information document as the archive carries it. */
std::unique_ptr<juce::XmlElement> createPresetInformationXml (const x47263_data::PresetInformation& information);

/** Decimal number from the start of a text: white space, an optional sign, digits; 0 when none. */
int parseLeadingInteger (const juce::String& text);
} // namespace x47263_file
