/*
 * Turns front-end objects into textured quads and hands them, one batch per object, to a sink that
 * draws on the first view. AddToRenderList takes each object in turn; RenderObject then either
 * replays the polygons cached on the object or calls the method for its type, which rebuilds them.
 * A group's context has to be generated before its children are added, because their matrices,
 * colours and depths read it. Polygons and render objects come from slot pools shared by all
 * packages, so whatever is taken must go back through Clear and Destroy.
 */
#include "ui/feng_render.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "render/ematrix.h"
#include "core/platform.h"
#include "menus/movie_gc.h"
#include "menus/movie_player.h"
#include "render/eview.h"
#include "render/texture.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng_font.h"
#include "ui/language.h"

#include <cstring>
#include <new>

SlotPool *FERenderObjectSlotPool = nullptr;
SlotPool *FERenderEPolySlotPool = nullptr;
// Exists just while polygons that did not fit the main pool are alive: TakePoly makes it on demand
// and Clear deletes it when its last polygon is freed.
SlotPool *FERenderEPolySlotPoolOverflow = nullptr;
cFEngRender *cFEngRender::mInstance = nullptr;

namespace
{
constexpr unsigned char kPlainPolyFlags = 1;
constexpr unsigned char kMaskedPolyFlags = 1 | EPOLY_MULTI_TEXT_MASK;
constexpr float kImageDepth = 1.0f;
constexpr uint32_t kDoubledCJKFontHash = 0x9583AA1Au;
constexpr int kLocalizedTextRoom = 2048;
constexpr float kRadiansToAngle = 10430.38f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// MakeRenderMatrix and GetContextMatrix copy one type over the other with memcpy, which needs
// equal sizes.
static_assert(sizeof(FEMatrix4) == sizeof(bMatrix4), "both matrices are 16 floats, row by row");

// The renderer's front-end batch on the first view.
class FEViewBatchSink : public FERenderBatchSink
{
  public:
    void BeginBatch(int numPolys) override { eGetView(EVIEW_FLAILER)->FEBeginBatchRender(numPolys); }
    void Draw(ePoly *poly, TextureInfo *texture, TextureInfo *mask) override
    {
        // A mask that is not loaded draws the plain quad rather than a stale second stage.
        if (mask)
            eGetView(EVIEW_FLAILER)->FERender(poly, texture, mask, 0);
        else
            eGetView(EVIEW_FLAILER)->FERender(poly, texture, 0);
    }
    void EndBatch() override { eGetView(EVIEW_FLAILER)->FEEndBatchRender(); }
};
FEViewBatchSink ViewBatchSink;

// m = m followed by next (row vectors).
void Then(bMatrix4 *m, const bMatrix4 &next)
{
    // The product goes to a separate matrix because m is itself an operand and must stay intact
    // while it is read.
    bMatrix4 out;
    eMulMatrix(&out, m, &next);
    *m = out;
}

// The point is a row vector with an implied w of 1, so row 3 of the matrix is the translation.
// With an identity rotation and m[3].x = 100, x = 5 comes out as 105.
void Transform(bVector3 *out, const bMatrix4 &m, float x, float y, float z)
{
    out->x = x * m[0].x + y * m[1].x + z * m[2].x + m[3].x;
    out->y = x * m[0].y + y * m[1].y + z * m[2].y + m[3].y;
    out->z = x * m[0].z + y * m[1].z + z * m[2].z + m[3].z;
}

unsigned char ClampedChannel(int channel)
{
    return static_cast<unsigned char>(channel < 0 ? 0 : (channel > 255 ? 255 : channel));
}

// The texture's used fraction of its power-of-two storage.
void TextureFraction(const TextureInfo *texture, float *su, float *sv)
{
    *su = 1.0f;
    *sv = 1.0f;
    // Without a usable size both fractions stay 1, which also keeps a zero size out of the
    // division below. A texture 640 wide is stored 1024 wide, so su is 0.625 and a U of 1 lands on
    // the last used texel instead of the padding.
    if (!texture || texture->Width <= 0 || texture->Height <= 0)
        return;
    *su = static_cast<float>(texture->Width) / static_cast<float>(next_power_of_2(texture->Width));
    *sv = static_cast<float>(texture->Height) / static_cast<float>(next_power_of_2(texture->Height));
}

template <class Data>
const Data *DataOf(const FEObject *object)
{
    // A data block too small for the type gives null, so that no field is read past its end; the
    // image methods then draw nothing.
    return object->DataSize >= sizeof(Data) ? reinterpret_cast<const Data *>(object->pData) : nullptr;
}

void FillColours(unsigned int colours[4], unsigned int colour)
{
    for (int i = 0; i < 4; ++i)
        colours[i] = colour;
}
} // namespace

