#pragma once
// UI package chunks as the resource bundles carry them: a plain package (chunk 0x30203, the
// package file itself) and a compressed one (chunk 0x30210: the FEHashUpper of the package's base
// file name, then a compressed container of the package file). Little-endian.
#include "data/compressed_container.h"
#include "ui/fe_hash.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
inline void FEChunkPut32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> FEChunkOf(uint32_t id, const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> out;
    FEChunkPut32(out, id);
    FEChunkPut32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline std::vector<uint8_t> FEPlainPackageChunk(const std::vector<uint8_t> &fng)
{
    return FEChunkOf(0x00030203, fng);
}

// The container the compressed chunk carries (the project's compressor; stored when it gains
// nothing).
inline std::vector<uint8_t> FEPackageContainer(const std::vector<uint8_t> &fng)
{
    std::vector<uint8_t> container(LZGetMaxCompressedSize(static_cast<unsigned>(fng.size())));
    const int n = LZCompress(fng.data(), static_cast<unsigned>(fng.size()), container.data(),
                             static_cast<unsigned>(container.size()));
    container.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return container;
}

// The name is the package's base file name, e.g. "MainMenu.fng".
inline std::vector<uint8_t> FECompressedPackageChunk(const std::string &name, const std::vector<uint8_t> &fng)
{
    std::vector<uint8_t> body;
    FEChunkPut32(body, FEHashUpper(name.c_str()));
    const std::vector<uint8_t> container = FEPackageContainer(fng);
    body.insert(body.end(), container.begin(), container.end());
    return FEChunkOf(0x00030210, body);
}
} // namespace testsupport
