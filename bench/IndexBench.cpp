// The program index over a generated home folder of 10,000 files: 5,000 libraries, 4,000
// program files, 500 .syx files and 500 presets of 100 to 500 programs (about 300,000
// programs), named from a word list with some Japanese and with deliberate copies of sounds.
// Prints the cold pass, its peak memory over the start, a warm pass over the unchanged tree,
// search latency over a few hundred queries (1 and 2 characters and Japanese among them),
// the duplicate groups, and how long a saved file takes to be found through inotify.
//
//   zundra_index_bench [--tree DIR]   (DIR: made there and kept, or used again when it exists)

#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
#include "file/ZipLibraryFile.h"
#include "file/index/ProgramIndex.h"
#include "foundation/BackgroundJobs.h"

#include <juce_events/juce_events.h>
#include <algorithm>
#include <fstream>
#include <iostream>

namespace
{
const char* const words[] = { "Deep", "Bass", "Warm", "Pad", "Lead", "Soft", "Hard", "Acid", "Bell", "Pluck", "Brass", "Fuzz", "Glass",
                              "Dark", "Bright", "Space", "Drift", "Pulse", "Wave", "Saw", "Sync", "Ring", "Noise", "Drone", "Keys",
                              "Organ", "Hollow", "Metal", "Wood", "Air", "Storm", "Echo", "Moon", "Sun", "Rain", "Fire", "Ice", "Dust",
                              "Funk", "Disco", "Arp", "Seq", "Zap", "Laser", "Robot", "Choir", "Flute", "Reed", "Tape", "Vinyl" };
// Half of the names and four of the phrases below hold multi-byte UTF-8, so they must reach
// juce::String through CharPointer_UTF8, as pick() does, and not as plain char pointers.
const char* const people[] = { "Ann Lee", "Bo Kim", "Cy Moss", "Dee Park", "Eli Stone", "Fay Rowe", "Gus Hart", "Ivy Lane",
                               u8"鈴木一郎", u8"山田花子", u8"佐藤健", u8"高橋みどり", u8"田中シンセ", u8"渡辺ベース" };
const char* const phrases[] = { "for the live set", "from the spring session", "needs a filter sweep", "great with delay",
                                u8"深いベースの音", u8"ライブ用", u8"春のセッションから", u8"フィルターを開けて", "", "" };

// SysEx files average 140 programs and presets 300, so those two kinds alone give about 70,000 and
// 150,000 programs. The program files add 4,000, and the libraries supply the rest.
constexpr int numLibraries = 5000, numProgramFiles = 4000, numSysExFiles = 500, numPresets = 500;

// Takes the list by reference to an array, so N is deduced and nextInt (N) stays within 0 to N -
// 1. Lists can grow or shrink without a change here.
template <size_t N>
juce::String pick (juce::Random& random, const char* const (&list)[N])
{
    return juce::CharPointer_UTF8 (list[(size_t) random.nextInt ((int) N)]);
}

// Source of all generated programs. The fixed seed makes a repeated run draw the same content, so
// figures stay comparable; adding, removing or moving a draw changes every program after it.
struct Generator
{
    juce::Random random { 20261216 };
    // Raw sounds of the first 2,000 programs, from which later copies are taken. The limit bounds
    // memory and sets the group size: with about 300,000 programs, one in 20 gives some 15,000
    // copies, or 7 to 8 for each pooled sound.
    std::vector<x47263_data::ProgramBinary> soundPool;
    int programs = 0;

