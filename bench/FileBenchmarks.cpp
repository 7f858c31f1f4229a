/*
 * Times building a preset archive in memory, then writing and reading preset and library files on
 * disk. Each benchmark makes its sample data before the timed loop, so the figures cover the
 * archive or file work plus whatever objects are constructed inside the loop. The file benchmarks
 * share one temporary folder, which main deletes once they have all run.
 */
#include "data/LibraryData.h"
#include "data/PresetData.h"
#include "file/ProgramFiles.h"
#include "file/ZipLibraryFile.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace
{
// A full preset: every program named, with author and comment, as a real set would be.
x47263_data::PresetData makePreset()
{
    x47263_data::PresetData preset;
    auto& info = preset.getInformation();
    info.DataID = "BENCH-PRESET";
    info.Name = "Benchmark Preset";
    info.Author = "Bench";
    info.NumOfProg = x47263_data::numPresetPrograms;

    for (int i = 0; i < x47263_data::numPresetPrograms; ++i)
    {
        auto& program = preset.getProgram (i);
        // The cast keeps the low eight bits, so neighbouring programs differ and the value repeats
        // only after 256 of them: program 40 gets 280 - 256 = 24 here and 40 % 6 = 4 in byte 57.
        program.getBinary()[42] = (juce::uint8) (i * 7);
        program.getBinary()[57] = (juce::uint8) (i % 6);
        program.setNameBytes ({ ("Program " + juce::String (i)).toRawUTF8(), 11 });
        // Seventeen author names recur through the set, so program 40 gets "Author 6", while each
        // comment is unique.
        program.getInformation().Programmer = "Author " + juce::String (i % 17);
        program.getInformation().Comment = "Comment for program number " + juce::String (i);
    }

    return preset;
}

// Only the programmer field is filled in; names and sound bytes stay as LibraryData constructs
// them.
x47263_data::LibraryData makeLibrary()
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot).getInformation().Programmer = "Author " + juce::String (slot);

    return library;
}

juce::File benchFolder()
{
    // The static runs the lambda on the first call only, so the time in the name is read once and
    // later calls return the same folder.
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zundra-bench-" + juce::String (juce::Time::currentTimeMillis()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

void buildPresetInMemory (benchmark::State& state)
{
    const auto preset = makePreset();

    for (auto _ : state)
    {
        // A fresh block for each pass, so its allocation and release are part of the measured
        // time.
        juce::MemoryBlock archive;
        x47263_file::PresetFileWriter (&preset).buildArchive (archive);
        benchmark::DoNotOptimize (archive.getData());
    }
}

void writePresetFile (benchmark::State& state)
{
    const auto preset = makePreset();
    const auto file = benchFolder().getChildFile ("write.zdrpreset");

    // Every pass writes to the same path, so from the second one on the file already exists.
    for (auto _ : state)
        if (x47263_file::PresetFileWriter (&preset).write (file) != 0)
            state.SkipWithError ("write failed");
}

void readPresetFile (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("read.zdrpreset");
    const auto source = makePreset();
    // Written before the loop, so the read benchmark does not depend on writePresetFile having
    // run, for instance under a filter.
    x47263_file::PresetFileWriter (&source).write (file);

    for (auto _ : state)
    {
        // Constructed anew for each pass so that no read starts from already loaded programs; its
        // construction and destruction are timed too.
        x47263_data::PresetData preset;
        if (x47263_file::PresetFileReader (&preset).read (file) != 0)
            state.SkipWithError ("read failed");
        benchmark::DoNotOptimize (preset.getProgram (499).getBinary().data());
    }
}

void writeLibraryFile (benchmark::State& state)
{
    const auto library = makeLibrary();
    const auto file = benchFolder().getChildFile ("write.zdrlib");

    for (auto _ : state)
        if (x47263_file::LibraryFileWriter (&library).write (file) != 0)
            state.SkipWithError ("write failed");
}

void readLibraryFile (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("read.zdrlib");
    const auto source = makeLibrary();
    x47263_file::LibraryFileWriter (&source).write (file);

    for (auto _ : state)
    {
        x47263_data::LibraryData library;
        if (x47263_file::LibraryFileReader (&library).read (file) != 0)
            state.SkipWithError ("read failed");
        // Handing the result to DoNotOptimize keeps the compiler from dropping the read as unused.
        benchmark::DoNotOptimize (library.getProgram (13).getBinary().data());
    }
}
} // namespace

BENCHMARK (buildPresetInMemory)->Unit (benchmark::kMillisecond);
BENCHMARK (writePresetFile)->Unit (benchmark::kMillisecond);
BENCHMARK (readPresetFile)->Unit (benchmark::kMillisecond);
BENCHMARK (writeLibraryFile)->Unit (benchmark::kMillisecond);
BENCHMARK (readLibraryFile)->Unit (benchmark::kMillisecond);

// "--write-samples DIR" writes the files the benchmarks use, for the Python peer.
int main (int argc, char** argv)
{
    // Checked before the benchmark library sees the arguments; this branch returns without running
    // a benchmark.
    if (argc == 3 && std::strcmp (argv[1], "--write-samples") == 0)
    {
        const juce::File folder (juce::String::fromUTF8 (argv[2]));
        folder.createDirectory();
        const auto preset = makePreset();
        const auto library = makeLibrary();
        return x47263_file::PresetFileWriter (&preset).write (folder.getChildFile ("sample.zdrpreset"))
               + x47263_file::LibraryFileWriter (&library).write (folder.getChildFile ("sample.zdrlib"));
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to follow the run, since the benchmarks keep their files here; if none of them used the
    // folder, this call creates it and removes it again.
    benchFolder().deleteRecursively();
    return 0;
}
