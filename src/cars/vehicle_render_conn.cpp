/*
 * Carries a vehicle from a requested load to a placed, drawable car and handles its flares, rain
 * test and particle effects. Load builds the ride and passes it to the car loader; UpdateLoading
 * polls the loader and gives a finished car to OnLoaded, which sets up the render info and the
 * model offset. Update then moves the state to S_Updated, which CanRender requires, and Unload
 * takes everything back to S_None. The static walks share the list of live connections, and those
 * that may see a connection close use a copy of it. Skin slots are shared by all connections
 * through one bit mask.
 */
#include "cars/vehicle_render_conn.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "cars/car_info.h"
#include "cars/car_loader_entry.h"
#include "cars/fe_cars_entry.h"
#include "events/event_catalogue.h"
#include "physics/collision_bounds.h"
#include "profile/fe_customization_record.h"
#include "render/ematrix.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "track/rain.h"
#include "world/wcollider.h"

#include <cmath>
#include <cstring>

int UsePrecompositeVinyls = 0;
int FlareDiv = 8;

// Twelve set bits: slots 1 to 12 all start free.
uint32_t VehicleRenderConn::mOpenSkinSlots = 0xFFF;

namespace
{
constexpr const char *kConnLabel = "VehicleRenderConn";
constexpr const char *kEffectLabel = "VehicleRenderConn::Effect";
// The render collider checks every static and dynamic primitive and excludes nothing.
constexpr uint32_t kColliderTypeMask = 0x1C;
// Rain is judged from the camera out to this distance, m; within kRainNear it follows the
// camera's own rain state, beyond it the state ahead of the camera.
constexpr float kRainFar = 60.0f;
constexpr float kRainNear = 10.0f;
// Squared speeds at or below this count as standing still.
constexpr float kStillSpeedSquared = 5e-11f;
// m/s above which a car on nitrous trails its brake lights.
constexpr float kNosTrailSpeed = 0.2f;
// RenderFlaresOnCar: headlights forced off; brake lights only.
constexpr int kForceHeadlightsOff = 8;
constexpr int kFlaresBrakeOnly = 2;

bool AnchoredTo(CameraMover *mover, unsigned int worldID)
{
    CameraAnchor *anchor = mover != nullptr ? mover->GetAnchor() : nullptr;
    return anchor != nullptr && anchor->mWorldID == worldID;
}

bool IsPlayerView(const eView *view)
{
    return view->ID == EVIEW_PLAYER1 || view->ID == EVIEW_PLAYER2;
}

float Speed(const bVector3 *velocity)
{
    // A missing velocity counts as standing still, so a car without one draws no nitrous trail.
    if (velocity == nullptr)
        return 0.0f;
    const float squared = velocity->x * velocity->x + velocity->y * velocity->y + velocity->z * velocity->z;
    return squared <= kStillSpeedSquared ? 0.0f : std::sqrt(squared);
}
} // namespace

// ---- Effect ----

VehicleRenderConn::Effect::Effect(const bMatrix4 *local)
{
    if (local != nullptr)
        mLocalMatrix = *local;
    else
        bIdentity(&mLocalMatrix);
}

VehicleRenderConn::Effect::~Effect()
{
    Release();
}

void *VehicleRenderConn::Effect::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), kEffectLabel);
}

void VehicleRenderConn::Effect::operator delete(void *effect, std::size_t size)
{
    gFastMem.Free(effect, static_cast<unsigned int>(size), kEffectLabel);
}

// Called when the emitter system deletes the group itself, so the pointer is only forgotten.
// Clearing the key makes the next Update with the same non-zero key differ from mKey and create a
// new group.
void VehicleRenderConn::Effect::HandleEmitterGroupDelete(void *effect, EmitterGroup *)
{
    Effect *self = static_cast<Effect *>(effect);
    self->mKey = 0;
    self->mEmitterGroup = nullptr;
}

void VehicleRenderConn::Effect::Release()
{
    if (mEmitterGroup == nullptr)
        return;
    // The pointer is cleared and the subscription dropped before the delete, so that this deletion
    // is not reported back to an effect that may itself be in its destructor.
    EmitterGroup *group = mEmitterGroup;
    mEmitterGroup = nullptr;
    group->UnSubscribe();
    delete group;
}

