/*
 * Drives the JIG control panel against a virtual MIDI instrument and checks both what it shows and
 * the bytes it sends. The fixture links a virtual world, a scripted instrument and a device
 * manager to a panel that reads its descriptions, values and pictures from a temporary folder.
 * Tests write the data files first, then open the panel, which sends row 0 at once if an output is
 * open, and compare what the instrument heard after each step. Further tests call the file readers
 * directly with oversized or malformed input, and follow the window that holds the panel.
 */
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "midi/InstrumentMessages.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "support/VirtualMidiSupport.h"
#include "tools/JIGControlComponent.h"
#include "tools/JIGControlFiles.h"
#include "tools/JIGControlWindow.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using testing_support::findChild;
using testing_support::ScriptedInstrument;
using x47263_ui::JIGControlFiles;

namespace
{
using Bytes = std::vector<uint8_t>;

// A single click at the component's origin, without any movement, to be handed straight to a mouse
// handler. The component is both the target and the origin of the event.
juce::MouseEvent mouseEventFor (juce::Component& c)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
}

void writeJpeg (const juce::File& file, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics (image).fillAll (juce::Colours::yellow);
    // An output stream would append to a file already there, so the old one goes first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, out));
}

/** The 27 values a row of control changes carries, after checking that it is one whole row
    on channel 1 with the controllers in their order. */
std::vector<int> rowValues (const std::vector<Bytes>& messages)
{
    std::vector<int> values;
    const auto& controllers = x47263_midi::jigControllerNumbers();

    for (size_t k = 0; k < messages.size(); ++k)
    {
        EXPECT_EQ (messages[k].size(), 3u);
        EXPECT_EQ (messages[k][0], 0xB0) << "control change, channel 1";

        // Extra messages must not index past the controller list. They are still collected, and
        // the size check after the loop reports them.
        if (k < controllers.size())
        {
            EXPECT_EQ (messages[k][1], controllers[k]) << k;
        }

        values.push_back (messages[k][2]);
    }

    EXPECT_EQ (messages.size(), controllers.size());
    return values;
}

// Fills a short row with zeros to the full 27 values: 7 and 8 become 7, 8 and 25 zeros, the same
// as the panel sends for columns the file lacks.
std::vector<int> padded (std::vector<int> values)
{
    values.resize (x47263_midi::jigControllerNumbers().size(), 0);
    return values;
}

