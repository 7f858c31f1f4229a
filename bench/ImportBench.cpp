// Prints the figures of an import: a folder of 1,000 mixed files (.syx, .mid, .zip) read to
// the report, with every sound looked up in an index that holds them all; and a 16 MiB
// Standard MIDI File of SysEx read, with the memory it takes beyond what was resident before.
// The files are made first, in a temporary folder removed at the end; the page cache is warm.
#include "file/DumpFiles.h"
#include "file/MemoryBasedZipBuilder.h"
#include "file/ProgramImport.h"
#include "file/index/ProgramIndex.h"

#include <fstream>
#include <iostream>

namespace
{
x47263_data::LibraryData libraryNumber (int n)
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        for (size_t i = 0; i < x47263_data::programBinarySize; ++i)
            library.getProgram (slot).getBinary()[i] = (juce::uint8) ((n * 131 + slot * 17 + (int) i * 7) & 0xFF);

    return library;
}

juce::MemoryBlock dumps (int n, int count)
{
    std::vector<int> slots;

    for (int s = 0; s < count; ++s)
        slots.push_back (s % x47263_data::numLibrarySlots);

    return x47263_file::makeSysExProgramDumps (libraryNumber (n), slots);
}

/** 400 .syx and 400 .mid files of 14 dumps, 200 zip archives of a .syx and a .mid of 5 and a
    read-me, in 20 folders. */
void makeFolder (const juce::File& root)
{
    for (int i = 0; i < 1000; ++i)
    {
        const auto folder = root.getChildFile ("set " + juce::String (i % 20));
        folder.createDirectory();

        if (i % 5 < 2)
        {
            folder.getChildFile ("bank " + juce::String (i) + ".syx").replaceWithData (dumps (i, 14).getData(), dumps (i, 14).getSize());
        }
        else if (i % 5 < 4)
        {
            const auto file = x47263_file::makeMidiFileOfDumps (dumps (i, 14));
            folder.getChildFile ("bank " + juce::String (i) + ".mid").replaceWithData (file.getData(), file.getSize());
        }
        else
        {
            MemoryBasedZipBuilder builder;
            builder.addEntry ("sounds/a.syx", dumps (i, 5));
            builder.addEntry ("sounds/b.mid", x47263_file::makeMidiFileOfDumps (dumps (i + 5000, 5)));
            builder.addEntry ("read me.txt", juce::MemoryBlock ("Have fun with these.", 20));
            juce::MemoryBlock zip;
            juce::MemoryOutputStream out (zip, false);
            builder.writeToStream (out);
            out.flush();
            folder.getChildFile ("pack " + juce::String (i) + ".zip").replaceWithData (zip.getData(), zip.getSize());
        }
    }
}

long statusKilobytes (const std::string& key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (key + ":", 0) == 0)
            return std::stol (line.substr (key.size() + 1));

    return 0;
}

double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-import-bench", "");
    const auto folder = scratch.getChildFile ("downloads");
    makeFolder (folder);

    // An index of the same folder: every sound of the import is in it, in its own file.
    const auto database = scratch.getChildFile ("index.sqlite");
    file::index::IndexUpdater::updateOnce (database, { { folder }, scratch.getChildFile ("history"), scratch.getChildFile ("presets") });
    const file::index::ProgramIndex index (database);
    std::cout << "index of the folder: " << index.fileCount() << " files, " << index.programCount() << " programs" << std::endl;

    for (int run = 0; run < 3; ++run)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        x47263_file::ProgramImporter importer;
        importer.addPath (folder);
        auto result = importer.takeResult();
        const auto readMs = millisecondsSince (start);
        x47263_file::countSoundsAlreadyIndexed (result, index);
        const auto report = x47263_file::formatImportReport (result, [] (const juce::String& key) { return key; });
        const auto totalMs = millisecondsSince (start);

        std::cout << "folder of 1,000 files: " << result.programs.size() << " programs from " << result.sources.size() << " sources, "
                  << result.countDamaged() << " damaged; read " << juce::String (readMs / 1000.0, 2) << " s, to the report with the index "
                  << juce::String (totalMs / 1000.0, 2) << " s (target < 5 s)" << std::endl;
    }

    // A file of 16 MiB: dumps in one track, each its own F0 event of 104 bytes with its delta time.
    juce::MemoryBlock bank;

    while (bank.getSize() + 14 * 102 <= (16 * 1024 * 1024 - 64) / 104 * 102)
        bank.append (dumps ((int) bank.getSize() / 1428, 14).getData(), 14 * 102);

    const auto midi = x47263_file::makeMidiFileOfDumps (bank);
    const auto big = scratch.getChildFile ("big.mid");
    big.replaceWithData (midi.getData(), midi.getSize());
    bank.reset();

    // The reader alone (the file read whole, its dumps kept), then a whole import of it.
    for (const bool wholeImport : { false, true })
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
        const auto residentBefore = statusKilobytes ("VmRSS");
        const auto start = juce::Time::getMillisecondCounterHiRes();
        size_t programs = 0;

        if (wholeImport)
        {
            x47263_file::ProgramImporter importer;
            importer.addPath (big);
            programs = importer.getResult().programs.size();
        }
        else
        {
            juce::MemoryBlock bytes;
            big.loadFileAsData (bytes);
            x47263_file::SysExContent content;
            x47263_file::readMidiFileDumps (bytes.getData(), bytes.getSize(), content);
            programs = content.dumps.size();
        }

        const auto ms = millisecondsSince (start);
        const auto peak = statusKilobytes ("VmHWM") - residentBefore;
        std::cout << "16 MiB .mid (" << big.getSize() << " bytes), " << (wholeImport ? "whole import" : "reader") << ": " << programs
                  << " programs in " << juce::String (ms / 1000.0, 3) << " s (target < 0.5 s), peak memory +" << peak / 1024
                  << " MB (target < 64 MB)" << std::endl;
    }

    scratch.deleteRecursively();
    return 0;
}
