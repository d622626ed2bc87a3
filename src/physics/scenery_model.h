#pragma once
// SceneryModel: the simulation side of a breakable prop standing in the scenery, made by its
// section's spawner (at most 256 at once). It owns the hiding of the prop's static scenery
// instance while it lives: a broken prop starts hidden, and destroying the model shows the
// instance again and makes the spawner forget it. Its system is the simulation sub-system
// "SceneryModel", started and stopped with each simulation. Main thread only.
// TODO: the scenery-models work completes this (the Sim::Model it is, with its wake-up trigger,
// its hierarchy model, drawing and the smackable take-over); until then a model keeps only its
// spawner, its bounds and the instance's visibility.
#include "base/umath.h"

struct SmokeableSpawner;
namespace Attrib
{
class Collection;
}
namespace CollisionGeometry
{
struct Bounds;
}

class SceneryModel
{
  public:
    static constexpr int kMaxSceneryModels = 256;

    // Null when 256 models exist, or without attributes, collision root or root size.
    static SceneryModel *Construct(SmokeableSpawner *spawner, const Attrib::Collection *attributes, bool hidden);
    ~SceneryModel();
    SceneryModel(const SceneryModel &) = delete;
    SceneryModel &operator=(const SceneryModel &) = delete;

    static void InitSystem();
    static void RestoreSystem();
    static int GetSceneryCount() { return mSceneryCount; }

    // The spawner's record moved with its chunk.
    void OnMoved(SmokeableSpawner *spawner) { mSpawner = spawner; }
    void InitScene();
    void RestoreScene() { InitScene(); }
    void ShowInstance(bool visible);
    void StartOverride() { ShowInstance(false); }
    void EndOverride() { ShowInstance(true); }
    // Rotation from the spawner's quaternion, translation the rotated pivot plus its position.
    bool GetSceneryTransform(UMath::Matrix4 &transform) const;
    bool IsExcluded(unsigned int flags) const;
    int GetSpawnerID() const;
    bool IsInstanceVisible() const { return mInstanceVisible; }
    SmokeableSpawner *GetSpawner() const { return mSpawner; }

  private:
    SceneryModel(SmokeableSpawner *spawner, const CollisionGeometry::Bounds *root, bool hidden);

    bool mInstanceVisible = true;
    SmokeableSpawner *mSpawner;
    const CollisionGeometry::Bounds *mGeoms;

    static int mSceneryCount;
};
