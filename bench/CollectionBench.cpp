// The collection's figures: marking 1,000 selected sounds in one step (the change and its undo),
// a keystroke's search with a tag chip on over 300,000 indexed programs (p50 and p95 of the
// queries a user types, each from the words to the results the list shows), and the size of a
// collection of 300,000 marked sounds.
//
//   zundra_collection_bench [--folder DIR]   (DIR: made there and kept; otherwise a temporary one)

#include "data/LibraryData.h"
#include "file/collection/Collection.h"
#include "file/index/IndexDatabase.h"
#include "file/index/ProgramIndex.h"
#include "file/index/SoundFingerprint.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }

const char* const words[] = { "Deep", "Bass", "Warm", "Pad", "Lead", "Soft", "Hard", "Acid", "Bell", "Pluck", "Brass", "Fuzz", "Glass",
                              "Dark", "Bright", "Space", "Drift", "Pulse", "Wave", "Saw", "Sync", "Ring", "Noise", "Drone", "Keys" };

x47263_data::ProgramBinary soundNumber (juce::int64 n)
{
    x47263_data::ProgramBinary bytes {};
    for (int i = 0; i < 8; ++i)
        bytes[(size_t) i] = (juce::uint8) (n >> (8 * i));
    return bytes;
}

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1, p * (double) values.size())];
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    std::unique_ptr<juce::TemporaryFile> temporary;

    if (argc == 3 && juce::String (argv[1]) == "--folder")
        folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    else
        folder = juce::File::createTempFile ("collection-bench");

    folder.createDirectory();
    const auto indexFile = folder.getChildFile ("index.sqlite"), collectionFile = folder.getChildFile ("collection.sqlite");
    indexFile.deleteFile();
    collectionFile.deleteFile();

    constexpr int numPrograms = 300000, perFile = 14;
    juce::Random random (47263);

    // The index, written as a pass writes it: files of 14 programs, in batches.
    {
        file::index::IndexDatabase index (indexFile);
        index.beginBatch();

        for (int file = 0; file < numPrograms / perFile + 1; ++file)
        {
            std::vector<file::index::ProgramRecord> programs;

            for (int p = 0; p < perFile; ++p)
            {
                const auto n = (juce::int64) file * perFile + p;
                const auto name = juce::String (words[random.nextInt (25)]) + " " + words[random.nextInt (25)] + " " + juce::String (n % 97);
                programs.push_back ({ p, x47263_data::LibraryData::getSlotName (p), name, "Someone", {},
                                      file::index::soundFingerprint (soundNumber (n)) });
            }

            index.putFile ("/bench/file" + juce::String (file) + ".zdrlib", "library", { 1, file }, programs);

            if (file % 2000 == 1999)
            {
                index.commitBatch();
                index.beginBatch();
            }
        }

        index.commitBatch();
    }

    file::collection::Collection collection (collectionFile);

    // Every sound marked: a rating, one of eight tags (a tenth of them "bass"), some favourites.
    {
        const auto start = Clock::now();

        for (int tag = 0; tag < 8; ++tag)
            for (int r = 1; r <= 5; ++r)
            {
                std::vector<file::collection::Sound> sounds;

                for (juce::int64 n = tag * 5 + r - 1; n < numPrograms; n += 40)
                    sounds.push_back (file::collection::soundOf (soundNumber (n)));

                file::collection::MarkChange change;
                change.rating = r;
                change.favourite = r == 5;
                change.addTags.add (tag == 0 ? "bass" : "tag" + juce::String (tag));
                collection.change (sounds, change);
            }

        std::cout << "marking all " << numPrograms << " sounds (40 steps): " << juce::roundToInt (millisecondsSince (start)) << " ms\n";
    }

    // Marking 1,000 selected sounds: one step, then its undo.
    {
        std::vector<double> marks, undos;

        for (int run = 0; run < 7; ++run)
        {
            std::vector<file::collection::Sound> selected;
            for (int i = 0; i < 1000; ++i)
                selected.push_back (file::collection::soundOf (soundNumber (random.nextInt (numPrograms))));

            file::collection::MarkChange change;
            change.favourite = true;
            change.addTags.add ("picked");
            auto start = Clock::now();
            const auto before = collection.change (selected, change);
            marks.push_back (millisecondsSince (start));

            start = Clock::now();
            collection.restore (*before);
            undos.push_back (millisecondsSince (start));
        }

        std::cout << "marking 1,000 selected sounds, one step: median " << percentile (marks, 0.5) << " ms (target < 200 ms); its undo: median "
                  << percentile (undos, 0.5) << " ms\n";
    }

    // A keystroke with the "bass" chip on: the words typed so far, each as the search runs them.
    {
        const file::index::ProgramIndex index (indexFile, collectionFile);
        std::vector<double> times;
        int shown = 0;

        for (int round = 0; round < 4; ++round)
            for (const auto* typed : { "d", "de", "dee", "deep", "w", "wa", "war", "warm", "p", "pa", "pad", "dark p", "dark pa", "sync 4" })
            {
                auto query = file::index::SearchQuery::parse (typed);
                query.tagGroups.push_back (juce::StringArray ("bass"));
                const auto start = Clock::now();
                const auto results = index.search (query);
                times.push_back (millisecondsSince (start));
                shown += (int) results.rows.size();
            }

        // The chip alone, with an empty field: every match, as the list shows the first thousand.
        auto chipOnly = file::index::SearchQuery::parse ({});
        chipOnly.tagGroups.push_back (juce::StringArray ("bass"));
        const auto start = Clock::now();
        const auto all = index.search (chipOnly);
        const auto chipAlone = millisecondsSince (start);

        std::cout << "a keystroke with a tag chip over " << index.programCount() << " programs: p50 " << percentile (times, 0.5) << " ms, p95 "
                  << percentile (times, 0.95) << " ms (target p95 < 50 ms; " << shown << " rows shown in " << times.size()
                  << " searches); the chip alone: " << chipAlone << " ms for " << all.total << " matches\n";
    }

    std::cout << "collection of " << numPrograms << " marked sounds: " << juce::String ((double) collectionFile.getSize() / (1024.0 * 1024.0), 1)
              << " MB (target < 50 MB)\n";

    if (argc != 3)
        folder.deleteRecursively();

    return 0;
}
