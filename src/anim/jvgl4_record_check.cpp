#include "anim/jvgl4_record_check.h"

#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_event_chan.h"
#include "anim/jvgl4_phase_chan.h"
#include "anim/jvgl4_pose_anim.h"
#include "anim/jvgl4_raw_chan.h"
#include "base/bprintf.h"

#include <cstdint>

namespace JVGL4Anim
{
namespace
{
class RecordCheck
{
  public:
    explicit RecordCheck(const JVGL4::DynamicLoader &loader) : mLoader(loader) {}

    bool Record(const AnimMemoryMap *r, int depth);

  private:
    bool Fits(const void *p, uint64_t bytes) const
    {
        return p != nullptr && bytes <= SIZE_MAX && mLoader.Contains(p, static_cast<size_t>(bytes));
    }
    // Reports the first fault of a record.
    bool Fail(const AnimMemoryMap *r, const char *why) const
    {
        const auto *image = static_cast<const JVGL4::DynamicLoader::HashPointer *>(mLoader.GetHandle());
        const int offset =
            image != nullptr
                ? static_cast<int>(reinterpret_cast<const char *>(r) - reinterpret_cast<const char *>(image->e))
                : -1;
        bReleasePrintf("JVGL4Anim: record of type %d at image offset %d refused: %s\n", static_cast<int>(r->GetType()),
                       offset, why);
        return false;
    }

    bool RawPose(const RawPoseChannel *r);
    bool RawLinear(const RawLinearChannel *r);
    bool RawState(const RawStateChan *r);
    bool RawEvent(const RawEventChannel *r);
    bool PlexoEvents(const PlexoEventChannel *r);
    bool Phase(const PhaseChan *r);
    bool Compound(const CompoundChannel *r, int depth);
    bool Pose(const PoseAnim *r);

