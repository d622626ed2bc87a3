#pragma once
// Streaming texture pack files for the car loader's tests: the leading container, the pack's
// header container with its stream table filled in, then each texture's streamed entry at a
// 128-byte boundary, in the table's (hash) order.
#include "support/render_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
std::vector<uint8_t> StreamingTexturePackFile(const TexturePackDesc &pack);
} // namespace testsupport
