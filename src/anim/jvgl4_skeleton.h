#pragma once
// JVGL4Anim::Skeleton: the skeleton record of an object image (read where it lies: big-endian
// fields, bones in order, parents before children) and its operations on SQT pose buffers; the
// 4x4 transforms of the support layer; the three scratch buffers the blenders share. A skeleton
// is never modified. Main thread only (the scratch buffers are shared by every blender).
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4
{
struct Vector4
{
    float x, y, z, w;
};

struct Matrix4
{
    float m[16];
};

// A 4x4 matrix for row vectors (v' = v x M), row-major, translation in row 3.
struct Transform
{
    enum Axis
    {
        X_AXIS = 0,
        Y_AXIS = 4,
        Z_AXIS = 8,
    };
    float m[16];

    float &At(int row, int col) { return m[row * 4 + col]; }
    float At(int row, int col) const { return m[row * 4 + col]; }
    void BuildSQT(float sx, float sy, float sz, float qx, float qy, float qz, float qw, float tx, float ty, float tz);
    // The rotation of the upper 3x3 (no scale removed) and row 3.
    void ExtractQuatTrans(Vector4 *q, Vector4 *t) const;
    // this = this x b
    void PostMult(const Transform &b);
};

// out = a x b; out must be neither a nor b.
void MultMatrix(const Matrix4 *a, const Matrix4 *b, Matrix4 *out);
} // namespace JVGL4

namespace JVGL4Anim
{
using JVGL4::beF32;
using JVGL4::Transform;

// out = b x a (a point is transformed by b first), through a temporary: out may be a or b.
void MtxMult(Transform *out, const Transform *a, const Transform *b);
extern void (*MatrixMultiply)(Transform *out, const Transform *a, const Transform *b);

struct BoneData
{
    beF32 mS[3];
    beI32 mParentIdx; // -1 for a root
    beF32 mQ[4];
    beF32 mT[3];
    beI32 mLeftRightIdx; // the mirror partner; a bone on the centre line is its own
    beF32 mInvBaseMatrix[16];
};
static_assert(sizeof(BoneData) == 112, "BoneData is 112 bytes");

// mNumBones BoneData records follow the header.
struct SkeletonData : AnimationTarget
{
    beU16 mCoreSkelCheckSum;
    beU16 mFlags;
    beI32 mNumBones;
    bPtr32<beF32> mInvBoneScales; // mNumBones floats, may be null

    const BoneData &Bone(int i) const { return reinterpret_cast<const BoneData *>(this + 1)[i]; }
    int NumBones() const { return mNumBones.Get(); }
};
static_assert(sizeof(SkeletonData) == 16, "SkeletonData header is 16 bytes");

class Skeleton : public SkeletonData
{
  public:
    // The rest pose of the selected bones; the others are left untouched.
    void GetStillPose(float *pose, const BoneMask *mask) const;
    // Mirrors across the bone-local z = 0 plane; with local false the root also turns half a turn
    // about y, mirroring the whole figure across its x = 0 plane. Source and target may be one.
    void MirrorPose(float *source, float *target, bool local, const BoneMask *mask) const;
    // One global matrix per selected bone.
    void PoseSQTToGlobal(float *pose, Transform *globals, const BoneMask *mask) const;
    // Bytes of the record with its bones.
    size_t Bytes() const { return sizeof(SkeletonData) + static_cast<size_t>(NumBones()) * sizeof(BoneData); }
};

class ScratchBuffer
{
  public:
    // The shared buffer 0, 1 or 2 (null for another index).
    static ScratchBuffer *GetScratchBuffer(int index);
    // Takes one use of the buffer, growing it to at least `size` bytes (contents unspecified);
    // the buffer, or null when it could not grow (no use is taken then).
    void *AllocateBuffer(unsigned int size);
    // Releases one use; the last frees the memory.
    void FreeBuffer();

    void *GetBuffer() const { return mBuffer; }
    unsigned int GetSize() const { return mSize; }
    int GetRefCount() const { return mRefCount; }

    void *mBuffer;
    unsigned int mSize;
    int mRefCount;
};

struct ScratchBufferHelper
{
    static ScratchBuffer mScratchBuffers[3];
};
} // namespace JVGL4Anim
