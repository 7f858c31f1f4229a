/*
 * Picks one MIDI backend, JACK winning over ALSA when both are present, and returns null when
 * neither is.
 */
#include "midi/platform/AlsaMidiService.h"
#include "midi/platform/JackMidiService.h"

namespace midi
{
std::unique_ptr<MidiService> createSystemMidiService()
{
    if (JackMidiService::isServerRunning())
        return std::make_unique<JackMidiService>();

    if (AlsaMidiService::isAvailable())
        return std::make_unique<AlsaMidiService>();

    return nullptr;
}
} // namespace midi
