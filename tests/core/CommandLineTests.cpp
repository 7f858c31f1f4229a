/*
 * Checks how a command line becomes an opened document. Table rows drive the static steps of
 * CommandLineProcessor in their order of use: tokenise splits the line, hasOption looks for a
 * switch among the tokens, and findDocument picks a file and its kind. The last test runs
 * processCommandLine as a whole, with the documentOpener of the start-up object replaced by a
 * recorder, so no real document is loaded.
 */
#include "application/ApplicationStartupProcess.h"
#include "application/CommandLineProcessor.h"
#include "foundation/ModalDialogState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using x47263_application::CommandLineDocument;
using x47263_application::CommandLineProcessor;

// Outside quotes a space ends a token, and so does a closing quote, which is why a lone pair of
// quotes gives one empty token. An opening quote does not end one: ab"c d" stays together as abc
// d. At the end of the line, what is left over counts only if it is not empty.
TEST (CommandLine, Tokeniser)
{
    struct Case
    {
        const char* line;
        juce::StringArray tokens;
    };

    const Case cases[] = {
        { "", {} },
        { "a b", { "a", "b" } },
        { "a  b", { "a", "", "b" } },                       // every space ends a token, even an empty one
        { "\"/my files/x.zdrlib\"", { "/my files/x.zdrlib" } },
        { "-NS \"a b\" c", { "-NS", "a b", "", "c" } },   // the space after a closing quote adds an empty token
        { "ab\"c d\"", { "abc d" } },
        { "\"\"", { "" } },
        { "x \"", { "x" } },                                // an unclosed, empty quoted run adds nothing...
        { "x \"open run", { "x", "open run" } },            // ...and keeps it otherwise
        { "trailing ", { "trailing" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CommandLineProcessor::tokenise (c.line), c.tokens) << c.line;
}

// The comparison is made on finished tokens, so quotes around the switch do not matter, while
// case, a missing dash or a longer word does.
TEST (CommandLine, OptionsAreWholeTokens)
{
    struct Case
    {
        const char* line;
        bool hasInspection;
    };

    const Case cases[] = {
        { "--inspection", true },
        { "\"/my files/a.zdrlib\" --inspection", true },
        { "--inspection /tmp/a.zdrlib", true },
        { "\"--inspection\"", true },
        { "--inspections", false },
        { "-inspection", false },
        { "--Inspection", false },
        { "/tmp/--inspection.zdrlib", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CommandLineProcessor::hasOption (c.line, "--inspection"), c.hasInspection) << c.line;

    // The switch is not a document: the file after it is still the one opened.
    EXPECT_EQ (CommandLineProcessor::findDocument (CommandLineProcessor::tokenise ("--inspection a.zdrlib"), juce::File ("/x")).file,
               juce::File ("/x/a.zdrlib"));
}

// A token starting with a dash is no document, even with a known extension. One starting with -NS
// also takes the next token with it, whereas -psn_0_1234 does not, so a.zdrpreset after it is
// found. Extensions match in either case, and relative names are resolved against cwd.
TEST (CommandLine, FirstRecognisedDocumentAfterOptions)
{
    const juce::File cwd ("/home/user/sounds");

    struct Case
    {
        const char* line;
        CommandLineDocument::Kind kind;
        const char* path;
    };

    const Case cases[] = {
        { "-NS Value \"/tmp/My Sounds/Bank.ZDRLIB\"", CommandLineDocument::Kind::library, "/tmp/My Sounds/Bank.ZDRLIB" },
        { "-NSApplicationPersistentState YES prog.zdrProg", CommandLineDocument::Kind::program, "/home/user/sounds/prog.zdrProg" },
        { "-psn_0_1234 a.zdrpreset b.zdrlib", CommandLineDocument::Kind::preset, "/home/user/sounds/a.zdrpreset" },
        { "notes.txt b.zdrlib", CommandLineDocument::Kind::library, "/home/user/sounds/b.zdrlib" },
        { "-x.zdrlib", CommandLineDocument::Kind::none, "" },
        { "/a.dir/file", CommandLineDocument::Kind::none, "" },     // the dot is not in the file name
        { "archive.zdrlib.bak", CommandLineDocument::Kind::none, "" },
        { "-NS a.zdrlib", CommandLineDocument::Kind::none, "" },    // the value after -NS is skipped
        { "notes.txt \"My Bank.SYX\" b.zdrlib", CommandLineDocument::Kind::sysEx, "/home/user/sounds/My Bank.SYX" },
    };

    for (const auto& c : cases)
    {
        const auto doc = CommandLineProcessor::findDocument (CommandLineProcessor::tokenise (c.line), cwd);
        EXPECT_EQ (doc.kind, c.kind) << c.line;

        // Rows that expect no document have an empty path column, which is not compared.
        if (c.kind != CommandLineDocument::Kind::none)
        {
            EXPECT_EQ (doc.file.getFullPathName(), c.path) << c.line;
        }
    }
}

TEST (CommandLine, ProcessingMarksOpenedDocumentsAndRespectsModalDialogs)
{
    x47263_application::ApplicationStartupProcess startup;
    std::vector<CommandLineDocument> opened;
    startup.documentOpener = [&] (const CommandLineDocument& d) { opened.push_back (d); };

    auto* modal = ui::ModalDialogState::getInstance();
    // The returned state has to be handed back to endModalDialog. The object is shared, so a state
    // left modal would make the calls further down be ignored too.
    const bool nested = modal->beginModalDialog();
    CommandLineProcessor (startup).processCommandLine ("/x/a.zdrlib");
    modal->endModalDialog (nested);
    EXPECT_TRUE (opened.empty()) << "ignored while a modal dialog is open";
    EXPECT_FALSE (startup.documentOpenedAtLaunch);

    CommandLineProcessor (startup).processCommandLine ("/x/p.zdrpreset");
    EXPECT_FALSE (startup.documentOpenedAtLaunch) << "importing a preset does not suppress reception";

    CommandLineProcessor (startup).processCommandLine ("/x/p.zdrprog");
    EXPECT_TRUE (startup.documentOpenedAtLaunch);
    // The two are the preset and the program. The library refused during the modal dialog is not
    // delivered afterwards.
    ASSERT_EQ (opened.size(), 2u);
    EXPECT_EQ (opened[1].kind, CommandLineDocument::Kind::program);

    // Imported SysEx programs are not to be replaced by the library received at start-up.
    startup.documentOpenedAtLaunch = false;
    // The flag had to go back to false first, because the program opened above left it true and
    // the check below would prove nothing.
    CommandLineProcessor (startup).processCommandLine ("/x/sounds.syx");
    EXPECT_TRUE (startup.documentOpenedAtLaunch);
    ASSERT_EQ (opened.size(), 3u);
    EXPECT_EQ (opened[2].kind, CommandLineDocument::Kind::sysEx);
    // Messages still queued run here, while startup and the vector its opener refers to exist.
    testing_support::pumpMessages();
}
