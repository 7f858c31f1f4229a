// Saves a library file the way the program does and exits with the writer's code; the tests
// run it as an unprivileged user, so permissions are checked by the system as for any user.
// Names after the file go into slots A1, A2, ... (only A1's into a ".zdrprog" file), so the
// whole-program tests can make files with programs they recognise.
//
// "--again TARGET" saves two libraries over the target in turn, and "--snapshots FOLDER" keeps
// snapshot after snapshot in a history folder, until the process is killed.
#include "file/ProgramFiles.h"
#include "file/SnapshotHistory.h"

namespace
{
x47263_data::LibraryData libraryFilledWith (int value)
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        for (auto& byte : library.getProgram (slot).getBinary())
            byte = (juce::uint8) ((value + slot) & 0x7f);

    // Large enough that a kill often lands while the bytes are written.
    library.getProgram (0).getInformation().Comment = juce::String::repeatedString ("x" + juce::String (value), 200000);
    return library;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 64;

    if (argc == 3 && (juce::String (argv[1]) == "--again" || juce::String (argv[1]) == "--snapshots"))
    {
        const juce::File target (juce::String::fromUTF8 (argv[2]));
        const x47263_data::LibraryData libraries[] { libraryFilledWith (1), libraryFilledWith (2) };

        for (int i = 0;; ++i)
        {
            if (juce::String (argv[1]) == "--again")
                x47263_file::LibraryFileWriter (&libraries[i % 2]).write (target);
            else
                file::SnapshotHistory (target).add (libraryFilledWith (i), {}, "received", juce::Time::getCurrentTime());
        }
    }

    x47263_data::LibraryData library;
    library.getProgram (0).getInformation().Programmer = "saved by the tool";

    for (int i = 2; i < argc && i - 2 < x47263_data::numLibrarySlots; ++i)
        library.getProgram (i - 2).setNameBytes (juce::MemoryBlock (argv[i], std::strlen (argv[i])));

    const juce::File file (juce::String::fromUTF8 (argv[1]));

    if (file.hasFileExtension (x47263_file::programFileExtension))
        return x47263_file::ProgramFileWriter (&library.getProgram (0)).write (file);

    return x47263_file::LibraryFileWriter (&library).write (file);
}
