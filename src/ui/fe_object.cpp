/*
 * Builds, copies and edits UI objects, whose animatable values live in two places: the base keys
 * of the scripts and the data block. The track setters write both, so that neither the playing
 * script nor a later one brings back an old value. SetScript switches through SetCurrentScript,
 * where move-to tracks take their start from the values then in the block. Cloning is virtual:
 * each class copies itself through its own constructor, and groups clone their children in turn.
 */
#include "ui/fe_object.h"

#include "base/memory_pool.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_message_response.h"
#include "ui/fe_pool.h"
#include "ui/fe_script.h"
#include "ui/fe_wrap_math.h"
#include "ui/fengine.h"

#include <cstring>

namespace
{
constexpr float kFEPositionTolerance = 1e-6f;
constexpr int kFEColorTolerance = 1;

bool FEMoves(float by)
{
    return by > kFEPositionTolerance || by < -kFEPositionTolerance;
}

bool FEChannelMoves(int by)
{
    return by > kFEColorTolerance || by < -kFEColorTolerance;
}

template <class T>
T FEAddValue(const T &a, const T &b)
{
    return a + b;
}

template <>
FEColor FEAddValue(const FEColor &a, const FEColor &b)
{
    FEColor sum = a;
    sum += b;
    return sum;
}
} // namespace

// ---- FEObject ----

FEObject::FEObject() : GUID(FEngine::GetNextGUID()) {}

// Neither UserParam nor Cached is carried over, and nor are the data values: the block starts all
// zero, without the identity rotation that SetDataSize writes.
FEObject::FEObject(const FEObject &Object, bool bReference)
    : FEMinNode(), GUID(FEngine::GetNextGUID()), Type(Object.Type), Flags(Object.Flags),
      RenderContext(Object.RenderContext), ResourceIndex(Object.ResourceIndex), Handle(Object.Handle)
{
    SetName(Object.pName);
    // Replaces the hash SetName has just computed, so a source whose hash was set without a name
    // keeps matching by hash.
    NameHash = Object.NameHash;
    if (Object.DataSize)
    {
        pData = static_cast<uint8_t *>(ObjDataPool.Alloc(Object.DataSize));
        if (pData)
        {
            DataSize = Object.DataSize;
            memset(pData, 0, DataSize);
        }
    }
    for (FEMessageResponse *response = Object.GetFirstResponse(); response; response = response->GetNext())
        if (FEMessageResponse *copy = new FEMessageResponse(*response))
            Responses.AddTail(copy);
    for (FEScript *script = Object.GetFirstScript(); script; script = script->GetNext())
        if (FEScript *copy = new FEScript(*script, bReference))
            Scripts.AddTail(copy);
    // Looked up by ID among the copies, because the source's pointer refers to a script this
    // object does not own. Assigned directly, so SetupMoveToTracks does not run on the still-zero
    // block.
    if (Object.pCurrentScript)
        pCurrentScript = FindScript(Object.pCurrentScript->ID);
    // Chains are re-linked by ID, to this object's own scripts.
    for (FEScript *source = Object.GetFirstScript(), *copy = GetFirstScript(); source && copy;
         source = source->GetNext(), copy = copy->GetNext())
        if (source->pChainTo)
            copy->pChainTo = FindScript(source->pChainTo->ID);
}

FEObject::~FEObject()
{
    ObjDataPool.Free(pData);
    bFree(pName);
    Scripts.Purge();
    Responses.Purge();
}

FEObject *FEObject::Clone(bool bReference)
{
    return new FEObject(*this, bReference);
}

FEScript *FEObject::GetFirstScript() const
{
    return static_cast<FEScript *>(Scripts.GetHead());
}

FEMessageResponse *FEObject::GetFirstResponse() const
{
    return static_cast<FEMessageResponse *>(Responses.GetHead());
}

void FEObject::SetName(const char *pNewName)
{
    bFree(pName);
    pName = FEngStrDup(pNewName);
    NameHash = FEHashUpper(pName);
}

void FEObject::SetDataSize(uint32_t Size)
{
    ObjDataPool.Free(pData);
    pData = static_cast<uint8_t *>(ObjDataPool.Alloc(Size));
    DataSize = pData ? Size : 0;
    if (!pData)
        return;
    memset(pData, 0, DataSize);
    // An all-zero quaternion is no rotation, and its product with another stays zero, so a
    // relative SetRotation would have no effect on it. A block smaller than FEObjData stays all
    // zero.
    if (FEObjData *data = GetObjData())
        data->Rot = {0.0f, 0.0f, 0.0f, 1.0f};
}

FEScript *FEObject::FindScript(uint32_t id) const
{
    for (FEScript *script = GetFirstScript(); script; script = script->GetNext())
        if (script->ID == id)
            return script;
    return nullptr;
}

FEMessageResponse *FEObject::FindResponse(uint32_t msg) const
{
    for (FEMessageResponse *response = GetFirstResponse(); response; response = response->GetNext())
        if (response->MsgID == msg)
            return response;
    return nullptr;
}

