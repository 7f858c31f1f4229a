#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

/** One received MIDI message: a short message of 1 to 3 bytes, or a whole SysEx message
    from 0xF0 through 0xF7. Copies duplicate the bytes. */
class CTRVMidiMessage
{
public:
    CTRVMidiMessage() = default;

    CTRVMidiMessage (const uint8_t* bytes, uint32_t size)
        : data (size > 0 ? new uint8_t[size] : nullptr), length (size)
    {
        if (size > 0)
            std::memcpy (data, bytes, size);
    }

    CTRVMidiMessage (const CTRVMidiMessage& other) : CTRVMidiMessage (other.data, other.length) {}

    CTRVMidiMessage (CTRVMidiMessage&& other) noexcept : data (other.data), length (other.length)
    {
        other.data = nullptr;
        other.length = 0;
    }

    CTRVMidiMessage& operator= (CTRVMidiMessage other) noexcept
    {
        std::swap (data, other.data);
        std::swap (length, other.length);
        return *this;
    }

    ~CTRVMidiMessage() { delete[] data; }

    const uint8_t* getData() const noexcept { return data; }
    uint32_t getLength() const noexcept { return length; }
    uint8_t operator[] (uint32_t index) const noexcept { return data[index]; }

    uint8_t* data = nullptr;
    uint32_t length = 0;
};
