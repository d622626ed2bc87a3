#pragma once
// Models: an eModel names a solid by hash and binds itself to the solid of that name while one is
// loaded; it waits on UnattachedModelList while none is, and follows its solid when the solid
// unloads, is replaced by a duplicate of the same name or moves in memory. A model may carry a
// replacement-texture table (owned by its user) that swaps some of the solid's textures while
// the model is drawn; tables are registered (182 at most) so that texture unloads and car-pool
// moves can correct their pointers. Models are slots of eModelSlotPool or embedded in other
// objects. Main thread only.
#include "base/bptr32.h"
#include "render/solids.h"

struct TextureInfo;
struct bVector3;
struct bMatrix4;
struct bVector4;

struct eReplacementTextureTable
{
    uint32_t hOldNameHash; // a texture of the solid's table
    uint32_t hNewNameHash; // the replacement; 0 makes the entry inactive
    bPtr32<TextureInfo> pTextureInfo; // kReplacementTextureUnresolved: resolve again by name

    void SetNewNameHash(uint32_t hash)
    {
        hNewNameHash = hash;
        pTextureInfo.SetRaw(0xFFFFFFFFu);
    }
    bool IsUnresolved() const { return pTextureInfo.Raw() == 0xFFFFFFFFu; }
};
static_assert(sizeof(eReplacementTextureTable) == 12, "eReplacementTextureTable keeps its layout");

struct ReplacementTextureTableFixup
{
    eReplacementTextureTable *pReplacementTextureTable; // null: free
    int16_t NumReplacementTextures;
    int16_t RefCount;
};
constexpr int kNumReplacementTextureTableFixups = 182;
extern ReplacementTextureTableFixup ReplacementTextureTableFixups[kNumReplacementTextureTableFixups];
extern int NumReplacementTextureTableFixups;

class SlotPool;
extern SlotPool *eModelSlotPool;

class eModel
{
  public:
    eNode32 Node; // on the solid's ModelList, UnattachedModelList or MovedModelList
    uint32_t NameHash; // 0: not in use
    bPtr32<eSolid> Solid; // during a move: the solid's new address
    bPtr32<eReplacementTextureTable> pReplacementTextureTable;
    int32_t NumReplacementTextures;

    eModel() : Node(), NameHash(0), Solid(), pReplacementTextureTable(), NumReplacementTextures(0) {}
    static void *operator new(size_t size) noexcept; // null when the pool is missing or full
    static void operator delete(void *slot);

    void Init(unsigned int name_hash);
    void UnInit();
    void ReconnectSolid(eSolidListHeader *header);
    void ConnectSolid(eSolid *solid);
    eSolid *GetSolid() const { return Solid; }
    unsigned int GetNameHash() const { return NameHash; }

    bool GetBoundingBox(bVector3 *min, bVector3 *max) const;
    bVector4 *GetPivotPosition() const;
    bMatrix4 *GetPivotMatrix() const;
    void ReplaceLightMaterial(unsigned int hash, eLightMaterial *material);
    ePositionMarker *GetPostionMarker(ePositionMarker *previous);
    ePositionMarker *GetPostionMarker(unsigned int hash);

    // The third argument has no effect.
    void AttachReplacementTextureTable(eReplacementTextureTable *table, int count, int);
    // Around the drawing of one model; slots has one element per table entry.
    void ApplyReplacementTextureTable(TextureInfo ***slots);
    void RestoreReplacementTextureTable(TextureInfo ***slots);

    static eModel *FromNode(eNode32 *node) { return reinterpret_cast<eModel *>(node); }
};
static_assert(sizeof(eModel) == 24, "eModel keeps its layout");

extern eList32 UnattachedModelList;
extern eList32 MovedModelList;

void eInitModels();
// False (reported, nothing registered) when all 182 slots hold other tables.
bool AddReplacementTextureTableFixup(eReplacementTextureTable *table, int count);
void RemoveReplacementTextureTableFixup(eReplacementTextureTable *table);
void eFixupReplacementTextureTables();
void eFixupReplacementTexturesAfterUnloading(TextureInfo *texture);
void NotifySolidLoader(eSolidListHeader *header);
void NotifySolidUnloader(eSolid *solid);
int eSmoothNormals(eModel **models, int count);