// Gives each test a fresh world, instrument, manager and data folder. The panel is not made in
// SetUp, so a test can write its files before calling open.
struct JIGControl : testing::Test
{
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        world->flush();
        manager = std::make_unique<midi::MidiDeviceManager> (world->createService());
        manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
        // No search starts by itself; the reconnect test turns this on when it needs one.
        manager->setAutoScan (false);
        manager->setPortNames ("Zundra QX - MIDI Out", "Zundra QX - MIDI In");
    }

    void TearDown() override
    {
        // The panel holds a reference to the manager and has to go first.
        component.reset();
        manager.reset();
    }

    JIGControlComponent& open (bool connected = true)
    {
        // The ports are opened before the panel is made, since the panel takes its connection
        // state and sends row 0 as it is created.
        if (connected)
        {
            // An EXPECT, because ASSERT can only be used in functions that return nothing.
            EXPECT_TRUE (manager->connectPorts());
        }

        component = std::make_unique<JIGControlComponent> (*manager, data.folder);
        return *component;
    }

    /** Channel messages the instrument heard since the last call (SysEx left out). */
    std::vector<Bytes> heard()
    {
        // Flushed before taking, so that messages still under way are counted. Taking them also
        // empties the instrument's list, which is why tests call this once just to discard the
        // opening row.
        world->flush();
        std::vector<Bytes> channelMessages;

        // Status bytes from 0xF0 up are system messages, which belong to no channel.
        for (auto& m : instrument->takeHeard())
            if (! m.empty() && m[0] < 0xF0)
                channelMessages.push_back (m);

        return channelMessages;
    }

    // These helpers dereference the search result directly, so the component and a child of that
    // name must exist.
    juce::String description() { return findChild<juce::TextEditor> (*component, "Description editor")->getText(); }
    juce::Slider& slider() { return *findChild<juce::Slider> (*component, "Inspection number slider"); }
    juce::Button& button (const juce::String& name) { return *findChild<juce::Button> (*component, name); }
    PushButton& note (const juce::String& name) { return *findChild<PushButton> (*component, "Note button " + name); }

    // Calls the handler itself, so the note goes out without pumping the message loop.
    void press (PushButton& b) { b.mouseDown (mouseEventFor (b)); }
    void release (PushButton& b) { b.mouseUp (mouseEventFor (b)); }

    /** Pumps the message loop until the connection bar leaves the searching state. */
    void waitForSearch()
    {
        const auto start = juce::Time::getMillisecondCounter();

        // A negative value means searching. The unsigned subtraction stays right when the
        // millisecond counter wraps, and ten seconds is the limit.
        while (component->getConnectionValue() < 0.0 && juce::Time::getMillisecondCounter() - start < 10000)
            testing_support::pumpMessages (10);

        EXPECT_GE (component->getConnectionValue(), 0.0) << "the search never ended";
    }

    // The order of these members matters: the instrument is built from the world, so the world
    // must come first, and it is destroyed last.
    std::shared_ptr<midi::VirtualMidiWorld> world = midi::VirtualMidiWorld::create();
    std::unique_ptr<ScriptedInstrument> instrument = std::make_unique<ScriptedInstrument> (*world);
    std::unique_ptr<midi::MidiDeviceManager> manager;
    testing_support::TemporaryFolder data;
    std::unique_ptr<JIGControlComponent> component;
};

// Looks through the top-level windows from the last to the first and gives null when no alert is
// open, which some tests use to show that none appeared.
juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return window;

    return nullptr;
}
} // namespace

TEST_F (JIGControl, ChildrenHaveTheirNamesBoundsAndTexts)
{
    auto& c = open();
    EXPECT_EQ (c.getWidth(), 950);
    EXPECT_EQ (c.getHeight(), 610);

    struct Expected
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text;
    };

    const Expected table[] = {
        { "Reconnect button", { 64, 46, 168, 50 }, "Reconnect" },
        { "Reset button", { 64, 117, 168, 24 }, "Reset" },
        { "Note button C2", { 288, 46, 152, 32 }, "C2" },
        { "Note button C3", { 288, 81, 152, 32 }, "C3" },
        { "Note button C4", { 288, 116, 152, 32 }, "C4" },
        { "Note button C5", { 288, 151, 152, 32 }, "C5" },
        { "Note button C6", { 288, 186, 152, 32 }, "C6" },
        { "Note button G2", { 288, 221, 152, 32 }, "G2" },
    };

    for (const auto& e : table)
    {
        auto* b = findChild<juce::TextButton> (c, e.name);
        ASSERT_NE (b, nullptr) << e.name;
        EXPECT_EQ (b->getBounds(), e.bounds) << e.name;
        EXPECT_EQ (b->getButtonText(), e.text) << e.name;
        EXPECT_TRUE (b->isEnabled()) << e.name;
    }

    EXPECT_EQ (findChild<juce::TextButton> (c, "Reconnect button")->getTooltip(), "Try reconnecting to the device");
    EXPECT_EQ (findChild<juce::TextButton> (c, "Note button G2")->getTooltip(), "Press to send noteOn, release to send noteOff");
    // The note buttons form one column, with tops 35 apart and 32 high. The first is joined only
    // below, the last only above, and those between on both sides.
    const auto joins = [&c] (const char* name) {
        auto* b = findChild<juce::TextButton> (c, name);
        return std::pair<bool, bool> (b->isConnectedOnTop(), b->isConnectedOnBottom());
    };
    EXPECT_EQ (joins ("Note button C2"), std::make_pair (false, true));
    EXPECT_EQ (joins ("Note button C4"), std::make_pair (true, true));
    EXPECT_EQ (joins ("Note button G2"), std::make_pair (true, false));
    EXPECT_EQ (findChild<juce::ProgressBar> (c, "Progress bar")->getBounds(), juce::Rectangle<int> (64, 96, 168, 8));
    EXPECT_EQ (slider().getBounds(), juce::Rectangle<int> (64, 143, 168, 112));
    EXPECT_EQ (slider().getMinimum(), 0.0);
    // From 0 to 47 there are 48 numbers, the same limit that the file readers keep to.
    EXPECT_EQ (slider().getMaximum(), 47.0);
    EXPECT_EQ (slider().getInterval(), 1.0);

    auto* box = findChild<juce::TextEditor> (c, "Description editor");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (48, 320, 400, 256));
    EXPECT_TRUE (box->isReadOnly());
    EXPECT_TRUE (box->isMultiLine());
    EXPECT_EQ (c.getConnectionValue(), 1.0) << "ports open";
}

