#pragma once

// The USB MIDI gadget that scripts/alsa-vm-test makes in its virtual machine: a device
// "Zundra QX" on the kernel's virtual USB controller, which the host's own USB MIDI driver
// binds as it binds the real instrument. The script names its configfs folder in
// ZUNDRA_USB_GADGET and the raw MIDI device of the gadget's side in ZUNDRA_USB_MIDI_DEVICE.
// Binding the gadget to the controller is plugging the cable in; unbinding it pulls it out.

#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <unistd.h>

namespace testing_support
{
class UsbGadget
{
public:
    /** The product string: the name of the host's sequencer client and of its port. */
    static constexpr const char* product = "Zundra QX";

    UsbGadget()
        : folder (juce::SystemStats::getEnvironmentVariable ("ZUNDRA_USB_GADGET", {})),
          device (juce::SystemStats::getEnvironmentVariable ("ZUNDRA_USB_MIDI_DEVICE", {}))
    {
    }

    bool isMade() const { return folder.isNotEmpty() && juce::File (folder).getChildFile ("UDC").existsAsFile(); }
    juce::String getDevice() const { return device; }

    bool plug() const { return writeAttribute ("UDC", controller()); }
    bool unplug() const { return writeAttribute ("UDC", {}); }
    bool isPlugged() const { return juce::File (folder).getChildFile ("UDC").loadFileAsString().trim().isNotEmpty(); }

    /** The host's sequencer has the device's client, as the kernel lists its clients. */
    static bool hostClientIsThere()
    {
        return juce::File ("/proc/asound/seq/clients").loadFileAsString().contains (juce::String ("\"") + product + "\"");
    }

    /** Plugged in: the gadget's raw MIDI device and the host's client are both there. */
    bool waitUntilPlugged (int milliseconds) const
    {
        return waitFor ([this] { return juce::File (device).exists() && hostClientIsThere(); }, milliseconds);
    }

    bool waitUntilUnplugged (int milliseconds) const
    {
        return waitFor ([this] { return ! juce::File (device).exists() && ! hostClientIsThere(); }, milliseconds);
    }

private:
    template <typename Condition>
    static bool waitFor (Condition condition, int milliseconds)
    {
        for (int waited = 0; waited < milliseconds && ! condition(); waited += 10)
            juce::Thread::sleep (10);

        return condition();
    }

    /** The first (here the only) USB device controller. */
    static juce::String controller()
    {
        const auto controllers = juce::File ("/sys/class/udc").findChildFiles (juce::File::findFilesAndDirectories, false);
        return controllers.isEmpty() ? juce::String() : controllers.getFirst().getFileName();
    }

    /** One write, as configfs takes it: never through a temporary file. */
    bool writeAttribute (const char* name, const juce::String& value) const
    {
        const auto path = juce::File (folder).getChildFile (name).getFullPathName();
        const auto fd = ::open (path.toRawUTF8(), O_WRONLY);

        if (fd < 0)
            return false;

        const auto text = (value + "\n").toStdString();
        const auto written = ::write (fd, text.data(), text.size());
        return ::close (fd) == 0 && written == (ssize_t) text.size();
    }

    juce::String folder, device;
};
} // namespace testing_support