    x47263_data::ProgramData next()
    {
        x47263_data::ProgramData program;

        // One program in 20 is a copy of an earlier sound, under another name.
        if (! soundPool.empty() && random.nextInt (20) == 0)
            program.getBinary() = soundPool[(size_t) random.nextInt ((int) soundPool.size())];
        else
            for (auto& byte : program.getBinary())
                byte = (juce::uint8) random.nextInt (128);

        // Stored before the name is set below, so the pool keeps the bytes as they were drawn.
        // While the pool is filling, a copy goes in as well.
        if (soundPool.size() < 2000)
            soundPool.push_back (program.getBinary());

        // The longest result possible from the current words is exactly 16 characters, for example
        // "Hollow Bright 99" (6 + 1 + 6 + 1 + 2), so the cut only matters once longer words are
        // added.
        const auto name = (pick (random, words) + " " + pick (random, words) + " " + juce::String (random.nextInt (100))).substring (0, 16);
        // length() counts characters, which equals the byte count here because the words and
        // digits are all ASCII. A name with Japanese in it would need its UTF-8 byte count
        // instead.
        program.setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
        program.getInformation().Programmer = pick (random, people);
        program.getInformation().Comment = pick (random, phrases);
        ++programs;
        return program;
    }
};

// Builds the archive in memory first. replaceWithData then writes a temporary file and moves it
// over the target, so a folder watcher does not meet a half-written file under the final name.
void writeArchive (x47263_file::ZipLibraryFileWriter& writer, const juce::File& file)
{
    juce::MemoryBlock bytes;
    writer.buildArchive (bytes);
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

void generateTree (const juce::File& home)
{
    Generator generator;
    // 20 and 7 have no common factor, so the two remainders spread the files of each kind over 140
    // folders. File 23, for instance, goes to "set 3/shelf 2" (23 % 20 = 3, 23 % 7 = 2).
    const auto folderFor = [&] (const char* kind, int i)
    {
        auto folder = home.getChildFile (kind).getChildFile ("set " + juce::String (i % 20)).getChildFile ("shelf " + juce::String (i % 7));
        // Also creates missing parents and accepts a folder that is already there, so every file
        // can ask for its folder without a check.
        folder.createDirectory();
        return folder;
    };

    for (int i = 0; i < numLibraries; ++i)
    {
        x47263_file::ZipLibraryFileWriter writer;

        for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
            writer.addProgram (generator.next());

        writeArchive (writer, folderFor ("Libraries", i).getChildFile ("library " + juce::String (i) + ".zdrlib"));
    }

    for (int i = 0; i < numProgramFiles; ++i)
    {
        // The same writer as for libraries, given a single program; apart from that, only the
        // extension differs.
        x47263_file::ZipLibraryFileWriter writer;
        writer.addProgram (generator.next());
        writeArchive (writer, folderFor ("Programs", i).getChildFile ("program " + juce::String (i) + ".zdrprog"));
    }

    for (int i = 0; i < numSysExFiles; ++i)
    {
        juce::MemoryBlock bytes;

        // The start value is drawn once, 100 to 180, and the decrement comes before the test, so
        // the body runs exactly that many times: 100 counts from 99 down to 0.
        for (int d = 100 + generator.random.nextInt (81); --d >= 0;)
        {
            const auto dump = x47263_file::makeSysExEditBufferDump (generator.next());
            bytes.append (dump.getData(), dump.getSize());
        }

        folderFor ("SysEx", i).getChildFile ("dump " + juce::String (i) + ".syx").replaceWithData (bytes.getData(), bytes.getSize());
    }

    // One object on the heap serves all the presets. Programs past the current NumOfProg are left
    // over from an earlier, longer preset, so the count must be set anew in each round.
    auto preset = std::make_unique<x47263_data::PresetData>();

    for (int i = 0; i < numPresets; ++i)
    {
        preset->getInformation().DataID = "BENCH" + juce::String (i);
        preset->getInformation().Name = "Preset " + juce::String (i);
        // 100 plus 0 to 400, so a preset holds between 100 and 500 programs.
        preset->getInformation().NumOfProg = 100 + generator.random.nextInt (401);

        for (int p = 0; p < preset->getInformation().NumOfProg; ++p)
            preset->getProgram (p) = generator.next();

        juce::MemoryBlock bytes;
        x47263_file::PresetFileWriter (preset.get()).buildArchive (bytes);
        folderFor ("Presets", i).getChildFile ("preset " + juce::String (i) + ".zdrpreset").replaceWithData (bytes.getData(), bytes.getSize());
    }

    std::cout << "generated " << (numLibraries + numProgramFiles + numSysExFiles + numPresets) << " files, " << generator.programs
              << " programs" << std::endl;
}

/** kB of a line of /proc/self/status ("VmHWM", "VmRSS"). */
long statusKilobytes (const std::string& key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    // The colon is part of the match, so a key cannot match a longer field name that begins with
    // it. stol skips the blanks before the number and stops at the unit; 0 means the line was not
    // found.
    while (std::getline (status, line))
        if (line.rfind (key + ":", 0) == 0)
            return std::stol (line.substr (key.size() + 1));

    return 0;
}

double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }

// Takes a copy, so the caller's values keep their order. There must be at least one value, since
// size() - 1 wraps around for an empty set.
double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    // For 100 values, 0.95 picks index 95, the 96th smallest. A fraction of 1.0 would point one
    // past the end, and the clamp turns it into the maximum.
    return values[std::min (values.size() - 1, (size_t) (fraction * (double) values.size()))];
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // Only chooses an unused name; the folder itself comes into being when something is first
    // written below it.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-index-bench", "");
    const bool keepTree = argc == 3 && juce::String (argv[1]) == "--tree";
    const auto home = keepTree ? juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])) : scratch.getChildFile ("home");
    // With a kept tree the index is kept beside it, for a look at its plans afterwards.
    const auto database = keepTree ? home.getSiblingFile (home.getFileName() + "-index.sqlite") : scratch.getChildFile ("cache/index.sqlite");

    // The write-ahead log and shared-memory files belong to the SQLite database and go with it.
    // Without this, a kept tree would meet its index from the last run and the first pass would
    // not be cold.
    for (auto suffix : { "", "-wal", "-shm" })
        database.getSiblingFile (database.getFileName() + suffix).deleteFile();

    // An existing folder is used as it stands. After a change to the generator or the file counts,
    // a kept tree has to be deleted to take effect.
    if (! home.isDirectory())
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        generateTree (home);
        std::cout << "tree made in " << juce::String (millisecondsSince (start) / 1000.0, 1) << " s" << std::endl;
    }

    // The history and presets folders lie in the scratch folder and nothing here fills them, so
    // the indexed files come from the home folder.
    const file::index::IndexUpdater::Roots roots { { home }, scratch.getChildFile ("history"), scratch.getChildFile ("presets") };

    // The peak from here on: clear_refs resets the high-water mark to what is resident now.
    std::ofstream ("/proc/self/clear_refs") << "5";
    const auto residentBefore = statusKilobytes ("VmRSS");
    auto start = juce::Time::getMillisecondCounterHiRes();
    const auto cold = file::index::IndexUpdater::updateOnce (database, roots);
    const auto coldMs = millisecondsSince (start);
    // Read before the warm pass, which could raise the high-water mark further. Both figures are
    // in kB and are divided by 1024 for printing.
    const auto peakIncrease = statusKilobytes ("VmHWM") - residentBefore;

    start = juce::Time::getMillisecondCounterHiRes();
    const auto warm = file::index::IndexUpdater::updateOnce (database, roots);
    const auto warmMs = millisecondsSince (start);

    const file::index::ProgramIndex index (database);
    std::cout << "index: " << index.fileCount() << " files, " << index.programCount() << " programs, " << cold.unreadable << " unreadable, "
              << database.getSize() / (1024 * 1024) << " MB" << std::endl;
    std::cout << "cold pass: " << juce::String (coldMs / 1000.0, 2) << " s (target < 60 s), peak memory +" << peakIncrease / 1024
              << " MB (target < 150 MB)" << std::endl;
    std::cout << "warm pass: " << juce::String (warmMs / 1000.0, 2) << " s, " << warm.filesRead << " files read (target < 3 s)" << std::endl;

    // Queries as typed: every prefix of a word or phrase, from one character up.
    juce::StringArray typed;

    for (auto* text : { "bass", "warm pad", "acid", "brass", "glass", "drone", "choir", "laser", "vinyl", "spring session", "delay",
                        u8"深いベース", u8"鈴木", u8"ライブ用", u8"フィルター", u8"山田花子", "zzz", "echo moon", "ss", "ee" })
    {
        // Decoded to characters first, so the prefixes below are cut between characters and never
        // inside a multi-byte sequence.
        const juce::String full { juce::CharPointer_UTF8 (text) };

        for (int length = 1; length <= full.length(); ++length)
            typed.add (full.substring (0, length));
    }

    // Characters 1 to 3 of each word, to search inside words: "Brass" gives "ras", while "Pad"
    // gives only "ad" and counts as a short query. Three rounds of 50 words add 150 queries to the
    // 101 prefixes.
    for (int round = 0; round < 3; ++round)
        for (auto* word : words)
            typed.add (juce::String (word).substring (1, 4));

    std::vector<double> latencies, shortLatencies, japaneseLatencies;
    juce::String slowest;

    for (const auto& text : typed)
    {
        start = juce::Time::getMillisecondCounterHiRes();
        const auto results = index.search (text);
        const auto ms = millisecondsSince (start);
        latencies.push_back (ms);

        if (text.length() < 3)
            shortLatencies.push_back (ms);

        // Every Japanese text above begins with one of these five characters, so all its prefixes
        // are counted. A new Japanese query needs its first character added here. Prefixes under
        // three characters count in both groups.
        if (text.containsAnyOf (juce::CharPointer_UTF8 (u8"深鈴ラフ山")))
            japaneseLatencies.push_back (ms);

        // The new time is already in the list, so this holds when it is the largest so far or
        // equal to it; among equals the last one is reported.
        if (ms >= *std::max_element (latencies.begin(), latencies.end()))
            slowest = text + " (" + juce::String (results.total) + " found)";
    }

    std::cout << "search: " << latencies.size() << " queries, p50 " << juce::String (percentile (latencies, 0.5), 2) << " ms, p95 "
              << juce::String (percentile (latencies, 0.95), 2) << " ms (target < 50 ms), max " << juce::String (percentile (latencies, 1.0), 2)
              << " ms: " << slowest << std::endl;
    std::cout << "  1-2 characters: p95 " << juce::String (percentile (shortLatencies, 0.95), 2) << " ms; Japanese: p95 "
              << juce::String (percentile (japaneseLatencies, 0.95), 2) << " ms" << std::endl;

    // A two-character surname, too short for trigrams: found by the scan of the text columns.
    for (auto* text : { u8"山田", u8"ss", u8"a" })
    {
        start = juce::Time::getMillisecondCounterHiRes();
        const auto found = index.search (juce::CharPointer_UTF8 (text)).total;
        std::cout << "  \"" << text << "\": " << found << " found in " << juce::String (millisecondsSince (start), 2) << " ms" << std::endl;
    }

    start = juce::Time::getMillisecondCounterHiRes();
    const auto groups = index.findDuplicates();
    const auto duplicatesMs = millisecondsSince (start);
    const auto sameSound = std::count_if (groups.begin(), groups.end(), [] (const auto& g) { return g.sameSound; });
    std::cout << "duplicates: " << juce::String (duplicatesMs / 1000.0, 2) << " s (target < 2 s), " << sameSound << " same-sound groups, "
              << groups.size() - (size_t) sameSound << " same-name groups" << std::endl;

    // A file saved into a watched folder, until a search finds it.
    bool upToDate = false;
    // Declared after the flag and before the updater: destruction runs in reverse, so the updater
    // goes first, while the jobs and the flag its callback writes still exist.
    BackgroundJobs jobs;
    file::index::IndexUpdater updater (database, roots, [&] (file::index::IndexProgress p) { upToDate = p.upToDate; }, jobs);
    updater.start();

    // Waits for the initial pass to finish, so that the files saved below are not picked up by
    // that pass instead of by the watcher.
    while (! upToDate)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    std::vector<double> arrivals;

    for (int i = 0; i < 5; ++i)
    {
        x47263_data::ProgramData program;
        // Neither word is in the word list, so a search for this name finds nothing until the new
        // file has been indexed.
        const juce::String name ("Newly Saved " + juce::String (i));
        program.setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
        x47263_file::ZipLibraryFileWriter writer;
        writer.addProgram (program);
        // The time includes building and writing the archive as well as the indexing.
        start = juce::Time::getMillisecondCounterHiRes();
        // This folder exists in a generated tree because program 23 and every 140th after it went
        // there.
        writeArchive (writer, home.getChildFile ("Programs/set 3/shelf 2/saved " + juce::String (i) + ".zdrprog"));

        // The loop sleeps without dispatching messages, so the file has to be indexed without help
        // from this thread. After 10 s it gives up, and that time then shows as the maximum.
        while (index.search (name).total == 0 && millisecondsSince (start) < 10000)
            juce::Thread::sleep (1);

        arrivals.push_back (millisecondsSince (start));
        // Removed again so that a kept tree is unchanged for the next run; the pause below keeps
        // the deletion apart from the next timed save.
        home.getChildFile ("Programs/set 3/shelf 2/saved " + juce::String (i) + ".zdrprog").deleteFile();
        juce::Thread::sleep (700);
    }

    std::cout << "saved file found through inotify: max " << juce::roundToInt (percentile (arrivals, 1.0)) << " ms of " << arrivals.size()
              << " (target < 1000 ms)" << std::endl;

    // Takes the generated tree and its index along. With --tree both lie outside the scratch
    // folder and stay.
    scratch.deleteRecursively();
    return 0;
}
