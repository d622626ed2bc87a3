#pragma once
// The render connection of a part that broke off a car ("VehicleFragmentConn"): a free world
// model that follows the fragment's body and wears the car's textures. It waits (retrying each
// frame) until the car it broke off has loaded, then resolves its model once: the part's model at
// the car's best level, placed by the inverse of the part's collision bounds. A part slot without a
// model is never drawn. The world model survives frames the simulation does not answer (it is only
// disabled). Live connections are listed in creation order; they come from the small-object
// allocator. Main thread only.
#include "base/bvector.h"
#include "base/string_hash.h"
#include "sim/sim_service.h"
#include "track/world_conn.h"

class WorldModel;
struct eLightMaterial;
struct eReplacementTextureTable;

class VehicleFragmentConn : public Sim::Connection
{
  public:
    // Entries of the car's master replacement table the fragment copies.
    static constexpr int kNumReplacementTextures = 73;
    // The name hash of the car skin's light material, replaced by the car's own.
    static constexpr unsigned int kCarSkinHash = 0xD6D6080A;

    // Null unless the packet is a Pkt_VehicleFragment_Open.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~VehicleFragmentConn() override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    // Update on every fragment connection in list order, after the vehicles' fetch.
    static void FetchData(float dT);
    void Update(float dT);
    void UpdateModel();

    int GetPartSlot() const { return mPartSlot; }
    int GetModelHash() const { return mModelHash; }
    WorldModel *GetModel() const { return mModel; }
    // Placement of the model relative to the body, render axes.
    const bMatrix4 &GetModelOffset() const { return mModelOffset; }
    const eReplacementTextureTable *GetReplacementTextureTable() const { return mReplacementTextureTable; }
    eLightMaterial *GetLightMaterial() const { return mLightMaterial; }

    // Every live fragment connection.
    static WorldConn::ConnList<VehicleFragmentConn> TheVehcileFrags;
    VehicleFragmentConn *mListPrev = nullptr;
    VehicleFragmentConn *mListNext = nullptr;

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    VehicleFragmentConn(const Sim::ConnectionData &data, unsigned int worldID, unsigned int vehicleWorldID,
                        UCrc32 partName, UCrc32 colName);
    // First successful pass: the car's textures, material, part model and offset; false to retry.
    bool Resolve();
    void PlaceModel(const bMatrix4 &matrix);

    WorldConn::Reference mTarget;
    unsigned int mVehicleWorldID;
    int mPartSlot; // CAR_PART_ID; -1: nothing to show
    UCrc32 mColName;
    int mModelHash = 0;
    WorldModel *mModel = nullptr;
    bMatrix4 mModelOffset;
    bMatrix4 mRenderMatrix;
    eReplacementTextureTable *mReplacementTextureTable = nullptr; // owned
    eLightMaterial *mLightMaterial = nullptr;
};