TEST_F (JIGControl, WithoutAFolderEveryNumberIsNotDescribedAndSendsZeros)
{
    // The folder is changed before open, because the panel gets its path when it is made.
    data.folder = data.folder.getChildFile ("missing");
    auto& c = open();

    EXPECT_EQ (description(), "N.D.");
    EXPECT_FALSE (c.getPicture (0).isValid());
    EXPECT_FALSE (c.getPicture (1).isValid());
    // Without a values file the row is still sent in full, as 27 zeros.
    EXPECT_EQ (rowValues (heard()), padded ({})) << "row 0 goes out when the window opens";

    // Both picture areas stay background.
    const auto snapshot = c.createComponentSnapshot (c.getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (JIGControlComponent::picture1Area.getCentreX(), JIGControlComponent::picture1Area.getCentreY()).getARGB(), 0xff303030u);
    EXPECT_EQ (snapshot.getPixelAt (JIGControlComponent::picture2Area.getCentreX(), JIGControlComponent::picture2Area.getCentreY()).getARGB(), 0xff303030u);
    testing_support::saveSnapshot (c, "jig-control-empty");

    // Synchronous notification runs the slider's listener before setValue returns, so the text and
    // the messages can be checked on the next lines without pumping.
    slider().setValue (47.0, juce::sendNotificationSync);
    EXPECT_EQ (description(), "N.D.");
    EXPECT_EQ (rowValues (heard()), padded ({}));
}

TEST_F (JIGControl, DescriptionsAndRowsComeFromTheDataFiles)
{
    (data / "descriptionList.txt")
        .replaceWithText ("Check the oscillators\n\"Second, with\na line break and \"\"quotes\"\"\"\r\nThird\r\n\n");

    juce::StringArray csv;
    csv.add ("1,2,3");
    // One row of awkward cells: 300 keeps its low byte, 300 - 256 = 44; abc and -5 become 0;
    // spaces and quotes around a number are dropped; 4x is read up to the letter and gives 4.
    csv.add ("300,abc,7, 12 ,\"9\",-5,4x");
    // These lines hold their own number, so a row read from the wrong line is noticed at once.
    for (int line = 2; line < 47; ++line)
        csv.add (juce::String (line));
    csv.add ("47,46,45");
    csv.add ("99"); // a 49th line is never read
    (data / "JIGControlValues.csv").replaceWithText (csv.joinIntoString ("\r\n"));

    struct Case
    {
        int number;
        const char* description;
        std::vector<int> values;
    };

    // Number 3 has an empty line in the file and so an empty description, while 4 lies past the
    // end and shows N.D. Number 0 comes last because the slider already stands there at the start,
    // and setting the same value again would notify nobody.
    const Case cases[] = {
        { 1, "Second, with\na line break and \"quotes\"", { 44, 0, 7, 12, 9, 0, 4 } },
        { 2, "Third", { 2 } },
        { 3, "", { 3 } },
        { 4, "N.D.", { 4 } },
        { 47, "N.D.", { 47, 46, 45 } },
        { 0, "Check the oscillators", { 1, 2, 3 } },
    };

    open();
    EXPECT_EQ (description(), "Check the oscillators");
    EXPECT_EQ (rowValues (heard()), padded ({ 1, 2, 3 }));

    for (const auto& c : cases)
    {
        slider().setValue (c.number, juce::sendNotificationSync);
        EXPECT_EQ (description(), c.description) << c.number;
        EXPECT_EQ (rowValues (heard()), padded (c.values)) << c.number;
    }
}

