/*
 * Checks how preset files are imported into a managed folder and listed in a registry file there,
 * and what the built-in factory preset contains. addPreset() reads a preset file, stores a copy
 * named after its DataID and updates the registry, which a later manager on the same folder loads
 * again. The helpers write small presets whose first program name serves as a marker, so a test
 * can tell which import a stored copy came from. The factory preset is read through the archive
 * and preset readers and then installed through the same manager.
 */
#include "file/FactoryPreset.h"
#include "file/PresetFileManager.h"
#include "file/ProgramFiles.h"
#include "file/ZipLibraryFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TemporaryFolder;
using x47263_file::PresetFileManager;

namespace
{
// The DataID is set apart from the file name, so a test can pair any two of them. A write result
// other than 0 fails the test, but the file is still returned and the test goes on.
juce::File writePreset (const juce::File& file, const juce::String& dataId, const char* name)
{
    x47263_data::PresetData preset;
    preset.getInformation().DataID = dataId;
    preset.getProgram (0).setNameBytes ({ name, strlen (name) });
    EXPECT_EQ (x47263_file::PresetFileWriter (&preset).write (file), 0);
    return file;
}

// Lists the ids in registry order. An entry without a DataID would show up as an empty string and
// not be skipped, so the number of strings equals the number of entries.
juce::StringArray registeredIds (const PresetFileManager& manager)
{
    juce::StringArray ids;

    for (auto* entry : manager.getRegistry().getChildIterator())
        ids.add (entry->getChildElementAllSubText ("DataID", {}));

    return ids;
}

juce::String firstProgramName (const juce::File& file)
{
    x47263_data::PresetData preset;
    EXPECT_EQ (x47263_file::PresetFileReader (&preset).read (file), 0);
    return preset.getProgram (0).getName();
}

// Counts stored copies only. The source files end in .zdrpreset, without the i, and do not match.
int presetFilesIn (const juce::File& folder) { return folder.getNumberOfChildFiles (juce::File::findFiles, "*.izdrpreset"); }
} // namespace

TEST (PresetFileManager, ImportRegistersByDataIdAndReplacesMatchesWithoutCase)
{
    TemporaryFolder home;
    const auto folder = home / "Preset Data";
    PresetFileManager manager (folder);
    EXPECT_TRUE (folder.isDirectory()) << "the folder is made when its location is computed";

    ASSERT_TRUE (manager.addPreset (writePreset (home / "a.zdrpreset", "Drums", "First")));
    // DRUMS differs from the registered Drums only in case, so this import replaces the stored
    // copy instead of adding one. The same import once more must also add nothing. The file keeps
    // the name Drums.izdrpreset while its content becomes Second.
    ASSERT_TRUE (manager.addPreset (writePreset (home / "b.zdrpreset", "DRUMS", "Second")));
    ASSERT_TRUE (manager.addPreset (writePreset (home / "b.zdrpreset", "DRUMS", "Second")));

    EXPECT_EQ (registeredIds (manager), juce::StringArray ("Drums")) << "one entry, the first spelling";
    EXPECT_EQ (presetFilesIn (folder), 1);
    EXPECT_EQ (firstProgramName (folder.getChildFile ("Drums.izdrpreset")), "Second");

    // Only the start of the text is compared, up to the end of the first entry. The File element
    // holds a bare file name, with no folder in it.
    const auto registry = manager.getRegistryFile().loadFileAsString();
    EXPECT_TRUE (registry.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Zundra_PresetInformation>\r\n  <Preset>\r\n"
                                      "    <DataID>Drums</DataID>\r\n    <File>Drums.izdrpreset</File>\r\n  </Preset>"))
        << registry;

    // A new manager over the same folder reads the registry back.
    PresetFileManager again (folder);
    EXPECT_EQ (registeredIds (again), juce::StringArray ("Drums"));
}

TEST (PresetFileManager, FileNamesAreLegalAndStayInTheFolder)
{
    TemporaryFolder home;
    const auto folder = home / "Preset Data";
    PresetFileManager manager (folder);

    // The four ids cover an empty name, a path that climbs out of the folder, and two ids that
    // clash: a/b loses its slash and becomes ab, the same legal name as the fourth.
    ASSERT_TRUE (manager.addPreset (writePreset (home / "1.zdrpreset", "", "Empty")));
    ASSERT_TRUE (manager.addPreset (writePreset (home / "2.zdrpreset", "../../escape", "Escape")));
    ASSERT_TRUE (manager.addPreset (writePreset (home / "3.zdrpreset", "a/b", "Slash")));
    ASSERT_TRUE (manager.addPreset (writePreset (home / "4.zdrpreset", "ab", "Plain")));

    EXPECT_TRUE (folder.getChildFile (".izdrpreset").existsAsFile()) << "an empty DataID";
    EXPECT_EQ (home.folder.getNumberOfChildFiles (juce::File::findFiles, "*.izdrpreset"), 0);

    const auto files = manager.getRegisteredPresetFiles();
    // An assertion that ends the test, because files[2] and files[3] are read below. The files
    // come in import order, so these are the copies of a/b and ab.
    ASSERT_EQ (files.size(), 4);

    for (const auto& f : files)
        EXPECT_EQ (f.getParentDirectory(), folder) << f.getFullPathName();

    EXPECT_NE (files[2], files[3]) << "two DataIDs with the same legal name keep separate copies";
    // Each copy still holds its own program, so the later import did not overwrite the earlier
    // one.
    EXPECT_EQ (firstProgramName (files[2]), "Slash");
    EXPECT_EQ (firstProgramName (files[3]), "Plain");
}