// ---- render objects ----

void FERenderObject::Initialize()
{
    // Each pool is made just once, so calling this again is harmless.
    if (!FERenderObjectSlotPool)
        FERenderObjectSlotPool =
            bNewSlotPool(sizeof(FERenderObject), kNumObjectSlots, "FERenderObjectSlotPool", 0);
    if (!FERenderEPolySlotPool)
    {
        FERenderEPolySlotPool = bNewSlotPool(sizeof(FERenderEPoly), kNumPolySlots, "FERenderEPolySlotPool", 0);
        // A full main pool sends polygons to the overflow pool instead of growing.
        if (FERenderEPolySlotPool)
            FERenderEPolySlotPool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    }
}

FERenderObject *FERenderObject::Create(FEObject *owner, TextureInfo *texture)
{
    // Null when the pool is missing or has no slot to give; callers must then leave the object
    // undrawn.
    void *slot = FERenderObjectSlotPool ? FERenderObjectSlotPool->Malloc() : nullptr;
    return slot ? new (slot) FERenderObject(owner, texture) : nullptr;
}

void FERenderObject::Destroy(FERenderObject *object)
{
    if (!object)
        return;
    // The object was built by placement new in a pool slot, so it is destroyed by hand and the
    // slot freed, never deleted. The destructor runs first because it returns the polygons to
    // their pools.
    object->~FERenderObject();
    FERenderObjectSlotPool->Free(object);
}

FERenderObject::FERenderObject(FEObject *owner, TextureInfo *texture) : mpobOwner(owner), mpobTexture(texture)
{
    bIdentity(&mstTransform);
}

FERenderObject::~FERenderObject()
{
    Clear(nullptr);
}

// Takes a slot from the main pool, then from the overflow pool, and builds an empty polygon in it.
// The caller owns the polygon until AppendQuad links it into the list, from where Clear frees it.
FERenderEPoly *FERenderObject::TakePoly()
{
    void *slot = FERenderEPolySlotPool ? FERenderEPolySlotPool->Malloc() : nullptr;
    if (!slot)
    {
        // Made at the first shortage, and again after Clear has deleted it.
        if (!FERenderEPolySlotPoolOverflow)
        {
            FERenderEPolySlotPoolOverflow =
                bNewSlotPool(sizeof(FERenderEPoly), kNumOverflowPolySlots, "FERenderEPolySlotPoolOverflow", 0);
            if (FERenderEPolySlotPoolOverflow)
                FERenderEPolySlotPoolOverflow->ClearFlag(SLOTPOOL_FLAG_WARN_IF_OVERFLOW);
        }
        if (FERenderEPolySlotPoolOverflow)
            slot = FERenderEPolySlotPoolOverflow->Malloc();
    }
    if (!slot)
    {
        // Both pools failed: the quad is dropped and the rest of the object still draws.
        bReleasePrintf("FERenderObject: no room for a polygon\n");
        return nullptr;
    }
    return new (slot) FERenderEPoly;
}