TEST_F (JIGControl, ResetAtZeroSendsNothingAndResetElsewhereSendsRowZero)
{
    (data / "JIGControlValues.csv").replaceWithText ("5,6\n7,8\n");
    open();
    EXPECT_EQ (rowValues (heard()), padded ({ 5, 6 }));

    // triggerClick only posts the click, so the loop has to run before its effect can be seen.
    button ("Reset button").triggerClick();
    testing_support::pumpMessages();
    // The number was already 0, so there is no change and the row is not sent a second time.
    EXPECT_TRUE (heard().empty());
    EXPECT_EQ (component->getInspectionNumber(), 0);

    slider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (rowValues (heard()), padded ({ 7, 8 }));

    button ("Reset button").triggerClick();
    testing_support::pumpMessages();
    EXPECT_EQ (component->getInspectionNumber(), 0);
    EXPECT_EQ (rowValues (heard()), padded ({ 5, 6 }));
}

TEST_F (JIGControl, NoteButtonsPlayWhileHeld)
{
    open();
    // Discards row 0, sent on opening, so that only notes are compared below.
    heard();

    for (const auto& note : JIGControlComponent::notes)
    {
        auto& b = this->note (note.name);
        press (b);
        // Note on for channel 1 at full velocity. The release below is a true note off, 0x80, not
        // a note on with velocity 0.
        EXPECT_EQ (heard(), (std::vector<Bytes> { { 0x90, (uint8_t) note.number, 0x7F } })) << note.name;
        release (b);
        EXPECT_EQ (heard(), (std::vector<Bytes> { { 0x80, (uint8_t) note.number, 0x7F } })) << note.name;
    }

    auto& c4 = note ("C4");
    c4.setEnabled (false);
    // The handlers are called directly even though the button is disabled, so the silence has to
    // come from the button itself.
    press (c4);
    release (c4);
    EXPECT_TRUE (heard().empty()) << "a disabled button sends nothing";
}

TEST_F (JIGControl, WithoutAnOpenOutputNothingIsSent)
{
    open (false);
    EXPECT_EQ (component->getConnectionValue(), 0.0);
    press (note ("C4"));
    release (note ("C4"));
    slider().setValue (3.0, juce::sendNotificationSync);
    // Covers everything since the panel was made: the opening row, the note and the move to number
    // 3.
    EXPECT_TRUE (heard().empty());
}

