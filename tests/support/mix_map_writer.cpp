/*
 * Serialises a mix map description into big-endian bytes. Bytes lays out a file header and a table
 * of state offsets, then has WriteState append each present state, whose header in turn holds the
 * offsets of its sections. Everything is gathered as 32-bit words in one growing vector, so an
 * offset is simply the vector's size when a block begins, and it must be stored before that block
 * is appended. Damage is applied last, to the finished words or bytes.
 */
#include "support/mix_map_writer.h"

namespace testsupport
{
namespace
{
using Words = std::vector<uint32_t>;

// Keeps a negative value's sign extension out of the upper half, where callers OR in other fields:
// -600 becomes 0x0000FDA8, not 0xFFFFFDA8.
uint32_t Low16(int v)
{
    return static_cast<uint32_t>(v) & 0xFFFFu;
}

// The four-word head of a section, its entry count first. Presets is the one section written
// without it.
void Head(Words &w, size_t count, uint32_t word1 = 0)
{
    w.insert(w.end(), {static_cast<uint32_t>(count), word1, 0, 0});
}

void MixCtls(Words &w, const MixStateDesc &s)
{
    Head(w, s.mixCtls.size());
    for (const MixCtlDesc &c : s.mixCtls)
    {
        w.push_back(static_cast<uint32_t>(c.inputID));
        // Swing in the low half, number of scale IDs in the high half: a swing of -600 with two
        // scales gives 0x0002FDA8.
        w.push_back(Low16(c.swing) | (static_cast<uint32_t>(c.scales.size()) << 16));
        for (int id : c.scales)
            w.push_back(static_cast<uint32_t>(id));
    }
}

void ThreeD(Words &w, const MixStateDesc &s)
{
    Head(w, s.threeD.size());
    for (const ThreeDDesc &d : s.threeD)
    {
        w.push_back((static_cast<uint32_t>(d.controller) & 0xFFFFFFu) | (static_cast<uint32_t>(d.sets.size()) << 24));
        for (const CameraSetDesc &c : d.sets)
        {
            w.push_back((static_cast<uint32_t>(c.camera) << 24) | (static_cast<uint32_t>(c.distanceSource) << 12) |
                        (static_cast<uint32_t>(c.azimuthSource) << 8));
            const auto shape = [&](int i) { return static_cast<uint32_t>(c.shapes[i]) & 0xF; };
            // The four shapes take a nibble each above the Doppler speed, but not in index order:
            // shapes 1, 2, 3, 4 give 0x1342 in the upper half.
            w.push_back(Low16(c.dopplerSpeed) | (shape(0) << 28) | (shape(1) << 16) | (shape(2) << 24) |
                        (shape(3) << 20));
            // Each bound is cut to 15 bits, the minimum low and the maximum from bit 16, so bits
            // 15 and 31 stay clear.
            for (const auto &mm : c.minMax)
                w.push_back((static_cast<uint32_t>(mm[0]) & 0x7FFF) | ((static_cast<uint32_t>(mm[1]) & 0x7FFF) << 16));
        }
    }
}

void SubMix(Words &w, const MixStateDesc &s)
{
    Head(w, s.subMix.size());
    for (const SubMixDesc &c : s.subMix)
    {
        w.push_back(0x10000000u | (static_cast<uint32_t>(c.inputs.size()) << 16) |
                    (static_cast<uint32_t>(c.state) << 8));
        w.push_back((static_cast<uint32_t>(c.upper) << 16) | Low16(c.lower));
        for (int id : c.inputs)
            w.push_back(static_cast<uint32_t>(id));
    }
}

// A count of zero or more in the description is written as given, even if it disagrees with the
// entries; a negative one asks for the count to be worked out. That counts runs of equal
// neighbours, not distinct IDs: 5, 5, 7, 5 gives 3.
uint32_t UniqueObjects(const MixStateDesc &s)
{
    if (s.uniqueObjects >= 0)
        return static_cast<uint32_t>(s.uniqueObjects);
    uint32_t runs = 0;
    for (size_t i = 0; i < s.masterMix.size(); ++i)
        runs += i == 0 || s.masterMix[i].sfxObjID != s.masterMix[i - 1].sfxObjID;
    return runs;
}

void MasterMix(Words &w, const MixStateDesc &s)
{
    Head(w, s.masterMix.size(), UniqueObjects(s));
    for (const MasterMixDesc &c : s.masterMix)
    {
        w.push_back((static_cast<uint32_t>(c.inputs.size()) << 16) | (static_cast<uint32_t>(c.state) << 8));
        w.push_back(Low16(c.base) << 16);
        w.push_back(static_cast<uint32_t>(c.sfxObjID));
        for (int id : c.inputs)
            w.push_back(static_cast<uint32_t>(id));
    }
}

// Has no count of its own: there is one block per master mix entry, in the same order as MasterMix
// writes them, so a reader needs that section's count.
void Presets(Words &w, const MixStateDesc &s)
{
    for (const MasterMixDesc &c : s.masterMix)
    {
        w.push_back((static_cast<uint32_t>(c.format) << 24) | static_cast<uint32_t>(c.presets.size()));
        // For example, azimuth set, halfword 1, index3D 2 and offset -1 pack to 0x8440FFFF.
        for (const PresetEntryDesc &e : c.presets)
            w.push_back((e.azimuth ? 0x80000000u : 0u) | (static_cast<uint32_t>(e.halfword) << 26) |
                        (static_cast<uint32_t>(e.index3D) << 21) | Low16(e.offset));
    }
}

void Events(Words &w, const MixStateDesc &s)
{
    Head(w, s.events.size());
    for (const EventDesc &e : s.events)
    {
        w.push_back(static_cast<uint32_t>(e.kind) << 24);
        w.push_back(Low16(e.swing) | (static_cast<uint32_t>(e.scales.size()) << 16));
        w.push_back(static_cast<uint32_t>(e.trigger));
        // Times are cut to 12 bits so that they can't spill into the shape above them: attack 100
        // with shape 2 gives 0x2064, while a time of 4096 would wrap to 0.
        w.push_back((static_cast<uint32_t>(e.attack) & 0xFFF) | (static_cast<uint32_t>(e.attackShape) << 12));
        w.push_back(static_cast<uint32_t>(e.sustain) & 0xFFF);
        w.push_back((static_cast<uint32_t>(e.release) & 0xFFF) | (static_cast<uint32_t>(e.releaseShape) << 12));
        for (int id : e.scales)
            w.push_back(static_cast<uint32_t>(id));
    }
}

// The state header, then its sections; the slot of its first present section is kept for damage.
void WriteState(Words &w, const MixStateDesc &s, size_t *firstSectionSlot)
{
    const size_t hdr = w.size();
    w.insert(w.end(), 8, 0xFFFFFFFFu);
    w[hdr] = 0;
    // Master mix and presets share one condition, so they are present or absent together.
    const bool present[6] = {!s.mixCtls.empty(),   !s.threeD.empty(),    !s.subMix.empty(),
                             !s.masterMix.empty(), !s.masterMix.empty(), !s.events.empty()};
    void (*const writers[6])(Words &, const MixStateDesc &) = {MixCtls, ThreeD, SubMix, MasterMix, Presets, Events};
    *firstSectionSlot = 0;
    for (int k = 0; k < 6; ++k)
    {
        if (!present[k])
            continue;
        // Section offsets are in bytes from the state's own header, not from the file's start. The
        // first present section follows the eight header words, so its offset is 32; absent ones
        // keep 0xFFFFFFFF.
        w[hdr + 1 + k] = static_cast<uint32_t>(4 * (w.size() - hdr));
        if (*firstSectionSlot == 0)
            *firstSectionSlot = hdr + 1 + k;
        writers[k](w, s);
    }
}
} // namespace

std::vector<uint8_t> MixMapWriter::Bytes(MixMapDamage damage) const
{
    Words w = {static_cast<uint32_t>(mapID), static_cast<uint32_t>(numStates), 16, 0};
    w.insert(w.end(), static_cast<size_t>(numStates), 0xFFFFFFFFu);
    size_t damagedSlot = 0;
    size_t damagedHdr = 0;
    for (int i = 0; i < numStates && i < 13; ++i)
    {
        if (!states[i])
            continue;
        // State offsets, unlike section offsets, count bytes from the start of the file. A state
        // that isn't set keeps 0xFFFFFFFF in the table.
        w[4 + i] = static_cast<uint32_t>(4 * w.size());
        const size_t hdr = w.size();
        size_t slot = 0;
        WriteState(w, *states[i], &slot);
        // Only the first present state is remembered. If it has no sections, its entry in the
        // file's table becomes the offset to damage, and a zero damagedHdr marks that there is no
        // count to damage. Zero can mean "none" because the file header occupies the first four
        // words.
        if (damagedSlot == 0)
        {
            damagedSlot = slot != 0 ? slot : 4 + i;
            damagedHdr = slot != 0 ? hdr : 0;
        }
    }
    if (damage == MixMapDamage::OffsetPastEnd && damagedSlot != 0)
        w[damagedSlot] = static_cast<uint32_t>(4 * w.size() + 64);
    // The slot holds a byte offset from the state's header, hence the division by 4. The first
    // present section is never Presets, as MasterMix comes before it, so this word is sure to be a
    // count.
    if (damage == MixMapDamage::CountPastSection && damagedHdr != 0)
        w[damagedHdr + w[damagedSlot] / 4] += 1000; // the section's first word is its count
    std::vector<uint8_t> bytes;
    for (uint32_t word : w)
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(static_cast<uint8_t>(word >> s));
    // Drops the last whole word, leaving the offsets and counts before it as they were.
    if (damage == MixMapDamage::ShortFile)
        bytes.resize(bytes.size() - 4);
    return bytes;
}
} // namespace testsupport
