/*
 * Copies a big-endian mix map file into host order and proves its offsets and counts before
 * anything follows them. MixMapHostImage makes the copy and MixMapCheck walks it through a
 * Checker, both reporting through the caller's MixMapFault. MixMapState and MixMapSection then
 * turn offsets into pointers without testing bounds, so they must not be called after a failed
 * check.
 */
#include "audio/mix_map.h"

#include "audio/audio_memory.h"
#include "audio/mix_shape.h"
#include "base/bprintf.h"
#include "data/disc_report.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int kMaxStates = 13;
constexpr int kMaxPresetHalfword = 29; // halfwords 30 and 31 would be the connected flag
const char *const kSectionNames[MIXSEC_COUNT] = {"mix controls",        "3-D mix controls", "sub-mix channels",
                                                 "master-mix channels", "presets",          "event controls"};

// Built from single bytes, so neither the host's byte order nor alignment matters: 00 00 00 0D
// gives 13.
uint32_t ReadBig(const uint8_t *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// One failure path: the first fault is kept and reported with the file, state, section and byte.
class Checker
{
  public:
    Checker(const int32_t *image, int bytes, MixMapFault &fault) : mImage(image), mBytes(bytes), mFault(fault) {}

    // Returns false in every case, so a check can report and leave in one statement. Once a fault
    // is stored, later calls neither replace it nor print.
    bool Fail(int offset, const char *reason)
    {
        if (!mFault.Failed())
        {
            mFault.state = mState;
            mFault.section = mSection;
            mFault.offset = offset;
            mFault.reason = reason;
            bReleasePrintf("Mix map \"%s\": state %d, %s, byte %d: %s\n", mFault.file != nullptr ? mFault.file : "?",
                           mState, mSection != nullptr ? mSection : "header", offset, reason);
            if (mFault.file != nullptr)
                DiscReportFileLeftOut(mFault.file, "the mix map is refused");
        }
        return false;
    }
    // words whole words at byte offset, inside the image (and the current section's bounds).
    bool Inside(long long offset, long long words) const
    {
        // The sum is 64-bit so that a large file offset cannot wrap past the test. With a limit of
        // 64, two words at 56 pass, while two at 60 would end at 68 and fail.
        return offset >= 0 && offset % 4 == 0 && words >= 0 && offset + 4 * words <= mLimit;
    }
    // Where each structure begins: a section's records end before the next one begins, so a
    // count past its section is caught even where the bytes after it are another section's.
    void AddStart(long long offset)
    {
        if (offset >= 0 && offset < mBytes)
            mStarts.push_back(static_cast<int>(offset));
    }
    void SortStarts() { std::sort(mStarts.begin(), mStarts.end()); }
    // Needs the starts sorted. The limit is the first start strictly beyond this one: with starts
    // 16, 64 and 160, a section at 64 may run to 160 and the one at 160 to the end of the image.
    void Bound(int start)
    {
        auto next = std::upper_bound(mStarts.begin(), mStarts.end(), start);
        mLimit = next != mStarts.end() ? *next : mBytes;
    }
    void Unbound() { mLimit = mBytes; }
    // The file header, the state table and the state headers are structures of their own: the
    // build reads their offsets again, so no section and no other structure may lie in them.
    void AddStruct(int state, long long from, long long to) { mStructs.push_back({state, from, to}); }
    // Ranges are half open, so neighbours may touch: a file header at 0 to 16 and a 13-entry table
    // at 16 to 68 pass. Two states naming the same header overlap and are refused.
    bool StructsApart()
    {
        for (size_t i = 0; i < mStructs.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (mStructs[i].from < mStructs[j].to && mStructs[j].from < mStructs[i].to)
                {
                    mState = mStructs[i].state;
                    return Fail(static_cast<int>(mStructs[i].from), mStructs[i].state < 0
                                                                        ? "state table overlaps the file header"
                                                                        : "state header overlaps another structure");
                }
        return true;
    }
    bool InStruct(long long at) const
    {
        for (const Struct &t : mStructs)
            if (at >= t.from && at < t.to)
                return true;
        return false;
    }
    int32_t Word(int offset) const { return mImage[offset / 4]; }

    // Reads two header words unchecked, so the image must already hold a whole file header, which
    // MixMapHostImage ensures.
    bool Header(int *numStates, int *table)
    {
        *numStates = Word(4);
        *table = Word(8);
        if (*numStates < 0 || *numStates > kMaxStates)
            return Fail(4, "state count past 13");
        if (!Inside(*table, *numStates))
            return Fail(8, "state table outside the file");
        return true;
    }
    bool State(int state, int hdrOffset)
    {
        mState = state;
        mSection = nullptr;
        if (!Inside(hdrOffset, 8))
            return Fail(hdrOffset, "state header outside the file");
        int masters = 0;
        for (int s = 0; s < MIXSEC_COUNT; ++s)
        {
            if (s == MIXSEC_PRESET)
                continue; // walked with the master-mix channels' count
            // The offsets follow the StateIndex word, so MIXSEC_MASTERMIX (3) is read from byte 16
            // of the state header. A negative offset means the section is absent.
            const int offset = Word(hdrOffset + 4 + 4 * s);
            if (offset < 0)
                continue;
            mSection = kSectionNames[s];
            const long long at = static_cast<long long>(hdrOffset) + offset;
            if (!Inside(at, 4))
                return Fail(hdrOffset + 4 + 4 * s, "section outside the file");
            // This tests the section's first byte. Records that run on into a header or the table
            // meet the limit instead, because those starts are in the list too.
            if (InStruct(at))
                return Fail(hdrOffset + 4 + 4 * s, "section inside a header or the state table");
            const int count = Word(static_cast<int>(at));
            if (count < 0)
                return Fail(static_cast<int>(at), "negative record count");
            if (!Records(static_cast<eMixSection>(s), static_cast<int>(at) + 16, count))
                return false;
            if (s == MIXSEC_MASTERMIX)
                masters = count;
        }
        const int presets = Word(hdrOffset + 4 + 4 * MIXSEC_PRESET);
        mSection = kSectionNames[MIXSEC_PRESET];
        // Presets carry no count of their own, one record belonging to each master-mix channel, so
        // without masters the preset offset is not examined.
        if (masters == 0)
            return true;
        if (presets < 0)
            return Fail(hdrOffset + 4 + 4 * MIXSEC_PRESET, "master-mix channels without presets");
        const long long at = static_cast<long long>(hdrOffset) + presets;
        if (!Inside(at, 0))
            return Fail(hdrOffset + 4 + 4 * MIXSEC_PRESET, "section outside the file");
        if (InStruct(at))
            return Fail(hdrOffset + 4 + 4 * MIXSEC_PRESET, "section inside a header or the state table");
        return Records(MIXSEC_PRESET, static_cast<int>(at), masters);
    }

  private:
    struct Struct
    {
        int state; // -1: the file header or the state table
        long long from;
        long long to;
    };

    bool Records(eMixSection section, int at, int count)
    {
        if (section == MIXSEC_3DMIXCTL && count > 255)
            return Fail(at - 16, "more than 255 3-D mix controls");
        // A section with a head is bounded from that head, 16 bytes before its records. Bounding
        // from the records would skip another section starting right there and let this one run
        // through it.
        Bound(section == MIXSEC_PRESET ? at : at - 16);
        const bool ok = Walk(section, at, count);
        Unbound();
        return ok;
    }
    // The order matters: one word must be inside before the head is read, the head gives the
    // length, and that length must be inside before the inputs are read or the next record is
    // reached.
    bool Walk(eMixSection section, int at, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (!Inside(at, 1))
                return Fail(at, "record count past the end of its section");
            const int32_t *r = mImage + at / 4;
            int words = 0;
            if (!Record(section, r, at, &words))
                return false;
            if (!Inside(at, words))
                return Fail(at, "record runs past the end of its section");
            if (section == MIXSEC_MASTERMIX && !MasterInputs(r, at))
                return false;
            at += 4 * words;
        }
        return true;
    }
    // The record's length, once its head words are inside; false on a malformed head.
    bool Record(eMixSection section, const int32_t *r, int at, int *words)
    {
        const bool two = Inside(at, 2);
        switch (section)
        {
            case MIXSEC_MIXCTL:
                if (!two)
                    return Fail(at, "record runs past the end of its section");
                // The count field is four bits wide, 16 to 19. A count of 16 sets bit 20 and would
                // be read as 0, making the record 2 words long instead of 18 and putting the walk
                // out of step.
                if (r[1] & 0x100000)
                    return Fail(at + 4, "scale count past 15");
                if (MixID::Shape(r[0]) >= MAX_SHAPE_TYPES)
                    return Fail(at, "unknown curve shape");
                *words = MixRecord::MixCtlWords(r);
                return true;
            case MIXSEC_3DMIXCTL:
                if (((r[0] >> 24) & 0xF) == 0)
                    return Fail(at, "3-D mix control without camera sets");
                *words = MixRecord::ThreeDWords(r);
                return true;
            case MIXSEC_SUBMIX:
                *words = MixRecord::SubMixWords(r);
                return true;
            case MIXSEC_MASTERMIX:
                *words = MixRecord::MasterMixWords(r);
                return true;
            case MIXSEC_PRESET:
                if (r[0] & 0x10)
                    return Fail(at, "preset count past 15");
                *words = MixRecord::PresetWords(r);
                // Entries are read when the full record fits; otherwise Walk reports the length on
                // return. Bits 26-30 hold the halfword number, so an entry of 0x78000000 names 30
                // and is refused.
                if (Inside(at, *words))
                    for (int e = 1; e < *words; ++e)
                        if (((r[e] >> 26) & 0x1F) > kMaxPresetHalfword)
                            return Fail(at + 4 * e, "preset halfword past 29");
                return true;
            case MIXSEC_EVENT:
                if (!two)
                    return Fail(at, "record runs past the end of its section");
                if (r[1] & 0x100000)
                    return Fail(at + 4, "scale count past 15");
                *words = MixRecord::EventWords(r);
                return true;
            default:
                return false;
        }
    }
    // The 3-D inputs lead the list.
    bool MasterInputs(const int32_t *r, int at)
    {
        // Walk has already found the whole record inside, so the input words can be read. The
        // order 3-D, 3-D, mix channel passes; mix channel, 3-D fails at the second input.
        const int m = (r[0] >> 16) & 0xFF;
        bool other = false;
        for (int i = 0; i < m; ++i)
        {
            const bool threeD = MixID::Type(r[3 + i]) == MIX_OBJ_TYPE_3DMIXCTL;
            if (threeD && other)
                return Fail(at + 12 + 4 * i, "3-D input after another input");
            other = other || !threeD;
        }
        return true;
    }

    const int32_t *mImage;
    int mBytes;
    int mLimit = mBytes;
    std::vector<int> mStarts;
    std::vector<Struct> mStructs;
    MixMapFault &mFault;
    int mState = -1;
    const char *mSection = nullptr;
};
} // namespace

