/*
 * Checks the program clipboard from three sides: directly, through the functions that copy, cut
 * and paste library slots, and from outside through xclip run as a child process. A test either
 * puts a program on the clipboard and compares what comes back with its serialized bytes, or lets
 * xclip own the clipboard and looks at what a paste does to the 14 slots and the undo history. The
 * fixture's tests share one clipboard instance, one document and one history, so each starts from
 * a new library. They need a running X display, except for the last test, which takes the display
 * away and uses clipboard objects of its own.
 */
#include "data/CTRVClipboard.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include "support/LibraryFixture.h"
#include "support/ChildProcessSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using x47263_data::ProgramData;

namespace
{
const std::string programType = CTRVClipboard::programDataType;

// The selection is named in each call because xclip works on the primary selection by default, not
// on the one that copy and paste use.
std::vector<std::string> xclipArguments (std::initializer_list<std::string> more)
{
    std::vector<std::string> arguments { "xclip", "-selection", "clipboard" };
    arguments.insert (arguments.end(), more);
    return arguments;
}

/** What another program sees on the clipboard, or nothing when the read failed. */
std::optional<std::string> readFromOutside (const std::string& target)
{
    // With -o xclip prints the selection converted to the given target: TARGETS lists what the
    // owner offers, programType yields the raw bytes.
    return testing_support::runForOutput (xclipArguments ({ "-t", target, "-o" }));
}

// One entry for each line that xclip prints. trim() removes the last line break, which would
// otherwise add an empty entry and spoil comparisons of the whole list. A failed read gives an
// empty array, so callers that wait simply ask again.
juce::StringArray outsideTargets()
{
    const auto targets = readFromOutside ("TARGETS");
    return targets.has_value() ? juce::StringArray::fromLines (juce::String (*targets).trim()) : juce::StringArray();
}

// Built from pointer and length, so a zero byte inside a program does not end the string.
std::string asString (const juce::MemoryBlock& block) { return { static_cast<const char*> (block.getData()), block.getSize() }; }

/** xclip owning the clipboard with a file's bytes, in the foreground so that we can end it. */
struct XclipOwner
{
    /** type empty: xclip's default, text. */
    XclipOwner (const juce::File& content, const std::string& type)
    {
        // Without -quiet xclip forks and its parent exits. pid would then name a process that is
        // gone, and neither ending nor stopping it would reach the real owner.
        auto arguments = xclipArguments ({ "-quiet" });

        if (! type.empty())
            arguments.insert (arguments.end(), { "-t", type });

        pid = testing_support::spawnProcess (arguments, content.getFullPathName().toStdString());
    }

    ~XclipOwner()
    {
        // Once waitpid() has collected the child, the system may give its pid to another process,
        // so it must not be ended again.
        if (! ended)
            testing_support::endProcess (pid);
    }

    // WNOHANG makes waitpid() return at once: 0 while the child runs, its pid when it has ended.
    // Waiting again for a collected child fails with -1, so the result is kept in ended and looked
    // at first.
    bool hasEnded()
    {
        ended = ended || ::waitpid (pid, nullptr, WNOHANG) == pid;
        return ended;
    }

    pid_t pid = -1;
    bool ended = false;
};

// Byte i is (seed + i * 37) modulo 256, so seed 3 starts with 3, 40, 77, 114, 151. Different seeds
// give different bytes, which lets a test tell its programs apart. Bytes 5 and 6 are then
// overwritten whatever the seed.
ProgramData makeProgram (const juce::String& author, const juce::String& comment, juce::uint8 seed)
{
    ProgramData program;

    for (int i = 0; i < x47263_data::programBinarySize; ++i)
        program.getBinary()[(size_t) i] = static_cast<juce::uint8> (seed + i * 37);

    program.getBinary()[5] = 0;   // zero and high bytes must survive the trip unchanged
    program.getBinary()[6] = 0xff;
    program.getInformation().Programmer = author;
    program.getInformation().Comment = comment;
    return program;
}

struct ClipboardTest : ::testing::Test
{
    // A failed ASSERT here keeps GoogleTest from running the test body. Several tests expect
    // canUndo() to be false without clearing anything themselves, so they rely on newLibrary() for
    // an empty history.
    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "these tests need an X display (run under xvfb-run)";
        ASSERT_TRUE (clipboard()->isAvailable());