TEST_F (JIGControl, PicturesAreFittedOrAbsent)
{
    writeJpeg (data / "fig1_0.jpg", 100, 50);
    writeJpeg (data / "fig2_0.jpg", 60, 78);
    writeJpeg (data / "fig1_5.jpg", 2000, 1000);

    // Not a JPEG: a PNG under the JPEG name, text, and an empty file.
    {
        // The block closes the stream, so the whole picture is on disk before the panel reads it.
        juce::Image image (juce::Image::RGB, 10, 10, true);
        juce::FileOutputStream out (data / "fig2_5.jpg");
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    (data / "fig1_6.jpg").replaceWithText ("not a picture");
    (data / "fig2_6.jpg").create();

    auto& c = open();
    // One factor serves both sides, which keeps the proportions: 100 x 50 grows 3.78 times to 378
    // x 189, and 60 x 78 grows 3.5 times to 210 x 273. Further down, 2000 x 1000 shrinks to the
    // same 378 x 189.
    EXPECT_EQ (c.getPicture (0).getBounds(), juce::Rectangle<int> (0, 0, 378, 189)) << "scaled up to fit";
    EXPECT_EQ (c.getPicture (1).getBounds(), juce::Rectangle<int> (0, 0, 210, 273));

    const auto snapshot = c.createComponentSnapshot (c.getLocalBounds());
    const auto centre1 = JIGControlComponent::picture1Area.getCentre();
    // JPEG does not keep colours exactly, so brightness is compared instead of the exact yellow.
    EXPECT_EQ (snapshot.getPixelAt (centre1.x, centre1.y).getBrightness() > 0.8f, true) << "the yellow picture";
    // The fitted picture is lower than its area and sits in the middle, so the strip near the top
    // still shows the background.
    EXPECT_EQ (snapshot.getPixelAt (centre1.x, JIGControlComponent::picture1Area.getY() + 5).getARGB(), 0xff303030u)
        << "above the centred picture";
    testing_support::saveSnapshot (c, "jig-control-pictures");

    slider().setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (c.getPicture (0).getBounds(), juce::Rectangle<int> (0, 0, 378, 189)) << "scaled down to fit";
    // The PNG is refused by its content although its name ends in jpg, and the picture of number 0
    // does not stay behind.
    EXPECT_FALSE (c.getPicture (1).isValid());

    slider().setValue (6.0, juce::sendNotificationSync);
    EXPECT_FALSE (c.getPicture (0).isValid());
    EXPECT_FALSE (c.getPicture (1).isValid());

    slider().setValue (7.0, juce::sendNotificationSync);
    EXPECT_FALSE (c.getPicture (0).isValid()) << "no file";
}

TEST_F (JIGControl, MalformedFilesAreReadWithinBounds)
{
    // A CSV with 10,000 columns on one line and no line breaks at all.
    juce::String wide;
    for (int i = 0; i < 10000; ++i)
        wide << (i % 200) << ",";
    (data / "JIGControlValues.csv").replaceWithText (wide);

    // Random bytes, NULs and bytes that are not UTF-8 included, as the descriptions.
    juce::MemoryBlock noise (300000);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random (47);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (random() & 0xFF);
    (data / "descriptionList.txt").replaceWithData (noise.getData(), noise.getSize());

    // A 50 MB picture (sparse, so it costs no disk) that starts like a JPEG.
    {
        juce::FileOutputStream out (data / "fig1_0.jpg");
        const uint8_t start[] = { 0xFF, 0xD8, 0xFF, 0xE0 };
        out.write (start, sizeof (start));
        // Puts the first bytes into the file before truncate stretches it to 50,000,000 bytes; the
        // part added reads as zeros.
        out.flush();
        ASSERT_EQ (::truncate ((data / "fig1_0.jpg").getFullPathName().toRawUTF8(), 50 * 1000 * 1000), 0);
    }

    // A small file whose frame header declares 60000 x 60000 pixels.
    {
        const uint8_t huge[] = { 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60, 0x03,
                                 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9 };
        (data / "fig2_0.jpg").replaceWithData (huge, sizeof (huge));
        // The size comes from the header alone, with no pixels decoded. At 60000 x 60000 there
        // would be 3.6 billion of them, so the panel has to turn the file down at this stage.
        EXPECT_EQ (JIGControlFiles::jpegSize (huge, sizeof (huge)), juce::Point<int> (60000, 60000));
    }

    auto& c = open();
    EXPECT_FALSE (c.getPicture (0).isValid());
    EXPECT_FALSE (c.getPicture (1).isValid());
    EXPECT_LE (description().length(), JIGControlFiles::maxDescriptionCharacters);

    std::vector<int> expected;
    // Only the first 27 of the 10,000 columns count, so the values run from 0 to 26.
    for (int i = 0; i < 27; ++i)
        expected.push_back (i % 200);
    EXPECT_EQ (rowValues (heard()), expected);

    slider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (rowValues (heard()), padded ({})) << "the file has one line";
}

TEST (JIGControlFilesTest, ReadersStayWithinTheirBounds)
{
    testing_support::TemporaryFolder folder;

    // Three megabytes of one long description: only the first megabyte is read.
    juce::String big = juce::String::repeatedString ("abcdefgh", 3 * 1024 * 1024 / 8);
    (folder / "big.txt").replaceWithText (big);
    // The text is plain ASCII, one byte for each character, so the byte limit can be read off as a
    // length.
    EXPECT_EQ (JIGControlFiles::readText (folder / "big.txt").length(), 1024 * 1024);

    // The splitter gets the full three megabytes here, not the shortened text, so its own limit on
    // a description is what cuts the entry.
    const auto entries = JIGControlFiles::splitDescriptions (big);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].length(), JIGControlFiles::maxDescriptionCharacters);

    // More lines than numbers: the entries end at 48; an unterminated quote runs to the end.
    EXPECT_EQ (JIGControlFiles::splitDescriptions (juce::String::repeatedString ("x\n", 500)).size(), 48);
    // The line break inside the open quote belongs to the second entry and does not start a third.
    EXPECT_EQ (JIGControlFiles::splitDescriptions ("a\n\"b\nc").joinIntoString ("|"), "a|b\nc");

    struct Piece
    {
        const char* text;
        int value;
    };

    // The result is the low byte of the number: 256 wraps to 0, and the thirty-digit number, too
    // big for any built-in integer, still ends in 0xD2. Reading stops at the first character that
    // is not a digit, so the minus sign in -1 leaves 0.
    const Piece pieces[] = { { "300", 44 }, { "abc", 0 }, { "", 0 }, { " 12", 12 }, { "\"255\"", 255 }, { "256", 0 },
                             { "7x", 7 }, { "-1", 0 }, { "123456789012345678901234567890", 0xD2 } };

    for (const auto& p : pieces)
        EXPECT_EQ (JIGControlFiles::parameterValue (p.text), p.value) << p.text;

    // The quoted cell stays whole as 2,3 and is then read up to its comma, giving 2.
    const auto rows = JIGControlFiles::splitParameterRows ("1,\"2,3\",4\n\n5");
    // There are 48 rows however short the file is, so a row can be looked up by number without
    // checking the size.
    ASSERT_EQ (rows.size(), 48u);
    EXPECT_EQ (rows[0], (std::vector<int> { 1, 2, 4 })) << "a comma inside quotes does not split";
    EXPECT_TRUE (rows[1].empty());
    EXPECT_EQ (rows[2], (std::vector<int> { 5 }));
    EXPECT_TRUE (rows[47].empty());

    // Headers that end early or are not JPEG at all.
    const std::vector<Bytes> notJpeg = { {}, { 0xFF, 0xD8 }, { 0x89, 'P', 'N', 'G' }, { 0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02 },
                                         { 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF }, { 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08 } };

    // The first entry is empty, so the reader gets a length of 0 with a pointer that may be null.
    for (const auto& bytes : notJpeg)
        EXPECT_FALSE (JIGControlFiles::jpegSize (bytes.data(), bytes.size()).has_value()) << testing_support::hex (bytes);
}