void VehicleRenderConn::Effect::Place(EmitterGroup *group, const bMatrix4 *world, const bVector3 *inherit) const
{
    // The result is built in a local copy because mLocalMatrix must stay in car space for the next
    // call; without a world matrix the local placement is used as it is.
    bMatrix4 placed = mLocalMatrix;
    if (world != nullptr)
        eMulMatrix(&placed, &mLocalMatrix, world);
    group->SetLocalWorld(&placed);
    if (inherit != nullptr)
        group->SetInheritVelocity(inherit);
}

void VehicleRenderConn::Effect::Fire(const bMatrix4 *world, unsigned int key, float intensity,
                                     const bVector3 *inheritVelocity)
{
    const Attrib::Collection *collection = Attrib::FindCollection(Attrib::Gen::emittergroup::ClassKey(), key);
    if (collection == nullptr)
        return;
    EmitterGroup *group =
        gEmitterSystem.CreateEmitterGroup(collection, CAR_EFFECT | TRACKED_EFFECT | FORCED_ALL_TO_ONESHOT);
    if (group == nullptr)
        return;
    group->SetIntensity(intensity);
    group->MakeOneShot(true);
    // The burst is the emitter system's from here on: it updates and deletes it.
    group->SetAutoUpdate(true);
    Place(group, world, inheritVelocity);
}

void VehicleRenderConn::Effect::Update(const bMatrix4 *world, unsigned int key, float dt, float intensity,
                                       const bVector3 *inheritVelocity)
{
    // A group is looked up and created only when the key changes. The new key is stored before the
    // lookup, so a failed lookup or creation also counts as handled for that key.
    if (key != mKey)
    {
        Release();
        mKey = key;
        if (key == 0)
            return;
        const Attrib::Collection *collection = Attrib::FindCollection(Attrib::Gen::emittergroup::ClassKey(), key);
        if (collection == nullptr)
            return;
        mEmitterGroup = gEmitterSystem.CreateEmitterGroup(collection, CAR_EFFECT | TRACKED_EFFECT);
        if (mEmitterGroup != nullptr)
            mEmitterGroup->SubscribeToDeletion(this, &HandleEmitterGroupDelete);
    }
    if (mEmitterGroup == nullptr)
        return;
    Place(mEmitterGroup, world, inheritVelocity);
    // Reverses an earlier Stop, which disables the group but keeps it and its key, so the same
    // group resumes here.
    mEmitterGroup->Enable();
    mEmitterGroup->SetIntensity(intensity);
    mEmitterGroup->MakeOneShot(false);
    // A continuous group gets its time step from this call, whereas Fire switches its group to
    // automatic updating.
    mEmitterGroup->Update(dt);
}

void VehicleRenderConn::Effect::Stop()
{
    if (mEmitterGroup != nullptr)
        mEmitterGroup->Disable();
}

// ---- Connection ----

void *VehicleRenderConn::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), kConnLabel);
}

void VehicleRenderConn::operator delete(void *conn, std::size_t size)
{
    // The destructor is virtual, so deleting through the base passes the size of the derived
    // object, the same size its allocation was made with.
    gFastMem.Free(conn, static_cast<unsigned int>(size), kConnLabel);
}

VehicleRenderConn::VehicleRenderConn(const Sim::ConnectionData &data, CarType type)
    : Sim::Connection(data), UTL::Collections::Listable<VehicleRenderConn, 10>(this), mCarType(type), mWorldRef(0)
{
    const CarTypeInfo *info = GetCarTypeInfo(type);
    // The extra zeroed byte keeps the name terminated even when BaseModelName fills its whole
    // field. The sizeof operand is not evaluated, so a null info does no harm here.
    char name[sizeof(info->BaseModelName) + 1] = {};
    if (info != nullptr)
        std::memcpy(name, info->BaseModelName, sizeof(info->BaseModelName));
    mAttributes.Change(Attrib::FindCollectionWithDefault(Attrib::Gen::ecar::ClassKey(), Attrib::StringToLowerCaseKey(name)));
}

VehicleRenderConn::~VehicleRenderConn()
{
    // The render info still exists at this point and is deleted only by Unload below, so it must
    // let go of the collider before the collider is destroyed.
    if (mRenderInfo != nullptr)
        mRenderInfo->SetCollider(nullptr);
    if (mWCollider != nullptr)
        WCollider::Destroy(mWCollider);
    mWCollider = nullptr;
    Unload();
}

