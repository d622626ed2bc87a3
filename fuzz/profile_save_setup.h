#pragma once
// What the profile_save target and its seeds agree on: the default-stable CRC the target's
// database stands for (its stable is built from no attribute data), so that seeds pass the CRC.
#include <cstdint>

namespace fuzz
{
constexpr uint32_t kProfileSaveStableHash = 0x5EED5AFEu;
} // namespace fuzz
