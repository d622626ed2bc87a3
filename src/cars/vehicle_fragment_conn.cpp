/*
 * Draws a part that has come off a car by steering one world model from the simulation's answers.
 * FetchData walks the linked list and Update offers each client a service packet holding the
 * model's visibility and distance; a positive answer leads to UpdateModel, a negative one disables
 * the model. UpdateModel calls Resolve until a model hash is known, then combines the body's
 * matrix with the stored offset and passes the result to PlaceModel, which creates the model at
 * first and moves it afterwards. Resolve depends on the VehicleRenderConn of the same vehicle,
 * whose render info supplies the textures, the material and the part's hash.
 */
#include "cars/vehicle_fragment_conn.h"

#include "base/bmath.h"
#include "base/fastmem.h"
#include "base/umath.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/vehicle_render_conn.h"
#include "physics/collision_bounds.h"
#include "render/models.h"
#include "render/render_conn.h"
#include "track/space_node.h"
#include "track/world_model.h"

#include <cstring>

namespace
{
UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype
    gVehicleFragmentConn(UCrc32("VehicleFragmentConn"), &VehicleFragmentConn::Construct);

// The inverse of the bounds' placement (orientation and pivot, simulation axes), in render axes.
void OffsetFromBounds(const CollisionGeometry::Bounds &bounds, bMatrix4 *out)
{
    // The orientation is a quaternion with components scaled by 32767: (0, 0, 0, 32767) becomes
    // (0, 0, 0, 1), which gives the identity rotation in the rows below.
    const float x = bounds.fOrientation.x / 32767.0f, y = bounds.fOrientation.y / 32767.0f;
    const float z = bounds.fOrientation.z / 32767.0f, w = bounds.fOrientation.w / 32767.0f;
    UMath::Matrix4 m;
    m.v0 = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0};
    m.v1 = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0};
    m.v2 = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0};
    m.v3 = {bounds.fPivot.x * 0.001f, bounds.fPivot.y * 0.001f, bounds.fPivot.z * 0.001f, 1};
    // The inverse is taken in simulation axes and only the result is converted. An unrotated part
    // with its pivot at (1500, 0, 0) has the translation 1.5 before this call and -1.5 after it.
    OrthoInverse(m);
    bMatrix4 sim;
    memcpy(&sim, &m, sizeof(sim));
    bConvertFromTamsk(*out, sim);
}
} // namespace

WorldConn::ConnList<VehicleFragmentConn> VehicleFragmentConn::TheVehcileFrags;

void *VehicleFragmentConn::operator new(std::size_t size) noexcept
{
    // As this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor, and Construct then returns null.
    return gFastMem.Alloc(static_cast<unsigned int>(size), "VehicleFragmentConn");
}

void VehicleFragmentConn::operator delete(void *conn, std::size_t size)
{
    gFastMem.Free(conn, static_cast<unsigned int>(size), "VehicleFragmentConn");
}

Sim::Connection *VehicleFragmentConn::Construct(const Sim::ConnectionData &data)
{
    // This type check is what makes the static_cast below valid.
    if (data.pkt == nullptr || data.pkt->Type() != RenderConn::Pkt_VehicleFragment_Open::SType())
        return nullptr;
    const auto &open = *static_cast<const RenderConn::Pkt_VehicleFragment_Open *>(data.pkt);
    return new VehicleFragmentConn(data, open.mWorldID, open.mVehicleWorldID, open.mPartName, open.mColName);
}

VehicleFragmentConn::VehicleFragmentConn(const Sim::ConnectionData &data, unsigned int worldID,
                                         unsigned int vehicleWorldID, UCrc32 partName, UCrc32 colName)
    : Sim::Connection(data), mTarget(worldID), mVehicleWorldID(vehicleWorldID),
      mPartSlot(GetCarPartIDFromCrc(partName)), mColName(colName)
{
    TheVehcileFrags.AddTail(this);
    bIdentity(&mModelOffset);
    bIdentity(&mRenderMatrix);
}

VehicleFragmentConn::~VehicleFragmentConn()
{
    TheVehcileFrags.Remove(this);
    mPartSlot = -1;
    // The model's texture fix-up refers to the table: the model goes first.
    delete mModel;
    mModel = nullptr;
    delete[] mReplacementTextureTable;
    mReplacementTextureTable = nullptr;
}