unsigned int VehicleRenderConn::CopyList(VehicleRenderConn *(&out)[kMaxConnections])
{
    unsigned int n = 0;
    for (VehicleRenderConn *conn : GetList())
        if (n < kMaxConnections)
            out[n++] = conn;
    return n;
}

bool VehicleRenderConn::IsListed(const VehicleRenderConn *conn)
{
    // Only addresses are compared and conn is never dereferenced, so a pointer to a connection
    // that has since been deleted may be passed in.
    for (VehicleRenderConn *live : GetList())
        if (live == conn)
            return true;
    return false;
}

bool VehicleRenderConn::ListHasRoom()
{
    if (Count() < kMaxConnections)
        return true;
    bReleasePrintf("VehicleRenderConn: %u connections listed, another refused\n", Count());
    return false;
}

Sim::ConnStatus VehicleRenderConn::OnStatusCheck()
{
    return mState > S_Loading ? Sim::CONNSTATUS_READY : Sim::CONNSTATUS_CONNECTING;
}

unsigned int VehicleRenderConn::SkinSlotToMask(int slot)
{
    // Slot 1 gives bit 0 and slot 12 gives bit 11, or 0x800. Slot 0 wraps to 63, which fails the
    // test below and gives 0, avoiding a shift wider than the type.
    const unsigned int k = static_cast<unsigned int>(slot - 1) & 63u;
    return k < 32u ? 1u << k : 0u;
}

int VehicleRenderConn::TakeSkinSlot()
{
    // The two ranges do not overlap, so at most four skinned cars hold slots 1 to 4 and at most
    // eight hold slots 5 to 12. With all slots free and the default setting, slot 1 is taken and
    // the mask goes from 0xFFF to 0xFFE.
    const int first = UsePrecompositeVinyls != 0 ? 5 : 1;
    const int last = UsePrecompositeVinyls != 0 ? kNumSkinSlots : 4;
    for (int slot = first; slot <= last; ++slot)
        if ((mOpenSkinSlots & SkinSlotToMask(slot)) != 0)
        {
            mOpenSkinSlots &= ~SkinSlotToMask(slot);
            return slot;
        }
    return 0;
}

void VehicleRenderConn::ReleaseSkinSlot()
{
    // Slot 0 means none was held. Resetting mSkinSlot afterwards makes a second call harmless to a
    // slot that another connection has taken meanwhile.
    if (mSkinSlot == 0)
        return;
    mOpenSkinSlots |= SkinSlotToMask(mSkinSlot);
    mSkinSlot = 0;
}

bool VehicleRenderConn::Load(unsigned int worldID, CarRenderUsage usage, bool commit,
                             const FECustomizationRecord *customizations)
{
    // Only existing render info blocks a new load. A connection whose last load ended with a null
    // render info passes this test and is reset by Unload below.
    if (mRenderInfo != nullptr || mCarType == CARTYPE_NONE)
        return false;
    // A load still pending gives its handle, ride and skin slot back rather than leaking them.
    Unload();
    mWorldRef.Set(worldID);
    mRideInfo = new RideInfo;
    mRideInfo->Init(CARTYPE_NONE, CarRenderUsage_Player, 0, 0);
    mRideInfo->Init(mCarType, usage, 0, 0);
    // A skinned car that finds no free slot is still loaded, but without a composite name of its
    // own.
    if (CarInfo_IsSkinned(mCarType))
    {
        mSkinSlot = TakeSkinSlot();
        if (mSkinSlot != 0)
            mRideInfo->SetCompositeNameHash(mSkinSlot);
    }
    // The stock parts come first so that the customization record can replace them; in the other
    // order they would overwrite its choices.
    mRideInfo->SetStockParts();
    if (customizations != nullptr)
        customizations->WriteRecordIntoRide(mRideInfo);
    // The loader is given the ride here, so the skin name and the parts have to be in place by
    // now.
    SetupLoading(commit);
    return true;
}

void VehicleRenderConn::SetupLoading(bool commit)
{
    if (mRideInfo != nullptr)
    {
        mRideInfo->SetCarLoaderHandle(TheCarLoader.Load(mRideInfo));
        mRideInfo->InstanceIndex = 0;
    }
    if (commit)
        new ECommitRenderAssets();
    mState = S_Loading;
}