TEST_F (JIGControl, ReconnectFindsTheInstrumentAgainAfterItWasGone)
{
    (data / "JIGControlValues.csv").replaceWithText ("9,9,9\n");
    manager->setAutoScan (true);
    open (false);
    EXPECT_EQ (component->getConnectionValue(), 0.0);
    heard();

    auto& reconnect = button ("Reconnect button");
    // The checks that follow rely on the search still running: the bar reads -1, and the buttons
    // stay disabled until an instrument is found.
    component->buttonClicked (&reconnect); // as a click does, without the loop that would end the search too
    EXPECT_EQ (component->getConnectionValue(), -1.0);
    EXPECT_FALSE (reconnect.isEnabled());
    EXPECT_FALSE (button ("Note button C4").isEnabled());

    waitForSearch();
    EXPECT_EQ (component->getConnectionValue(), 1.0);
    EXPECT_TRUE (reconnect.isEnabled());
    EXPECT_TRUE (button ("Note button C4").isEnabled());
    EXPECT_TRUE (manager->arePortsOpen());
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_EQ (rowValues (heard()), padded ({ 9, 9, 9 })) << "the found instrument gets the current row";

    // The instrument goes away: the search ends in the message and a red bar.
    world->removeDevice (instrument->device);
    world->flush();
    component->buttonClicked (&reconnect); // as a click does, without the loop that would end the search too
    // A lost instrument must end the search too, within the ten seconds allowed. Reconnect then
    // works again for another try, while the notes stay disabled.
    waitForSearch();
    EXPECT_EQ (component->getConnectionValue(), 0.0);
    EXPECT_TRUE (reconnect.isEnabled());
    EXPECT_FALSE (button ("Note button C4").isEnabled());

    // The message may open only after the bar has changed, so the loop gets a little more time
    // before the search for it.
    testing_support::pumpMessages (50);
    auto* alert = findAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Error");
    ASSERT_EQ (alert->getNumButtons(), 1);
    EXPECT_NE (findChild<juce::TextButton> (*alert, "OK"), nullptr);
    alert->exitModalState (0);
    testing_support::pumpMessages (50);
    EXPECT_EQ (findAlertWindow(), nullptr);

    // A search started elsewhere (start-up, preferences) that finds nothing keeps the bar red
    // and leaves the telling to its own dialog.
    manager->startDeviceScan();
    // At most 500 turns of 10 ms, about five seconds, so a scan that does not end fails the next
    // check instead of hanging the test.
    for (int i = 0; i < 500 && manager->isScanRunning(); ++i)
        testing_support::pumpMessages (10);
    EXPECT_FALSE (manager->isScanRunning());
    // Gives a late message the chance to appear; without this wait, finding no alert would prove
    // little.
    testing_support::pumpMessages (50);
    EXPECT_EQ (component->getConnectionValue(), 0.0);
    EXPECT_EQ (findAlertWindow(), nullptr);

    // It comes back: Reconnect finds it, and it hears the row and the notes again.
    instrument = std::make_unique<ScriptedInstrument> (*world);
    // The new instrument's device has to be in place before the search begins.
    world->flush();
    component->buttonClicked (&reconnect); // as a click does, without the loop that would end the search too
    waitForSearch();
    EXPECT_EQ (component->getConnectionValue(), 1.0);
    EXPECT_EQ (rowValues (heard()), padded ({ 9, 9, 9 }));
    press (note ("G2"));
    release (note ("G2"));
    EXPECT_EQ (heard(), (std::vector<Bytes> { { 0x90, 43, 0x7F }, { 0x80, 43, 0x7F } }));
}

