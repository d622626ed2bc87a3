#pragma once
// Mesh submission by texture bucket. Model drawing queues each run of a solid's strip entries that
// share a polygon group as a mesh render record (eDataRender) in the bucket of its texture; the
// buckets hang in 16 lists by the texture's rendering order, the alpha-sorted ones after all
// others. eFlushTextureBucketList draws every bucket in list order, binding its texture once and
// drawing its records in submission order, and frees them. Buckets and records are slots of two
// pools (512 and 2048 slots, not zero-filled) that grow when exhausted, so no mesh is dropped.
// Records point at loaded solids and per-frame data: everything queued must be flushed within the
// frame it was submitted in. Main thread only.
#include "base/blist.h"

#include <cstdint>

struct TextureInfo;
struct eStripEntry;
struct eSolid;
struct eLightContext;
struct eLightMaterial;
struct bMatrix4;
class eView;
class SlotPool;

// Strip entry flags read by the mesh drawing.
enum eStripEntryFlags
{
    ESTRIP_WORLD_REFLECTION = 0x40,
    ESTRIP_CAR_LIGHTING = 0x80,
    ESTRIP_ENVIRONMENT_MAP = 0x100,
    ESTRIP_DO_NOT_DRAW = 0x400,
    ESTRIP_SKINNED = 0x4000,
    ESTRIP_DYNAMIC_COLOURS = 0x4180, // selects the record's colour tables
};

// Render flags of a mesh (the model's flags, passed on).
enum eMeshRenderFlags
{
    EMESH_NO_ENVIRONMENT_MAP = 1,
    EMESH_VISIBLE = 4, // the model drawing skips its box test
    EMESH_SKIP = 0x20,
    EMESH_SKY_LAYER = 0x20000,
};

// The parts of a mesh's drawing computed per frame by the model drawing.
struct eDataRenderDynamic
{
    uint32_t *colourtable0; // RGBA8 colours by colour index, big-endian bytes
    uint32_t *colourtable1;
    float (*trm)[4]; // 3 x 4 texture projection matrix, or null
};

class eDataRender : public bTNode<eDataRender>
{
  public:
    eStripEntry *Data; // the mesh's first strip entry
    eView *View;
    eSolid *Solid;
    unsigned int Flags; // eMeshRenderFlags
    eLightContext *LightContext;
    eLightMaterial *LightMaterial;
    bMatrix4 *LocalWorld;
    bMatrix4 *BlendingMatrices; // null for rigid meshes
    unsigned short Entries;     // strip entries in the mesh
    eDataRenderDynamic DRD;

    // Draws the record with the bucket's texture.
    void Render(TextureInfo *texture);
};

class eTextureBucket : public bTNode<eTextureBucket>
{
  public:
    TextureInfo *Texture;
    bTList<eDataRender> DataRenderList;

    // Draws the records in order and frees each; the texture forgets the bucket.
    void Flush();
};

constexpr int kNumTextureBucketLists = 16;
constexpr int kTextureBucketSlots = 512;
constexpr int kDataRenderSlots = 2048;

extern bTList<eTextureBucket> g_TextureBucketList[kNumTextureBucketLists];
extern int g_NumTextureBuckets;
extern SlotPool *eTextureBucketSlotPool;
extern SlotPool *eMeshRenderSlotPool;
extern int SphericalPS; // 0: no local directional lighting

// The two pools (made once; later calls keep them).
void InitSlotPoolsEx();

// Queues one mesh of count strip entries in its texture's bucket. A mesh without a texture has
// nothing to bind and is not queued.
void eSubmitMesh(eStripEntry *entries, unsigned short count, eView *view, eSolid *solid, unsigned int flags,
                 TextureInfo *texture, bMatrix4 *local_world, eLightContext *context, eLightMaterial *material,
                 bMatrix4 *blending_matrices, eDataRenderDynamic *dynamic);

// Draws and frees every queued bucket and record, list 0 first; once per scene.
void eFlushTextureBucketList();

// The list a texture's bucket hangs in: RenderingOrder, plus 8 when alpha sorted.
int eTextureBucketListIndex(const TextureInfo *texture);

// Forgets the transform and array caches of the record drawing, so the next record loads its
// matrices and arrays again (other drawing may have changed them).
void eResetDataRenderCache();
