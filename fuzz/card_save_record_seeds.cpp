// Seeds: records written by the library's own record writer for a save with both parts, one with
// an empty header part, and one whose buffers are larger than its parts.
#include "seeds.h"

#include "profile/ternmc_gc_driver.h"

namespace card_save_record_seeds
{
void PutBe(std::vector<uint8_t> &out, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Seed(uint32_t headerSize, uint32_t bodySize, uint32_t headerBuffer, uint32_t bodyBuffer)
{
    std::vector<uint8_t> header(headerSize), body(bodySize);
    for (uint32_t i = 0; i < headerSize; ++i)
        header[i] = static_cast<uint8_t>(0x30 + i);
    for (uint32_t i = 0; i < bodySize; ++i)
        body[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> seed(Ternmc::kFileHeaderRecordSize);
    Ternmc::WriteSaveRecord(seed.data(), 8192, header.data(), int(headerSize), body.data(), int(bodySize));
    PutBe(seed, 8192, 4);
    PutBe(seed, headerBuffer, 2);
    PutBe(seed, bodyBuffer, 2);
    seed.insert(seed.end(), header.begin(), header.end());
    seed.resize(seed.size() + (headerBuffer - headerSize));
    seed.insert(seed.end(), body.begin(), body.end());
    return seed;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Seed(8, 200, 8, 200));
    seeds.push_back(Seed(0, 64, 0, 64));
    seeds.push_back(Seed(8, 100, 16, 300));
}

fuzz::SeedRegistration reg("card_save_record", &WriteSeeds);
} // namespace card_save_record_seeds