void FEObject::SetCurrentScript(FEScript *pScript)
{
    pCurrentScript = pScript;
    if (pScript)
        SetupMoveToTracks();
}

void FEObject::SetScript(uint32_t ID, bool bForce)
{
    SetScript(FindScript(ID), bForce);
}

void FEObject::SetScript(FEScript *pScript, bool bForce)
{
    // An unknown ID arrives here as null and leaves the current script playing. bForce restarts a
    // script that is already current.
    if (!pScript || (!bForce && pScript == pCurrentScript))
        return;
    SetCurrentScript(pScript);
    pScript->CurTime = 0;
}

uint32_t FEObject::GetDataOffset(FEKeyTrack_Indices track)
{
    if (track < 0 || track >= Num_BaseFETracks)
        return 0;
    // FETrackOffsets counts 4-byte words: an entry of 3 gives byte 12. The 0 returned above for
    // other indices is also the start of the block, so it cannot serve as an error check.
    return static_cast<uint32_t>(FETrackOffsets[track]) * 4;
}

template <class T>
void FEObject::SetTrackValueOf(FEKeyTrack_Indices track, const T &value, bool bRelative)
{
    for (FEScript *script = GetFirstScript(); script; script = script->GetNext())
    {
        FEKeyTrack *keys = script->FindTrack(track);
        if (!keys)
            continue;
        T base;
        memcpy(&base, &keys->BaseKey.Val, sizeof(T));
        // Each script's base changes from its own value: with bases 10 and 20, a relative 5 gives
        // 15 and 25, an absolute 5 gives 5 in both.
        base = bRelative ? FEAddValue(base, value) : value;
        memcpy(&keys->BaseKey.Val, &base, sizeof(T));
        keys->ClearSettled();
    }
    // Only within the block: an object built in code may have a smaller one.
    const uint32_t offset = GetDataOffset(track);
    if (!pData || offset + sizeof(T) > DataSize)
        return;
    T current;
    memcpy(&current, pData + offset, sizeof(T));
    current = bRelative ? FEAddValue(current, value) : value;
    memcpy(pData + offset, &current, sizeof(T));
}

void FEObject::SetTrackValue(FEKeyTrack_Indices track, const FEVector3 &value, bool bRelative)
{
    SetTrackValueOf(track, value, bRelative);
}

void FEObject::SetTrackValue(FEKeyTrack_Indices track, const FEVector2 &value, bool bRelative)
{
    SetTrackValueOf(track, value, bRelative);
}

void FEObject::SetTrackValue(FEKeyTrack_Indices track, const FEColor &value, bool bRelative)
{
    SetTrackValueOf(track, value, bRelative);
}

void FEObject::SetPosition(const FEVector3 &position, bool bRelative)
{
    if (Type > 255)
        return;
    FEVector3 change = position;
    if (!bRelative)
    {
        const FEObjData *data = GetObjData();
        change = data ? position - data->Pos : position;
    }
    // With no block there is no old position to compare, so an absolute set counts as a change. A
    // change within the tolerance is still stored below, only not flagged.
    if (!bRelative && !GetObjData())
        Flags |= FF_DirtyCode;
    else if (FEMoves(change.x) || FEMoves(change.y) || FEMoves(change.z))
        Flags |= FF_DirtyCode;
    SetTrackValue(FETrack_Position, position, bRelative);
}

void FEObject::SetRotation(const FEQuaternion &rotation, bool bRelative)
{
    if (Type > 255)
        return;
    Flags |= FF_DirtyCode;
    for (FEScript *script = GetFirstScript(); script; script = script->GetNext())
    {
        FEKeyTrack *keys = script->FindTrack(FETrack_Rotation);
        if (!keys)
            continue;
        // Rotations combine by product, not by sum, so this does not go through SetTrackValue. The
        // order matters: the new rotation is the right-hand factor, here and in the block.
        keys->BaseKey.Val.q = bRelative ? keys->BaseKey.Val.q * rotation : rotation;
        keys->ClearSettled();
    }
    if (FEObjData *data = GetObjData())
        data->Rot = bRelative ? data->Rot * rotation : rotation;
}

void FEObject::SetColor(const FEColor &color, bool bRelative)
{
    if (Type > 255)
        return;
    FEColor change = color;
    const FEObjData *data = GetObjData();
    if (!bRelative && data)
        change = color - data->Col;
    // A channel going from 128 to 129 is stored but not flagged; 128 to 130 is flagged.
    if ((!bRelative && !data) || FEChannelMoves(change.r) || FEChannelMoves(change.g) || FEChannelMoves(change.b) ||
        FEChannelMoves(change.a))
        Flags |= FF_DirtyCode;
    SetTrackValue(FETrack_Color, color, bRelative);
}

