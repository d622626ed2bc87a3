// Seeds: an empty patch, a two-channel patch with offsets, user and time-stretch data, and a
// generic stream header.
#include "seeds.h"
#include "support/be_writer.h"

namespace snd_patch_seeds
{
using testsupport::BeWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    BeWriter empty;
    empty.U16(0x5054).U8(4).U8(0).U8(0xFF);
    seeds.push_back(empty.Data());

    BeWriter patch;
    patch.U16(0x5054).U8(4).U8(0);
    patch.U8(0xFC).U8(130).U8(1).U8(2).U8(132).U8(2).U16(32000).U8(133).U8(4).U32(5000);
    patch.U8(140).U8(2).U16(0x24).U8(136).U8(1).U8(0).U8(137).U8(1).U8(32);
    patch.U8(152).U8(3).U8(1).U8(2).U8(3).U8(20).U8(0xFF).U32(2).U16(7).U8(0xFD).U8(0xFF);
    seeds.push_back(patch.Data());

    BeWriter generic;
    generic.Text("GSTR", false).U8(1).U8(2).U8(3).U8(0);
    generic.U8(128).U8(1).U8(6).U8(130).U8(2).U16(44100).U8(158).U8(1).U8(3).U8(0xFE);
    seeds.push_back(generic.Data());
}

fuzz::SeedRegistration reg("snd_patch", &WriteSeeds);
} // namespace snd_patch_seeds