// Adds a rectangle as four corners running (x0,y0), (x1,y0), (x1,y1), (x0,y1); colours and mask
// coordinates use the same order. The vertices are transformed here, so SetTransform must come
// before the call, and a later change of transform does not move quads already in the list.
void FERenderObject::AppendQuad(FERenderEPoly *poly, float x0, float y0, float x1, float y1, float z, float s0,
                                float t0, float s1, float t1, const unsigned int colors[4])
{
    ePoly &p = poly->EPoly;
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    const float ss[4] = {s0, s1, s1, s0};
    const float ts[4] = {t0, t0, t1, t1};
    for (int i = 0; i < 4; ++i)
    {
        Transform(&p.Vertices[i], mstTransform, xs[i], ys[i], z);
        // Overwrites the transformed depth with the one passed in, so the quad stays flat at z
        // however the object is turned or placed in depth.
        p.Vertices[i].z = z;
        p.UVs[i][0] = ss[i];
        p.UVs[i][1] = ts[i];
        // Plain quads carry no mask; AddPolyWithRotatedMask fills these in after this method
        // returns.
        p.UVsMask[i][0] = 0.0f;
        p.UVsMask[i][1] = 0.0f;
        p.Colours[i] = colors[i];
    }
    p.flags = kPlainPolyFlags;
    p.Flailer = 1;
    // Added at the tail because Render walks from the head: polygons are drawn in the order they
    // were added. The count goes to BeginBatch and must keep step with the list.
    mobPolyList.AddTail(poly);
    ++mPolyCount;
}

void FERenderObject::AddPoly(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1,
                             const unsigned int colors[4], FEPackageRenderInfo *)
{
    if (FERenderEPoly *poly = TakePoly())
        AppendQuad(poly, x0, y0, x1, y1, z, s0, t0, s1, t1, colors);
}

void FERenderObject::AddPoly(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1,
                             const unsigned int colors[4], FEPackageRenderInfo *, TextureInfo *texture)
{
    if (FERenderEPoly *poly = TakePoly())
    {
        AppendQuad(poly, x0, y0, x1, y1, z, s0, t0, s1, t1, colors);
        // This texture takes precedence over the render object's own, so one object can mix
        // several textures.
        poly->pTexture = texture;
    }
}

void FERenderObject::AddPoly(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1, float t1,
                             const unsigned int colors[4], FEPackageRenderInfo *info, FEClipInfo *)
{
    // No context ever carries a clip object, so there is nothing to clip against.
    AddPoly(x0, y0, x1, y1, z, s0, t0, s1, t1, colors, info);
}

void FERenderObject::AddPolyWithRotatedMask(float x0, float y0, float x1, float y1, float z, float s0, float t0,
                                            float s1, float t1, float s2, float t2, float s3, float t3, float s4,
                                            float t4, float s5, float t5, const unsigned int colors[4],
                                            TextureInfo *texture, TextureInfo *textureMask)
{
    FERenderEPoly *poly = TakePoly();
    if (!poly)
        return;
    AppendQuad(poly, x0, y0, x1, y1, z, s0, t0, s1, t1, colors);
    // The mask coordinates (s2,t2) to (s5,t5) belong to corners 0 to 3 in AppendQuad's order. They
    // are given per corner, since a turned mask is no longer an upright rectangle.
    const float ms[4] = {s2, s3, s4, s5};
    const float mt[4] = {t2, t3, t4, t5};
    for (int i = 0; i < 4; ++i)
    {
        poly->EPoly.UVsMask[i][0] = ms[i];
        poly->EPoly.UVsMask[i][1] = mt[i];
    }
    // Without the mask bit Render passes a null mask to the sink, even though pTextureMask is set.
    poly->EPoly.flags = kMaskedPolyFlags;
    poly->pTexture = texture;
    poly->pTextureMask = textureMask;
}

// Sends the stored polygons to the current sink without changing them, so the same list can be
// replayed on later frames.
void FERenderObject::Render()
{
    FERenderBatchSink *sink = cFEngRender::Get()->GetBatchSink();
    sink->BeginBatch(static_cast<int>(mPolyCount));
    for (FERenderEPoly *poly = mobPolyList.GetHead(); !mobPolyList.EndOfList(poly); poly = poly->GetNext())
    {
        // A polygon without a texture of its own uses the object's.
        TextureInfo *texture = poly->pTexture ? poly->pTexture : mpobTexture;
        sink->Draw(&poly->EPoly, texture, (poly->EPoly.flags & EPOLY_MULTI_TEXT_MASK) ? poly->pTextureMask : nullptr);
    }
    sink->EndBatch();
    // Marks the list as complete for reuse; Clear removes the mark together with the polygons.
    mulFlags |= kReadyToRender;
    ++mulNumTimesRendered;
}

