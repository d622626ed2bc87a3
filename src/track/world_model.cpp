/*
 * Keeps run-time placed models on one list and draws them into a view. Construction takes a pool
 * slot, joins WorldModelList and either creates eModels or borrows a hierarchy; destruction frees
 * what was created, unlocks the space node and leaves the list. For each view RenderWorldModels
 * filters the list and calls Render, which picks the model for the pass, settles the matrices and
 * culls. RenderNode then walks a hierarchy, or RenderModel submits a single model. Space nodes are
 * brought up to date inside Render, so a matrix set earlier in the frame takes effect there.
 */
#include "track/world_model.h"

#include "anim/world_anim_entry.h"
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "base/umath.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "physics/scenery_model.h"
#include "render/display_frame.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "track/space_node.h"

#include <cstring>

bTList<WorldModel> WorldModelList;
SlotPool *WorldModelSlotPool = nullptr;

namespace
{
constexpr int kNumWorldModelSlots = 128;
constexpr int kReflectionPass = 0x800;
constexpr int kShadowPass = 0x200000;
constexpr int kShadowSolidsWithoutBones = 0x2000;
// Radius whose projected size decides whether a world model is worth drawing.
constexpr float kCullRadius = 35.0f;
// Width of mChildVisibility. Shifting 1u by 32 or more is undefined, so start-node children from
// index 32 on are treated as hidden.
constexpr int kMaxChildBits = 32;

eModel *NewModel(unsigned int nameHash)
{
    eModel *model = new eModel;
    if (model != nullptr)
        model->Init(nameHash);
    return model;
}

// Null is accepted, so the destructor can pass both model pointers without testing them.
void DeleteModel(eModel *model)
{
    if (model == nullptr)
        return;
    model->UnInit();
    delete model;
}

// Skinned solids are placed by the blending matrices: their box moves with the second one while
// they are drawn.
void MoveBox(eSolid *solid, const bVector3 &by)
{
    solid->AABBMinX += by.x;
    solid->AABBMinY += by.y;
    solid->AABBMinZ += by.z;
    solid->AABBMaxX += by.x;
    solid->AABBMaxY += by.y;
    solid->AABBMaxZ += by.z;
}

const ModelHeirarchy::Node &NodeOf(const ModelHeirarchy *heirarchy, unsigned int index)
{
    return heirarchy->GetNodes()[index];
}

// The views that count for the distance to the game view and for the last visible frame; drawing
// into other views leaves both values alone.
bool IsGameView(const eView *view)
{
    return view->ID == EVIEW_PLAYER1 || view->ID == EVIEW_PLAYER2 || view->ID == EVIEW_PLAYER1_RVM;
}

// Whether the view's camera lies inside the model's box, in the model's own space.
bool CameraIsInside(const WorldModel &model, eView *view)
{
    Camera *camera = view->GetCamera();
    if (camera == nullptr)
        return false;
    // A copy, because w is forced to 1 for the inversion and the model's matrix must stay as it
    // is.
    bMatrix4 placed = *model.GetMatrix();
    placed.v3.w = 1.0f;
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &placed);
    bVector3 local;
    // Bringing the camera into model space lets the test use the plain axis-aligned box, however
    // the model is turned.
    bMulMatrix(&local, &inverse, camera->GetPosition());
    bVector3 min, max;
    model.GetLocalBoundingBox(&min, &max);
    return bBoundingBoxIsInside(&min, &max, &local, 0.0f);
}
} // namespace

void InitWorldModels()
{
    // Does nothing when the pool exists, so the track load and operator new may both call it in
    // either order.
    if (WorldModelSlotPool == nullptr)
        WorldModelSlotPool = bNewSlotPool(sizeof(WorldModel), kNumWorldModelSlots, "WorldModelSlotPool", 0);
}

void CloseWorldModels()
{
    // Each delete unlinks the head through the destructor, which is what ends the loop. The models
    // must go before the pool that holds their slots.
    while (!WorldModelList.IsEmpty())
        delete WorldModelList.GetHead();
    if (WorldModelSlotPool != nullptr)
        bDeleteSlotPool(WorldModelSlotPool);
    // Null lets a later InitWorldModels make a new pool.
    WorldModelSlotPool = nullptr;
}

