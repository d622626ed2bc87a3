#pragma once
// Sim::Param: what the simulation's factories create from: the kind of the creation data, a name,
// and the data itself, which the creator reads and does not own.
#include "base/string_hash.h"

namespace Sim
{

struct Param
{
    Param() : mType(), mName(), mData(nullptr) {}
    Param(UCrc32 type, UCrc32 name, const void *data) : mType(type), mName(name), mData(data) {}

    UCrc32 mType;
    UCrc32 mName;
    const void *mData;
};

} // namespace Sim