// The collider is only detached from the render info. It stays with the connection, and OnLoaded
// hands it to the next render info.
void VehicleRenderConn::Unload()
{
    if (mState == S_None)
        return;
    // The render info reads its ride: it goes first.
    if (mRenderInfo != nullptr)
        mRenderInfo->SetCollider(nullptr);
    delete mRenderInfo;
    mRenderInfo = nullptr;
    // The loader handle is stored in the ride, so the load is released before the ride is deleted.
    if (mRideInfo != nullptr)
        TheCarLoader.Unload(mRideInfo->GetCarLoaderHandle());
    delete mRideInfo;
    mRideInfo = nullptr;
    ReleaseSkinSlot();
    mWorldRef.Unlock();
    mState = S_None;
}

void VehicleRenderConn::UpdateLoading()
{
    // OnLoaded may be overridden to do anything; walk a copy of the list.
    VehicleRenderConn *connections[kMaxConnections];
    const unsigned int count = CopyList(connections);
    // IsListed has to come first, because an earlier OnLoaded may have deleted this connection and
    // the other conditions read its members. The render info is created only after the loader
    // reports the car as loaded.
    for (unsigned int i = 0; i < count; ++i)
        if (VehicleRenderConn *conn = connections[i]; IsListed(conn) && conn->mState == S_Loading && conn->mRideInfo != nullptr &&
            TheCarLoader.IsLoaded(conn->mRideInfo->GetCarLoaderHandle()))
            conn->OnLoaded(new CarRenderInfo(conn->mRideInfo));
}

void VehicleRenderConn::OnLoaded(CarRenderInfo *info)
{
    // S_Loaded allows updates but not drawing; the car appears only after Update has moved it to
    // S_Updated.
    mState = S_Loaded;
    if (info != nullptr)
    {
        if (mWCollider == nullptr)
            mWCollider = WCollider::Create(GetWorldID(), WCollider::kColliderShape_Cylinder, kColliderTypeMask, 0);
        info->SetCollider(mWCollider);
    }
    // A second load result replaces the first rather than leaking it.
    if (mRenderInfo != nullptr && mRenderInfo != info)
        delete mRenderInfo;
    mRenderInfo = info;
    // With a null info the state stays S_Loaded, so CanUpdate is true while there is nothing to
    // draw. FindPart, HidePart and RenderFlares therefore test the pointer themselves.
    if (mRenderInfo == nullptr)
        return;
    mRenderInfo->Init();
    PlaceModel();
}

// Needs a non-null mRenderInfo, which it uses without a test; OnLoaded returns before this call
// when there is none.
void VehicleRenderConn::PlaceModel()
{
    const CarTypeInfo *type = GetCarTypeInfo(mCarType);
    char name[sizeof(type->CarTypeName) + 1] = {};
    if (type != nullptr)
        std::memcpy(name, type->CarTypeName, sizeof(type->CarTypeName));
    const CollisionGeometry::Collection *geometry = type != nullptr ? CollisionGeometry::Lookup(UCrc32(name)) : nullptr;
    if (geometry == nullptr)
    {
        mModelOffset = bVector4(mRenderInfo->ModelOffset.x, mRenderInfo->ModelOffset.y, mRenderInfo->ModelOffset.z, 0.0f);
        return;
    }
    const CollisionGeometry::Bounds *root = geometry->GetRoot();
    // Geometry without a root leaves the offset as it was, which is zero on a first load.
    if (root == nullptr)
        return;
    // The pivot is in millimetres, simulation axes.
    mModelOffset.x = root->fPivot.z * 0.001f;
    // Converts to render axes: x comes from the pivot's z, y from its negated x and z from its y.
    // A pivot of (100, 200, 1500) gives the offset (1.5, -0.1, 0.2) in metres.
    mModelOffset.y = -root->fPivot.x * 0.001f;
    mModelOffset.z = root->fPivot.y * 0.001f;
    mRenderInfo->SetRadius(root->fRadius);
}

void VehicleRenderConn::GetRenderMatrix(bMatrix4 *out)
{
    const bMatrix4 *body = mWorldRef.GetMatrix();
    if (body == nullptr)
    {
        bIdentity(out);
        return;
    }
    *out = *body;
    // The offset is in car axes, so it is turned by the body's first three rows before being
    // subtracted from the position. With an unrotated body at (10, 0, 0) and the offset (1.5,
    // -0.1, 0.2), the model lands at (8.5, 0.1, -0.2). The rotation rows stay the body's.
    const bVector4 &o = mModelOffset;
    for (int i = 0; i < 3; ++i)
        (*out)[3][i] -= o.x * (*body)[0][i] + o.y * (*body)[1][i] + o.z * (*body)[2][i];
}