TEST (JIGControlWindowTest, OpensOnceAndRemembersWhetherItIsOpen)
{
    ui::FontLibrary::getInstance()->registerNamedFonts();
    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    auto* windows = x47263_ui::JIGControlWindowManager::getInstance();
    // The manager is shared by the whole process, so the test first makes sure that no window is
    // open already.
    ASSERT_EQ (windows->getWindow(), nullptr);

    windows->openWindow();
    auto* window = windows->getWindow();
    ASSERT_NE (window, nullptr);
    // The fallback is the opposite of what is expected, here and in the last check, so a
    // preference that was never stored cannot pass.
    EXPECT_TRUE (preferences->getBool ("ShowJIGWindow", false));
    EXPECT_EQ (window->getName(), localised ("JIGControlWindowTitle"));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isVisible());
    EXPECT_NE (window->getComponent(), nullptr);
    // The content keeps the panel's own size, 950 x 610; the title bar is not part of it.
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 950);
    EXPECT_EQ (window->getContentComponent()->getBounds().getHeight(), 610);

    windows->openWindow();
    EXPECT_EQ (windows->getWindow(), window) << "the open window is brought to the front, not made again";

    // Deletion is put off because the call comes from the window itself. The pointer stays usable
    // until the loop runs, and not after.
    window->closeButtonPressed();
    EXPECT_EQ (windows->getWindow(), window) << "deleted on the next turn of the loop";
    testing_support::pumpMessages();
    EXPECT_EQ (windows->getWindow(), nullptr);
    EXPECT_FALSE (preferences->getBool ("ShowJIGWindow", true));
}
