// Saves a library file the way the program does and exits with the writer's code; the tests
// run it as an unprivileged user, so permissions are checked by the system as for any user.
// Names after the file go into slots A1, A2, ... (only A1's into a ".zdrprog" file), so the
// whole-program tests can make files with programs they recognise.
#include "file/ProgramFiles.h"

int main (int argc, char** argv)
{
    if (argc < 2)
        return 64;

    x47263_data::LibraryData library;
    library.getProgram (0).getInformation().Programmer = "saved by the tool";

    for (int i = 2; i < argc && i - 2 < x47263_data::numLibrarySlots; ++i)
        library.getProgram (i - 2).setNameBytes (juce::MemoryBlock (argv[i], std::strlen (argv[i])));

    const juce::File file (juce::String::fromUTF8 (argv[1]));

    if (file.hasFileExtension (x47263_file::programFileExtension))
        return x47263_file::ProgramFileWriter (&library.getProgram (0)).write (file);

    return x47263_file::LibraryFileWriter (&library).write (file);
}
