#pragma once
// The models of breakable props. HeirarchyModel is the model of a prop or of one of its breakable
// parts: it owns the prop's wake-up trigger, the visibility bits of its parts (node indexes
// 0-31), its AI avoidance entry and its camera avoidance, spawns part models from the render
// hierarchy (none once 434 models exist) and, while drawn, releases itself after KILL_OFF_SCREEN
// seconds out of view. SceneryModel is the prop a section's spawner makes (at most 256 at once):
// while it rests its static scenery instance is shown and a virgin trigger is armed; destroying it
// shows the instance again and makes the spawner forget it. PlaceableScenery is a prop made by
// name and placed by game code (a new one is refused once more than 12 exist): placing it hands
// it to a smackable at once. Models are released through Sim::Model (collected at the next step);
// a spawner's model may also be deleted directly when its section unloads. Main thread only.
#include "ai/ai_avoidable.h"
#include "attrib/attrib_classes.h"
#include "base/bptr32.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "physics/ibody.h"
#include "physics/iscenery_model.h"
#include "physics/itriggerable_model.h"
#include "sim/sim_model.h"

#include <cstddef>
#include <cstdint>

class eModel;
class SmackableAvoidable;
class SmackableTrigger;
struct SmokeableSpawner;

// The render hierarchy of a scenery object, held by the scenery data: this header, then
// mNumNodes nodes; a node's children are consecutive from mChildIndex.
struct ModelHeirarchy
{
    struct Node
    {
        uint32_t mNodeName;    // UCrc32 of the part name
        uint32_t mModelHash;   // the part's render mesh
        bPtr32<eModel> mModel; // the node's render model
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

class HeirarchyModel : public Sim::Model, public IBody, public ITriggerableModel, public Attrib::Gen::smackable
{
  public:
    // bit 0 of mFlags
    static constexpr uint16_t kFlag_CameraAvoidable = 1;

    // With draw the render service is opened at once.
    HeirarchyModel(uint32_t renderMesh, const CollisionGeometry::Bounds *geoms, UCrc32 nodeName, HeirarchyModel *parent,
                   const Attrib::Collection *attributes, const ModelHeirarchy *heirarchy, unsigned int node, bool draw);
    ~HeirarchyModel() override;

    // Models come from the game pools, not from the attribute allocator of the attribute base.
    static void *operator new(std::size_t size);
    static void operator delete(void *model, std::size_t size);

    // Arms the trigger at the matrix (made on first use, moved and enabled after).
    void SetTrigger(const UMath::Matrix4 &matrix, bool virgin);
    void DisableTrigger();
    void RemoveTrigger();
    // On only with CAMERA_AVOIDABLE; nothing when already in that state.
    void SetCameraAvoidable(bool on);
    // The node index of the child of this model's node named name, or -1.
    int FindHeirarchyChild(const UCrc32 &name) const;
    // The obstacle cars steer round: the armed trigger's circle in the XZ plane (none when its
    // radius is 0), else the simulated body.
    virtual bool OnUpdateAvoidable(UMath::Vector3 &position, float &radius);
    // True once the drawn model has been out of view for KILL_OFF_SCREEN seconds.
    virtual bool OnRemoveOffScreen(float dT);

    // ITriggerableModel: a non-virgin trigger, left disabled unless enable.
    void PlaceTrigger(const UMath::Matrix4 &matrix, bool enable) override;

    // IModel and IBody
    void OnProcessFrame(float dT) override;
    unsigned int GetWorldID() const override { return Sim::Model::GetWorldID(); }
    void GetLinearVelocity(UMath::Vector3 &velocity) const override;
    void GetAngularVelocity(UMath::Vector3 &velocity) const override;
    // The simable's transform, else the trigger's object matrix, else identity.
    void GetTransform(UMath::Matrix4 &transform) const override;
    const Attrib::Instance &GetAttributes() const override { return *this; }
    // The root bounds' half-dimensions (m).
    void GetDimension(UMath::Vector3 &dimension) const override;
    IModel *SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName) override;
    void HidePart(const UCrc32 &name) override;
    void ShowPart(const UCrc32 &name) override;
    bool IsPartVisible(const UCrc32 &name) const override;