        testing_support::document().newLibrary();
    }

    // Lets messages posted during the test run now and not in the middle of the next one.
    void TearDown() override { testing_support::pumpMessages(); }

    static CTRVClipboard* clipboard() { return CTRVClipboard::getInstance(); }
    static const x47263_data::LibraryData& library() { return testing_support::library(); }
    static testing_support::HistoryProbe undo() { return testing_support::history(); }

    /** Lets xclip take the clipboard with these bytes and waits until it holds it. */
    std::unique_ptr<XclipOwner> giveClipboardToXclip (const juce::MemoryBlock& bytes, const std::string& type,
                                                      const std::string& expectedTarget)
    {
        // Each call rewrites the same file. In these tests the owner from an earlier call has been
        // ended before the next call starts.
        const auto file = folder / "clipboard-content";
        file.replaceWithData (bytes.getData(), bytes.getSize());
        auto owner = std::make_unique<XclipOwner> (file, type);

        // Until xclip has the clipboard, our own earlier copy may still answer: it is told apart
        // by the TIMESTAMP target, which xclip does not list.
        const bool owned = testing_support::waitUntil ([&]
                                                         {
                                                             // Both conditions are needed. A failed read lists no
                                                             // TIMESTAMP either, and our own copy offers the same
                                                             // program type as xclip would.
                                                             const auto targets = outsideTargets();
                                                             return targets.contains (juce::String (expectedTarget)) && ! targets.contains ("TIMESTAMP");
                                                         });
        // This is an EXPECT because ASSERT can only be used in functions that return void. The
        // caller gets the owner either way, and its destructor ends the process.
        EXPECT_TRUE (owned) << "xclip did not take the clipboard; offered: " << outsideTargets().joinIntoString (" ");
        return owner;
    }

    // Copies the slots by value. library() refers to the live data, which would change along with
    // the paste being checked.
    std::array<ProgramData, 14> slots() const
    {
        std::array<ProgramData, 14> copy;

        for (int i = 0; i < 14; ++i)
            copy[(size_t) i] = library().getProgram (i);

        return copy;
    }

    // As a fixture member the folder outlives the locals of a test, so the file is still there
    // while an xclip owner runs.
    testing_support::TemporaryFolder folder;
};
} // namespace

TEST_F (ClipboardTest, CopiedBytesReadBackInProcess)
{
    const auto bytes = makeProgram ("Ada", "warm pad", 3).serialize().getBlock();

    ASSERT_TRUE (clipboard()->setClipboardData (bytes));
    EXPECT_TRUE (clipboard()->hasProgramOnClipboard());
    EXPECT_EQ (clipboard()->getClipboardData(), bytes);
}

TEST_F (ClipboardTest, OtherProgramsReadTheExactContainerBytes)
{
    // The non-ASCII letter and the line break put the container's text encoding under the same
    // byte-for-byte check as the binary part.
    testing_support::placeProgram (3, makeProgram (juce::String::fromUTF8 ("Åsa"), "line one\nline two", 11));
    ASSERT_TRUE (x47263_data::copyProgramToClipboard (3));

    // The message thread is blocked in this read: the answer has to come from the clipboard's own thread.
    const auto seen = readFromOutside (programType);
    // Ends the test when the read failed, since the next line dereferences the optional.
    ASSERT_TRUE (seen.has_value());
    EXPECT_EQ (*seen, asString (library().getProgram (3).serialize().getBlock()));

    const auto targets = outsideTargets();
    EXPECT_TRUE (targets.contains (juce::String (programType))) << targets.joinIntoString (" ");
    EXPECT_TRUE (targets.contains ("TARGETS")) << targets.joinIntoString (" ");
    EXPECT_FALSE (targets.contains ("UTF8_STRING")) << "a program is never offered as text";
}