namespace
{
// The first delta key of a move-to track becomes what, combined with the base, gives the value
// now in the block.
void FESetMoveToKey(FEKeyTrack &track, const uint8_t *value)
{
    // Base plus this key must give the present value: with a base of 10 and 25 in the block, the
    // key becomes 15. SetupMoveToTracks has already checked that the key exists.
    FEKeyNode *first = track.GetFirstDeltaKey();
    const FEGenericVal &base = track.BaseKey.Val;
    FEGenericVal now{};
    memcpy(&now, value, FEKeyTypeSize[track.ParamType]);
    switch (track.ParamType)
    {
        case PT_Int:
            first->Val.i = FEWrapSub(now.i, base.i);
            break;
        case PT_Float:
            first->Val.f = now.f - base.f;
            break;
        case PT_Vector2:
            first->Val.v2 = now.v2 - base.v2;
            break;
        case PT_Vector3:
            first->Val.v3 = now.v3 - base.v3;
            break;
        case PT_Quaternion:
            // The rotation form of the same difference: for a unit base, this key times the base
            // gives now back.
            first->Val.q = now.q * base.q.Conjugate();
            break;
        case PT_Color:
            first->Val.c = now.c - base.c;
            break;
        default:
            break;
    }
}
} // namespace

void FEObject::SetupMoveToTracks()
{
    FEScript *script = pCurrentScript;
    if (!script)
        return;
    for (uint32_t i = 0; i < script->TrackCount; ++i)
    {
        FEKeyTrack &track = script->pTracks[i];
        track.ClearSettled();
        if (track.InterpType != IT_MoveToLinear && track.InterpType != IT_MoveToSpline)
            continue;
        // LongOffset counts 4-byte words, so 5 means byte 20; FitsData guards the read against a
        // smaller block. A track skipped here keeps its old first delta key.
        if (!track.GetFirstDeltaKey() || !pData || !track.FitsData(DataSize))
            continue;
        FESetMoveToKey(track, pData + track.LongOffset * 4);
    }
}

// ---- groups and the other classes ----

FEGroup::FEGroup(const FEGroup &Object, bool bCloneChildren, bool bReference) : FEObject(Object, bReference)
{
    if (!bCloneChildren)
        return;
    // FEGroup::Clone passes true, so nested groups copy their whole subtrees. AddTail keeps the
    // children in drawing order.
    for (FEObject *child = Object.GetFirstChild(); child; child = child->GetNext())
        if (FEObject *copy = child->Clone(bReference))
            Children.AddTail(copy);
}

FEObject *FEGroup::Clone(bool bReference)
{
    return new FEGroup(*this, true, bReference);
}

FEObject *FEGroup::FindChildRecursive(uint32_t hash) const
{
    for (FEObject *child = GetFirstChild(); child; child = child->GetNext())
    {
        // A child is tested before its own children, and those before later siblings: with a group
        // holding B followed by another B, the one in the group is found. The group searched is
        // not tested itself.
        if (child->NameHash == hash)
            return child;
        if (child->Type == FE_Group)
            if (FEObject *found = static_cast<FEGroup *>(child)->FindChildRecursive(hash))
                return found;
    }
    return nullptr;
}

FEObject *FEModel::Clone(bool bReference)
{
    return new FEModel(*this, bReference);
}

FEObject *FEImage::Clone(bool bReference)
{
    return new FEImage(*this, bReference);
}

FEObject *FEColoredImage::Clone(bool bReference)
{
    return new FEColoredImage(*this, bReference);
}

FEObject *FEAnimImage::Clone(bool bReference)
{
    return new FEAnimImage(*this, bReference);
}

// The corner coordinates live in the data block, which the base copy leaves zero, so of the layers
// only textures and flags carry over.
FEMultiImage::FEMultiImage(const FEMultiImage &Object, bool bReference) : FEImage(Object, bReference)
{
    for (int i = 0; i < FEMI_NUM_TEXTURES; ++i)
    {
        hTexture[i] = Object.hTexture[i];
        TextureFlags[i] = Object.TextureFlags[i];
    }
}

FEObject *FEMultiImage::Clone(bool bReference)
{
    return new FEMultiImage(*this, bReference);
}

void FEMultiImage::SetUVs(uint32_t i, const FEVector2 &topLeft, const FEVector2 &bottomRight)
{
    if (i >= FEMI_NUM_TEXTURES || !pData || DataSize < sizeof(FEMultiImageData))
        return;
    FEMultiImageData *data = reinterpret_cast<FEMultiImageData *>(pData);
    data->TopLeftUV[i] = topLeft;
    data->BottomRightUV[i] = bottomRight;
}

void FEMultiImage::GetUVs(uint32_t i, FEVector2 &topLeft, FEVector2 &bottomRight) const
{
    // On this return the outputs keep what the caller had in them, so give them values first.
    if (i >= FEMI_NUM_TEXTURES || !pData || DataSize < sizeof(FEMultiImageData))
        return;
    const FEMultiImageData *data = reinterpret_cast<const FEMultiImageData *>(pData);
    topLeft = data->TopLeftUV[i];
    bottomRight = data->BottomRightUV[i];
}

FEObject *FESimpleImage::Clone(bool bReference)
{
    return new FESimpleImage(*this, bReference);
}

// CurTime is carried over, so the copy stands at the same tick as its source.
FEObject *FEMovie::Clone(bool bReference)
{
    return new FEMovie(*this, bReference);
}
