#pragma once
// PlaceableScenery: a breakable prop made by name and placed by game code (road blocks). Placing
// it arms a disabled wake-up trigger where it stands and hands it to a smackable at once; picking
// it up takes it out of the world again. At most 13 live at once (a new one is refused once more
// than 12 exist), and none while the model table (434) is full. Main thread only.
// TODO: the scenery-models work makes this the HeirarchyModel it is (drawing, sequencer, child
// models, its own model handle) and Place creates the "Smackable" simable from SmackableParams
// {matrix, virgin, this model, full physics}; until then no smackable is made, so Place answers
// false after the snap and the trigger, and leaves the prop picked up.
#include "base/umath.h"

#include <cstdint>

class SmackableTrigger;
struct ModelHeirarchy;
namespace CollisionGeometry
{
struct Bounds;
}

class PlaceableScenery
{
  public:
    static constexpr int kMaxPlaceable = 12;
    static constexpr uint32_t kFallbackRenderMesh = 0x0C7395A8;

    // Null when the model table is full, more than 12 placeable props exist, or the name has no
    // collision collection or root.
    static PlaceableScenery *Construct(const char *name, unsigned int attributeKey);
    ~PlaceableScenery();
    PlaceableScenery(const PlaceableScenery &) = delete;
    PlaceableScenery &operator=(const PlaceableScenery &) = delete;

    static int GetCount() { return mCount; }

    void PickUp();
    // With snap the prop stands on the ground under the matrix position (false without ground).
    bool Place(const UMath::Matrix4 &matrix, bool snap);
    void Destroy() { delete this; }

    const SmackableTrigger *GetTrigger() const { return mTrigger; }
    uint32_t GetRenderMesh() const { return mRenderMesh; }

  private:
    PlaceableScenery(uint32_t renderMesh, const CollisionGeometry::Bounds *root, const ModelHeirarchy *heirarchy);
    void PlaceTrigger(const UMath::Matrix4 &matrix, bool enable);

    uint32_t mRenderMesh;
    const CollisionGeometry::Bounds *mGeoms;
    const ModelHeirarchy *mHeirarchy;
    SmackableTrigger *mTrigger = nullptr;

    static int mCount;
};