    const JVGL4::DynamicLoader &mLoader;
};

bool RecordCheck::Record(const AnimMemoryMap *r, int depth)
{
    if (!Fits(r, sizeof(AnimMemoryMap)))
        return false;
    switch (r->GetType())
    {
        case AnimTypeId::ANIM_RAWPOSE:
            return RawPose(static_cast<const RawPoseChannel *>(r));
        case AnimTypeId::ANIM_RAWEVENT:
            return RawEvent(static_cast<const RawEventChannel *>(r));
        case AnimTypeId::ANIM_RAWLINEAR:
            return RawLinear(static_cast<const RawLinearChannel *>(r));
        case AnimTypeId::ANIM_PHASE:
            return Phase(static_cast<const PhaseChan *>(r));
        case AnimTypeId::ANIM_COMPOUND:
            return Compound(static_cast<const CompoundChannel *>(r), depth);
        case AnimTypeId::ANIM_RAWSTATE:
            return RawState(static_cast<const RawStateChan *>(r));
        case AnimTypeId::ANIM_PLEXOEVENT:
            return PlexoEvents(static_cast<const PlexoEventChannel *>(r));
        case AnimTypeId::ANIM_POSEANIM:
            return Pose(static_cast<const PoseAnim *>(r));
        default:
            return true;
    }
}

bool RecordCheck::RawPose(const RawPoseChannel *r)
{
    if (!Fits(r, sizeof(RawPoseChannel)))
        return Fail(r, "header leaves the image");
    const int64_t sigSize = r->mSigSize.Get();
    const int64_t frameSize = r->mFrameSize.Get();
    const int64_t frames = r->mNumFrames.Get();
    if (sigSize < 0 || frameSize < 0 || frames < 0)
        return Fail(r, "bad signature size, frame size or frame count");
    if (!Fits(r, sizeof(RawPoseChannel) + 8 * static_cast<uint64_t>(sigSize) +
                     4 * static_cast<uint64_t>(frameSize) * static_cast<uint64_t>(frames)))
        return Fail(r, "signatures or frames leave the image");
    const beI32 *sig = r->GetNonInterpSig();
    const beI32 *interp = r->GetInterpSig();
    int64_t floats = 0;
    int bones = 0;
    for (int64_t w = 0; w < sigSize; ++bones)
    {
        if (interp[w].Get() != sig[w].Get())
            return Fail(r, "the two signatures differ");
        const int64_t n = sig[w++].Get();
        if (n < 0 || n > sigSize - w)
            return Fail(r, "a signature group runs past the signature");
        if (bones >= 256)
            return Fail(r, "more bones than a bone mask holds");
        for (int64_t i = 0; i < n; ++i, ++w)
        {
            if (interp[w].Get() != sig[w].Get())
                return Fail(r, "the two signatures differ");
            const int code = sig[w].Get();
            if (RawPoseChannel::CodeFloats(code) == 0)
            {
                bReleasePrintf("Bad signature channel type\n");
                return Fail(r, "bad signature code");
            }
            floats += RawPoseChannel::CodeFloats(code);
        }
    }
    if (floats > frameSize)
        return Fail(r, "the signature reads more floats than a frame holds");
    return true;
}

bool RecordCheck::RawLinear(const RawLinearChannel *r)
{
    if (!Fits(r, sizeof(RawLinearChannel)))
        return Fail(r, "header leaves the image");
    const uint64_t dofs = r->mNumDOFs.Get();
    const uint64_t frames = r->mNumFrames.Get();
    if (!Fits(r, sizeof(RawLinearChannel) + RawLinearChannel::GetDOFIndexSize(r->mNumDOFs.Get()) + 4 * dofs * frames))
        return Fail(r, "index table or frames leave the image");
    return true;
}

bool RecordCheck::RawState(const RawStateChan *r)
{
    if (!Fits(r, 10) || !Fits(r, 10 + 2 * static_cast<uint64_t>(r->mNumFields)))
        return Fail(r, "header or decode words leave the image");
    const int keys = r->mNumKeys.Get();
    uint64_t bytes = 0; // the reader's position after the time
    uint64_t need = 0; // bytes read so far
    unsigned int bit = 0;
    for (int f = 0; f < r->mNumFields; ++f)
    {
        const unsigned int word = r->mDecodeData[f].Get();
        const int form = RawStateChan::FormOf(word);
        if (form <= RawStateChan::FORM_4BIT)
        {
            bit += 1u << form;
            need = bytes + 1 > need ? bytes + 1 : need;
            if (bit > 8)
                return Fail(r, "a bit field straddles a byte");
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
            return Fail(r, "bad stored form");
        const unsigned int width = RawStateChan::DestWidth(word);
        if (width != 3 && RawStateChan::DestOffset(word) + width > State::kMaxSize)
            return Fail(r, "a field's destination lies past the state record");
    }
    if (4 + need > r->mKeySize)
        return Fail(r, "the fields need more bytes than a key holds");
    const uint64_t keysAt = static_cast<uint64_t>(r->Key(0) - reinterpret_cast<const unsigned char *>(r));
    if (!Fits(r, keysAt + static_cast<uint64_t>(keys) * r->mKeySize))
        return Fail(r, "keys leave the image");
    return true;
}

bool RecordCheck::RawEvent(const RawEventChannel *r)
{
    if (!Fits(r, sizeof(RawEventChannel)))
        return Fail(r, "header leaves the image");
    const int64_t n = r->mNumEvents.Get();
    if (n < 0 || !Fits(r, sizeof(RawEventChannel) + sizeof(EventRecord) * static_cast<uint64_t>(n)))
        return Fail(r, "events leave the image");
    return true;
}

bool RecordCheck::PlexoEvents(const PlexoEventChannel *r)
{
    if (!Fits(r, sizeof(PlexoEventChannel)))
        return Fail(r, "header leaves the image");
    const int64_t n = r->mNumEvents.Get();
    if (n < 0 || !Fits(r, sizeof(PlexoEventChannel) + sizeof(PlexoEvent) * static_cast<uint64_t>(n)))
        return Fail(r, "events leave the image");
    if (n == 0)
        return true;
    const PlexoDictionary *dict = r->mPlexoDict;
    if (!Fits(dict, sizeof(PlexoDictionary)) || dict->mNumPlexo.Get() < 0 ||
        !Fits(dict->mMetaData.Get(), sizeof(PlexoMetaData) * static_cast<uint64_t>(dict->mNumPlexo.Get())))
        return Fail(r, "the dictionary leaves the image");
    for (int64_t i = 0; i < n; ++i)
    {
        const PlexoEvent &e = r->Events()[i];
        if (e.mGlobalIndex.Get() >= dict->mNumPlexo.Get())
            return Fail(r, "an event names no dictionary entry");
        const PlexoMetaData &meta = dict->mMetaData.Get()[e.mGlobalIndex.Get()];
        const uint64_t params = meta.mNumParams.Get();
        if (params > PlexoData::kMaxParams)
            continue; // skipped when fired
        const beU16 *index = r->mPlexoDataIndex.Get() + e.mLocalIndex.Get();
        const int64_t first = meta.mParamIdx.Get();
        if (first < 0 || !Fits(index, 2) || !Fits(dict->mParamStartValue.Get() + first, 4 * params) ||
            !Fits(dict->mParamNumBits.Get() + first, params))
            return Fail(r, "an event's parameter tables leave the image");
        uint64_t bits = 0;
        for (uint64_t k = 0; k < params; ++k)
        {
            const unsigned int width = dict->mParamNumBits.Get()[first + k];
            if (width > 32)
                return Fail(r, "a parameter is wider than 32 bits");
            bits += width;
        }
        if (bits != 0 && !Fits(r->mPlexoData.Get() + index->Get(), (bits + 7) / 8))
            return Fail(r, "an event's packed parameters leave the image");
    }
    return true;
}

bool RecordCheck::Phase(const PhaseChan *r)
{
    if (!Fits(r, sizeof(PhaseChan)))
        return Fail(r, "header leaves the image");
    if (!Fits(r, 10 + static_cast<uint64_t>(r->NumCycleBytes()) + static_cast<uint64_t>(r->NumSamples())))
        return Fail(r, "samples leave the image");
    return true;
}

bool RecordCheck::Compound(const CompoundChannel *r, int depth)
{
    if (depth >= kMaxCompoundDepth)
        return Fail(r, "compounds nest too deep");
    const uint64_t n = Fits(r, 12) ? r->mNumChannels.Get() : 0;
    if (!Fits(r, 12 + 4 * n))
        return Fail(r, "header or channel table leaves the image");
    if (const AttributeBlock *attributes = r->mAttributeBlock)
    {
        if (!Fits(attributes, sizeof(AttributeBlock)) || attributes->mNumAttributes.Get() < 0 ||
            !Fits(attributes, sizeof(AttributeBlock) +
                                  sizeof(Attribute) * static_cast<uint64_t>(attributes->mNumAttributes.Get())))
            return Fail(r, "the attribute block leaves the image");
    }
    for (uint64_t i = 0; i < n; ++i)
    {
        const AnimMemoryMap *sub = r->mChannels[i];
        if (sub != nullptr && !Record(sub, depth + 1))
            return Fail(r, "a channel does not hold together");
    }
    return true;
}

bool RecordCheck::Pose(const PoseAnim *r)
{
    if (!Fits(r, sizeof(PoseAnim)))
        return Fail(r, "header leaves the image");
    const int keys = r->mNumKeys.Get();
    if (keys == 0)
        return true; // nothing to evaluate
    if (!Fits(r->mPoseIndices.Get(), static_cast<uint64_t>(keys)) || !Fits(r->mTimes.Get(), 2 * static_cast<uint64_t>(keys)))
        return Fail(r, "key tables leave the image");
    for (int k = 1; k < keys; ++k)
        if (r->mTimes.Get()[k].Get() < r->mTimes.Get()[k - 1].Get())
            return Fail(r, "key times fall");
    return true;
}
} // namespace

bool RecordFitsImage(const AnimMemoryMap *record, const JVGL4::DynamicLoader &loader)
{
    return RecordCheck(loader).Record(record, 0);
}
} // namespace JVGL4Anim
