/*
 * Decides whether a record from an image may be bound to an evaluator, by walking its counts,
 * offsets and tables. Each Accepts function has a RecordCheck cover the record's fixed part, then
 * proves that a table lies in the image before reading entries from it. The order of the tests
 * therefore matters: a later test often reads what an earlier one has just proved readable. The
 * first failure ends the check with false. Compounds recurse through CheckCompound, which carries
 * a depth and a shared entry total.
 */
#include "anim/jvgl4_channel_checks.h"

#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_event_chan.h"
#include "anim/jvgl4_phase_chan.h"
#include "anim/jvgl4_pose_anim.h"
#include "anim/jvgl4_raw_chan.h"
#include "anim/jvgl4_record_check.h"
#include "base/bprintf.h"

#include <cstdint>

namespace JVGL4Anim
{
namespace
{
// base + offset bytes, null for a null base (computed as an address: nothing is read).
const void *At(const void *base, uint64_t offset)
{
    return base != nullptr ? reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(base) + offset) : nullptr;
}

// Tables holding 32-bit pointer words are read as such.
bool WordAligned(const void *p)
{
    return reinterpret_cast<uintptr_t>(p) % 4 == 0;
}

// Called with depth 0 for the outermost compound, so levels 0 to 7 pass and a compound that lists
// itself is stopped at depth 8 at the latest. The entries total is passed by reference and grows
// over the whole tree, so a compound reached twice is counted twice.
bool CheckCompound(const AnimMemoryMap *record, int depth, int &entries)
{
    // Only the 12 bytes before the channel table are required here; the table is checked from
    // offset 12 once its count is known. Three channels need 12 bytes more.
    RecordCheck check(record, 12);
    if (!check.Ok() || !check.Require(depth < kMaxCompoundDepth, "compounds nest too deep", record))
        return false;
    const auto *r = static_cast<const CompoundChannel *>(record);
    const int n = r->mNumChannels.Get();
    entries += n;
    if (!check.Require(entries <= kMaxCompoundEntries, "compounds list too many channels", r) ||
        !check.HoldsFromRecord(12, 4 * static_cast<size_t>(n), "channel table runs past the image"))
        return false;
    if (const AttributeBlock *attributes = r->mAttributeBlock)
    {
        // The block's fixed part is proved first, then the count read from it, and only then the
        // attributes that count describes.
        if (!check.Require(WordAligned(attributes), "attribute block is not 4-byte aligned", r) ||
            !check.Holds(attributes, sizeof(AttributeBlock), "attribute block lies outside the image") ||
            !check.Require(attributes->mNumAttributes.Get() >= 0, "negative attribute count", attributes) ||
            !check.Holds(attributes, sizeof(AttributeBlock) + sizeof(Attribute) * attributes->mNumAttributes.Get(),
                         "attributes run past the image"))
            return false;
    }
    for (int i = 0; i < n; ++i)
    {
        const AnimMemoryMap *sub = r->mChannels[i];
        // An empty channel slot is allowed; FnCompoundChannel keeps a null evaluator for it.
        if (sub == nullptr)
            continue;
        // The common header must be readable before GetType looks at it.
        if (!check.Holds(sub, sizeof(AnimMemoryMap), "channel lies outside the image"))
            return false;
        if (sub->GetType() == AnimTypeId::ANIM_COMPOUND &&
            !check.Require(CheckCompound(sub, depth + 1, entries), "nested compound refused", sub))
            return false;
    }
    return true;
}
} // namespace

// A signature is a run of groups, one per bone: a count word followed by that many channel codes.
// The check walks both signatures in step and adds up the floats that the codes consume from a
// frame.
bool AcceptsRawPose(const AnimMemoryMap *record)
{
    RecordCheck check(record, sizeof(RawPoseChannel));
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const RawPoseChannel *>(record);
    const int64_t sigSize = r->mSigSize.Get();
    const int64_t frameSize = r->mFrameSize.Get();
    const int64_t frames = r->mNumFrames.Get();
    // Negative values are refused before the casts below, which would turn them into huge unsigned
    // sizes. The factor 8 covers two signatures of 4-byte words.
    if (!check.Require(sigSize >= 0 && frameSize >= 0 && frames >= 0, "negative signature size, frame size or count",
                       r) ||
        !check.HoldsFromRecord(sizeof(RawPoseChannel), 8 * static_cast<uint64_t>(sigSize),
                               "signatures run past the image") ||
        !check.Holds(r->GetAnimData(), 4 * static_cast<uint64_t>(frameSize) * static_cast<uint64_t>(frames),
                     "frames run past the image"))
        return false;
    const beI32 *sig = r->GetNonInterpSig();
    const beI32 *interp = r->GetInterpSig();
    int64_t floats = 0;
    int bones = 0;
    for (int64_t w = 0; w < sigSize; ++bones)
    {
        const int64_t n = sig[w].Get();
        // A group may use only the words left after its own count word. With a signature size of
        // 4, a count of 2 at word 0 fits (2 <= 3), and the next group, at word 3, can only have a
        // count of 0 (0 <= 0).
        if (!check.Require(interp[w].Get() == sig[w].Get(), "the two signatures differ", interp + w) ||
            !check.Require(n >= 0 && n <= sigSize - w - 1, "a signature group runs past the signature", sig + w) ||
            !check.Require(bones < 256, "more bones than a bone mask names", sig + w))
            return false;
        // Steps over the count word; the inner loop then leaves w on the next group's count.
        ++w;
        for (int64_t i = 0; i < n; ++i, ++w)
        {
            const int code = sig[w].Get();
            if (!check.Require(interp[w].Get() == code, "the two signatures differ", interp + w))
                return false;
            // A code that consumes no floats is treated as unknown, so the walk cannot pass over a
            // channel without accounting for its data.
            if (RawPoseChannel::CodeFloats(code) == 0)
            {
                bReleasePrintf("Bad signature channel type\n");
                return check.Fail("bad signature code", sig + w);
            }
            floats += RawPoseChannel::CodeFloats(code);
        }
    }
    // A frame may hold more floats than the signature reads, but not fewer.
    return check.Require(floats <= frameSize, "the signature reads more floats than a frame holds", r);
}