// Returns each polygon to the pool it came from and resets the counters and the ready mark. The
// transform and texture stay as they were.
void FERenderObject::Clear(FEPackageRenderInfo *)
{
    while (!mobPolyList.IsEmpty())
    {
        FERenderEPoly *poly = mobPolyList.GetHead()->Remove();
        poly->~FERenderEPoly();
        // Ownership is decided by address, for each polygon, because one list can hold slots of
        // both pools. The overflow pool may also vanish during this loop, hence the null test on
        // each turn.
        if (FERenderEPolySlotPoolOverflow && FERenderEPolySlotPoolOverflow->IsInPool(poly))
        {
            FERenderEPolySlotPoolOverflow->Free(poly);
            if (FERenderEPolySlotPoolOverflow->IsEmpty())
            {
                bDeleteSlotPool(FERenderEPolySlotPoolOverflow);
                // Must be null after the deletion, or TakePoly would allocate from the deleted
                // pool.
                FERenderEPolySlotPoolOverflow = nullptr;
            }
        }
        else
            FERenderEPolySlotPool->Free(poly);
    }
    mulNumTimesRendered = 0;
    mPolyCount = 0;
    mulFlags &= ~kReadyToRender;
}

// ---- the back end ----

cFEngRender *cFEngRender::Get()
{
    if (!mInstance)
        mInstance = new cFEngRender;
    return mInstance;
}

cFEngRender::cFEngRender() : mSink(&ViewBatchSink)
{
    Highwater = 0;
    memset(static_cast<void *>(RContexts), 0, sizeof(RContexts));
    FERenderObject::Initialize();
}

// Returns the sink that was in use so that the caller can put it back. Null selects the view sink.
// The pointer is kept as it is, so a sink must outlive its time in use here.
FERenderBatchSink *cFEngRender::SetBatchSink(FERenderBatchSink *sink)
{
    FERenderBatchSink *before = mSink;
    mSink = sink ? sink : &ViewBatchSink;
    return before;
}

void cFEngRender::PrepForPackage(FEPackage *pPackage)
{
    ObjectSortRenderingPackage = pPackage;
    // Forgets the last package's depth, so layers are not joined across packages.
    ObjectSortLastZ = kNoDepth;
    mNumAddedToPackage = 0;
}

void cFEngRender::PackageFinished(FEPackage *) {}

void cFEngRender::AddToRenderList(FEObject *pObject)
{
    // Counted before the hidden test, so these totals include hidden objects.
    ++mNumAdded;
    ++mNumAddedToPackage;
    const FEObjData *data = pObject->GetObjData();
    // The depth is the object's own z plus its group's: z 5 in a group at z 10 sorts at 15. It
    // decides where layers end and does not reach the vertices.
    float depth = data ? data->Pos.z : 0.0f;
    if (pObject->RenderContext != 0)
        if (const RenderContext *context = GetRenderContext(pObject->RenderContext))
            depth += context->matrix[3].z;
    if (pObject->Flags & FEOBJ_HIDDEN)
        return;
    // Neighbours of equal depth share a layer. Depths 15, 15, 20 end one when the second 15 gives
    // way to 20. Objects are not sorted here, so the order of the calls is the drawing order.
    if (depth != ObjectSortLastZ)
    {
        ObjectSortLastZ = depth;
        FinishedRenderingFEngLayer();
    }
    // The package's render information is not consulted: every polygon comes from the shared pools.
    RenderObject(pObject, nullptr);
}

void cFEngRender::RenderObject(FEObject *object, FEPackageRenderInfo *info)
{
    if (object->Flags & FEOBJ_NOT_ON_PLATFORM)
        return;
    // A movie's picture changes without the object changing, so it is made dirty each time and
    // never takes the cached path below.
    if (object->Type == FE_Movie)
        object->Flags |= FF_Dirty;
    FERenderObject *cached = FindCachedRender(object);
    // A replay needs all three: a cache, a finished list and no change since. Anything else falls
    // through to a rebuild.
    if (cached && cached->IsReady() && !(object->Flags & FF_Dirty))
    {
        ++mNumRedrawn;
        cached->Render();
        return;
    }
    ++mNumRebuilt;
    switch (object->Type)
    {
        case FE_Image:
            RenderImage(static_cast<FEImage *>(object), cached, info);
            break;
        case FE_ColoredImage:
            RenderCBVImage(static_cast<FEImage *>(object), cached, info);
            break;
        case FE_String:
            RenderString(static_cast<FEString *>(object), cached, info);
            break;
        case FE_MultiImage:
            RenderMultiImage(static_cast<FEMultiImage *>(object), cached, info);
            break;
        case FE_Movie:
            RenderMovie(static_cast<FEMovie *>(object), cached, info);
            break;
        case FE_Model:
            RenderModel(static_cast<FEModel *>(object), cached, info);
            break;
        default:
            break;
    }
}

