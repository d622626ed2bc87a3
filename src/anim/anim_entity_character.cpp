/*
 * Builds, poses and draws a cut-scene character from its scene data record. Init makes the space
 * node, the model and the animation controller, then sets up skeleton, animations and ground
 * height in that order. UpdateTimeStep advances the controller and either hands the posed matrices
 * to the node for skinning or, on the shared ROOT skeleton, rebuilds the node's matrix from bone
 * 1. RenderEffects works from the last pose through FindWorldBonePosition, and Purge releases what
 * Init made.
 */
#include "anim/anim_bank.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_entity.h"
#include "anim/jvgl4_skeleton.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "render/eview.h"
#include "render/texture.h"
#include "render/view_render.h"
#include "track/face_pixelation.h"
#include "track/space_node.h"
#include "track/world_model.h"
#include "world/wcollision_mgr.h"

#include <cstring>

// Rows 2 and 3 are the same bones on purpose: the two 48-bone rigs differ only in the face.
const int BoneMap[4][5] = {
    {5, 9, 18, 28, 30},
    {5, 8, 15, 21, 30},
    {4, 8, 15, 21, 28},
    {4, 8, 15, 21, 28},
};
int RenderCharacterShadows = 1;
TextureInfo *CharacterShadowTexture = nullptr;

namespace
{
constexpr int kBoneMapSkeletonBones = 48;
// The rig whose face is pixelated; the other 48-bone rig uses map 2.
const char *const kFaceRigSkeletonName = "FACE_RIG";
constexpr float kShadowLift = 0.01f;        // metres above the node the shadow lies
constexpr float kShadowHalfLength = 0.25f;  // metres past each bone along the body
constexpr float kShadowHalfWidth = 0.35f;   // metres either side of the body
constexpr float kMinVelocityStep = 0.0001f; // s; shorter steps keep the last velocity
constexpr uint32_t kShadowColour = 0x80808080;

static_assert(sizeof(JVGL4::Transform) == sizeof(bMatrix4), "global matrices are read as bMatrix4");

bMatrix4 ToMatrix(const JVGL4::Transform &t)
{
    bMatrix4 m;
    memcpy(&m, t.m, sizeof(m));
    return m;
}

// Bit 0x40 outranks 0x20: 0x60 and 0x40 both give a looped range, 0x20 a plain loop. Bit 0x10
// picks ping-pong over linear, so 0x30 is a ping-pong loop. The start flags keep their bit
// positions.
unsigned int PlayFlags(unsigned int record)
{
    unsigned int flags = 0;
    if (record & 0x40)
        flags |= CAnimCtrl::AC_PLAY_FLAG_RANGE | CAnimCtrl::AC_PLAY_FLAG_LOOP;
    else if (record & 0x20)
        flags |= CAnimCtrl::AC_PLAY_FLAG_LOOP;
    flags |= (record & 0x10) ? CAnimCtrl::AC_PLAY_TYPE_FLAG_PINGPONG : CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR;
    return flags | (record & (CAnimCtrl::AC_START_FLAG_DELAY_MASTER | CAnimCtrl::AC_START_FLAG_DELAY_LOCAL |
                              CAnimCtrl::AC_START_FLAG_RANDOM_DELAY | CAnimCtrl::AC_START_FLAG_RANDOM_START_FRAME));
}
} // namespace

void InitCharacterEffects()
{
    CharacterShadowTexture = GetTextureInfo(bStringHash("CHARACTERSHADOW"), 1, 0);
}

void CloseCharacterEffects()
{
    CharacterShadowTexture = nullptr;
}