    const SmackableTrigger *GetTrigger() const { return mTrigger; }
    const SmackableAvoidable *GetAvoidable() const { return mAvoidable; }
    uint32_t GetRenderMesh() const { return mRenderMesh; }
    uint32_t GetChildVisibility() const { return mChildVisibility; }
    float GetOffScreenTimer() const { return mOffScreenTimer; } // s
    bool IsCameraAvoidable() const { return (mFlags & kFlag_CameraAvoidable) != 0; }
    unsigned int GetHeirarchyNode() const { return mHeirarchyNode; }

  protected:
    void OnBeginSimulation() override;
    void OnEndSimulation() override;
    void OnBeginDraw() override;
    // Takes in-view and distance from a Pkt_Smackable_Service and gives it the part visibility.
    bool OnDraw(Sim::Packet *packet) override;
    void OnEndDraw() override;
    // Opens the render service with this model's open packet (nothing when one is open).
    void Draw();
    void StartAttributeSequencer();
    // Fires the spawn event as if a body touched the trigger, and disables it.
    void FireTrigger();

  private:
    // The visibility bit of a child part, or 0 for a node with none (index 32 or more).
    uint32_t PartBit(const UCrc32 &name) const;

    UMath::Vector4 mTriggerAvoid; // trigger centre; w: radius in the XZ plane (m)
    const ModelHeirarchy *mHeirarchy;
    uint32_t mRenderMesh;
    SmackableTrigger *mTrigger;
    float mOffScreenTimer; // s left before an unseen prop is released; 0 = off
    uint16_t mHeirarchyNode;
    uint16_t mFlags;
    uint32_t mChildVisibility; // bit i: node i shown
    SmackableAvoidable *mAvoidable;
};

class SceneryModel : public HeirarchyModel, public ISceneryModel
{
  public:
    static constexpr int kMaxSceneryModels = 256;

    // Null when 256 models exist, or without attributes, collision root or root size.
    static SceneryModel *Construct(SmokeableSpawner *spawner, const Attrib::Collection *attributes, bool hidden);
    ~SceneryModel() override;

    static void InitSystem();
    static void RestoreSystem();
    static int GetSceneryCount() { return mSceneryCount; }

    // The spawner's record moved with its chunk.
    void OnMoved(SmokeableSpawner *spawner) { mSpawner = spawner; }
    // The resting state: the instance shown, a virgin trigger armed, the sequencer per attributes.
    void InitScene();
    void ShowInstance(bool visible);
    void StartOverride() { ShowInstance(false); }
    void EndOverride() { ShowInstance(true); }
    bool IsInstanceVisible() const { return mInstanceVisible; }
    SmokeableSpawner *GetSpawner() const { return mSpawner; }

    // ISceneryModel
    // Rotation from the spawner's quaternion, translation the rotated pivot plus its position.
    bool GetSceneryTransform(UMath::Matrix4 &transform) const override;
    void RestoreScene() override { InitScene(); }
    int GetSpawnerID() const override;
    // Fires the wake-up trigger (as if touched) and disables it; only for a model that is neither
    // drawn nor simulated.
    void WakeUp() override;
    bool IsExcluded(unsigned int flags) const override;

    // IModel
    bool IsHidden() const override;
    void HideModel() override;
    // The scenery transform while the static instance shows, else the model's.
    void GetTransform(UMath::Matrix4 &transform) const override;
    // The smackable let go of the prop where it lies: the trigger is disabled and the instance
    // stays hidden until the scene is restored.
    void ReleaseModel() override;

  protected:
    void OnBeginDraw() override;

  private:
    SceneryModel(SmokeableSpawner *spawner, const CollisionGeometry::Bounds *root, const Attrib::Collection *attributes,
                 bool hidden);

    bool mInstanceVisible;
    SmokeableSpawner *mSpawner;

    static int mSceneryCount;
};

// The AI's avoidance entry of a prop; it answers with its model's obstacle and follows the
// model's body or, while simulated, its simable.
class SmackableAvoidable : public AIAvoidable
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *avoidable, std::size_t size);

    explicit SmackableAvoidable(HeirarchyModel *model) : AIAvoidable(static_cast<IBody *>(model)), mModel(model) {}
    bool OnUpdateAvoidable(UMath::Vector3 &position, float &radius) override
    {
        return mModel->OnUpdateAvoidable(position, radius);
    }

  private:
    HeirarchyModel *mModel;
};
