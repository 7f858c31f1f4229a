/*
 * Writes and reads library archives, in which a manifest names the entries that hold programs and
 * preset information. The writer adds entries as it is given data, remembers their names, and
 * derives the manifest from those names last, so everything must be added before the archive is
 * built. The reader goes the other way: it parses the manifest, turns its references into list
 * items, then fills these from the entries they name. The first error ends the reading and can
 * leave the lists partly filled.
 */
#include "file/ZipLibraryFile.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BoundedXmlReader.h"
#include "file/FileErrors.h"
#include "file/SafeFileWriter.h"
#include <map>
#include <optional>

namespace x47263_file
{
using x47263_data::findChildIgnoringCase;

namespace
{
// The byte count leaves out the terminating zero, so none ends up in the archive entry.
juce::MemoryBlock toUtf8Block (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::String xmlText (const juce::XmlElement& element) { return element.toString (application::ApplicationFolders::xmlTextFormat()); }

// A missing child and an empty one both give an empty string.
juce::String childText (const juce::XmlElement& parent, const char* name)
{
    auto* child = findChildIgnoringCase (parent, name);
    return child != nullptr ? child->getAllSubText() : juce::String();
}

std::optional<x47263_data::ProgramInformation> readProgramInformation (const juce::MemoryBlock& bytes)
{
    x47263_data::ProgramInformation information;
    const auto xml = data::parseBoundedXml (bytes.getData(), bytes.getSize());

    if (xml == nullptr || ! information.readFromXml (*xml))
        return std::nullopt;

    return information;
}
} // namespace

// Saturates instead of wrapping: "-12abc" gives -12, a lone sign gives 0, and 99999999999 gives
// 2147483647. The lowest result is -2147483647, since the cap is applied before the sign.
int parseLeadingInteger (const juce::String& text)
{
    auto t = text.getCharPointer();

    while (t.isWhitespace())
        ++t;

    bool negative = false;

    if (*t == '-' || *t == '+')
    {
        negative = *t == '-';
        ++t;
    }

    juce::int64 value = 0;

    while (t.isDigit())
    {
        value = value * 10 + (*t - '0');

        // Stopping at the first value above the int range keeps the 64-bit product far from
        // overflow, however many digits follow.
        if (value > std::numeric_limits<int>::max())
            break;

        ++t;
    }

    value = juce::jmin<juce::int64> (value, std::numeric_limits<int>::max());
    return (int) (negative ? -value : value);
}

// Null stands for an entry the archive does not have, and gives the same empty result as a
// document that cannot be parsed or has another root element.
std::optional<x47263_data::PresetInformation> readPresetInformation (const juce::MemoryBlock* bytes)
{
    auto xml = bytes != nullptr ? data::parseBoundedXml (bytes->getData(), bytes->getSize()) : nullptr;

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (x47263_data::PresetInformation::elementName))
        return std::nullopt;

    x47263_data::PresetInformation info;
    info.DataID = childText (*xml, "DataID");
    info.Name = childText (*xml, "Name");
    info.Author = childText (*xml, "Author");
    info.Date = childText (*xml, "Date");
    info.Prefix = childText (*xml, "Prefix");
    info.Copyright = childText (*xml, "Copyright");

    auto* version = findChildIgnoringCase (*xml, "Version");
    info.Version = version != nullptr ? parseLeadingInteger (version->getAllSubText()) : 0;