TEST_F (ClipboardTest, TextFromAnotherProgramIsNeverAProgram)
{
    testing_support::placeProgram (2, makeProgram ("Ada", "", 5));
    // Taken after slot 2 was filled, so a paste that merely cleared the slot would show up too.
    const auto before = slots();

    // The length 3 leaves out the literal's closing zero.
    const juce::MemoryBlock text ("hi\n", 3);
    // The empty type leaves out -t. UTF8_STRING is only the target to wait for, not something
    // passed to xclip as its type.
    auto xclip = giveClipboardToXclip (text, {}, "UTF8_STRING");

    // xclip answers a request for any type with its text, so the reply's type is what decides.
    EXPECT_FALSE (clipboard()->hasProgramOnClipboard());
    EXPECT_TRUE (clipboard()->getClipboardData().isEmpty());
    EXPECT_FALSE (x47263_data::pasteProgramFromClipboard (2));
    EXPECT_EQ (slots(), before);
    EXPECT_FALSE (undo()->canUndo());

    // Copying takes the clipboard back from the other program.
    ASSERT_TRUE (x47263_data::copyProgramToClipboard (2));
    // xclip exits when it loses the selection, so its end proves that ownership moved. That
    // happens a little after the copy returns, hence the waiting.
    EXPECT_TRUE (testing_support::waitUntil ([&] { return xclip->hasEnded(); })) << "xclip keeps the clipboard";
    EXPECT_TRUE (outsideTargets().contains (juce::String (programType)));
}

TEST_F (ClipboardTest, ProgramPutThereByAnotherProgramPastesWithItsTexts)
{
    // The three escaped bytes are one dash in UTF-8, so a conversion that went byte by byte would
    // fail the comparison. The space after them also ends the last hex escape.
    const auto program = makeProgram ("Grace", juce::String::fromUTF8 ("bright lead \xe2\x80\x94 v2"), 42);
    auto xclip = giveClipboardToXclip (program.serialize().getBlock(), programType, programType);
    const auto before = slots();

    ASSERT_TRUE (clipboard()->hasProgramOnClipboard());
    ASSERT_TRUE (x47263_data::pasteProgramFromClipboard (5));

    EXPECT_EQ (library().getProgram (5), program);
    EXPECT_EQ (library().getProgram (5).getInformation().Programmer, "Grace");
    EXPECT_EQ (undo()->getUndoDescription(), x47263_action::TransactionName::pasteProgramData);

    // Slot 5 was checked above; the other 13 must still equal the snapshot, and a single undo must
    // bring back slot 5 as well.
    for (int slot = 0; slot < 14; ++slot)
        if (slot != 5)
        {
            EXPECT_EQ (library().getProgram (slot), before[(size_t) slot]) << "slot " << slot;
        }

    ASSERT_TRUE (undo()->undo());
    EXPECT_EQ (slots(), before);
}

