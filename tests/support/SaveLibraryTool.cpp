// Saves a library file the way the program does and exits with the writer's code; the tests
// run it as an unprivileged user, so permissions are checked by the system as for any user.
#include "file/ProgramFiles.h"

int main (int argc, char** argv)
{
    if (argc != 2)
        return 64;

    x47263_data::LibraryData library;
    library.getProgram (0).getInformation().Programmer = "saved by the tool";
    return x47263_file::LibraryFileWriter (&library).write (juce::File (juce::String::fromUTF8 (argv[1])));
}