// Builds the object's matrix and final colour, including those of its group. The pivot is applied
// after the scale, so it is in scaled units. On x, with size 2, pivot 10, position 100 and a half
// turn about z, a point at 3 goes to 6, then -4, then 4, and ends at 114. The result is the
// group's clip information, or null when it has none.
FEClipInfo *cFEngRender::MakeRenderMatrix(const FEObjData *pData, bMatrix4 *trans, FEColor &color, int GroupIndex,
                                          float extra_scale)
{
    bIdentity(trans);
    const bool pivot = pData->Pivot.x != 0.0f || pData->Pivot.y != 0.0f || pData->Pivot.z != 0.0f;
    const bool scale = pData->Size.x != 1.0f || pData->Size.y != 1.0f || pData->Size.z != 1.0f || extra_scale != 1.0f;
    const FEQuaternion &q = pData->Rot;
    const bool rotate = q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 1.0f;
    // Scale, to the pivot, rotate, back from the pivot, to the position; identity parts skipped.
    if (scale)
    {
        (*trans)[0].x = pData->Size.x * extra_scale;
        (*trans)[1].y = pData->Size.y * extra_scale;
        (*trans)[2].z = pData->Size.z * extra_scale;
    }
    if (pivot)
    {
        (*trans)[3].x -= pData->Pivot.x;
        (*trans)[3].y -= pData->Pivot.y;
        (*trans)[3].z -= pData->Pivot.z;
    }
    // The pivot was subtracted in row 3 before this product, so the rotation turns about the
    // pivot; adding it back earlier would turn about the origin.
    if (rotate)
    {
        FEMatrix4 rotation;
        q.GetMatrix(&rotation);
        bMatrix4 r;
        memcpy(&r, &rotation, sizeof(r));
        Then(trans, r);
    }
    (*trans)[3].x += pData->Pivot.x + pData->Pos.x;
    (*trans)[3].y += pData->Pivot.y + pData->Pos.y;
    (*trans)[3].z += pData->Pivot.z + pData->Pos.z;
    // Index 0 means no group. An index beyond the table gives null as well, and the object then
    // keeps its own matrix and colour.
    RenderContext *context = GroupIndex != 0 ? GetRenderContext(static_cast<uint16_t>(GroupIndex)) : nullptr;
    if (!context)
    {
        color = pData->Col;
        return nullptr;
    }
    FEColor group;
    group.b = context->b;
    group.g = context->g;
    group.r = context->r;
    group.a = context->a;
    color = FEngModulateColor(pData->Col, group);
    // The group's matrix comes last, so it moves, turns and scales the child as already placed. It
    // holds the outer groups too, as GenerateRenderContext built it through this same method.
    Then(trans, context->matrix);
    return context->clipObject ? &context->clipInfo : nullptr;
}

// Adds the screen offset after all group transforms. GenerateRenderContext calls MakeRenderMatrix
// directly instead, which keeps the offset out of the contexts; otherwise nested objects would be
// shifted once per level.
void cFEngRender::ScreenMatrix(const FEObjData *data, int context, float extra_scale, bMatrix4 *m, FEColor &colour,
                               FEClipInfo **clip)
{
    *clip = MakeRenderMatrix(data, m, colour, context, extra_scale);
    (*m)[3].x += kScreenOffsetX;
    (*m)[3].y += kScreenOffsetY;
}

