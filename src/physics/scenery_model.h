#pragma once
// SceneryModel: the simulation side of a breakable prop standing in the scenery, made by its
// section's spawner (at most 256 at once). It owns the hiding of the prop's static scenery
// instance while it lives: a broken prop starts hidden, and destroying the model shows the
// instance again and makes the spawner forget it. Its system is the simulation sub-system
// "SceneryModel", started and stopped with each simulation. Main thread only.
// A resting model arms a virgin wake-up trigger around the prop; its parts are the children of
// its node in the render hierarchy, each of node index 0-31 with a visibility bit.
// TODO: the scenery-models work completes this (the Sim::Model it is, drawing and the smackable
// take-over); until then a model keeps its spawner, its bounds, its trigger, its part visibility
// and the instance's visibility.
#include "ai/ai_avoidable.h"
#include "base/bptr32.h"
#include "base/string_hash.h"
#include "base/umath.h"

#include <cstdint>

struct SmokeableSpawner;
class SmackableTrigger;
struct HMODEL__;

// The render hierarchy of a scenery object, held by the scenery data: this header, then
// mNumNodes nodes; a node's children are consecutive from mChildIndex.
struct ModelHeirarchy
{
    struct Node
    {
        uint32_t mNodeName;  // UCrc32 of the part name
        uint32_t mModelHash; // the part's render mesh
        bPtr32<void> mModel; // the node's render model
        uint8_t mFlags;
        uint8_t mParent;
        uint8_t mNumChildren;
        uint8_t mChildIndex;
    };

    const Node *GetNodes() const { return reinterpret_cast<const Node *>(this + 1); }
    // The node index of node's child named name, or -1; children listed past the last node are
    // not followed.
    int FindChild(unsigned int node, uint32_t name) const;
    // A part's visibility bit: nodes 0-31 own one, any other node none (0).
    static uint32_t PartBit(int node) { return node >= 0 && node < 32 ? 1u << node : 0u; }

    uint32_t mNameHash;
    uint8_t mNumNodes;
    uint8_t mFlags;
    uint16_t pad;
};
static_assert(sizeof(ModelHeirarchy) == 8, "ModelHeirarchy header is 8 bytes");
static_assert(sizeof(ModelHeirarchy::Node) == 16, "ModelHeirarchy node is 16 bytes");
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

    // Fires the wake-up trigger (as if touched) and disables it; nothing without one.
    void WakeUp();
    // The smackable let go of the prop where it lies: the trigger is disabled and the instance
    // stays hidden until the scene is restored.
    void ReleaseModel();
    const SmackableTrigger *GetTrigger() const { return mTrigger; }

    // The node index of the child of this model's node named name, or -1.
    int FindHeirarchyChild(const UCrc32 &name) const;
    void HidePart(const UCrc32 &name);
    void ShowPart(const UCrc32 &name);
    bool IsPartVisible(const UCrc32 &name) const;
    uint32_t GetChildVisibility() const { return mChildVisibility; }

    // The obstacle cars steer round: the armed trigger's circle in the XZ plane (none when its
    // radius is 0).
    // TODO: the scenery-models work answers a simulated prop's rigid body here.
    bool OnUpdateAvoidable(UMath::Vector3 &position, float &radius) const;
    SmokeableSpawner *GetSpawner() const { return mSpawner; }

  private:
    SceneryModel(SmokeableSpawner *spawner, const CollisionGeometry::Bounds *root, bool hidden);
    void SetTrigger(const UMath::Matrix4 &matrix, bool virgin);
    void RemoveTrigger();
    // The visibility bit of a child part, or 0 for a node with none (index 32 or more).
    uint32_t PartBit(const UCrc32 &name) const;

    bool mInstanceVisible = true;
    SmokeableSpawner *mSpawner;
    const CollisionGeometry::Bounds *mGeoms;
    const ModelHeirarchy *mHeirarchy = nullptr;
    SmackableTrigger *mTrigger = nullptr;
    UMath::Vector4 mTriggerAvoid = {}; // trigger centre; w: radius in the XZ plane (m)
    uint16_t mHeirarchyNode = 0;
    uint32_t mChildVisibility = 0xFFFFFFFFu; // bit i: node i shown
    HMODEL__ *mHandle = nullptr;             // TODO: the model's own handle once it is a Sim::Model

    static int mSceneryCount;
};

// The AI's avoidance entry of a prop; it answers with its model's obstacle.
class SmackableAvoidable : public AIAvoidable
{
  public:
    explicit SmackableAvoidable(const SceneryModel *model) : AIAvoidable(nullptr), mModel(model) {}
    bool OnUpdateAvoidable(UMath::Vector3 &position, float &radius) override
    {
        return mModel->OnUpdateAvoidable(position, radius);
    }

  private:
    const SceneryModel *mModel;
};