    auto* numOfProg = findChildIgnoringCase (*xml, "NumOfProg");
    // The default applies only when the element is missing; one that is there without a number
    // gives 0.
    info.NumOfProg = numOfProg != nullptr ? parseLeadingInteger (numOfProg->getAllSubText()) : x47263_data::numPresetPrograms;
    return info;
}

// The element names must stay those readPresetInformation() looks up.
std::unique_ptr<juce::XmlElement> createPresetInformationXml (const x47263_data::PresetInformation& info)
{
    auto root = std::make_unique<juce::XmlElement> (x47263_data::PresetInformation::elementName);
    const auto add = [&root] (const char* name, const juce::String& value) { root->createNewChildElement (name)->addTextElement (value); };
    add ("DataID", info.DataID);
    add ("Name", info.Name);
    add ("Author", info.Author);
    add ("Version", juce::String (info.Version));
    add ("NumOfProg", juce::String (info.NumOfProg));
    add ("Date", info.Date);
    add ("Prefix", info.Prefix);
    add ("Copyright", info.Copyright);
    return root;
}

//==============================================================================
void ZipLibraryFileWriter::addProgram (const x47263_data::ProgramData& program)
{
    // The number is the count before this program is added, so the first is Prog_000 and the
    // thirteenth Prog_012. Padding sets a minimum width: index 1000 gives Prog_1000, still unique.
    const auto name = "Prog_" + juce::String (programs.size()).paddedLeft ('0', 3);
    builder.addEntry (name + ".prog_bin", program.getBinary().data(), x47263_data::programBinarySize);
    builder.addEntry (name + ".prog_info", toUtf8Block (program.getInformation().toXmlText()));
    // Kept without an extension; createManifest() appends the same two suffixes, so they have to
    // change in both places.
    programs.emplace_back (name);
}

void ZipLibraryFileWriter::addPresetInformation (const juce::String& entryName, const juce::MemoryBlock& document)
{
    builder.addEntry (entryName, document);
    presetInformation.emplace_back (entryName);
}

std::unique_ptr<juce::XmlElement> ZipLibraryFileWriter::createManifest() const
{
    auto root = std::make_unique<juce::XmlElement> ("VexaMSLibrarian_Data");
    root->createNewChildElement ("Product")->addTextElement (productIdentifier);

    auto* contents = root->createNewChildElement ("Contents");
    // The counts are informative for our reader, which walks the child elements instead.
    contents->setAttribute ("NumProgramData", (int) programs.size());
    contents->setAttribute ("NumPresetInformation", (int) presetInformation.size());

    for (const auto& preset : presetInformation)
        contents->createNewChildElement ("PresetInformation")->createNewChildElement ("File")->addTextElement (preset.getName());

    // The order of addition becomes the order of the manifest, and with it the order in which
    // readArchive() lists the programs.
    for (const auto& program : programs)
    {
        auto* element = contents->createNewChildElement ("ProgramData");
        element->createNewChildElement ("Information")->addTextElement (program.getName() + ".prog_info");
        element->createNewChildElement ("ProgramBinary")->addTextElement (program.getName() + ".prog_bin");
    }

    if (libraryInformation.size() > 0)
    {
        auto* information = root->createNewChildElement (libraryInformationElementName);

        for (int i = 0; i < libraryInformation.size(); ++i)
            information->setAttribute (libraryInformation.getAllKeys()[i], libraryInformation.getAllValues()[i]);
    }

    return root;
}

bool ZipLibraryFileWriter::buildArchive (juce::MemoryBlock& archive)
{
    // Every call adds a manifest entry to the builder, so a writer is meant for one build, either
    // through here or through writeToFile().
    builder.addEntry (manifestEntryName, toUtf8Block (xmlText (*createManifest())));

    // Passing false replaces what the block held. The stream trims the block to the bytes written
    // when it is destroyed, so take the size after this method has returned.
    juce::MemoryOutputStream out (archive, false);
    return builder.writeToStream (out);
}

int ZipLibraryFileWriter::writeToFile (const juce::File& target)
{
    juce::MemoryBlock archive;

    // The archive is finished in memory first, so a failed build leaves the target file untouched.
    if (! buildArchive (archive))
        return file::WriteErrorWriteData;

    return file::toWriteError (file::SafeFileWriter::replaceWithData (target, archive.getData(), archive.getSize()));
}

//==============================================================================
int ZipLibraryFileReader::readArchive()
{
    programs.clear();
    presetInformation.clear();
    libraryInformation.clear();

    // Asked before the entry count, so that a pipe or device gets its own error instead of passing
    // for a bad archive.
    if (zip.getOpenOutcome() == file::OpenOutcome::notRegular)
        return file::ReadErrorNotRegularFile;

    // uncompressAll() reports failure as a text, so an empty string means success. An archive
    // without entries counts as a failure too.
    if (zip.getNumEntries() == 0 || zip.uncompressAll().isNotEmpty())
        return file::ReadErrorFailedToUncompressZipFile;

    std::unique_ptr<juce::XmlElement> manifest;

    if (auto* bytes = zip.getEntryData (manifestEntryName))
        manifest = data::parseBoundedXml (bytes->getData(), bytes->getSize());

    // Covers a missing manifest entry as well as one that does not parse.
    if (manifest == nullptr)
        return file::ReadErrorFailedToParseXmlDocument;

    auto* productElement = findChildIgnoringCase (*manifest, "Product");
    auto* contents = findChildIgnoringCase (*manifest, "Contents");

    if (! manifest->getTagName().equalsIgnoreCase ("VexaMSLibrarian_Data") || productElement == nullptr || contents == nullptr)
        return file::ReadErrorInvalidXmlDocument;

    // Stored before it is checked, so getProduct() still tells what an archive refused for its
    // product says.
    product = productElement->getAllSubText();

    if (auto* information = findChildIgnoringCase (*manifest, libraryInformationElementName))
        for (int i = 0; i < information->getNumAttributes(); ++i)
            libraryInformation.set (information->getAttributeName (i), information->getAttributeValue (i));

    // A case-sensitive search for a part of the text: words around the identifier are accepted,
    // other capitals are not.
    if (! product.contains (productIdentifier))
        return file::ReadErrorDifferentTargetDevice;

    for (auto* child : contents->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("ProgramData"))
        {
            auto* information = findChildIgnoringCase (*child, "Information");
            auto* binary = findChildIgnoringCase (*child, "ProgramBinary");

            // An element lacking either name is passed over without an error, whereas a name that
            // leads to no entry fails the whole archive further down.
            if (information != nullptr && binary != nullptr)
                programs.push_back ({ information->getAllSubText(), binary->getAllSubText(), {} });
        }
        else if (child->getTagName().equalsIgnoreCase ("PresetInformation"))
        {
            if (auto* fileElement = findChildIgnoringCase (*child, "File"))
                presetInformation.push_back ({ fileElement->getAllSubText(), {} });
        }
    }