bool CBasicCharacterAnimEntity::Init(void *record, SpaceNode *parent)
{
    // Purging first lets an entity be initialised again without leaking its node, model or
    // controller.
    Purge();
    const BasicCharacterAnimEntityInfo &info = *static_cast<const BasicCharacterAnimEntityInfo *>(record);
    mTypeID = info.mTypeID;
    mThisInstanceNameHash = info.mThisInstanceNameHash;
    mSpaceNode = CreateAnimEntityNode(info.mThisInstanceNameHash, info.mLocalMatrix, parent);
    mWorldModel = new WorldModel(mSpaceNode, info.mLODNameHash, true);
    mAnimCtrl = new ("CAnimCtrl") CAnimCtrl;
    if (mAnimCtrl == nullptr)
        return false;
    mAnimCtrl->m_NameHash = mSpaceNode->NameHash;
    mAnimCtrl->m_timeScale = info.mPlaySpeed != 0.0f ? info.mPlaySpeed : 1.0f;
    // Assigned, not merged, so it must come before InitSkeleton adds its skeleton flag.
    mAnimCtrl->m_flags = PlayFlags(info.mPlayFlags);
    if (!InitSkeleton(info))
        return false;
    InitAnimations(info);
    if (!mAnimCtrl->m_isAllocated)
        return false;
    if (info.mPlayFlags & 0x40)
        mAnimCtrl->SetLoopRange(info.mLoopRangeStart, info.mLoopRangeEnd);
    mAnimCtrl->m_masterDelayTime = info.mPlayDelay;
    // Set whatever the record's own flags say, so mPlayDelay does not depend on them.
    mAnimCtrl->m_flags |= CAnimCtrl::AC_START_FLAG_DELAY_MASTER;
    if (mKeepOnGround)
        InitGround();
    // Taken after InitGround so that it holds the raised height. A ROOT character's matrix is
    // rebuilt from this copy at each step, and an earlier copy would lose the raise.
    mPlacement = mSpaceNode->LocalMatrix;
    // Other skeletons leave the type at -1, which gives them neither shadow nor face pixelation.
    if ((mAnimCtrl->m_flags & CAnimCtrl::AC_FLAG_SKINNED) &&
        mAnimCtrl->m_animPart.m_numGlobalMatrices == kBoneMapSkeletonBones)
        mBoneMapType = info.mSkelNameHash == bStringHash(kFaceRigSkeletonName) ? 3 : 2;
    return true;
}

bool CBasicCharacterAnimEntity::InitSkeleton(const BasicCharacterAnimEntityInfo &info)
{
    CAnimSkeleton *skeleton = nullptr;
    if (info.mSkelNameHash != 0)
    {
        skeleton = GetSkeletonFromList(info.mSkelNameHash);
        mAnimCtrl->m_flags |= CAnimCtrl::AC_FLAG_SKINNED;
    }
    else
    {
        skeleton = GetSkeletonFromList(skel_ROOT_hash);
        mAnimCtrl->m_flags |= CAnimCtrl::AC_FLAG_ROOT_SKELETON;
    }
    // Placement and the ground follow bone 1, so a skeleton without one cannot carry a character.
    return skeleton != nullptr && mAnimCtrl->m_animPart.Init(skeleton) && mAnimCtrl->m_animPart.m_numGlobalMatrices > 1;
}

void CBasicCharacterAnimEntity::InitAnimations(const BasicCharacterAnimEntityInfo &info)
{
    if (info.mTransAnimNameHash != 0)
        mAnimCtrl->CreateFnAnimFromNamehash(info.mTransAnimNameHash, 0);
    if (info.mQuatsAnimNameHash != 0)
        mAnimCtrl->CreateFnAnimFromNamehash(info.mQuatsAnimNameHash, 1);
    if (info.mScaleAnimNameHash != 0)
        mAnimCtrl->CreateFnAnimFromNamehash(info.mScaleAnimNameHash, 2);
    if (info.mSkelNameHash != 0 && info.mSkelAnimNameHash != 0)
    {
        mAnimCtrl->CreateFnAnimFromNamehash(info.mSkelAnimNameHash, 0);
        // Multiplied so that the record's speed still counts: 1.5 becomes 0.75.
        mAnimCtrl->m_timeScale *= 0.5f;
    }
}

// A point (10, 4, 2) with a rise of 2 is probed at (-4, 4, 10).
bool CBasicCharacterAnimEntity::GroundUnder(const bVector3 &point, float rise, float &height) const
{
    // The simulation's axes of a world point are (-y, z, x).
    const UMath::Vector3 probe = {-point.y, point.z + rise, point.x};
    WCollisionMgr manager(0, 3);
    return manager.GetWorldHeightAtPointRigorous(probe, height, nullptr);
}