void cFEngRender::GenerateRenderContext(uint16_t GroupContext, FEObject *pObject)
{
    // Contexts beyond the table are not kept: their objects draw without a group transform.
    RenderContext *context = GetRenderContext(GroupContext);
    const FEObjData *data = pObject ? pObject->GetObjData() : nullptr;
    if (!context || GroupContext == 0 || !data)
        return;
    // The highest context filled so far; GetContextMatrix refuses indices above it.
    if (Highwater < GroupContext)
        Highwater = GroupContext;
    FEColor colour;
    // Reads the context of the group's own parent, so parents must be generated before their
    // children.
    MakeRenderMatrix(data, &context->matrix, colour, pObject->RenderContext, 1.0f);
    // The context stores each channel in a byte, so 300 is held at 255 and -5 at 0 instead of
    // wrapping round.
    context->b = ClampedChannel(colour.b);
    context->g = ClampedChannel(colour.g);
    context->r = ClampedChannel(colour.r);
    context->a = ClampedChannel(colour.a);
    // A slot taken over by another group must not inherit the earlier group's clip object; the
    // same group keeps its own from call to call.
    if (context->group != pObject)
    {
        context->group = pObject;
        context->clipObject = nullptr;
    }
}

RenderContext *cFEngRender::GetRenderContext(uint16_t index)
{
    return index < kNumRenderContexts ? &RContexts[index] : nullptr;
}

bool cFEngRender::GetContextMatrix(uint16_t uContext, FEMatrix4 &Matrix) const
{
    // Refuses the no-group index, indices outside the table and contexts not yet reached: with
    // Highwater at 3, index 4 fails. Matrix is left untouched on failure.
    if (uContext == 0 || uContext >= kNumRenderContexts || uContext > Highwater)
        return false;
    memcpy(&Matrix, &RContexts[uContext].matrix, sizeof(Matrix));
    return true;
}

FERenderObject *cFEngRender::FindCachedRender(FEObject *object) const
{
    return object->Cached;
}

FERenderObject *cFEngRender::CreateCachedRender(FEObject *object, TextureInfo *texture)
{
    FERenderObject *cached = FERenderObject::Create(object, texture);
    // Stored even when null, so an object that got no slot simply has no cache and tries again at
    // its next rebuild.
    object->Cached = cached;
    return cached;
}

void cFEngRender::RemoveCachedRender(FEObject *object, FEPackageRenderInfo *info)
{
    FERenderObject *cached = object ? object->Cached : nullptr;
    if (!cached)
        return;
    // Unlinked before it is destroyed, so the object never points at a freed slot. An object
    // without a cache, or a null one, is ignored.
    object->Cached = nullptr;
    cached->Clear(info);
    FERenderObject::Destroy(cached);
}

// Gives the rebuild an empty polygon list, reusing the object's slot where there is one. The
// texture is set again because the object may have changed its handle. Null means no slot was
// free, and the caller draws nothing.
FERenderObject *cFEngRender::ReadyCache(FEObject *object, FERenderObject *cached, TextureInfo *texture,
                                        FEPackageRenderInfo *info)
{
    if (cached)
    {
        cached->Clear(info);
        cached->mpobTexture = texture;
        return cached;
    }
    return CreateCachedRender(object, texture);
}

namespace
{
// The image's quad over its unit square, its corners' UVs scaled to the texture's used fraction.
template <typename Data>
void DrawImageQuad(FERenderObject *object, bMatrix4 *m, const Data *data, TextureInfo *texture,
                   const unsigned int colours[4], FEPackageRenderInfo *info, FEClipInfo *clip)
{
    // The unit square is centred on the origin, so the object's size scales it about its middle.
    // The transform is set before AddPoly, which uses it at once, and Render comes last because it
    // draws what is in the list by then.
    float su, sv;
    TextureFraction(texture, &su, &sv);
    object->SetTransform(m);
    object->AddPoly(-0.5f, -0.5f, 0.5f, 0.5f, kImageDepth, data->UpperLeft.x * su, data->UpperLeft.y * sv,
                    data->LowerRight.x * su, data->LowerRight.y * sv, colours, info, clip);
    object->mpobTexture = texture;
    object->Render();
}
} // namespace

void cFEngRender::RenderImage(FEImage *image, FERenderObject *cached, FEPackageRenderInfo *info)
{
    const FEImageData *data = DataOf<FEImageData>(image);
    if (!data)
        return;
    bMatrix4 m;
    FEColor colour;
    FEClipInfo *clip;
    ScreenMatrix(data, image->RenderContext, 1.0f, &m, colour, &clip);
    TextureInfo *texture = GetTextureInfo(static_cast<unsigned int>(image->Handle), 1, 0);
    FERenderObject *object = ReadyCache(image, cached, texture, info);
    if (!object)
        return;
    unsigned int colours[4];
    FillColours(colours, FEngColorToEpolyColor(colour));
    DrawImageQuad(object, &m, data, texture, colours, info, clip);
}