void *WorldModel::operator new(std::size_t)
{
    // World models placed before the track load has made the pool get it made here.
    InitWorldModels();
    return bOMalloc(WorldModelSlotPool);
}

void WorldModel::operator delete(void *model)
{
    if (model != nullptr)
        bFree(WorldModelSlotPool, model);
}

// Shared start of the constructors. It has to run before they store a matrix, since it resets
// mMatrix to the identity.
void WorldModel::Construct(bool addLighting)
{
    Next = Prev = this;
    mAddLighting = addLighting;
    bIdentity(&mMatrix);
    WorldModelList.AddTail(this);
}

WorldModel::WorldModel(unsigned int nameHash, const bMatrix4 *matrix, bool addLighting)
{
    Construct(addLighting);
    pModel = NewModel(nameHash);
    if (matrix != nullptr)
        mMatrix = *matrix;
}

WorldModel::WorldModel(SpaceNode *node, const unsigned int *nameHashes, bool addLighting)
{
    Construct(addLighting);
    pModel = NewModel(nameHashes[0]);
    // Entry 3 is read even when there is no reflection model, so the array needs at least four
    // entries.
    if (nameHashes[3] != 0)
        pReflectionModel = NewModel(nameHashes[3]);
    pSpaceNode = node;
    if (pSpaceNode != nullptr)
        pSpaceNode->Lock();
}

WorldModel::WorldModel(const ModelHeirarchy *heirarchy, unsigned int index, bool addLighting)
{
    Construct(addLighting);
    // With 5 nodes, indices 0 to 4 are taken. Otherwise mHeirarchy stays null, GetModel answers
    // null and Render returns early.
    if (heirarchy != nullptr && index < heirarchy->mNumNodes)
    {
        mHeirarchy = heirarchy;
        mHeirarchyIndex = index;
    }
}

// Models reached through mHeirarchy are borrowed and are not deleted here. The Unlock pairs with
// the Lock in the space node constructor.
WorldModel::~WorldModel()
{
    DeleteModel(pModel);
    DeleteModel(pReflectionModel);
    if (pSpaceNode != nullptr)
        pSpaceNode->Unlock();
    Remove();
}

eModel *WorldModel::GetModel() const
{
    if (pModel != nullptr)
        return pModel;
    if (mHeirarchy != nullptr)
        return NodeOf(mHeirarchy, mHeirarchyIndex).mModel;
    return nullptr;
}

unsigned int WorldModel::GetNameHash() const
{
    const eModel *model = GetModel();
    return model != nullptr ? model->GetNameHash() : 0;
}

// Only owned models get the table; the models of a hierarchy's nodes are left unchanged.
void WorldModel::AttachReplacementTextureTable(eReplacementTextureTable *table, int count)
{
    if (pModel != nullptr)
        pModel->AttachReplacementTextureTable(table, count, 0);
    if (pReflectionModel != nullptr)
        pReflectionModel->AttachReplacementTextureTable(table, count, 0);
}

void WorldModel::GetLocalBoundingBox(bVector3 *min, bVector3 *max) const
{
    const eModel *model = GetModel();
    if (model == nullptr || !model->GetBoundingBox(min, max))
        *min = *max = bVector3(0.0f, 0.0f, 0.0f);
}

// With a space node mMatrix is not written, and GetMatrix reads the node instead. The dirty mark
// makes Render update the node before using its world matrix.
void WorldModel::SetMatrix(const bMatrix4 *matrix)
{
    if (pSpaceNode != nullptr)
    {
        pSpaceNode->SetLocalMatrix(matrix);
        pSpaceNode->SetDirty();
    }
    else
        mMatrix = *matrix;
}

void WorldModel::SetMatrix(const UMath::Matrix4 &matrix)
{
    static_assert(sizeof(UMath::Matrix4) == sizeof(bMatrix4), "both matrix types are four rows of four floats");
    bMatrix4 m;
    memcpy(&m, &matrix, sizeof(m));
    SetMatrix(&m);
}