void CBasicCharacterAnimEntity::RaiseNodeTo(float elevation)
{
    mSpaceNode->Update();
    // The gap is measured in world height but added to the local one, which relies on the parent
    // not tilting or scaling z. With ground at 12, the node at world z 11 and local z 3, local z
    // becomes 4.05.
    mSpaceNode->LocalMatrix.v3.z += elevation - mSpaceNode->WorldMatrix.v3.z + kGroundClearance;
    mSpaceNode->SetDirty();
}

void CBasicCharacterAnimEntity::InitGround()
{
    // The ground is probed under bone 1, whose position comes from the pose, so a pose is needed
    // first.
    mAnimCtrl->UpdateAnimPose(true);
    bVector3 bone;
    FindWorldBonePosition(1, &bone);
    float height = 0.0f;
    if (!GroundUnder(bone, 0.0f, height))
        return;
    mPreviousElevation = height;
    mHavePreviousElevation = true;
    RaiseNodeTo(height);
}

void CBasicCharacterAnimEntity::FollowGround()
{
    bVector3 bone;
    FindWorldBonePosition(1, &bone);
    float height = 0.0f;
    if (!GroundUnder(bone, kProbeRise, height))
        return;
    // Each step closes half the gap, which softens sudden height changes: from 10 with ground at
    // 11 the elevation goes to 10.5, then 10.75. The first height found is taken whole.
    mPreviousElevation = mHavePreviousElevation ? 0.5f * mPreviousElevation + 0.5f * height : height;
    mHavePreviousElevation = true;
    RaiseNodeTo(mPreviousElevation);
}

void CBasicCharacterAnimEntity::UpdateTimeStep(float seconds)
{
    if (mAnimCtrl == nullptr || mSpaceNode == nullptr)
        return;
    const bVector3 before(mSpaceNode->LocalMatrix.v3.x, mSpaceNode->LocalMatrix.v3.y, mSpaceNode->LocalMatrix.v3.z);
    mAnimCtrl->AdvanceAnimTime(seconds);
    mAnimCtrl->UpdateAnimPose(true);
    JVGL4::Transform *globals = mAnimCtrl->m_animPart.m_pGlobalMatrices;
    if (globals != nullptr && (mAnimCtrl->m_flags & CAnimCtrl::AC_FLAG_SKINNED))
    {
        // The node borrows the controller's matrices rather than copying them, so they must stay
        // alive while it uses them.
        mSpaceNode->BlendingMatrices = reinterpret_cast<bMatrix4 *>(globals);
        if (mKeepOnGround)
            FollowGround();
    }
    else if (globals != nullptr)
    {
        mSpaceNode->BlendingMatrices = nullptr;
        const bMatrix4 bone = ToMatrix(globals[1]);
        // FollowGround is not run on this path; height comes from mPlacement and the animated
        // bone.
        bMulMatrix(&mSpaceNode->LocalMatrix, &mPlacement, &bone);
    }
    mSpaceNode->SetDirty();
    // Moving 0.1 along x in 0.05 s gives a velocity of 2. A zero or negative step leaves the old
    // velocity.
    if (seconds > kMinVelocityStep)
    {
        const bVector4 &after = mSpaceNode->LocalMatrix.v3;
        mSpaceNode->LocalVelocity =
            bVector3((after.x - before.x) / seconds, (after.y - before.y) / seconds, (after.z - before.z) / seconds);
    }
}

void CBasicCharacterAnimEntity::SetTime(float seconds)
{
    // A jump is one step from time zero, so the velocity and the ground smoothing treat all of it
    // as a single step.
    if (mAnimCtrl != nullptr)
        mAnimCtrl->m_evalTime = 0.0f;
    UpdateTimeStep(seconds);
}

