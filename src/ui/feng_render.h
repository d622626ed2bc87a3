#pragma once
// The front end's rendering back end: every visible UI object becomes textured, coloured screen
// quads for the renderer's front-end batch, kept in a cached FERenderObject until the object is
// dirty again. The UI is laid out on 640 x 480 with the origin at the centre; every object matrix
// is followed by a translation of (320, 240) so the renderer gets top-left-origin coordinates.
// Groups leave their full transform and colour in one of 180 render contexts. Render objects and
// polygons come from slot pools (384 and 840 slots, and a 512-slot overflow pool for polygons that
// exists only while the main pool is full); nothing is taken from the general heap while drawing.
// One instance, made at first use and never destroyed. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "render/view_render.h"
#include "ui/fe_types.h"
#include "ui/feng_render_colour.h"

#include <cstdint>

struct FEObject;
struct FEPackage;
struct FEImage;
struct FEString;
struct FEMultiImage;
struct FEMovie;
struct FEModel;
struct TextureInfo;
class SlotPool;
// The package's render information: handed through, never consulted (every polygon comes from
// the shared pools).
struct FEPackageRenderInfo;

// Clip data of a group context. Nothing sets a context's clip object, so no polygon is clipped.
struct FEClipInfo
{
    bVector4 normals[4];
    float constants[4];
    unsigned int flags;
};

struct FERenderEPoly : public bTNode<FERenderEPoly>
{
    ePoly EPoly;
    TextureInfo *pTexture = nullptr;     // null: the render object's texture
    TextureInfo *pTextureMask = nullptr; // null: no mask
};

// Where finished polygons go: the renderer's front-end batch on the first view unless a test or
// benchmark installs another sink.
class FERenderBatchSink
{
  public:
    virtual ~FERenderBatchSink() = default;
    virtual void BeginBatch(int numPolys) = 0;
    // mask null: a plain quad.
    virtual void Draw(ePoly *poly, TextureInfo *texture, TextureInfo *mask) = 0;
    virtual void EndBatch() = 0;
};

// The cached drawing of one object, from FERenderObjectSlotPool.
struct FERenderObject : public bTNode<FERenderObject>
{
    static constexpr unsigned int kReadyToRender = 0x2;
    static constexpr int kNumObjectSlots = 384;
    static constexpr int kNumPolySlots = 840;
    static constexpr int kNumOverflowPolySlots = 512;

    FEObject *mpobOwner = nullptr;
    unsigned int mulFlags = 0;
    unsigned int mulNumTimesRendered = 0;
    TextureInfo *mpobTexture = nullptr;
    bTList<FERenderEPoly> mobPolyList;
    unsigned int mPolyCount = 0;
    bMatrix4 mstTransform;

    // Creates the object and the main polygon pool (once).
    static void Initialize();
    // A new render object from the pool; null when the pool cannot supply one.
    static FERenderObject *Create(FEObject *owner, TextureInfo *texture);
    static void Destroy(FERenderObject *object);

    FERenderObject(FEObject *owner, TextureInfo *texture);
    ~FERenderObject();
    FERenderObject(const FERenderObject &) = delete;
    FERenderObject &operator=(const FERenderObject &) = delete;

    void SetTransform(const bMatrix4 *transform) { mstTransform = *transform; }
    // The quad (x0, y0)..(x1, y1) at depth z through the transform (its depth set back to z),
    // coordinates (s0, t0)..(s1, t1), colours top-left, top-right, bottom-right, bottom-left.
    void AddPoly(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1,
                 const unsigned int colors[4], FEPackageRenderInfo *info);
    void AddPoly(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1,
                 const unsigned int colors[4], FEPackageRenderInfo *info, TextureInfo *texture);
    void AddPoly(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1,
                 const unsigned int colors[4], FEPackageRenderInfo *info, FEClipInfo *clip);
    // The mask's coordinates (s2, t2)..(s5, t5) in corner order.
    void AddPolyWithRotatedMask(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1,
                                float t1, float s2, float t2, float s3, float t3, float s4, float t4, float s5,
                                float t5, const unsigned int colors[4], TextureInfo *texture,
                                TextureInfo *textureMask);
    // Every polygon to the batch sink in one batch; the object is ready from then on.
    void Render();
    // Frees every polygon (to the pool it came from); not ready.
    void Clear(FEPackageRenderInfo *info);

    bool IsReady() const { return (mulFlags & kReadyToRender) != 0; }

  private:
    FERenderEPoly *TakePoly();
    void AppendQuad(FERenderEPoly *poly, float x0, float y0, float x1, float y1, float z, float s0, float t0,
                    float s1, float t1, const unsigned int colors[4]);
};

