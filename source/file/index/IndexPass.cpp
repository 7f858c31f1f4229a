#include "file/index/IndexPass.h"
#include "file/index/IndexedFileReader.h"
#include "file/index/SoundFingerprint.h"
#include <unordered_set>

namespace file::index
{
namespace
{
bool isInside (const juce::File& folder, const juce::String& path)
{
    return folder != juce::File() && (path == folder.getFullPathName() || path.startsWith (folder.getFullPathName() + "/"));
}

struct ReadFile
{
    FileRecord record;
    std::vector<ProgramRecord> programs;
};

ReadFile readFile (const FoundFile& found)
{
    ReadFile result;
    result.record = { found.size, found.modified, true };
    result.record.readable = readProgramsOf (juce::File (found.path), found.kind,
                                             [&] (int position, const juce::String& label, const x47263_data::ProgramData& program)
                                             {
                                                 const auto& information = program.getInformation();
                                                 result.programs.push_back ({ position, label, program.getName(), information.Programmer,
                                                                              information.Comment, soundFingerprint (program.getBinary()) });
                                             });
    return result;
}

// Small enough that another copy of the program waits for one batch only briefly.
constexpr size_t filesPerBatch = 256;
constexpr size_t programsPerBatch = 20000;

std::vector<ReadFile> readFiles (const std::vector<FoundFile>& files)
{
    std::vector<ReadFile> read;
    read.reserve (files.size());

    for (const auto& found : files)
        read.push_back (readFile (found));

    return read;
}

/** One batch read on the shared pool. take() waits for it, or reads it here when the pool had
    not started it; the destructor takes it back, so the batch it reads can go after. */
class ReadAhead
{
public:
    explicit ReadAhead (BackgroundJobs& j) : jobs (j) {}
    ~ReadAhead() { jobs.cancel (this); }

    void start (const std::vector<FoundFile>& files)
    {
        batch = &files;
        done = false;
        jobs.add (this, [this] {
            read = readFiles (*batch);
            done = true;
        });
    }

    std::vector<ReadFile> take()
    {
        jobs.cancel (this);
        return done ? std::move (read) : readFiles (*batch);
    }

private:
    BackgroundJobs& jobs;
    const std::vector<FoundFile>* batch = nullptr;
    std::vector<ReadFile> read;
    std::atomic<bool> done { false };
};

int writeFiles (IndexDatabase& database, const std::vector<FoundFile>& files, const std::vector<ReadFile>& read)
{
    int unreadable = 0;
    database.beginBatch();

    for (size_t i = 0; i < files.size(); ++i)
    {
        database.putFile (files[i].path, files[i].kind, read[i].record, read[i].programs);
        unreadable += read[i].record.readable ? 0 : 1;
    }

    database.commitBatch();
    return unreadable;
}
} // namespace

FolderWalk::KindRule kindRuleFor (const IndexUpdater::Roots& roots, const juce::String& path)
{
    if (isInside (roots.historyFolder, path))
        return [] (const juce::File& file) { return kindForExtension (file) == Kind::library ? juce::String (Kind::history) : juce::String(); };

    if (isInside (roots.presetFolder, path))
        return [] (const juce::File& file) { return kindForExtension (file) == Kind::preset ? juce::String (Kind::preset) : juce::String(); };

    return kindForExtension;
}

int storeFiles (IndexDatabase& database, const std::vector<FoundFile>& files)
{
    // Read before the batch begins, so the write lock is held only for the writing.
    return writeFiles (database, files, readFiles (files));
}

IndexProgress runIndexPass (IndexDatabase& database, const IndexUpdater::Roots& roots, bool rebuild, const PassHooks& hooks,
                            BackgroundJobs& jobs)
{
    IndexProgress progress;
    const auto stopped = [&] { return hooks.shouldStop && hooks.shouldStop(); };

    FolderWalk walk (hooks.shouldStop);
    juce::Array<juce::File> folders { roots.historyFolder, roots.presetFolder };
    folders.addArray (roots.folders);

    for (const auto& folder : folders)
        if (folder != juce::File() && ! walk.walk (folder.getFullPathName(), kindRuleFor (roots, folder.getFullPathName())))
            return progress;

    if (hooks.walked)
        hooks.walked (walk.folders);

    if (rebuild)
    {
        database.beginBatch();
        database.clear();
        database.commitBatch();
    }

    auto known = database.files();
    std::unordered_set<juce::String> seen;
    std::vector<FoundFile> toRead;

    for (auto& found : walk.files)
    {
        if (! seen.insert (found.path).second)
            continue;

        ++progress.filesTotal;
        const auto record = known.find (found.path);

        if (record != known.end() && record->second.size == found.size && record->second.modified == found.modified)
        {
            ++progress.filesDone;
            progress.unreadable += record->second.readable ? 0 : 1;
        }
        else
        {
            toRead.push_back (std::move (found));
        }

        if (record != known.end())
            known.erase (record);
    }

    // What is left of the index's files is no longer under the roots.
    if (! known.empty())
    {
        database.beginBatch();

        for (const auto& [path, record] : known)
            database.removeFile (path);

        database.commitBatch();
    }

    if (hooks.report)
        hooks.report (progress);

    // Batches by their programs, roughly: a preset holds up to 500 programs, a library 14.
    std::vector<std::vector<FoundFile>> batches (toRead.empty() ? 0 : 1);
    size_t batchPrograms = 0;

    for (auto& found : toRead)
    {
        if (batches.back().size() >= filesPerBatch || batchPrograms >= programsPerBatch)
        {
            batches.emplace_back();
            batchPrograms = 0;
        }

        batchPrograms += found.kind == Kind::preset ? 500 : (found.kind == Kind::sysEx ? 100 : 14);
        batches.back().push_back (std::move (found));
    }

    // The next batch is read on the shared pool while this one is written: reading and SQLite
    // each keep a core busy. Whatever way the loop ends, the read-ahead is taken back first.
    ReadAhead ahead (jobs);

    for (size_t b = 0; b < batches.size(); ++b)
    {
        auto read = b == 0 ? readFiles (batches[b]) : ahead.take();

        if (stopped())
            return progress;

        if (b + 1 < batches.size())
            ahead.start (batches[b + 1]);

        progress.unreadable += writeFiles (database, batches[b], read);
        progress.filesDone += (int) batches[b].size();
        progress.filesRead += (int) batches[b].size();

        if (hooks.report)
            hooks.report (progress);
    }

    progress.upToDate = true;

    if (hooks.report)
        hooks.report (progress);

    return progress;
}
} // namespace file::index
