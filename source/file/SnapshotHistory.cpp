#include "file/SnapshotHistory.h"
#include "file/FileErrors.h"
#include "file/SafeFileWriter.h"
#include "file/ZipLibraryFile.h"
#include <algorithm>
#include <cstring>
#include <numeric>

namespace file
{
namespace
{
constexpr const char* extension = ".zdrlib";

// "YYYY-MM-DD HH-MM-SS"
constexpr int timeTextLength = 19;

std::vector<int> allSlots()
{
    std::vector<int> slots ((size_t) x47263_data::numLibrarySlots);
    std::iota (slots.begin(), slots.end(), 0);
    return slots;
}

bool sameBinary (const x47263_data::LibraryData& a, const x47263_data::LibraryData& b, int slot)
{
    return a.getProgram (slot).getBinary() == b.getProgram (slot).getBinary();
}
} // namespace

SnapshotHistory::SnapshotHistory (juce::File historyFolder) : folder (std::move (historyFolder)) {}

juce::String SnapshotHistory::fileNameFor (juce::Time when, const juce::String& kind)
{
    return when.formatted ("%Y-%m-%d %H-%M-%S ") + kind + extension;
}

bool SnapshotHistory::parseFileName (const juce::String& fileName, juce::Time& when, juce::String& kind, int* sequence)
{
    if (! fileName.endsWithIgnoreCase (extension) || fileName.length() < timeTextLength + 2 + (int) strlen (extension))
        return false;

    const auto stamp = fileName.substring (0, timeTextLength);
    const auto fields = juce::StringArray::fromTokens (stamp.replaceCharacter (' ', '-'), "-", "");

    if (fields.size() != 6 || fileName[timeTextLength] != ' ')
        return false;

    for (const auto& field : fields)
        if (field.isEmpty() || ! field.containsOnly ("0123456789"))
            return false;

    const int year = fields[0].getIntValue(), month = fields[1].getIntValue(), day = fields[2].getIntValue();
    const int hours = fields[3].getIntValue(), minutes = fields[4].getIntValue(), seconds = fields[5].getIntValue();

    if (month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 || minutes > 59 || seconds > 60)
        return false;

    when = juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true);
    kind = fileName.substring (timeTextLength + 1).dropLastCharacters ((int) strlen (extension));

    // A second snapshot within the same second carries a number after its kind.
    const auto last = kind.fromLastOccurrenceOf (" ", false, false);

    const bool numbered = last.isNotEmpty() && last.containsOnly ("0123456789") && last.length() < kind.length();

    if (numbered)
        kind = kind.upToLastOccurrenceOf (" ", false, false);

    if (sequence != nullptr)
        *sequence = numbered ? last.getIntValue() : 1;

    return kind.isNotEmpty();
}

juce::String SnapshotHistory::slotListText (const std::vector<int>& slots)
{
    juce::StringArray names;

    for (auto slot : slots)
        names.add (x47263_data::LibraryData::getSlotName (slot));

    return names.joinIntoString (",");
}

std::vector<int> SnapshotHistory::parseSlotListText (const juce::String& text)
{
    std::vector<int> slots;

    for (const auto& name : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto trimmed = name.trim().toUpperCase();
        const auto bank = trimmed[0];
        const auto number = trimmed.substring (1).getIntValue();

        if (trimmed.length() != 2 || (bank != 'A' && bank != 'B') || number < 1 || number > 7)
            return allSlots();

        slots.push_back ((bank == 'B' ? 7 : 0) + number - 1);
    }

    std::sort (slots.begin(), slots.end());
    slots.erase (std::unique (slots.begin(), slots.end()), slots.end());
    return slots.empty() ? allSlots() : slots;
}

