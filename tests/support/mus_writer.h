#pragma once
// Builds ".mus" sub-bank files for the music fixtures: the 256-byte header (a checksum word, then
// padding) followed by a sample-bank image from the bank writer.
#include "support/bank_writer.h"
#include "support/be_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
inline std::vector<uint8_t> MusFile(BankWriter &bank, uint32_t checksum = 0)
{
    BeWriter w;
    w.U32(checksum).Zeros(252);
    std::vector<uint8_t> b = bank.Bytes();
    w.Bytes(b.data(), b.size());
    return w.Data();
}
} // namespace testsupport