void VehicleFragmentConn::FetchData(float dT)
{
    // A client may close its connection while answering: step on before asking.
    for (VehicleFragmentConn *conn = TheVehcileFrags.mHead; conn != nullptr;)
    {
        VehicleFragmentConn *next = conn->mListNext;
        conn->Update(dT);
        conn = next;
    }
}

void VehicleFragmentConn::Update(float)
{
    // The model must have been seen no earlier than the last frame it was rendered in. A last
    // render frame of 0 is excluded, since 0 >= 0 would otherwise count as in view.
    const bool inView = mModel != nullptr && mModel->GetLastVisibleFrame() >= mModel->GetLastRenderFrame() &&
                        mModel->GetLastRenderFrame() != 0;
    RenderConn::Pkt_VehicleFragment_Service packet(inView, mModel != nullptr ? mModel->DistanceToGameView() : 0.0f);
    if (Service(&packet))
        UpdateModel();
    else if (mModel != nullptr)
        mModel->SetEnabledFlag(false);
}

bool VehicleFragmentConn::Resolve()
{
    VehicleRenderConn *car = VehicleRenderConn::Find(mVehicleWorldID);
    // Returning here leaves mModelHash at 0, so the next UpdateModel tries again. The render info
    // is tested as well because a car can be past S_Loading without one.
    if (car == nullptr || car->GetState() <= VehicleRenderConn::S_Loading || car->GetRenderInfo() == nullptr)
        return false;
    CarRenderInfo *info = car->GetRenderInfo();
    if (mReplacementTextureTable == nullptr)
    {
        // The fragment takes its own copy, so its entries remain when the car's render info is
        // deleted by an unload.
        mReplacementTextureTable = new eReplacementTextureTable[kNumReplacementTextures];
        memcpy(mReplacementTextureTable, info->MasterReplacementTextureTable,
               sizeof(eReplacementTextureTable) * kNumReplacementTextures);
    }
    if (mLightMaterial == nullptr)
        mLightMaterial = info->LightMaterial_CarSkin;
    mModelHash = static_cast<int>(car->FindPart(mPartSlot));
    const CollisionGeometry::Collection *geometry =
        info->pCarTypeInfo != nullptr ? CollisionGeometry::Lookup(UCrc32(info->pCarTypeInfo->CarTypeName)) : nullptr;
    const CollisionGeometry::Bounds *bounds = geometry != nullptr ? geometry->GetBounds(mColName) : nullptr;
    if (bounds != nullptr)
        OffsetFromBounds(*bounds, &mModelOffset);
    // Slot -1 stops UpdateModel at its first test, so a part without a model ends the retries,
    // whereas a car that is still loading does not.
    if (mModelHash == 0)
        mPartSlot = -1;
    return mModelHash != 0;
}

void VehicleFragmentConn::UpdateModel()
{
    if (mPartSlot == -1 || mTarget.GetMatrix() == nullptr || mVehicleWorldID == 0)
        return;
    // Once the hash is set the car is not looked up again, so the fragment keeps following its
    // body after the car's connection has closed.
    if (mModelHash == 0 && !Resolve())
        return;
    mRenderMatrix = *mTarget.GetMatrix();
    bMatrix4 m;
    bMulMatrix(&m, &mRenderMatrix, &mModelOffset);
    PlaceModel(m);
}

void VehicleFragmentConn::PlaceModel(const bMatrix4 &matrix)
{
    if (mModel == nullptr)
    {
        mModel = new WorldModel(static_cast<unsigned int>(mModelHash), &matrix, true);
        mModel->AttachReplacementTextureTable(mReplacementTextureTable, kNumReplacementTextures);
        if (mLightMaterial != nullptr)
            mModel->AttachLightMaterial(kCarSkinHash, mLightMaterial);
        // The constructor was given the matrix, so nothing is left to move on this call.
        return;
    }
    // Undoes the disabling done by Update on a frame without an answer.
    mModel->SetEnabledFlag(true);
    mModel->SetMatrix(&matrix);
}