std::vector<SnapshotEntry> SnapshotHistory::list() const
{
    std::vector<SnapshotEntry> entries;

    for (const auto& item : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + extension, juce::File::findFiles))
    {
        SnapshotEntry entry;
        entry.file = item.getFile();

        if (! parseFileName (entry.file.getFileName(), entry.time, entry.kind, &entry.sequence))
            entry.time = item.getModificationTime();

        entries.push_back (std::move (entry));
    }

    std::sort (entries.begin(), entries.end(), [] (const SnapshotEntry& a, const SnapshotEntry& b)
               {
                   if (a.time != b.time)
                       return a.time > b.time;

                   if (a.sequence != b.sequence)
                       return a.sequence > b.sequence;

                   return a.file.getFileName() > b.file.getFileName();
               });
    return entries;
}

int SnapshotHistory::read (const juce::File& file, Snapshot& snapshot)
{
    x47263_file::ZipLibraryFileReader archive (file);

    if (const auto result = archive.readArchive(); result != ReadErrorNoError)
        return result;

    const auto& programs = archive.getPrograms();

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        if (slot < (int) programs.size())
            snapshot.library.getProgram (slot) = programs[(size_t) slot].program;
        else
            snapshot.library.getProgram (slot).resetBinary();
    }

    const auto& information = archive.getLibraryInformation();
    snapshot.slots = parseSlotListText (information["Slots"]);
    snapshot.kind = information["Kind"];
    return ReadErrorNoError;
}

std::vector<int> SnapshotHistory::differingSlots (const Snapshot& newer, const Snapshot& older)
{
    std::vector<int> differing;

    for (auto slot : newer.slots)
    {
        const bool held = std::binary_search (older.slots.begin(), older.slots.end(), slot);

        if (! held || ! sameBinary (newer.library, older.library, slot))
            differing.push_back (slot);
    }

    return differing;
}

SnapshotHistory::Outcome SnapshotHistory::add (const x47263_data::LibraryData& library, std::vector<int> slots, const juce::String& kind,
                                               juce::Time when, juce::File* writtenFile) const
{
    if (slots.empty())
        slots = allSlots();

    std::sort (slots.begin(), slots.end());
    slots.erase (std::unique (slots.begin(), slots.end()), slots.end());

    Snapshot candidate { library, slots, kind };

    // Only the newest counts: the same state after a different one is a new event worth keeping.
    for (const auto& entry : list())
    {
        Snapshot newest;

        if (read (entry.file, newest) != ReadErrorNoError)
            continue;

        if (newest.slots == candidate.slots && differingSlots (candidate, newest).empty())
            return Outcome::unchanged;

        break;
    }

    if (! folder.isDirectory() && ! folder.createDirectory())
        return Outcome::failed;

    x47263_file::ZipLibraryFileWriter writer;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        if (std::binary_search (slots.begin(), slots.end(), slot))
            writer.addProgram (library.getProgram (slot));
        else
            writer.addProgram ({});
    }

    juce::StringPairArray information;
    information.set ("Kind", kind);
    information.set ("Slots", slotListText (slots));
    information.set ("Date", when.toISO8601 (true));
    writer.setLibraryInformation (information);

    juce::MemoryBlock archive;

    if (! writer.buildArchive (archive))
        return Outcome::failed;

    const auto baseName = fileNameFor (when, kind).dropLastCharacters ((int) strlen (extension));

    for (int attempt = 1; attempt < 100; ++attempt)
    {
        const auto name = attempt == 1 ? baseName + extension : baseName + " " + juce::String (attempt) + extension;
        const auto target = folder.getChildFile (name);

        switch (SafeFileWriter::createWithData (target, archive.getData(), archive.getSize(), 0444))
        {
            case SafeFileWriter::Result::ok:
                if (writtenFile != nullptr)
                    *writtenFile = target;
                return Outcome::written;

            case SafeFileWriter::Result::cannotReplaceTarget:
                continue; // the name is taken: the next number

            case SafeFileWriter::Result::cannotCreate:
            case SafeFileWriter::Result::writeFailed:
                return Outcome::failed;
        }
    }

    return Outcome::failed;
}
} // namespace file