const bMatrix4 *WorldModel::GetMatrix() const
{
    return pSpaceNode != nullptr ? pSpaceNode->GetLocalMatrix() : &mMatrix;
}

// Splits shadow casters over two passes: a solid with 0 bones passes with flags 0x202000 and fails
// with 0x200000, and one with bones does the opposite. The model's solid must not be null; Render
// checks that first.
bool WorldModel::PassesShadowTest(const eModel *model, int flags) const
{
    if ((flags & kShadowPass) == 0)
        return true;
    if (mCastsShadow == 0)
        return false;
    const bool boneless = model->GetSolid()->NumBones == 0;
    return (flags & kShadowSolidsWithoutBones) != 0 ? boneless : !boneless;
}

void WorldModel::Render(eView *view, int flags)
{
    // The first view of a frame resets the distance and later ones only lower it: game views at 40
    // and then 25 leave 25. The frame is stamped before any culling, so it means that drawing was
    // tried, not that the model was seen.
    if (mLastRenderFrame != static_cast<unsigned int>(eFrameCounter))
    {
        mLastRenderFrame = static_cast<unsigned int>(eFrameCounter);
        mDistanceToGameView = kNoGameViewDistance;
    }
    CameraMover *mover = view->GetCameraMover();
    if (mover != nullptr && IsGameView(view) && mover->GetPosition() != nullptr)
    {
        const bVector4 &at = GetMatrix()->v3;
        const float d = bDistBetween(mover->GetPosition(), reinterpret_cast<const bVector3 *>(&at));
        if (d < mDistanceToGameView)
            mDistanceToGameView = d;
    }
    // The reflection pass has no fallback to the main model: without a reflection model, as with
    // every hierarchy, nothing is drawn in it.
    eModel *model = (flags & kReflectionPass) != 0 ? pReflectionModel : GetModel();
    if (model == nullptr || model->GetSolid() == nullptr || !PassesShadowTest(model, flags))
        return;

    bMatrix4 *blending = nullptr;
    bMatrix4 *world = &mMatrix;
    // Used for culling only. The draw calls get world and blending separately, so the second
    // blending matrix must not be multiplied into world.
    bMatrix4 draw = mMatrix;
    if (pSpaceNode != nullptr)
    {
        // Must come before WorldMatrix and the blending matrices are read, because SetMatrix only
        // marks the node dirty.
        if (pSpaceNode->Dirty != 0)
            pSpaceNode->Update();
        world = &pSpaceNode->WorldMatrix;
        blending = pSpaceNode->GetBlendingMatrices();
        if (blending != nullptr)
            bMulMatrix(&draw, &blending[1], world);
        else
            draw = *world;
    }
    const bVector3 at(draw.v3.x, draw.v3.y, draw.v3.z);
    // For a hierarchy the start node's model decides for the whole tree: when it is culled, or has
    // no solid, no child is drawn either.
    if (view->GetPixelSize(&at, kCullRadius) < view->PixelMinSize || view->GetVisibleState(model, &draw) == 0)
        return;
    // Drawn: the simulation's in-view test compares this with mLastRenderFrame.
    if (IsGameView(view))
        mLastVisibleFrame = mLastRenderFrame;
    if (mHeirarchy != nullptr)
        RenderNode(mHeirarchy, mHeirarchyIndex, view, flags, blending, world);
    else
        RenderModel(model, view, flags, blending, world);
}

