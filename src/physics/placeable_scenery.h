#pragma once
// PlaceableScenery: a breakable prop made by name and placed by game code (road blocks). Placing
// it arms a disabled wake-up trigger where it stands and hands it to a smackable at once, which
// keeps it (it is persistant); picking it up takes it out of the world again. At most 13 live at
// once (a new one is refused once more than 12 exist), and none while the model table (434) is
// full. Placed props are never released off screen. Main thread only.
#include "physics/iplaceable_scenery.h"
#include "physics/scenery_model.h"

class PlaceableScenery : public HeirarchyModel, public IPlaceableScenery
{
  public:
    static constexpr unsigned int kMaxPlaceable = 12;
    static constexpr uint32_t kFallbackRenderMesh = 0x0C7395A8;

    // Null when the model table is full, more than 12 placeable props exist, or the name has no
    // collision collection or root.
    static PlaceableScenery *Construct(const char *name, unsigned int attributeKey);
    ~PlaceableScenery() override;

    static unsigned int GetCount() { return IPlaceableScenery::Count(); }

    // Placed props are never released off screen.
    bool OnRemoveOffScreen(float) override { return false; }
    void ReleaseModel() override { PickUp(); }

    // IPlaceableScenery
    void PickUp() override;
    // With snap the prop stands on the ground under the matrix position (false without ground);
    // true once a smackable has taken it.
    bool Place(const UMath::Matrix4 &matrix, bool snap) override;
    void Destroy() override { Sim::Model::ReleaseModel(); }

  private:
    PlaceableScenery(uint32_t renderMesh, const CollisionGeometry::Bounds *root, const Attrib::Collection *attributes,
                     const ModelHeirarchy *heirarchy);
};
