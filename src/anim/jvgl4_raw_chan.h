#pragma once
// The raw channels: uncompressed data read frame by frame or key by key where it lies in a bank
// image. FnRawPoseChannel (type 0) walks a per-bone signature of channel codes over whole frames
// of floats; FnRawLinearChannel (type 2) writes a table of dofs sampled every frame;
// FnRawStateChan (type 16) unpacks keyed records of packed integer fields into a state record
// and searches them for the first key passing a test. The signature codes stay in the image and
// are dispatched on while walking; evaluation keeps its operands in locals (reentrant). Records
// are checked against their image when an evaluator is bound (anim/jvgl4_channel_checks.h): a
// record that does not hold together is refused and creation from it gives null. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
using JVGL4::beF32;

// The application's state record: fields are unpacked into its first kMaxSize bytes, values in
// host order as the application's own record reads them.
struct State
{
    static constexpr unsigned int kMaxSize = 80;
    unsigned char mBytes[kMaxSize];
};

// A predicate over decoded state records.
class StateTest
{
  public:
    virtual bool Test(const State &state) const = 0;
    virtual ~StateTest() {}
};

struct RawPoseChannel : AnimMemoryMap
{
    enum SigCode
    {
        SIG_QUAT = 0,  // 4 floats x, y, z, w to the rotation words
        SIG_EULER = 1, // 3 angles in degrees about x, y, z, converted to the rotation words
        SIG_TRANS = 2, // 3 floats to the translation words
    };

    beI32 mSigSize;   // 32-bit words of each signature
    beI32 mFrameSize; // floats of one frame
    beI32 mNumFrames;

    const beI32 *GetNonInterpSig() const { return reinterpret_cast<const beI32 *>(this + 1); }
    const beI32 *GetInterpSig() const { return GetNonInterpSig() + mSigSize.Get(); }
    const beF32 *GetAnimData() const { return reinterpret_cast<const beF32 *>(GetInterpSig() + mSigSize.Get()); }
    const beF32 *GetFrame(int frame) const { return GetAnimData() + static_cast<size_t>(frame) * mFrameSize.Get(); }

    // Floats a code reads (0 for a bad code).
    static int CodeFloats(int code);

    void EvalFrame(int frame, float *outputPose, const BoneMask *boneMask) const;
    void EvalInterp(int frame, float t, float *outputPose, const BoneMask *boneMask) const;
    void Eval(float frameTime, float *outputPose, bool interp, const BoneMask *boneMask) const;
};
static_assert(sizeof(RawPoseChannel) == 16, "image layout");

struct RawLinearChannel : AnimMemoryMap
{
    beU16 mNumDOFs;
    beU16 mNumFrames;

    const beU16 *GetDOFIndex() const { return reinterpret_cast<const beU16 *>(this + 1); }
    // Bytes of the index table: (D + 1) x 2 rounded down to a multiple of 4.
    static unsigned int GetDOFIndexSize(unsigned int numDofs) { return ((numDofs + 1) * 2) & ~3u; }
    const beF32 *GetFrame(int frame) const
    {
        const auto *data = reinterpret_cast<const unsigned char *>(this + 1) + GetDOFIndexSize(mNumDOFs.Get());
        return reinterpret_cast<const beF32 *>(data) + static_cast<size_t>(frame) * mNumDOFs.Get();
    }
};
static_assert(sizeof(RawLinearChannel) == 8, "image layout");

struct RawStateChan : AnimMemoryMap
{
    // Stored forms of a decode word's bits 15-13.
    enum Form
    {
        FORM_1BIT = 0,
        FORM_2BIT = 1,
        FORM_4BIT = 2,
        FORM_BYTE = 3,
        FORM_U16 = 4,
        FORM_U32 = 5,
    };

    beU16 mNumFrames;
    beU16 mNumKeys;
    uint8_t mNumFields;
    uint8_t mKeySize;     // bytes per key: f32 time, then the packed fields
    beU16 mDecodeData[1]; // one per field

    static int FormOf(unsigned int word) { return static_cast<int>(word >> 13); }
    static unsigned int DestWidth(unsigned int word) { return ((word >> 11) & 3) + 1; }
    static unsigned int DestOffset(unsigned int word) { return word & 0xFF; }

    const unsigned char *Key(int k) const
    {
        const unsigned int table = (10 + 2 * static_cast<unsigned int>(mNumFields) + 3) & ~3u;
        return reinterpret_cast<const unsigned char *>(this) + table + static_cast<size_t>(k) * mKeySize;
    }
    float KeyTime(int k) const { return JVGL4::ReadBEFloat(Key(k)); }
};
static_assert(sizeof(RawStateChan) == 12, "image layout");

class FnRawPoseChannel : public FnAnimMemoryMap
{
  public:
    FnRawPoseChannel() : FnAnimMemoryMap(AnimTypeId::ANIM_RAWPOSE), mInterp(true) {}
    ~FnRawPoseChannel() override {}

    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    void Eval(float prevTime, float currentTime, float *outputPose) override;
    bool GetLength(float &timeLength) const override;
    bool EvalSQT(float currentTime, float *outputPose, const BoneMask *boneMask) override;

    void SetInterp(bool interp) { mInterp = interp; }

  private:
    const RawPoseChannel *Record() const { return static_cast<const RawPoseChannel *>(mpAnim); }
    bool mInterp;
};

class FnRawLinearChannel : public FnAnimMemoryMap
{
  public:
    FnRawLinearChannel() : FnAnimMemoryMap(AnimTypeId::ANIM_RAWLINEAR), mInterp(true) {}
    ~FnRawLinearChannel() override {}

    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool GetLength(float &timeLength) const override;

    void SetInterp(bool interp) { mInterp = interp; }

  private:
    const RawLinearChannel *Record() const { return static_cast<const RawLinearChannel *>(mpAnim); }
    bool mInterp;
};

class FnRawStateChan : public FnAnimMemoryMap
{
  public:
    static constexpr unsigned int kMaxSize = State::kMaxSize;

    FnRawStateChan() : FnAnimMemoryMap(AnimTypeId::ANIM_RAWSTATE), mKeyIdx(0) {}
    ~FnRawStateChan() override {}

    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    void Eval(float prevTime, float currTime, float *evalBuffer) override;
    bool GetLength(float &timeLength) const override;
    bool EvalState(float time, State *s) override;
    bool FindTime(const StateTest &test, float startTime, float &resultTime) override;

    // Unpacks one key's fields (src: the byte after its time) into dest by the decode words.
    void Decode(const unsigned char *src, unsigned char *dest) const;
    int KeyIdx() const { return mKeyIdx; }

  private:
    const RawStateChan *Record() const { return static_cast<const RawStateChan *>(mpAnim); }
    int mKeyIdx;
};
} // namespace JVGL4Anim
