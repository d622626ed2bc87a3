#include "cars/heli_render_conn.h"

#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "cars/car_info.h"
#include "render/display_frame.h"
#include "render/eview.h"
#include "render/render_conn.h"

#include <cmath>

namespace
{
// What the distance to the view is before any view of the frame measured it, m.
constexpr float kNoViewDistance = 999999.0f;
// Squared distances at or below this count as the camera standing on the helicopter.
constexpr float kSameSpotSquared = 5e-11f;

const bMatrix4 kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype
    gHeliRenderConn(UCrc32("HeliRenderConn"), &HeliRenderConn::Construct);

// The two player views and the rear-view mirror.
bool IsPlayerOrMirrorView(int id)
{
    return id >= EVIEW_PLAYER1 && id <= EVIEW_PLAYER1_RVM;
}

bool CameraRidesIn(CameraMover *mover, unsigned int worldID)
{
    CameraAnchor *anchor = mover->GetAnchor();
    return !mover->RenderCarPOV() && anchor != nullptr && anchor->GetWorldID() == worldID;
}
} // namespace

Sim::Connection *HeliRenderConn::Construct(const Sim::ConnectionData &data)
{
    if (data.pkt == nullptr || data.pkt->Type() != RenderConn::Pkt_Heli_Open::SType())
        return nullptr;
    const auto &open = *static_cast<const RenderConn::Pkt_Heli_Open *>(data.pkt);
    const CarType type = CarPartDB.GetCarType(open.mModelHash);
    // The type comes from the car type table as loaded: anything outside it names no car.
    if (type < 0 || type >= NUM_CARTYPES || !ListHasRoom())
        return nullptr;
    return new HeliRenderConn(data, type, open);
}

HeliRenderConn::HeliRenderConn(const Sim::ConnectionData &data, CarType type, const RenderConn::Pkt_Heli_Open &open)
    : VehicleRenderConn(data, type)
{
    for (bMatrix4 &m : mMatrices)
        m = kIdentity;
    mGeomMatrix = kIdentity;
    Load(open.mWorldID, CarRenderUsage_AIHeli, !open.mSpoolLoad, nullptr);
}

HeliRenderConn::~HeliRenderConn() {}

void HeliRenderConn::OnFetch(float dt)
{
    RenderConn::Pkt_Heli_Service packet(WasSeen(), mDistanceToView);
    if (Service(&packet))
        Update(packet, dt);
    else
        mHide = true;
}

void HeliRenderConn::Update(const RenderConn::Pkt_Heli_Service &packet, float dt)
{
    if (!CanUpdate() || mRenderInfo == nullptr)
        return;
    mShadowScale = packet.mShadowScale;
    // Without its body (the reference lost its lock) there is no place to draw it: it keeps its
    // last one, and one never placed does not become drawable.
    if (mWorldRef.GetMatrix() == nullptr)
        return;
    VehicleRenderConn::GetRenderMatrix(&mGeomMatrix);
    VehicleRenderConn::Update(dt);
}

void HeliRenderConn::OnRender(eView *view, int reflection)
{
    // First, so that a helicopter that cannot be drawn still counts as rendered in this frame.
    const unsigned int frame = static_cast<unsigned int>(eFrameCounter);
    if (mLastRenderFrame != frame)
    {
        mDistanceToView = kNoViewDistance;
        mLastRenderFrame = frame;
    }
    if (!CanRender())
        return;
    CameraMover *mover = view->GetCameraMover();
    if (mover != nullptr && CameraRidesIn(mover, GetWorldID()))
        return;
    if (mover != nullptr && IsPlayerOrMirrorView(view->ID))
        if (const bVector3 *camera = mover->GetPosition())
        {
            const float dx = mGeomMatrix.v3.x - camera->x, dy = mGeomMatrix.v3.y - camera->y;
            const float dz = mGeomMatrix.v3.z - camera->z;
            const float squared = dx * dx + dy * dy + dz * dz;
            const float d = squared <= kSameSpotSquared ? 0.0f : std::sqrt(squared);
            if (d < mDistanceToView)
                mDistanceToView = d;
        }
    if (mRenderInfo == nullptr || reflection != 0)
        return;
    const bVector3 position(mGeomMatrix.v3.x, mGeomMatrix.v3.y, mGeomMatrix.v3.z);
    bMatrix4 rotation = mGeomMatrix;
    rotation.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    const CARPART_LOD lod = mRenderInfo->GetMinLodLevel();
    const int drawn = mRenderInfo->Render(view, &position, &rotation, mMatrices, mMatrices, mMatrices, 0, 0, 0,
                                          mShadowScale, lod, lod);
    if (drawn != 0 && view->ID <= EVIEW_PLAYER1_RVM)
        mLastVisibleFrame = frame;
}
