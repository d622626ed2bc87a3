#pragma once
// WorldModel: a model placed in the world at run time (race markers and icons, breakable props,
// car fragments, cut-scene objects). It owns its models (a main one and an optional reflection
// one) or draws a node of a model hierarchy, and is placed by its own matrix or by a space node
// it keeps locked. Every world model is on WorldModelList and comes from WorldModelSlotPool (128
// slots, main pool, grown when full); RenderWorldModels draws the list once per view. Main
// thread only.
#include "base/blist.h"
#include "base/bvector.h"

#include <cstddef>
#include <cstdint>

class eModel;
class eView;
class SlotPool;
class SpaceNode;
struct eLightMaterial;
struct eReplacementTextureTable;
struct ModelHeirarchy;
namespace UMath
{
struct Matrix4;
}

class WorldModel : public bTNode<WorldModel>
{
  public:
    // The starting value of DistanceToGameView in every frame the model is drawn.
    static constexpr float kNoGameViewDistance = 999999.0f;
    static constexpr uint32_t kFirst24Children = 0xFFFFFF;

    // A model of the solid named nameHash at matrix (null: the identity); addLighting lights it
    // with a dynamic light context.
    WorldModel(unsigned int nameHash, const bMatrix4 *matrix, bool addLighting);
    // Follows node (locked while the model lives; may be null): entry 0 of nameHashes names the
    // model, entry 3 (when not 0) the reflection model.
    WorldModel(SpaceNode *node, const unsigned int *nameHashes, bool addLighting);
    // Draws heirarchy from node index; owns no model. An index past the nodes draws nothing.
    WorldModel(const ModelHeirarchy *heirarchy, unsigned int index, bool addLighting);
    ~WorldModel();
    WorldModel(const WorldModel &) = delete;
    WorldModel &operator=(const WorldModel &) = delete;

    // From WorldModelSlotPool (made on first use when InitWorldModels has not run).
    static void *operator new(std::size_t size);
    static void operator delete(void *model);

    // The own model, else the hierarchy's start node's, else null.
    eModel *GetModel() const;
    void AttachReplacementTextureTable(eReplacementTextureTable *table, int count);
    // The box of GetModel(), or a zero box.
    void GetLocalBoundingBox(bVector3 *min, bVector3 *max) const;

    // The matrix goes into the space node (marked dirty) when there is one.
    void SetMatrix(const bMatrix4 *matrix);
    // The space node's local matrix, else the own one.
    const bMatrix4 *GetMatrix() const;
    const bVector4 *GetPosition() const { return &GetMatrix()->v3; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabledFlag(bool on) { mEnabled = on; }
    void SetAddLighting(bool on) { mAddLighting = on; }
    void SetDamageLevel(uint8_t level) { mDamageLevel = level; }
    bool CanRenderInSplitScreen() const { return mRenderInSplitScreen; }
    void SetRenderInSplitScreenFlag(bool on) { mRenderInSplitScreen = on; }
    bool InvisibleInside() const { return mInvisibleInside; }
    void SetInvisibleInside(bool on) { mInvisibleInside = on; }
    void SetCastShadow(bool on) { mCastsShadow = on ? 1 : 0; }
    bool CastsShadow() const { return mCastsShadow != 0; }
    eModel *GetReflectionModel() const { return pReflectionModel; }
    unsigned int GetLastVisibleFrame() const { return mLastVisibleFrame; }
    unsigned int GetLastRenderFrame() const { return mLastRenderFrame; }
    void SetChildVisibility(uint32_t bits) { mChildVisibility = bits; }
    uint32_t GetChildVisibility() const { return mChildVisibility; }
    const ModelHeirarchy *GetHeirarchy() const { return mHeirarchy; }
    unsigned int GetHeirarchyIndex() const { return mHeirarchyIndex; }
    SpaceNode *GetSpaceNode() const { return pSpaceNode; }
    void AttachLightMaterial(unsigned int skinHash, eLightMaterial *material)
    {
        mLightMaterialSkinHash = skinHash;
        mLightMaterial = material;
    }
    float DistanceToGameView() const { return mDistanceToGameView; }

    // The names the gameplay icons use: the icon's shown state is the enabled switch, its light
    // switch the dynamic lighting, its name the model's solid name.
    void SetMatrix(const bMatrix4 &matrix) { SetMatrix(&matrix); }
    void SetMatrix(const UMath::Matrix4 &matrix);
    void SetVisibleFlag(bool on) { mEnabled = on; }
    bool IsVisible() const { return mEnabled; }
    void SetLightingFlag(bool on) { mAddLighting = on; }
    bool IsLit() const { return mAddLighting; }
    unsigned int GetNameHash() const;

    // flags: the view's render flags (0x800 reflection pass, 0x200000 shadow pass, 0x2000 in the
    // shadow pass: solids without bones).
    void Render(eView *view, int flags);

  private:
    void Construct(bool addLighting);
    void RenderNode(const ModelHeirarchy *heirarchy, unsigned int index, eView *view, int flags,
                    bMatrix4 *blending, bMatrix4 *world);
    void RenderModel(eModel *model, eView *view, int flags, bMatrix4 *blending, bMatrix4 *world);
    bool PassesShadowTest(const eModel *model, int flags) const;

    eModel *pModel = nullptr;
    eModel *pReflectionModel = nullptr;
    const ModelHeirarchy *mHeirarchy = nullptr;
    unsigned int mHeirarchyIndex = 0;
    uint32_t mChildVisibility = kFirst24Children;
    unsigned int mLastVisibleFrame = 0;
    unsigned int mLastRenderFrame = 0;
    float mDistanceToGameView = kNoGameViewDistance;
    bool mEnabled = true;
    bool mRenderInSplitScreen = true;
    bool mInvisibleInside = false;
    bool mAddLighting = false;
    uint8_t mDamageLevel = 0;
    uint8_t mCastsShadow = 1;
    SpaceNode *pSpaceNode = nullptr;
    bMatrix4 mMatrix;
    eLightMaterial *mLightMaterial = nullptr;
    unsigned int mLightMaterialSkinHash = 0;
};

extern bTList<WorldModel> WorldModelList;
extern SlotPool *WorldModelSlotPool;

void InitWorldModels();
// Destroys every world model and the pool.
void CloseWorldModels();
// Every enabled world model into the view (flags as WorldModel::Render), then the cut-scene's
// effects.
void RenderWorldModels(eView *view, int flags);