void cFEngRender::RenderCBVImage(FEImage *image, FERenderObject *cached, FEPackageRenderInfo *info)
{
    const FEColoredImageData *data = DataOf<FEColoredImageData>(image);
    if (!data)
        return;
    bMatrix4 m;
    FEColor ignored; // the corner colours stand alone: neither the object's nor the group's colour
    FEClipInfo *clip;
    // Only the colour is ignored: the group's matrix still places the image.
    ScreenMatrix(data, image->RenderContext, 1.0f, &m, ignored, &clip);
    TextureInfo *texture = GetTextureInfo(static_cast<unsigned int>(image->Handle), 1, 0);
    FERenderObject *object = ReadyCache(image, cached, texture, info);
    if (!object)
        return;
    unsigned int colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = FEngColorToEpolyColor(data->VertexColors[i]);
    DrawImageQuad(object, &m, data, texture, colours, info, clip);
}

void cFEngRender::RenderMultiImage(FEMultiImage *image, FERenderObject *cached, FEPackageRenderInfo *info)
{
    const FEMultiImageData *data = DataOf<FEMultiImageData>(image);
    if (!data)
        return;
    bMatrix4 m;
    FEColor colour;
    FEClipInfo *clip;
    ScreenMatrix(data, image->RenderContext, 1.0f, &m, colour, &clip);
    TextureInfo *texture = GetTextureInfo(static_cast<unsigned int>(image->Handle), 1, 0);
    // May be null; the view sink then draws the base texture alone.
    TextureInfo *mask = GetTextureInfo(image->GetTexture(0), 1, 0);
    FERenderObject *object = ReadyCache(image, cached, texture, info);
    if (!object)
        return;
    float su, sv;
    TextureFraction(texture, &su, &sv);
    // The mask's corners in texels of the base texture, turned, then back to coordinates.
    const float w = texture && texture->Width > 0 ? static_cast<float>(texture->Width) : 1.0f;
    // The fallback of 1 keeps the divisions further down from dividing by zero.
    const float h = texture && texture->Height > 0 ? static_cast<float>(texture->Height) : 1.0f;
    const FEVector2 &tl = data->TopLeftUV[0];
    const FEVector2 &br = data->BottomRightUV[0];
    // Working in texels keeps the angles true on a texture that is not square; turning raw 0 to 1
    // coordinates would skew the mask. The order matches AppendQuad's corners.
    bVector2 corners[4] = {{tl.x * su * w, tl.y * sv * h},
                           {br.x * su * w, tl.y * sv * h},
                           {br.x * su * w, br.y * sv * h},
                           {tl.x * su * w, br.y * sv * h}};
    // The pivot is given as a fraction of the texture and passed as an offset from its middle. At
    // a width of 256, 0.5 gives 0 and 0.75 gives 64 texels to the right.
    rotate_uvs(corners, data->PivotRot.z * kDegreesToRadians, data->PivotRot.x * w - w / 2.0f,
               data->PivotRot.y * h - h / 2.0f);
    for (bVector2 &corner : corners)
    {
        corner.x /= w;
        corner.y /= h;
    }
    unsigned int colours[4];
    FillColours(colours, FEngColorToEpolyColor(colour));
    object->SetTransform(&m);
    object->AddPolyWithRotatedMask(-0.5f, -0.5f, 0.5f, 0.5f, kImageDepth, data->UpperLeft.x * su,
                                   data->UpperLeft.y * sv, data->LowerRight.x * su, data->LowerRight.y * sv,
                                   corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y,
                                   corners[3].x, corners[3].y, colours, texture, mask);
    object->mpobTexture = texture;
    object->Render();
}