bool AcceptsRawLinear(const AnimMemoryMap *record)
{
    RecordCheck check(record, sizeof(RawLinearChannel));
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const RawLinearChannel *>(record);
    const unsigned int dofs = r->mNumDOFs.Get();
    // Each frame holds one 4-byte float per DOF: 10 DOFs over 30 frames need 1200 bytes. The index
    // table is proved first because the loop below reads it.
    if (!check.HoldsFromRecord(sizeof(RawLinearChannel), RawLinearChannel::GetDOFIndexSize(dofs),
                               "index table runs past the image") ||
        !check.Holds(r->GetFrame(0), 4 * static_cast<uint64_t>(dofs) * r->mNumFrames.Get(),
                     "frames run past the image"))
        return false;
    for (unsigned int d = 0; d < dofs; ++d)
        if (!check.Output(r->GetDOFIndex()[d].Get(), 1, r->GetDOFIndex() + d))
            return false;
    return true;
}

// Replays the packing of one key from the decode words, to find how many bytes the fields take and
// whether each destination fits the state record. The fixed part is 10 bytes, followed by one
// 2-byte decode word per field.
bool AcceptsRawState(const AnimMemoryMap *record)
{
    RecordCheck check(record, 10);
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const RawStateChan *>(record);
    if (!check.HoldsFromRecord(10, 2 * static_cast<size_t>(r->mNumFields), "decode words run past the image"))
        return false;
    uint64_t bytes = 0; // the reader's position after the time
    uint64_t need = 0;  // bytes read so far
    unsigned int bit = 0;
    for (int f = 0; f < r->mNumFields; ++f)
    {
        const unsigned int word = r->mDecodeData[f].Get();
        const int form = RawStateChan::FormOf(word);
        const void *at = r->mDecodeData + f;
        if (form <= RawStateChan::FORM_4BIT)
        {
            // The form is the power of two of the bit width, so form 2 takes 4 bits. Two such
            // fields bring bit to exactly 8, which closes the byte and moves the position on.
            bit += 1u << form;
            // A partly used byte already counts as read although the position has not moved: a
            // single 4-bit field leaves bytes at 0 but need at 1.
            need = bytes + 1 > need ? bytes + 1 : need;
            if (!check.Require(bit <= 8, "a bit field straddles a byte", at))
                return false;
            if (bit > 7)
            {
                ++bytes;
                bit = 0;
            }
        }
        else if (form <= RawStateChan::FORM_U32)
        {
            bytes += form == RawStateChan::FORM_BYTE ? 1 : (form == RawStateChan::FORM_U16 ? 2 : 4);
            need = bytes > need ? bytes : need;
        }
        else
            return check.Fail("bad stored form", at);
        // The state record is kMaxSize bytes; a width of 3 writes nothing.
        const unsigned int width = RawStateChan::DestWidth(word);
        if (!check.Require(width == 3 || RawStateChan::DestOffset(word) + width <= State::kMaxSize,
                           "a field's destination lies past the state record", at))
            return false;
    }
    // The 4 is the key's time, which precedes the fields: fields needing 3 bytes require a key
    // size of at least 7.
    return check.Require(4 + need <= r->mKeySize, "the fields need more bytes than a key holds", r) &&
           check.Holds(r->Key(0), static_cast<uint64_t>(r->mNumKeys.Get()) * r->mKeySize, "keys run past the image");
}

bool AcceptsRawEvents(const AnimMemoryMap *record)
{
    RecordCheck check(record, sizeof(RawEventChannel));
    if (!check.Ok())
        return false;
    const int64_t n = static_cast<const RawEventChannel *>(record)->mNumEvents.Get();
    // The sign is tested before the cast to unsigned; a count of zero passes.
    return check.Require(n >= 0, "negative event count", record) &&
           check.HoldsFromRecord(sizeof(RawEventChannel), sizeof(EventRecord) * static_cast<uint64_t>(n),
                                 "events run past the image");
}

