/*
 * Queues field writes and lays them over a save buffer in one go. Apply copies the gameplay block
 * first, then the entries in the order they were added, so a later entry wins over an earlier one
 * at the same offset, and signs last because the digest covers those bytes.
 */
#include "support/save_writer.h"

#include "data/md5.h"
#include "support/be_writer.h"

#include <cstring>

namespace testsupport
{
SaveWriter &SaveWriter::Put(size_t offset, int width, uint32_t value)
{
    entries.push_back({offset, width, value});
    return *this;
}

SaveWriter &SaveWriter::Float(size_t offset, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return U32(offset, bits);
}

// Pads with zeros up to size; text of that length or longer is cut and gets no terminator.
SaveWriter &SaveWriter::Text(size_t offset, const char *text, size_t size)
{
    const size_t length = strlen(text);
    for (size_t i = 0; i < size; ++i)
        U8(offset + i, i < length ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
}

// Call before filling any slot, since these entries would otherwise overwrite it.
SaveWriter &SaveWriter::FreeStable()
{
    using namespace SaveLayout;
    for (size_t i = 0; i < kNumCars; ++i)
    {
        const size_t at = kStable + i * kCarRecord;
        U32(at, 0xFFFFFFFFu).U8(at + 16, 0xFF).U8(at + 17, 0xFF);
    }
    for (size_t i = 0; i < kNumCustomizations; ++i)
        U8(kStable + kCustomizations + i * kCustomizationRecord + 404, 0xFF);
    for (size_t i = 0; i < kNumCareers; ++i)
        U8(kStable + kCareers + i * kCareerRecord, 0xFF);
    return *this;
}

void SaveWriter::Apply(std::vector<uint8_t> &buffer) const
{
    BeWriter w;
    w.Data() = buffer;
    if (!gameplay.empty() && buffer.size() >= SaveLayout::kGameplay + gameplay.size())
        memcpy(w.Data().data() + SaveLayout::kGameplay, gameplay.data(), gameplay.size());
    // An entry that would run past the end is skipped whole: in 100 bytes, a four-byte one fits at
    // 96 but not at 97.
    for (const Entry &e : entries)
        if (e.offset + static_cast<size_t>(e.width) <= w.Size())
            w.PatchBig(e.offset, e.value, e.width);
    buffer = w.Data();
    if (sign)
        Sign(buffer);
}

std::vector<uint8_t> SaveWriter::Build(size_t size) const
{
    BeWriter w;
    w.Zeros(size);
    std::vector<uint8_t> buffer = w.Data();
    Apply(buffer);
    return buffer;
}

// The first 16 bytes stay outside the digest; a buffer too short to hold it is left unchanged.
void SaveWriter::Sign(std::vector<uint8_t> &buffer)
{
    if (buffer.size() < SaveLayout::kDigest + 16)
        return;
    MD5 digest;
    digest.Update(buffer.data() + 16, static_cast<int>(SaveLayout::kDigest - 16));
    memcpy(buffer.data() + SaveLayout::kDigest, digest.GetRaw(), 16);
}
} // namespace testsupport