void cFEngRender::RenderString(FEString *string, FERenderObject *cached, FEPackageRenderInfo *info)
{
    const FEObjData *data = string->GetObjData();
    FEngFont *font = FindFont(static_cast<unsigned int>(string->Handle));
    if (!data || !font || !font->pTextureInfo)
    {
        // Not drawn: nothing of an earlier drawing is kept to show either.
        if (cached)
            cached->Clear(info);
        return;
    }
    FERenderObject *object = ReadyCache(string, cached, font->pTextureInfo, info);
    if (!object)
        return;
    const eLanguages language = GetCurrentLanguage();
    // In Korean and Chinese this one font is drawn at twice its size, through the matrix; other
    // fonts and languages keep their scale.
    const float extraScale = (language == eLANGUAGE_KOREAN || language == eLANGUAGE_CHINESE) &&
                                     static_cast<uint32_t>(string->Handle) == kDoubledCJKFontHash
                                 ? 2.0f
                                 : 1.0f;
    uint16_t localized[kLocalizedTextRoom];
    // The object's own text is the fallback. It is replaced by the localized string for its label
    // unless code set the text or the lookup fails.
    const uint16_t *text = string->GetString();
    if (!(string->Flags & FEOBJ_CODE_TEXT) && GetLocalizedWideString(localized, kLocalizedTextRoom, string->LabelHash))
        text = localized;
    bMatrix4 m;
    FEColor colour;
    FEClipInfo *clip;
    ScreenMatrix(data, string->RenderContext, extraScale, &m, colour, &clip);
    // A MaxWidth of 0 means no limit, and word-wrapped text is left to break into lines instead of
    // being squeezed.
    if (string->MaxWidth != 0 && !(string->Format & _FESTRING_FORMAT_WORDWRAP))
    {
        const float width = font->GetLineWidth(text, 0, 0, false);
        if (width > static_cast<float>(string->MaxWidth))
        {
            // Squeezed to fit: a horizontal scale before everything else.
            bMatrix4 squeeze;
            bIdentity(&squeeze);
            squeeze[0].x = static_cast<float>(string->MaxWidth) / width;
            Then(&squeeze, m);
            m = squeeze;
        }
    }
    font->RenderString(colour, text, *string, &m, object, info);
}

void cFEngRender::RenderMovie(FEMovie *, FERenderObject *, FEPackageRenderInfo *)
{
    // Draws nothing unless a player exists and is playing. No polygons are cached, as the frame is
    // drawn directly.
    if (gMoviePlayer && gMoviePlayer->GetStatus() == MOVIEPLAYER_PLAYING)
        GCDrawMovie();
}

void cFEngRender::RenderModel(FEModel *, FERenderObject *, FEPackageRenderInfo *) {}

// ---- helpers ----

unsigned int next_power_of_2(unsigned int n)
{
    // Zero stays zero, so a caller that divides by the result must rule it out first, as
    // TextureFraction does.
    if (n == 0)
        return 0;
    // Starts at 2, so 1 also gives 2. Otherwise it is the smallest power not below n: 640 gives
    // 1024 and 1024 stays 1024.
    unsigned int p = 2;
    // Stops at the top bit, because one more shift would give 0 and the loop would never end.
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Turns the four corners in place about (hx + px, hy + py), where hx and hy are half the distance
// from corner 0 to corner 2. For a square from 0 to 256 with no offset the centre is 128, and a
// quarter turn takes corner (0,0) to (0,256).
void rotate_uvs(bVector2 uvs[4], float angle, float px, float py)
{
    // Both halves are taken before the loop, since it overwrites the corners they come from.
    const float hx = (uvs[2].x - uvs[0].x) / 2.0f;
    const float hy = (uvs[2].y - uvs[0].y) / 2.0f;
    // Goes through int because converting a negative float straight to unsigned is undefined. The
    // mask wraps whole turns: minus a quarter turn, -16384, becomes 49152.
    const auto turn = static_cast<unsigned short>(static_cast<int>(angle * kRadiansToAngle) & 0xFFFF);
    const float c = bCos(turn);
    const float s = bSin(turn);
    for (int i = 0; i < 4; ++i)
    {
        // Both differences are taken before either coordinate is written, as each result needs the
        // old x and y.
        const float x = uvs[i].x - hx - px;
        const float y = uvs[i].y - hy - py;
        uvs[i].x = x * c + y * s + px + hx;
        uvs[i].y = y * c - x * s + py + hy;
    }
}