void WorldModel::RenderNode(const ModelHeirarchy *heirarchy, unsigned int index, eView *view, int flags,
                            bMatrix4 *blending, bMatrix4 *world)
{
    // A node without a model or solid still has its children visited. They all get the same world
    // matrix; no per-node transform is applied.
    const ModelHeirarchy::Node &node = NodeOf(heirarchy, index);
    eModel *model = node.mModel;
    if (model != nullptr && model->GetSolid() != nullptr)
        RenderModel(model, view, flags, blending, world);
    for (int i = 0; i < node.mNumChildren; ++i)
    {
        // Children are consecutive nodes: mChildIndex 3 with 2 children means nodes 3 and 4.
        const unsigned int child = node.mChildIndex + static_cast<unsigned int>(i);
        // Children named past the last node are not followed.
        if (child >= heirarchy->mNumNodes)
            break;
        // The mask covers only direct children of the start node; deeper levels ignore it. The
        // default 0xFFFFFF shows children 0 to 23 and hides child 24.
        if (index == mHeirarchyIndex && (i >= kMaxChildBits || (mChildVisibility & (1u << i)) == 0))
            continue;
        // Bit 0 hides the child with everything below it. The flag of the start node itself is not
        // tested.
        if ((NodeOf(heirarchy, child).mFlags & 1) != 0)
            continue;
        RenderNode(heirarchy, child, view, flags, blending, world);
    }
}

void WorldModel::RenderModel(eModel *model, eView *view, int flags, bMatrix4 *blending, bMatrix4 *world)
{
    eSolid *solid = model->GetSolid();
    bVector3 shift(0.0f, 0.0f, 0.0f);
    if (blending != nullptr)
        shift = bVector3(blending[1].v3.x, blending[1].v3.y, blending[1].v3.z);
    // Changes the solid itself, so the shift must be undone on every path. That is why a failed
    // allocation below clears draw instead of returning.
    MoveBox(solid, shift);

    bMatrix4 *matrix = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    eDynamicLightContext *light = nullptr;
    bool draw = matrix != nullptr;
    if (draw)
    {
        *matrix = *world;
        // Done on the frame copy, so the caller's matrix is untouched. For an unrotated model it
        // mirrors in z: a point 2 above the origin lands 2 below it.
        if ((flags & kReflectionPass) != 0)
            matrix->v2.z = -matrix->v2.z;
    }
    Camera *camera = view->GetCamera();
    // Without lighting or a camera the model is still drawn, with a null light context; only a
    // failed allocation cancels the draw.
    if (draw && mAddLighting && camera != nullptr)
    {
        // Rounds up to a multiple of 16: 100 bytes would become 112.
        constexpr unsigned int kLightContextBytes = (sizeof(eDynamicLightContext) + 15u) & ~15u;
        light = static_cast<eDynamicLightContext *>(eFrameMalloc(kLightContextBytes));
        draw = light != nullptr;
        if (draw && blending != nullptr)
        {
            // Blended models use the character light set, adjusted for this camera before the
            // context is built. The set is global, so its override count is cleared afterwards for
            // the next user.
            AdjustQuickDynamicLight(&ShaperLightsCharacters, camera->GetPosition());
            elSetupLightContext(light, &ShaperLightsCharacters, matrix, camera->GetCameraMatrix(),
                                camera->GetPosition(), view);
            ShaperLightsCharacters.NumOverideSlots = 0;
        }
        else if (draw)
            elSetupLightContext(light, &ShaperLightsCarsInGame, matrix, camera->GetCameraMatrix(),
                                camera->GetPosition(), view);
    }
    if (draw)
    {
        // Applied just before each submit to whichever model is being drawn, so every node of a
        // hierarchy gets it.
        if (mLightMaterial != nullptr)
            model->ReplaceLightMaterial(mLightMaterialSkinHash, mLightMaterial);
        view->Render(model, matrix, light, 0, blending);
    }
    MoveBox(solid, -shift);
}

void RenderWorldModels(eView *view, int flags)
{
    const bool splitScreen = eGetCurrentViewMode() == EVIEWMODE_TWOH;
    for (WorldModel *model = WorldModelList.GetHead(); !WorldModelList.EndOfList(model);)
    {
        WorldModel *next = model->GetNext();
        // The inside test comes last because it inverts a matrix; only models flagged invisible
        // from inside pay for it.
        if (model->IsEnabled() && (!splitScreen || model->CanRenderInSplitScreen()) &&
            !(model->InvisibleInside() && CameraIsInside(*model, view)))
            model->Render(view, flags);
        model = next;
    }
    RenderAnimSceneEffects(view, flags);
}