TEST (PresetFileManager, RefusedFilesAndBrokenRegistries)
{
    TemporaryFolder home;
    const auto folder = home / "Preset Data";

    {
        PresetFileManager manager (folder);
        (home / "lib.zdrlib").replaceWithText ("not an archive");
        // A file that is no archive and a file that does not exist are both refused with false,
        // and neither leaves an entry in the registry.
        EXPECT_FALSE (manager.addPreset (home / "lib.zdrlib"));
        EXPECT_FALSE (manager.addPreset (home / "missing.zdrpreset"));
        EXPECT_FALSE (manager.hasRegisteredPresets());
    }

    // The damaged text is in place before the next manager is made, so that manager has to cope
    // with it when it loads the registry.
    folder.getChildFile (PresetFileManager::registryFileName).replaceWithText ("<broken");
    PresetFileManager manager (folder);
    EXPECT_FALSE (manager.hasRegisteredPresets()) << "an unreadable registry counts as empty";
    ASSERT_TRUE (manager.addPreset (writePreset (home / "x.zdrpreset", "X", "X")));
    // The import wrote a readable registry over the broken one, which a fresh manager proves by
    // finding X in it.
    EXPECT_EQ (registeredIds (PresetFileManager (folder)), juce::StringArray ("X"));
}

TEST (FactoryPreset, IsAPresetForThisInstrumentWithNamedPrograms)
{
    TemporaryFolder folder;
    const auto data = x47263_file::getFactoryPresetData();
    // The readers work on files, so the built-in data is first written to disk.
    ASSERT_TRUE ((folder / "f.zdrpreset").replaceWithData (data.getData(), data.getSize()));

    x47263_file::ZipLibraryFileReader archive (folder / "f.zdrpreset");
    ASSERT_EQ (archive.readArchive(), 0);
    EXPECT_EQ (archive.getProduct(), "zundra qx");

    x47263_data::PresetData preset;
    ASSERT_EQ (x47263_file::PresetFileReader (&preset).read (folder / "f.zdrpreset"), 0);
    const auto& info = preset.getInformation();
    EXPECT_TRUE (info.DataID.isNotEmpty());
    EXPECT_TRUE (info.Name.isNotEmpty());

    // NumOfProg counts exactly the named programs; the rest are initial programs.
    ASSERT_GE (info.NumOfProg, 14);
    juce::StringArray names;

    for (int i = 0; i < info.NumOfProg; ++i)
    {
        EXPECT_NE (preset.getProgram (i).getName(), "init") << i;
        // A repeated name is not added. With 14 programs and one duplicate the list would hold 13
        // names, and the size check below would fail.
        names.addIfNotAlreadyThere (preset.getProgram (i).getName());
    }

    EXPECT_EQ (names.size(), info.NumOfProg) << "names are distinct";

    // With a NumOfProg of 14 this covers programs 14 to 499. Each must equal the initial program
    // byte for byte, and the first mismatch ends the test instead of reporting hundreds.
    for (int i = info.NumOfProg; i < 500; ++i)
        ASSERT_EQ (preset.getProgram (i).getBinary(), x47263_data::getInitialProgram()) << i;

    // Our own writer makes the same entries from what was read: the generator follows the format.
    juce::MemoryBlock rewritten;
    ASSERT_TRUE (x47263_file::PresetFileWriter (&preset).buildArchive (rewritten));
    ASSERT_TRUE ((folder / "r.zdrpreset").replaceWithData (rewritten.getData(), rewritten.getSize()));

    // The entries are compared after unpacking, so the two archives may differ in their compressed
    // bytes. Names are compared index by index, which means that the order of the entries counts
    // too.
    MemoryBasedZipUncompressor original (folder / "f.zdrpreset"), ours (folder / "r.zdrpreset");
    ASSERT_EQ (original.uncompressAll(), "");
    ASSERT_EQ (ours.uncompressAll(), "");
    // Both entry lists are indexed with the same i below, so unequal counts must end the test
    // here.
    ASSERT_EQ (original.getNumEntries(), ours.getNumEntries());

    for (int i = 0; i < ours.getNumEntries(); ++i)
    {
        const auto& name = ours.getEntries()[(size_t) i].name;
        EXPECT_EQ (original.getEntries()[(size_t) i].name, name);
        EXPECT_EQ (*original.getEntryData (name), *ours.getEntryData (name)) << name;
    }
}

TEST (FactoryPreset, IsInstalledOnlyWhenNoPresetIsRegistered)
{
    TemporaryFolder home;
    const auto temporaryFolder = home / "tmp";
    temporaryFolder.createDirectory();

    {
        PresetFileManager manager (home / "Preset Data");
        // The registry is empty at this point, so the preset is installed and the call returns
        // true.
        EXPECT_TRUE (x47263_file::installFactoryPresetIfNeeded (manager, temporaryFolder));
        EXPECT_EQ (manager.getRegistry().getNumChildElements(), 1);
        EXPECT_EQ (temporaryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "the temporary file is removed";
    }

    // Plays the part of the next program start: this manager loads the entry made above, so the
    // install is skipped, and registry and folder both stay at one preset.
    PresetFileManager nextStart (home / "Preset Data");
    EXPECT_FALSE (x47263_file::installFactoryPresetIfNeeded (nextStart, temporaryFolder));
    EXPECT_EQ (nextStart.getRegistry().getNumChildElements(), 1);
    EXPECT_EQ (presetFilesIn (home / "Preset Data"), 1);
}
