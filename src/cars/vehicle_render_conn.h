#pragma once
// VehicleRenderConn: the common base of the car and helicopter render connections. It ties one
// simulated vehicle (its world id) to one drawable car: builds and owns the ride, has the car
// loader fetch the car, owns the CarRenderInfo once the load is done, owns the vehicle's render
// collider and its composited skin slot, and places the model on the vehicle's body. Every live
// connection is listed in creation order, with room for 10: a derived class's Construct asks
// ListHasRoom first, so an eleventh is refused (and reported) rather than left unlisted. The
// frame fetch, the drawing, the flare pass and the gameplay events reach the connections through
// that list. Connections come from the small-object allocator. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/blist.h"
#include "base/bvector.h"
#include "base/utl_listable.h"
#include "cars/car_part_names.h"
#include "cars/car_render_info.h"
#include "cars/ride_info.h"
#include "sim/sim_service.h"
#include "track/world_conn.h"

#include <cstddef>
#include <cstdint>

class EmitterGroup;
class WCollider;
class eView;
struct FECustomizationRecord;

// Skin slots 5 to 12 (precomposited vinyls) instead of 1 to 4 for skinned cars; 0 by default.
extern int UsePrecompositeVinyls;
// Copies of the brake lights drawn between two remembered positions in a nitrous light trail.
extern int FlareDiv;

class VehicleRenderConn : public Sim::Connection, public UTL::Collections::Listable<VehicleRenderConn, 10>
{
  public:
    static constexpr unsigned int kMaxConnections = 10;
    static constexpr int kNumSkinSlots = 12;

    enum eState : int
    {
        S_None = 0,    // nothing loaded
        S_Loading = 1, // waiting for the car loader
        S_Loaded = 2,  // render info exists
        S_Updated = 3, // updated at least once since the last hide
    };

    enum EventID : int
    {
        E_MISS_SHIFT = 0,
        E_PERFECT_SHIFT = 1,
        E_PERFECT_LAUNCH = 2,
        E_UPSHIFT = 3,
        E_DOWNSHIFT = 4,
    };

    // A particle effect placed on the car (exhaust, engine): a one-shot burst (Fire) or a
    // continuous group kept alive by Update and paused by Stop. Owns its group; the emitter system
    // may delete the group first, which the deletion callback reports. From the small-object
    // allocator.
    class Effect : public bTNode<Effect>
    {
      public:
        // local: the effect's placement in car space; null for identity.
        explicit Effect(const bMatrix4 *local);
        ~Effect();
        Effect(const Effect &) = delete;
        Effect &operator=(const Effect &) = delete;

        static void *operator new(std::size_t size) noexcept;
        static void operator delete(void *effect, std::size_t size);

        // A one-shot burst of the "emittergroup" collection key; the effect keeps nothing of it.
        // world: the car's world matrix (null: car space is world space); inheritVelocity in m/s.
        void Fire(const bMatrix4 *world, unsigned int key, float intensity, const bVector3 *inheritVelocity = nullptr);
        // The continuous effect of key, dt s; key 0 releases the running group. A key whose
        // collection is missing is not tried again until the key changes.
        void Update(const bMatrix4 *world, unsigned int key, float dt, float intensity,
                    const bVector3 *inheritVelocity = nullptr);
        void Stop();

        const bMatrix4 &GetLocalMatrix() const { return mLocalMatrix; }
        EmitterGroup *GetEmitterGroup() const { return mEmitterGroup; }
        unsigned int GetKey() const { return mKey; }

      private:
        static void HandleEmitterGroupDelete(void *effect, EmitterGroup *group);
        void Release();
        void Place(EmitterGroup *group, const bMatrix4 *world, const bVector3 *inheritVelocity) const;

        bMatrix4 mLocalMatrix;
        EmitterGroup *mEmitterGroup = nullptr;
        unsigned int mKey = 0; // the collection mEmitterGroup was made from; 0: none
    };

    using UTL::Collections::Listable<VehicleRenderConn, 10>::Count;

    VehicleRenderConn(const Sim::ConnectionData &data, CarType type);
    ~VehicleRenderConn() override;

    // Null (nothing constructed) when the small-object allocator has no room.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    // False, reported, when the list of connections is full: the caller must not construct.
    static bool ListHasRoom();

    // Starts loading the car for the body of worldID; false (nothing changed) when render info
    // already exists or the car type is CARTYPE_NONE. commit: start the car loader at once.
    bool Load(unsigned int worldID, CarRenderUsage usage, bool commit, const FECustomizationRecord *customizations);
    void SetupLoading(bool commit);
    // Back to S_None from any state: the car's load, ride, skin slot, body lock and render info go.
    void Unload();
    // Every frame: hands finished car loads to their connections.
    static void UpdateLoading();

