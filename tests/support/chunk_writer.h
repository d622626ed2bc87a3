#pragma once
// Builds chunk files in memory for tests: little-endian headers as on disc, nested chunks by
// Begin/End, data chunks, padding chunks (id 0) that align the next chunk's data.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
class ChunkWriter
{
  public:
    // Opens a chunk; its size is patched by the matching End.
    ChunkWriter &Begin(uint32_t id)
    {
        Word(id);
        mOpen.push_back(mBytes.size());
        Word(0);
        return *this;
    }
    ChunkWriter &End()
    {
        size_t at = mOpen.back();
        mOpen.pop_back();
        Patch(at, static_cast<uint32_t>(mBytes.size() - at - 4));
        return *this;
    }
    ChunkWriter &Data(uint32_t id, const void *data, size_t size)
    {
        Begin(id);
        Bytes(data, size);
        return End();
    }
    ChunkWriter &Data(uint32_t id, const std::vector<uint8_t> &data) { return Data(id, data.data(), data.size()); }
    // A padding chunk so that the data of the next chunk starts at a multiple of alignment
    // (relative to the buffer start). Padding needs at least its own 8-byte header.
    ChunkWriter &Align(size_t alignment)
    {
        size_t dataStart = mBytes.size() + 8;
        size_t pad = (alignment - dataStart % alignment) % alignment;
        if (pad == 0)
            return *this;
        while (pad < 8)
            pad += alignment;
        Word(0);
        Word(static_cast<uint32_t>(pad - 8));
        mBytes.resize(mBytes.size() + pad - 8, 0);
        return *this;
    }
    // Raw content inside the open chunk.
    ChunkWriter &Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    ChunkWriter &Half(uint16_t value)
    {
        mBytes.push_back(static_cast<uint8_t>(value));
        mBytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    ChunkWriter &Byte(uint8_t value)
    {
        mBytes.push_back(value);
        return *this;
    }
    ChunkWriter &Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Word(bits);
    }
    ChunkWriter &Bytes(const void *data, size_t size)
    {
        const uint8_t *p = static_cast<const uint8_t *>(data);
        mBytes.insert(mBytes.end(), p, p + size);
        return *this;
    }
    ChunkWriter &String(const std::string &text, size_t fieldSize)
    {
        std::vector<uint8_t> field(fieldSize, 0);
        memcpy(field.data(), text.data(), text.size() < fieldSize ? text.size() : fieldSize);
        return Bytes(field.data(), field.size());
    }
    // Overwrites a 32-bit word at a byte offset (for damaging a file on purpose).
    void Patch(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mBytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t> &Bytes() const { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
    std::vector<size_t> mOpen;
};
} // namespace testsupport