TEST_F (ClipboardTest, BytesOfOurTypeThatDoNotReadAsAProgramPasteNothing)
{
    const auto valid = makeProgram ("Ada", "pad", 9).serialize().getBlock();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // Three ways to be unreadable: no container at all, a real container cut to half its length,
    // and a complete container of the wrong kind. 20 is the length of the text without its closing
    // zero.
    const Case cases[] = {
        { "text", juce::MemoryBlock ("not a program at all", 20) },
        { "cut-off container", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "library container", x47263_data::LibraryData().serialize().getBlock() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = slots();
        auto xclip = giveClipboardToXclip (c.bytes, programType, programType);

        // The clipboard hands over bytes of the right type without judging them. Rejecting them is
        // up to the paste, so both this line and the failed paste must hold.
        EXPECT_EQ (clipboard()->getClipboardData(), c.bytes);
        EXPECT_FALSE (x47263_data::pasteProgramFromClipboard (1));
        EXPECT_EQ (slots(), before);
        EXPECT_FALSE (undo()->canUndo());
    }
}

TEST_F (ClipboardTest, AnotherRunningLibrarianReadsWhatWasCopied)
{
    // A second object has its own display connection, as a second running program would.
    CTRVClipboard other;
    ASSERT_TRUE (other.isAvailable());

    const auto first = makeProgram ("Ada", "from the first", 1).serialize().getBlock();
    ASSERT_TRUE (clipboard()->setClipboardData (first));
    // This thread is blocked while other waits for the reply, so the first object has to answer
    // without its help.
    EXPECT_TRUE (other.hasProgramOnClipboard());
    EXPECT_EQ (other.getClipboardData(), first);

    // And back: the first one lost the clipboard and now asks the second.
    const auto second = makeProgram ("Grace", "from the second", 2).serialize().getBlock();
    ASSERT_TRUE (other.setClipboardData (second));
    EXPECT_TRUE (clipboard()->hasProgramOnClipboard());
    EXPECT_EQ (clipboard()->getClipboardData(), second);
    // xclip acts as a third reader and confirms that the display serves the second object's bytes.
    EXPECT_EQ (readFromOutside (programType), asString (second));
}

TEST_F (ClipboardTest, CopyNewPasteCarriesAuthorAndComment)
{
    const auto program = makeProgram ("Ada", "keep this\nand this", 77);
    testing_support::placeProgram (0, program);
    ASSERT_TRUE (x47263_data::copyProgramToClipboard (0));

    // Replaces the library the program was copied from. The clipboard must therefore hold bytes of
    // its own and not refer to slot 0; the next line makes sure that the program is really gone
    // from there.
    testing_support::document().newLibrary();
    ASSERT_NE (library().getProgram (0), program);

    ASSERT_TRUE (x47263_data::pasteProgramFromClipboard (9));
    EXPECT_EQ (library().getProgram (9), program);
    EXPECT_EQ (library().getProgram (9).getInformation().Comment, "keep this\nand this");
}

TEST_F (ClipboardTest, CutThenUndoRestoresTheSlotAndKeepsTheClipboard)
{
    const auto program = makeProgram ("Ada", "cut me", 21);
    testing_support::placeProgram (4, program);
    const auto before = slots();

    ASSERT_TRUE (x47263_data::cutProgramToClipboard (4));
    // A cut leaves the initial program with an empty author, not a block of zeros.
    EXPECT_EQ (library().getProgram (4).getBinary(), x47263_data::getInitialProgram());
    EXPECT_TRUE (library().getProgram (4).getInformation().Programmer.isEmpty());
    EXPECT_EQ (undo()->getUndoDescription(), x47263_action::TransactionName::cutProgramData);

    ASSERT_TRUE (undo()->undo());
    EXPECT_EQ (slots(), before);

    // Undo concerns the library only: the cut bytes must still be readable, both in this process
    // and from outside.
    EXPECT_EQ (clipboard()->getClipboardData(), program.serialize().getBlock());
    EXPECT_EQ (readFromOutside (programType), asString (program.serialize().getBlock()));

    // What was cut goes back in elsewhere.
    ASSERT_TRUE (x47263_data::pasteProgramFromClipboard (13));
    EXPECT_EQ (library().getProgram (13), program);
}

TEST_F (ClipboardTest, PasteReplacesOnlyTheGivenSlot)
{
    // Each slot gets its own author and its number as seed, so a paste that hit the wrong slot or
    // moved one would be noticed.
    for (int slot = 0; slot < 14; ++slot)
        testing_support::placeProgram (slot, makeProgram ("owner " + juce::String (slot), {}, static_cast<juce::uint8> (slot)));

    const auto program = makeProgram ("Ada", "the one", 200);
    // Set directly and not copied from a slot, so that no slot holds this program before the
    // paste.
    ASSERT_TRUE (clipboard()->setClipboardData (program.serialize().getBlock()));
    const auto before = slots();

    ASSERT_TRUE (x47263_data::pasteProgramFromClipboard (6));

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (library().getProgram (slot), slot == 6 ? program : before[(size_t) slot]) << "slot " << slot;

    // One step to undo, not one per slot.
    ASSERT_TRUE (undo()->undo());
    EXPECT_EQ (slots(), before);
    // Also shows that the 14 calls of placeProgram() left no steps of their own in the history.
    EXPECT_FALSE (undo()->canUndo());
}

TEST_F (ClipboardTest, AnOwnerThatDoesNotAnswerDoesNotHangUs)
{
    auto xclip = giveClipboardToXclip (makeProgram ("Ada", "", 1).serialize().getBlock(), programType, programType);
    // A stopped xclip still owns the selection, so the X server keeps passing requests to it and
    // no answer comes. An owner that had exited would be a different case, since the server would
    // then report no owner.
    ASSERT_EQ (::kill (xclip->pid, SIGSTOP), 0);

    const auto before = slots();
    // Each of the next three calls has to give up waiting by itself; a wait without a limit would
    // hang the test here.
    EXPECT_FALSE (clipboard()->hasProgramOnClipboard());
    EXPECT_TRUE (clipboard()->getClipboardData().isEmpty());
    EXPECT_FALSE (x47263_data::pasteProgramFromClipboard (0));
    EXPECT_EQ (slots(), before);

    // Once it answers again, its program is there.
    ASSERT_EQ (::kill (xclip->pid, SIGCONT), 0);
    // Polled, because xclip may first have to work through the requests that piled up while it was
    // stopped.
    EXPECT_TRUE (testing_support::waitUntil ([] { return CTRVClipboard::getInstance()->hasProgramOnClipboard(); }));
}

TEST_F (ClipboardTest, ValuesSentInPiecesAreAssembledOrDeclinedWhenHuge)
{
    // xclip sends anything above about 1 MiB in pieces. No program comes near these sizes; they
    // check that the transfer runs to its end and leaves nothing behind for the next one.
    const auto patterned = [] (size_t size)
    {
        // i * 7 alone repeats every 256 bytes, so lost or swapped pieces of a round size could go
        // unnoticed. Adding i / 4099 shifts the pattern from time to time: byte 4098 is 14, and
        // byte 4099 is 22 where the plain pattern has 21.
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<char> ((i * 7 + i / 4099) & 0xff);

        return block;
    };

    // The 3 extra bytes keep the size from being a multiple of any piece size that is a power of
    // two, so the last piece would be a short one.
    const auto large = patterned (2 * 1024 * 1024 + 3);
    {
        auto xclip = giveClipboardToXclip (large, programType, programType);
        EXPECT_EQ (clipboard()->getClipboardData(), large);
        // The bytes arrive complete but do not form a program, so the paste still changes nothing.
        EXPECT_FALSE (x47263_data::pasteProgramFromClipboard (0));
    }

    // The size above which getClipboardData() declines lies somewhere between these two blocks.
    const auto huge = patterned (6 * 1024 * 1024);
    {
        auto xclip = giveClipboardToXclip (huge, programType, programType);
        EXPECT_TRUE (clipboard()->hasProgramOnClipboard()); // offered...
        EXPECT_TRUE (clipboard()->getClipboardData().isEmpty()); // ...but not taken
        EXPECT_FALSE (x47263_data::pasteProgramFromClipboard (0));

        // The owner was not left waiting in the middle of its transfer: it still answers.
        EXPECT_EQ (outsideTargets(), juce::StringArray ("TARGETS", programType.c_str()));
    }

    const auto program = makeProgram ("Ada", "after", 8);
    auto xclip = giveClipboardToXclip (program.serialize().getBlock(), programType, programType);
    ASSERT_TRUE (x47263_data::pasteProgramFromClipboard (0));
    EXPECT_EQ (library().getProgram (0), program);
}

// A plain TEST, because the fixture's SetUp() insists on a working display.
TEST (ClipboardWithoutDisplay, CopyDoesNothingAndNothingIsThere)
{
    // Copied before the variable is changed, since the pointer from getenv() may not stay valid
    // after setenv() or unsetenv().
    const juce::String savedDisplay (std::getenv ("DISPLAY"));

    for (const char* display : { static_cast<const char*> (nullptr), ":4711" })
    {
        SCOPED_TRACE (display != nullptr ? display : "unset");

        if (display != nullptr)
            ::setenv ("DISPLAY", display, 1);
        else
            ::unsetenv ("DISPLAY");

        // A new object in each pass meets the DISPLAY value just set, whereas the shared instance
        // may have connected long before.
        CTRVClipboard clipboard;
        EXPECT_FALSE (clipboard.isAvailable());
        EXPECT_FALSE (clipboard.setClipboardData (ProgramData().serialize().getBlock()));
        EXPECT_FALSE (clipboard.hasProgramOnClipboard());
        EXPECT_TRUE (clipboard.getClipboardData().isEmpty());
    }

    if (savedDisplay.isNotEmpty())
        ::setenv ("DISPLAY", savedDisplay.toRawUTF8(), 1);
}