    bool CanUpdate() const { return mState > S_Loading; }
    // Makes an updatable car drawable again; returns CanUpdate().
    bool Update(float dt);
    bool CanRender() const { return !mHide && mState == S_Updated; }
    void HandleEvent(EventID id);

    // The first listed connection of the world id, or null.
    static VehicleRenderConn *Find(unsigned int worldID);
    // OnFetch on every listed connection, dt s, in list order.
    static void FetchData(float dt);
    static void RenderAll(eView *view, int reflection);
    // The flare pass of every drawable vehicle, with the nitrous light trails.
    static void RenderFlares(eView *view, int reflection, int flareFlags);

    // The model name hash of the part id at the car's best level; 0 for a negative id, an empty
    // slot or no render info.
    unsigned int FindPart(int id) const;
    void HidePart(int id);
    void ShowPart(int id);

    bool IsViewAnchor(eView *view) const;
    // Player view 1 or 2 follows this car.
    bool IsViewAnchor() const;
    // Rain falls on the car as the view's camera sees it.
    bool CheckForRain(eView *view) const;
    bool CheckForRain() const;

    void RefreshRenderInfo();
    // Every loaded connection of the type, or of every type for CARTYPE_NONE, after its car data
    // moved or was unloaded, then the front-end cars; a car still loading has no render data to fix.
    static void RefreshAllRenderInfo(CarType type);

    // Bit slot-1 of mOpenSkinSlots; 0 for slots outside 1 to 32 (slot 0 is none).
    static unsigned int SkinSlotToMask(int slot);

    CarType GetCarType() const { return mCarType; }
    unsigned int GetWorldID() const { return mWorldRef.GetWorldID(); }
    eState GetState() const { return mState; }
    CarRenderInfo *GetRenderInfo() const { return mRenderInfo; }
    RideInfo *GetRideInfo() const { return mRideInfo; }
    WCollider *GetCollider() const { return mWCollider; }
    int GetSkinSlot() const { return mSkinSlot; }
    bool IsHidden() const { return mHide; }
    const bVector4 &GetModelOffset() const { return mModelOffset; }
    const WorldConn::Reference &GetWorldRef() const { return mWorldRef; }
    const Attrib::Gen::ecar &GetAttributes() const { return mAttributes; }

    // Bit s-1 set while skin slot s (1 to 12) is free.
    static uint32_t mOpenSkinSlots;

    // Virtual slots after OnClose and OnStatusCheck: OnRender, OnFetch, OnLoaded,
    // GetRenderMatrix, OnEvent.
    virtual void OnRender(eView *view, int reflection) = 0;
    // dt s of simulated time.
    virtual void OnFetch(float dt) = 0;
    // The car loader is done: takes the render info (owned from here on; may be null).
    virtual void OnLoaded(CarRenderInfo *info);
    // The body matrix with the model offset applied, render axes; identity without a body.
    virtual void GetRenderMatrix(bMatrix4 *out);

  protected:
    void OnClose() override { delete this; }
    // CONNSTATUS_READY once the car's render assets are ready.
    Sim::ConnStatus OnStatusCheck() override;
    virtual void OnEvent(EventID) {}

    // The listed connections in order, for walks whose calls may change the list.
    static unsigned int CopyList(VehicleRenderConn *(&out)[kMaxConnections]);
    static bool IsListed(const VehicleRenderConn *conn);
    // The distance, m, from the view's camera to the body; false without either.
    bool ViewDistance(eView *view, float *distance) const;
    // The lowest free skin slot of the range the setting picks, taken; 0 when none is free.
    static int TakeSkinSlot();
    void ReleaseSkinSlot();
    // The collision geometry's root, else the render info's own offset.
    void PlaceModel();
    // One ring entry of the car's last render matrices and positions.
    static void RememberMatrix(CarRenderInfo *info, const bMatrix4 &matrix, const bVector3 &position);
    // The brake lights copied along the remembered positions.
    static void RenderNosTrail(eView *view, CarRenderInfo *info, int reflection);

    Attrib::Gen::ecar mAttributes;
    eState mState = S_None;
    const CarType mCarType;
    WorldConn::Reference mWorldRef;
    RideInfo *mRideInfo = nullptr;       // owned
    CarRenderInfo *mRenderInfo = nullptr; // owned
    bVector4 mModelOffset = {};           // m, the model's origin from the body's, car axes; w 0
    bool mHide = false;                   // not drawn until the next update
    WCollider *mWCollider = nullptr;      // owned; made on the first load
    int mSkinSlot = 0;                    // 0: none
};
