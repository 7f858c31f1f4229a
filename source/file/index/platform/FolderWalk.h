#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace file::index
{
/** A file the index reads, as the walk found it. */
struct FoundFile
{
    juce::String path, kind;
    juce::int64 size = 0, modified = 0;
};

/** Finds the files the index reads under folders: hidden folders and files are left out,
    each real folder is entered once (so symbolic-link loops end), files over 64 MiB are
    skipped. */
class FolderWalk
{
public:
    static constexpr juce::int64 maximumFileSize = (juce::int64) 64 * 1024 * 1024;

    /** Kind given a file by the root it was found under; empty leaves it out. */
    using KindRule = std::function<juce::String (const juce::File&)>;

    explicit FolderWalk (std::function<bool()> shouldStop = {}) : stop (std::move (shouldStop)) {}

    /** Adds what is under the folder (only the folder itself unless recursive). False when stopped. */
    bool walk (const juce::String& folder, const KindRule& kindOf, bool recursive = true);

    std::vector<FoundFile> files;
    std::vector<juce::String> folders; ///< every folder entered, for watching

    /** The file as the walk would find it (size, time, kind), or nothing. */
    static std::optional<FoundFile> look (const juce::String& path, const KindRule& kindOf);

private:
    std::function<bool()> stop;
    std::set<std::pair<juce::uint64, juce::uint64>> entered;
};
} // namespace file::index