// Follows each event through the dictionary to its packed parameters, proving every table on the
// way before using it.
bool AcceptsPlexoEvents(const AnimMemoryMap *record)
{
    RecordCheck check(record, sizeof(PlexoEventChannel));
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const PlexoEventChannel *>(record);
    const int64_t n = r->mNumEvents.Get();
    if (!check.Require(n >= 0, "negative event count", r) ||
        !check.HoldsFromRecord(sizeof(PlexoEventChannel), sizeof(PlexoEvent) * static_cast<uint64_t>(n),
                               "events run past the image"))
        return false;
    // Without events the dictionary is not looked at, so its pointer may be anything.
    if (n == 0)
        return true;
    const PlexoDictionary *dict = r->mPlexoDict;
    if (!check.Require(WordAligned(dict), "dictionary is not 4-byte aligned", r) ||
        !check.Holds(dict, sizeof(PlexoDictionary), "dictionary lies outside the image") ||
        !check.Require(dict->mNumPlexo.Get() >= 0, "negative dictionary size", dict) ||
        !check.Holds(dict->mMetaData.Get(), sizeof(PlexoMetaData) * static_cast<uint64_t>(dict->mNumPlexo.Get()),
                     "dictionary entries run past the image"))
        return false;
    for (int64_t i = 0; i < n; ++i)
    {
        const PlexoEvent &e = r->Events()[i];
        // The dictionary entry is fetched with this index on the next lines, so it must be below
        // the entry count.
        if (!check.Require(e.mGlobalIndex.Get() < dict->mNumPlexo.Get(), "an event names no dictionary entry", &e))
            return false;
        const PlexoMetaData &meta = dict->mMetaData.Get()[e.mGlobalIndex.Get()];
        const uint64_t params = meta.mNumParams.Get();
        if (params > PlexoData::kMaxParams)
            continue; // skipped when fired
        if (params == 0)
            continue; // reads no parameter tables
        // The event's local index selects a 2-byte entry, which in turn holds the byte offset of
        // its packed parameters. The entry's address is only computed here; it is read after the
        // check below has covered it.
        const auto *index = static_cast<const beU16 *>(At(r->mPlexoDataIndex.Get(), 2 * e.mLocalIndex.Get()));
        const int64_t first = meta.mParamIdx.Get();
        // Start values take 4 bytes per parameter and widths take 1, both counted from the entry's
        // first parameter index.
        if (!check.Require(first >= 0, "negative parameter index", &meta) ||
            !check.Holds(index, 2, "parameter offsets run past the image") ||
            !check.Holds(At(dict->mParamStartValue.Get(), 4 * static_cast<uint64_t>(first)), 4 * params,
                         "start values run past the image") ||
            !check.Holds(At(dict->mParamNumBits.Get(), static_cast<uint64_t>(first)), params,
                         "parameter widths run past the image"))
            return false;
        const uint8_t *widths = dict->mParamNumBits.Get() + first;
        uint64_t bits = 0;
        for (uint64_t k = 0; k < params; ++k)
        {
            if (!check.Require(widths[k] <= 32, "a parameter is wider than 32 bits", widths + k))
                return false;
            bits += widths[k];
        }
        // The bit total is rounded up to whole bytes: widths of 5, 7 and 10 make 22 bits, and (22
        // + 7) / 8 gives 3 bytes.
        if (!check.Holds(At(r->mPlexoData.Get(), index->Get()), (bits + 7) / 8, "packed parameters run past the image"))
            return false;
    }
    return true;
}

bool AcceptsPhase(const AnimMemoryMap *record)
{
    RecordCheck check(record, sizeof(PhaseChan));
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const PhaseChan *>(record);
    // Samples are one byte each, so the sample count is also the size.
    return check.Holds(r->Samples(), static_cast<size_t>(r->NumSamples()), "samples run past the image");
}

bool AcceptsCompound(const AnimMemoryMap *record)
{
    // The total starts afresh for each record checked, so the entry limit applies to one compound
    // tree, not to the image.
    int entries = 0;
    return CheckCompound(record, 0, entries);
}

bool AcceptsPoseAnim(const AnimMemoryMap *record)
{
    RecordCheck check(record, sizeof(PoseAnim));
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const PoseAnim *>(record);
    const int keys = r->mNumKeys.Get();
    // A record without keys passes before its table pointers are examined.
    if (keys == 0)
        return true;
    // Each key has a 1-byte pose index and a 2-byte time.
    if (!check.Holds(r->mPoseIndices.Get(), static_cast<size_t>(keys), "pose indices run past the image") ||
        !check.Holds(r->mTimes.Get(), 2 * static_cast<size_t>(keys), "key times run past the image"))
        return false;
    // Times may repeat but not go back: 0, 10, 10, 25 passes and 0, 10, 9 is refused. A single key
    // has nothing to compare.
    for (int k = 1; k < keys; ++k)
        if (!check.Require(r->mTimes.Get()[k].Get() >= r->mTimes.Get()[k - 1].Get(), "key times fall",
                           r->mTimes.Get() + k))
            return false;
    return true;
}
} // namespace JVGL4Anim