extern SlotPool *FERenderObjectSlotPool;
extern SlotPool *FERenderEPolySlotPool;
extern SlotPool *FERenderEPolySlotPoolOverflow; // null while the main polygon pool has room

struct RenderContext
{
    bMatrix4 matrix; // the group's transform followed by its parent context's
    FEClipInfo clipInfo;
    FEObject *group;
    FEObject *clipObject; // cleared whenever the context's group changes
    unsigned char a, r, g, b;
};

class cFEngRender
{
  public:
    static constexpr int kNumRenderContexts = 180;
    static constexpr float kScreenOffsetX = 320.0f;
    static constexpr float kScreenOffsetY = 240.0f;

    static cFEngRender *mInstance;
    static cFEngRender *Get(); // mInstance, made at first use

    cFEngRender();

    void PrepForPackage(FEPackage *pPackage);
    void PackageFinished(FEPackage *pPackage);
    // Draws the object now (the caller has tested that it is visible).
    void AddToRenderList(FEObject *pObject);
    void RenderObject(FEObject *object, FEPackageRenderInfo *info);
    void RenderImage(FEImage *image, FERenderObject *cached, FEPackageRenderInfo *info);
    void RenderCBVImage(FEImage *image, FERenderObject *cached, FEPackageRenderInfo *info);
    void RenderString(FEString *string, FERenderObject *cached, FEPackageRenderInfo *info);
    void RenderMultiImage(FEMultiImage *image, FERenderObject *cached, FEPackageRenderInfo *info);
    void RenderMovie(FEMovie *movie, FERenderObject *cached, FEPackageRenderInfo *info);
    void RenderModel(FEModel *model, FERenderObject *cached, FEPackageRenderInfo *info);

    // trans = the object's transform (then its context's); colour its colour (modulated by the
    // context's); the context's clip information when it has a clip object, else null.
    FEClipInfo *MakeRenderMatrix(const FEObjData *pData, bMatrix4 *trans, FEColor &color, int GroupIndex,
                                 float extra_scale);
    void GenerateRenderContext(uint16_t GroupContext, FEObject *pObject);
    // Null for an index outside the table.
    RenderContext *GetRenderContext(uint16_t index);
    // The context's matrix; false for 0, for an index outside the table and for one never generated.
    bool GetContextMatrix(uint16_t uContext, FEMatrix4 &Matrix) const;

    FERenderObject *FindCachedRender(FEObject *object) const;
    FERenderObject *CreateCachedRender(FEObject *object, TextureInfo *texture);
    void RemoveCachedRender(FEObject *object, FEPackageRenderInfo *info);
    void RemoveCachedRender(FEObject *object) { RemoveCachedRender(object, nullptr); }

    // The sink polygons go to; null restores the renderer's front-end batch. Returns the sink
    // in force before.
    FERenderBatchSink *SetBatchSink(FERenderBatchSink *sink);
    FERenderBatchSink *GetBatchSink() const { return mSink; }

    // Counts since ClearAddedCount: objects handed over, objects whose polygons were built again,
    // objects drawn from their cache.
    int GetNumAddedSinceClear() const { return mNumAdded; }
    int GetNumRebuiltSinceClear() const { return mNumRebuilt; }
    int GetNumRedrawnSinceClear() const { return mNumRedrawn; }
    void ClearAddedCount() { mNumAdded = mNumRebuilt = mNumRedrawn = 0; }
    // Objects handed over since the last PrepForPackage.
    int GetNumAddedToPackage() const { return mNumAddedToPackage; }
    FEPackage *GetCurrentPackage() const { return ObjectSortRenderingPackage; }

    unsigned int Highwater = 0;
    RenderContext RContexts[kNumRenderContexts];
    FEPackage *ObjectSortRenderingPackage = nullptr;
    float ObjectSortLastZ = kNoDepth;

  private:
    static constexpr float kNoDepth = -999999.0f;
    // The object's matrix and colour, followed by the screen translation.
    void ScreenMatrix(const FEObjData *data, int context, float extra_scale, bMatrix4 *m, FEColor &colour,
                      FEClipInfo **clip);
    // The object's cache emptied, or a new one with the texture; null when the pool is exhausted.
    FERenderObject *ReadyCache(FEObject *object, FERenderObject *cached, TextureInfo *texture,
                               FEPackageRenderInfo *info);

    FERenderBatchSink *mSink;
    int mNumAdded = 0;
    int mNumRebuilt = 0;
    int mNumRedrawn = 0;
    int mNumAddedToPackage = 0;
};

// 0 for 0; otherwise the smallest power of two not below n, and at least 2.
unsigned int next_power_of_2(unsigned int n);
// Turns the four corners about their centre offset by (px, py) by angle radians (as the maths
// library's 16-bit angle).
void rotate_uvs(bVector2 uvs[4], float angle, float px, float py);