void CBasicCharacterAnimEntity::FindWorldBonePosition(int bone, bVector3 *out)
{
    mSpaceNode->Update();
    const CAnimPart &part = mAnimCtrl->m_animPart;
    const JVGL4Anim::Skeleton *skeleton =
        part.m_pSkeleton != nullptr ? static_cast<const JVGL4Anim::Skeleton *>(part.m_pSkeleton->m_pSkeleton) : nullptr;
    // Without a pose, or with a bone number out of range, this stays zero and the result is the
    // node's own origin. The node and controller themselves must exist.
    bVector3 local(0.0f, 0.0f, 0.0f);
    if (skeleton != nullptr && part.m_pGlobalMatrices != nullptr && bone >= 0 && bone < part.m_numGlobalMatrices)
    {
        bMatrix4 invBase, base;
        for (int w = 0; w < 16; ++w)
            reinterpret_cast<float *>(&invBase)[w] = skeleton->Bone(bone).mInvBaseMatrix[w].Get();
        // The pose's matrices include the inverse base matrix, as skinning needs. Multiplying by
        // the base cancels it and leaves the bone's own transform, whose last row is its position.
        bInvertMatrix(&base, &invBase);
        const bMatrix4 global = ToMatrix(part.m_pGlobalMatrices[bone]);
        bMatrix4 transform;
        bMulMatrix(&transform, &global, &base);
        local = bVector3(transform.v3.x, transform.v3.y, transform.v3.z);
    }
    bMulMatrix(out, &mSpaceNode->WorldMatrix, &local);
}

void CBasicCharacterAnimEntity::BuildShadowPoly(const bVector3 &a, const bVector3 &b, float z, ePoly &poly)
{
    const bVector2 along(a.x - b.x, a.y - b.y);
    bVector2 d;
    bNormalize(&d, &along);
    // D stretches the quad past each bone and P, which is d turned a quarter, gives its width. For
    // a = (1, 0) and b = (0, 0) the corners span x from -0.25 to 1.25 and y from -0.35 to 0.35.
    const bVector2 D(d.x * kShadowHalfLength, d.y * kShadowHalfLength);
    const bVector2 P(-d.y * kShadowHalfWidth, d.x * kShadowHalfWidth);
    poly.Vertices[0] = bVector3(a.x + D.x - P.x, a.y + D.y - P.y, z);
    poly.Vertices[1] = bVector3(a.x + D.x + P.x, a.y + D.y + P.y, z);
    poly.Vertices[2] = bVector3(b.x - D.x + P.x, b.y - D.y + P.y, z);
    poly.Vertices[3] = bVector3(b.x - D.x - P.x, b.y - D.y - P.y, z);
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    memcpy(poly.UVs, uvs, sizeof(uvs));
    for (uint32_t &colour : poly.Colours)
        colour = kShadowColour;
}

void CBasicCharacterAnimEntity::RenderEffects(eView *view, int flag)
{
    if (mAnimCtrl == nullptr || mSpaceNode == nullptr || view == nullptr)
        return;
    // Comes before the shadow tests, so the pixelation follows the face even with shadows off or a
    // non-zero flag.
    if (mBoneMapType == 3 && view->facePixelation != nullptr)
    {
        bVector3 face;
        FindWorldBonePosition(BoneMap[3][4], &face);
        view->facePixelation->SetLocation(face);
    }
    if (!RenderCharacterShadows || !mDrawShadow || CharacterShadowTexture == nullptr || mBoneMapType == -1 || flag != 0)
        return;
    bVector3 a, b;
    FindWorldBonePosition(BoneMap[mBoneMapType][0], &a);
    FindWorldBonePosition(BoneMap[mBoneMapType][1], &b);
    ePoly poly;
    // The height comes from the node, not the bones, so the shadow stays flat as the body moves.
    // On a character following the ground it lies 0.05 + 0.01 = 0.06 above the smoothed elevation.
    BuildShadowPoly(a, b, mSpaceNode->WorldMatrix.v3.z + kShadowLift, poly);
    bMatrix4 identity;
    bIdentity(&identity);
    view->Render(&poly, CharacterShadowTexture, &identity, 0, 0.0f);
}

void CBasicCharacterAnimEntity::Purge()
{
    // Pointers are cleared as they are released, so the destructor can follow an explicit Purge.
    // mKeepOnGround and mDrawShadow are left alone, so settings made before Init survive it.
    if (mAnimCtrl != nullptr)
    {
        mAnimCtrl->m_animPart.Purge();
        mAnimCtrl->Cleanup();
        delete mAnimCtrl;
        mAnimCtrl = nullptr;
    }
    // The model was built on the node, so it goes before the node does.
    delete mWorldModel;
    mWorldModel = nullptr;
    DeleteSpaceNode(mSpaceNode);
    mSpaceNode = nullptr;
    mBoneMapType = -1;
    mHavePreviousElevation = false;
}