bool VehicleRenderConn::Update(float)
{
    // Clears the hide flag and enters S_Updated together, since CanRender needs both. While the
    // car is loading nothing changes and the result is false.
    if (CanUpdate())
    {
        mHide = false;
        mState = S_Updated;
    }
    return CanUpdate();
}

void VehicleRenderConn::HandleEvent(EventID id)
{
    // An event that arrives before the load has finished is dropped, not kept for later.
    if (CanUpdate())
        OnEvent(id);
}

VehicleRenderConn *VehicleRenderConn::Find(unsigned int worldID)
{
    // The state is not looked at, so a car that is still loading is found too and the caller has
    // to check GetState before using its render info.
    for (VehicleRenderConn *conn : GetList())
        if (conn->GetWorldID() == worldID)
            return conn;
    return nullptr;
}

void VehicleRenderConn::FetchData(float dt)
{
    // A client may close (and so delete) a connection while answering: walk a copy and skip any
    // that left the list meanwhile.
    VehicleRenderConn *connections[kMaxConnections];
    const unsigned int count = CopyList(connections);
    for (unsigned int i = 0; i < count; ++i)
        if (IsListed(connections[i]))
            connections[i]->OnFetch(dt);
}

void VehicleRenderConn::RenderAll(eView *view, int reflection)
{
    // This walks the live list, not a copy, so an OnRender override must not create or close
    // connections.
    for (VehicleRenderConn *conn : GetList())
        conn->OnRender(view, reflection);
}

unsigned int VehicleRenderConn::FindPart(int id) const
{
    return id >= 0 && mRenderInfo != nullptr ? mRenderInfo->FindCarPart(id) : 0;
}

void VehicleRenderConn::HidePart(int id)
{
    if (id >= 0 && mRenderInfo != nullptr)
        mRenderInfo->HideCarPart(id, true);
}

void VehicleRenderConn::ShowPart(int id)
{
    if (mRenderInfo != nullptr)
        mRenderInfo->HideCarPart(id, false);
}

bool VehicleRenderConn::IsViewAnchor(eView *view) const
{
    return view != nullptr && AnchoredTo(view->GetCameraMover(), GetWorldID());
}

bool VehicleRenderConn::IsViewAnchor() const
{
    return IsViewAnchor(eGetView(EVIEW_PLAYER1)) || IsViewAnchor(eGetView(EVIEW_PLAYER2));
}

bool VehicleRenderConn::ViewDistance(eView *view, float *distance) const
{
    // The view must not be null here; CheckForRain tests it before calling. Distance is written
    // only when the result is true.
    CameraMover *mover = view->GetCameraMover();
    const bVector3 *camera = mover != nullptr ? mover->GetPosition() : nullptr;
    const bMatrix4 *body = mWorldRef.GetMatrix();
    if (camera == nullptr || body == nullptr)
        return false;
    // Exact, so that the rain limits hold at their edges.
    const float dx = body->v3.x - camera->x, dy = body->v3.y - camera->y, dz = body->v3.z - camera->z;
    *distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return true;
}

bool VehicleRenderConn::CheckForRain(eView *view) const
{
    const Rain *rain = view != nullptr ? view->Precipitation : nullptr;
    float distance = 0.0f;
    // ViewDistance comes last, so its work is skipped when there is no rain. Its success also
    // shows that the view has a camera mover, which the anchor test below uses without checking.
    if (rain == nullptr || !(rain->GetRainIntensity() > 0.0f) || !ViewDistance(view, &distance))
        return false;
    if (distance >= kRainFar)
        return false;
    // A car at 9.9 m uses NoRain and one at exactly 10 m uses NoRainAhead, while at 60 m the
    // function has already returned false. The car the camera is anchored to uses NoRain at any
    // distance below 60 m.
    if (distance < kRainNear || view->GetCameraMover()->GetAnchorID() == GetWorldID())
        return rain->NoRain == 0;
    return rain->NoRainAhead == 0;
}