    // A manifest may name one entry any number of times; each entry is parsed once, so the
    // work stays bounded by the archive's size, not by the number of references.
    std::map<juce::String, std::optional<x47263_data::PresetInformation>> presetCache;

    for (auto& preset : presetInformation)
    {
        auto cached = presetCache.find (preset.name);

        // The entry's pointer may be null here; readPresetInformation() turns that into an empty
        // result, which the next check reports.
        if (cached == presetCache.end())
            cached = presetCache.emplace (preset.name, readPresetInformation (zip.getEntryData (preset.name))).first;

        if (! cached->second.has_value())
            return file::ReadErrorFailedToReadPresetInformation;

        // Copied from the cache, so items naming the same entry each own their information.
        preset.information = *cached->second;
    }

    std::map<juce::String, std::optional<x47263_data::ProgramInformation>> informationCache;

    for (auto& entry : programs)
    {
        auto* binary = zip.getEntryData (entry.binaryName);
        auto* information = zip.getEntryData (entry.informationName);

        if (binary == nullptr || information == nullptr)
            return file::ReadErrorProgramDataMissing;

        // A longer entry is accepted, and only its first programBinarySize bytes are used.
        if (binary->getSize() < (size_t) x47263_data::programBinarySize)
            return file::ReadErrorFailedToReadProgramBinary;

        entry.program.setBinary (binary->getData(), x47263_data::programBinarySize);

        // Only the XML is cached; the binary is copied for each reference, at a small fixed size.
        // Two programs may therefore share one information entry and still differ in their
        // binaries.
        auto cached = informationCache.find (entry.informationName);

        if (cached == informationCache.end())
            cached = informationCache.emplace (entry.informationName, readProgramInformation (*information)).first;

        if (! cached->second.has_value())
            return file::ReadErrorFailedToReadProgramInformation;

        entry.program.getInformation() = *cached->second;
    }

    return file::ReadErrorNoError;
}
} // namespace x47263_file
