#pragma once

#include "data/SerializedData.h"

namespace data
{
/** Common base of the data classes. */
class Data
{
public:
    virtual ~Data() = default;
};

/** Objects with a sectioned binary form. */
class SerializableData
{
public:
    virtual ~SerializableData() = default;

    virtual SerializedData serialize() const = 0;

    /** True when the container was read; false leaves the object partly changed at worst. */
    virtual bool deserialize (const SerializedData& serialized) = 0;
};
} // namespace data
