#pragma once

#include "file/index/IndexDatabase.h"
#include "file/index/ProgramIndex.h"
#include "file/index/platform/FolderWalk.h"
#include "foundation/BackgroundJobs.h"

namespace file::index
{
/** How files under the roots get their kind: the history folder's libraries are "history",
    the preset folder holds only presets, anywhere else the extension tells. */
FolderWalk::KindRule kindRuleFor (const IndexUpdater::Roots& roots, const juce::String& path);

/** Reads the files and stores what they hold (or that they do not read) in one batch.
    Returns how many did not read. */
int storeFiles (IndexDatabase& database, const std::vector<FoundFile>& files);

struct PassHooks
{
    std::function<bool()> shouldStop;
    std::function<void (const IndexProgress&)> report;
    std::function<void (const std::vector<juce::String>& folders)> walked; ///< before any file is read
};

/** Brings the index in line with the files under the roots: reads only what is new or changed
    in size or time, forgets what is gone. Stopped, it returns without upToDate and what was
    stored so far stays. The next batch of files is read on the pool while one is stored. */
IndexProgress runIndexPass (IndexDatabase& database, const IndexUpdater::Roots& roots, bool rebuild, const PassHooks& hooks,
                            BackgroundJobs& jobs);
} // namespace file::index