int32_t *MixMapHostImage(const void *fileBytes, int bytes, MixMapFault &fault)
{
    if (fileBytes == nullptr || bytes < static_cast<int>(sizeof(stMixMapHeader)) || bytes % 4 != 0)
    {
        Checker(nullptr, 0, fault).Fail(bytes < 0 ? 0 : bytes, "file shorter than its header or not whole words");
        return nullptr;
    }
    // The size is the file's: a file larger than any pool can take is refused, not a stop.
    if (!gAudioMemoryManager.HasRoomFor(bytes))
    {
        Checker(nullptr, 0, fault).Fail(0, "no memory for the file's host copy");
        return nullptr;
    }
    auto *copy = static_cast<int32_t *>(gAudioMemoryManager.AllocateMemory(bytes, "Dyn MixMap Host Copy", false));
    if (copy == nullptr)
        return nullptr;
    const auto *in = static_cast<const uint8_t *>(fileBytes);
    for (int i = 0; i < bytes / 4; ++i)
        copy[i] = static_cast<int32_t>(ReadBig(in + 4 * i));
    return copy;
}

bool MixMapCheck(const int32_t *image, int bytes, MixMapFault &fault)
{
    Checker check(image, bytes, fault);
    int numStates = 0;
    int table = 0;
    if (!check.Header(&numStates, &table))
        return false;
    check.AddStart(0);
    check.AddStart(table);
    check.AddStruct(-1, 0, static_cast<long long>(sizeof(stMixMapHeader)));
    // An empty table is left out: as a range from 8 to 8 it would still count as overlapping the
    // 16-byte file header.
    if (numStates > 0)
        check.AddStruct(-1, table, table + 4LL * numStates);
    for (int i = 0; i < numStates; ++i)
    {
        const int hdr = check.Word(table + 4 * i);
        check.AddStart(hdr);
        // State has not judged the header offsets yet, so one that is misaligned or out of range
        // must not be followed here. It is passed over, and State refuses it later unless it is
        // -1.
        if (hdr >= 0 && hdr % 4 == 0 && static_cast<long long>(hdr) + 32 <= bytes)
        {
            check.AddStruct(i, hdr, hdr + static_cast<long long>(sizeof(stMixMapStateHdr)));
            for (int s = 0; s < MIXSEC_COUNT; ++s)
                if (check.Word(hdr + 4 + 4 * s) >= 0)
                    check.AddStart(static_cast<long long>(hdr) + check.Word(hdr + 4 + 4 * s));
        }
    }
    // Bound relies on a binary search of this list, so it has to be complete and sorted before the
    // first State call.
    check.SortStarts();
    if (!check.StructsApart())
        return false;
    for (int i = 0; i < numStates; ++i)
    {
        const int hdr = check.Word(table + 4 * i);
        if (hdr == -1)
            continue;
        if (!check.State(i, hdr))
            return false;
    }
    return true;
}

stMixMapStateHdr *MixMapState(int32_t *image, int state)
{
    auto *head = reinterpret_cast<stMixMapHeader *>(image);
    if (state < 0 || state >= head->NumStates)
        return nullptr;
    const int offset = image[head->StateTableOffset / 4 + state];
    return offset == -1 ? nullptr : reinterpret_cast<stMixMapStateHdr *>(image + offset / 4);
}

int32_t *MixMapSection(stMixMapStateHdr *hdr, eMixSection section, int *count)
{
    *count = 0;
    if (hdr == nullptr)
        return nullptr;
    // Relies on the six offsets lying side by side in eMixSection order, so MIXSEC_EVENT (5) picks
    // OffsetEventCtlData.
    const int32_t *offsets = &hdr->OffsetMixCtlData;
    const int offset = offsets[section];
    if (offset < 0)
        return nullptr;
    // Section offsets count from the state header, not from the start of the file.
    auto *at = reinterpret_cast<int32_t *>(hdr) + offset / 4;
    if (section == MIXSEC_PRESET)
        return at; // no head: one list per master-mix channel
    *count = at[0];
    return at + 4;
}