bool VehicleRenderConn::CheckForRain() const
{
    return CheckForRain(eGetView(EVIEW_PLAYER1)) || CheckForRain(eGetView(EVIEW_PLAYER2));
}

void VehicleRenderConn::RefreshRenderInfo()
{
    if (mRenderInfo != nullptr)
        mRenderInfo->Refresh();
}

void VehicleRenderConn::RefreshAllRenderInfo(CarType type)
{
    for (VehicleRenderConn *conn : GetList())
        if ((type == CARTYPE_NONE || conn->mCarType == type) && conn->mState > S_Loading)
            conn->RefreshRenderInfo();
    RefreshAllFrontEndCarRenderInfos(type);
}

// ---- Flares ----

void VehicleRenderConn::RememberMatrix(CarRenderInfo *info, const bMatrix4 &matrix, const bVector3 &position)
{
    // A negative index means nothing is stored yet and the first entry goes to 0. After that the
    // index runs 0, 1, 2 and back to 0, so the newest of three entries is always at matrixIndex.
    int index = info->matrixIndex < 0 ? 0 : info->matrixIndex + 1;
    if (index > 2)
        index = 0;
    info->matrixIndex = index;
    info->LastFewMatrices[index] = matrix;
    info->LastFewPositions[index] = position;
}

void VehicleRenderConn::RenderNosTrail(eView *view, CarRenderInfo *info, int reflection)
{
    const int m = info->matrixIndex;
    for (int k = 3; k >= 1; --k)
    {
        const int i = (m + k + 1) % 3, j = (m + k + 2) % 3;
        const bVector3 &from = info->LastFewPositions[i], &to = info->LastFewPositions[j];
        for (int n = 1; n <= FlareDiv; ++n)
        {
            // Each copy gets its own block of frame memory for its position, and nothing here
            // frees it. When the allocation fails, only this copy is left out.
            bVector3 *p = static_cast<bVector3 *>(eFrameMalloc(sizeof(bVector4)));
            if (p == nullptr)
                continue;
            // With FlareDiv at 8, t runs from 0.125 to 1, so the end position gets a copy and the
            // start does not. With FlareDiv at 0 the loop body never runs, so there is no division
            // by zero.
            const float t = static_cast<float>(n) / static_cast<float>(FlareDiv);
            *p = bVector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
            // Only the position is blended; the orientation for every copy on this stretch is that
            // of the entry it starts from.
            info->RenderFlaresOnCar(view, p, &info->LastFewMatrices[i], kForceHeadlightsOff, reflection,
                                    kFlaresBrakeOnly);
        }
    }
}

void VehicleRenderConn::RenderFlares(eView *view, int reflection, int flareFlags)
{
    for (VehicleRenderConn *conn : GetList())
    {
        CarRenderInfo *info = conn->mRenderInfo;
        if (!conn->CanRender() || info == nullptr)
            continue;
        bMatrix4 matrix;
        conn->GetRenderMatrix(&matrix);
        const bVector3 position(matrix.v3.x, matrix.v3.y, matrix.v3.z);
        CameraMover *mover = view->GetCameraMover();
        // Leaves out the car the camera is anchored to when the mover does not want it drawn.
        // Because this skips the rest of the loop body, the car's matrix is not remembered in this
        // pass either.
        if (mover != nullptr && !mover->RenderCarPOV() && AnchoredTo(mover, conn->GetWorldID()))
            continue;
        info->RenderFlaresOnCar(view, &position, &matrix, 0, reflection, flareFlags);
        // Reflection passes stop here, so they neither advance the ring of remembered matrices nor
        // draw a trail.
        if (reflection != 0)
            continue;
        // Only the two player views add entries, although any view without reflection can draw a
        // trail from the entries they left.
        if (IsPlayerView(view))
            RememberMatrix(info, matrix, position);
        // Nothing remembered yet: a trail would run from the world's origin.
        if (info->matrixIndex >= 0 && info->NOSstate != 0 && Speed(conn->mWorldRef.GetVelocity()) > kNosTrailSpeed)
            RenderNosTrail(view, info, reflection);
    }
}

// The display frame's entries for the world's cars.
void DrawTestCars(eView *view, int reflection)
{
    VehicleRenderConn::RenderAll(view, reflection);
}

void RenderVehicleFlares(eView *view, int reflection, int flareFlags)
{
    VehicleRenderConn::RenderFlares(view, reflection, flareFlags);
}
