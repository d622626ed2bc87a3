/*
 * Decides for each view which placed objects are worth drawing and with which model, then hands
 * them to the renderer. DoCulling has to run first: it copies each view's camera into its record,
 * then CullView picks sections, walks their box trees and lets DrawAScenery test instances and
 * append the survivors. The records share one draw table, each list starting where the previous
 * one stopped, so record order is also priority when space runs short. StuffScenery then replays
 * one view's list for a pass, turning instance flags into render flags and filtering them by the
 * pass's masks.
 */
#include "track/scenery.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "camera/camera.h"
#include "main/timer.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "track/rain.h"
#include "track/visible_section.h"

int PrecullerMode = PRECULLER_MODE_ON;
int DisablePrecullerCounter = 0;
float EnablePrecullingSpeed = 17.88109f;
int CurrentZoneNumber = -1;
float EnvMapShadowExtraHeight = 2.0f;
int SceneryTreeStackOverflows = 0;
int ScenerySectionToBlink = 0;

namespace
{
constexpr int kMaxSectionsToCull = 128;
constexpr int kTreeStackSize = 64;
constexpr int kBlinkPeriodFrames = 61;
constexpr int kBlinkOffFrames = 15;
constexpr int kFirstAlwaysDrawnSection = 2600; // the "Z" sections
constexpr int kLastAlwaysDrawnSection = 2699;
constexpr int kLastOverviewSection = 9; // n00 to n09 when the camera is in no drivable section
constexpr int kBlinkFramesPerPhase = 5;
constexpr int kSightrixZoneMessage = 1;
// Stored rotations are fixed point: 8192 stands for 1.0 and 4096 for 0.5.
constexpr float kRotationScale = 1.0f / 8192.0f;
constexpr float kRadiusSlack = 6.0f;
constexpr int kPixelBoost = 10;
constexpr float kLargestPixelSize = 1.0e9f;
constexpr int kReflectionMinPixels = 32;
constexpr int kSplitScreenLowPixels = 22;
constexpr int kHighDetailPixels = 17;
constexpr int kDensePolyCount = 39;
constexpr float kMinDensity = 6.0f;
constexpr float kDenseLowRatio = 8.7f;
constexpr float kFlareReflectUnknown = 999.0f;
constexpr int kWindPhasePerUnit = 60;
constexpr int kDegreesPerTurn = 360;

// Cull-record (view) exclusion bits that choose models and matrices.
constexpr int kCullReflection = 0x1800;
// Bit 0x20 also belongs to SCENERY_FLAG_INVERTED_EXCLUDES, so in a view with this bit DrawAScenery
// rejects every instance that does not have 0x20 set itself.
constexpr int kCullLowOnly = 0x20;
constexpr int kCullEnvMapShadow = 0x100;
// One of the two bits in kCullReflection, so a view with this bit also gets the reflection models.
constexpr int kCullMirrorZ = 0x800;
constexpr int kCullWindy = 0x4000;

// (int)v, or 0 for a value no int holds.
int ToInt(float v)
{
    // Casting a float outside int's range is undefined, hence the bounds. NaN fails both
    // comparisons and gives 0 as well.
    return v > -2.0e9f && v < 2.0e9f ? static_cast<int>(v) : 0;
}

bVector3 InstancePosition(const SceneryInstance *s)
{
    return bVector3(s->Position[0], s->Position[1], s->Position[2]);
}

// Cell 67 is bit 3 of byte 8. A negative cell means preculling is off for the view and a negative
// index means the instance has no bits; neither may reach the table lookup.
bool IsPreculled(const ScenerySectionHeader *h, const SceneryInstance *s, int cell)
{
    if (cell < 0 || s->PrecullerInfoIndex < 0)
        return false;
    const tPrecullerInfo &bits = h->PrecullerInfoTable[s->PrecullerInfoIndex];
    return (bits.VisibilityBits[cell >> 3] & (1 << (cell & 7))) != 0;
}

// Estimates the size on screen as r * H / e, with r the padded radius and e the distance from the
// camera to the padded sphere's surface. Radius 14 gives r = 20; at distance 120, e is 100, and H
// = 500 yields 100.
int PixelSize(const SceneryInstance *s, const SceneryInfo *info, const SceneryCullInfo *cull)
{
    bVector3 d = InstancePosition(s) - cull->Position;
    const float r = info->Radius + kRadiusSlack;
    // The dot product is the distance along the viewing direction, so below -r the whole sphere
    // lies behind the camera. This needs Direction to be of unit length.
    if (bDot(&d, &cull->Direction) < -r)
        return 0;
    const float e = bLength(&d) - r;
    // Within r of the surface, or inside the sphere where e is negative, the size is pinned at H.
    // That keeps the division away from zero, and both branches agree at e = r.
    const float size = e <= r ? cull->H : r * cull->H / e;
    // Bad positions give no size; huge ones are held far below the int range the boost adds to.
    if (!(size > 0.0f))
        return 0;
    return size < kLargestPixelSize ? static_cast<int>(size) : static_cast<int>(kLargestPixelSize);
}

// Returns null when the instance is too small for the view or when the chosen slot holds no model;
// DrawAScenery drops it in both cases. The order of the tests is their precedence: reflection,
// low-only, view mode, then the ordinary view.
eModel *ChooseModel(const SceneryInstance *s, const SceneryInfo *info, const SceneryCullInfo *cull, int size)
{
    const uint32_t flags = s->ExcludeFlags;
    if (cull->ExcludeFlags & kCullReflection)
    {
        if (size < kReflectionMinPixels)
            return nullptr;
        if (flags & SCENERY_FLAG_REFLECTION_LOW_ONLY)
            return info->pModel[SCENERY_DETAIL_LOW];
        // Either bit of SCENERY_FLAG_REFLECTION_HIGH is enough, and one of them is
        // SCENERY_FLAG_ENVMAP_SHADOW, so those instances reflect with their high model.
        return (flags & SCENERY_FLAG_REFLECTION_HIGH) ? info->pModel[SCENERY_DETAIL_HIGH]
                                                      : info->pModel[SCENERY_DETAIL_REFLECTION];
    }
    if (cull->ExcludeFlags & kCullLowOnly)
        return size >= kReflectionMinPixels ? info->pModel[SCENERY_DETAIL_LOW].Get() : nullptr;
    if (eGetCurrentViewMode() > EVIEWMODE_ONE_RVM)
        return size > kSplitScreenLowPixels ? info->pModel[SCENERY_DETAIL_LOW].Get() : nullptr;
    if (size <= kHighDetailPixels)
        return nullptr;
    eModel *high = info->pModel[SCENERY_DETAIL_HIGH];
    const eSolid *solid = high != nullptr ? high->GetSolid() : nullptr;
    // A model with many polygons falls back to low detail when its size is small for its density.
    // At density 10, size 80 gives 8.0 and picks low, while 90 gives 9.0 and keeps high. Densities
    // under 6 count as 6, which also rules out a division by zero.
    if (solid != nullptr && solid->NumPolys > kDensePolyCount &&
        size / (solid->Density > kMinDensity ? solid->Density : kMinDensity) < kDenseLowRatio)
        return info->pModel[SCENERY_DETAIL_LOW];
    return high;
}

// Appends a draw record; a full table counts the drop.
void Append(SceneryCullInfo *cull, eModel *model, int state, bMatrix4 *matrix, SceneryInstance *s)
{
    if (cull->pCurrentDrawInfo >= cull->pTopDrawInfo)
    {
        ++cull->NumDroppedDrawInfos;
        return;
    }
    SceneryDrawInfo *d = cull->pCurrentDrawInfo++;
    // The visible state travels in the pointer's low two bits, so models must sit at addresses
    // that are multiples of four. GetModel masks the bits off again.
    d->pModel = reinterpret_cast<uintptr_t>(model) | static_cast<uintptr_t>(state & 3);
    d->pMatrix = matrix;
    d->SceneryInst = s;
}

// Rows 0 to 2 hold the rotation and row 3 the position. The matrix comes from frame memory and is
// not freed here; on null the caller skips the instance.
bMatrix4 *InstanceMatrix(const SceneryInstance *s, const SceneryCullInfo *cull)
{
    bMatrix4 *m = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (m == nullptr)
        return nullptr;
    for (int row = 0; row < 3; ++row)
        (*m)[row] = bVector4(s->Rotation[3 * row] * kRotationScale, s->Rotation[3 * row + 1] * kRotationScale,
                             s->Rotation[3 * row + 2] * kRotationScale, 0.0f);
    (*m)[3] = bVector4(s->Position[0], s->Position[1], s->Position[2], 1.0f);
    // The lift needs both the instance's flag and the view's bit, so other views show the object
    // at its true height.
    if ((s->ExcludeFlags & SCENERY_FLAG_ENVMAP_SHADOW) && (cull->ExcludeFlags & kCullEnvMapShadow))
        (*m)[3].z += EnvMapShadowExtraHeight;
    if (cull->ExcludeFlags & kCullMirrorZ)
        (*m)[2].z = -(*m)[2].z;
    return m;
}

void SwayInTheWind(const SceneryInstance *s, const SceneryCullInfo *cull, eModel *model, bMatrix4 *m)
{
    const eSolid *solid = model->GetSolid();
    if (!(cull->ExcludeFlags & kCullWindy) || solid == nullptr || !(solid->Flags & ESOLID_ISWINDY))
        return;
    bMatrix4 wind;
    const float phase = s->Position[0] * kWindPhasePerUnit;
    // The phase depends on x alone, so rows of objects do not sway in step: x = 7 gives 420, hence
    // 60 degrees. It repeats every 6 units, and a negative x gives a negative angle because %
    // keeps the sign.
    const int degrees = ToInt(phase) % kDegreesPerTurn;
    CreateWindRotMatrix(cull->pView, &wind, degrees, m);
    bMatrix4 swayed;
    bMulMatrix(&swayed, m, &wind);
    *m = swayed;
}

void SpawnFlare(const SceneryInstance *s, const ePositionMarker *marker, const eSolid *solid, const bMatrix4 *m,
                const eView *view, unsigned int pool)
{
    eLightFlare *flare = eGetNextLightFlareInPool(pool);
    if (flare == nullptr)
        return;
    // The marker is taken relative to the solid's pivot; w = 1 lets the instance matrix apply its
    // translation.
    bVector4 local(marker->Matrix[3].x - solid->PivotMatrix[3].x, marker->Matrix[3].y - solid->PivotMatrix[3].y,
                   marker->Matrix[3].z - solid->PivotMatrix[3].z, 1.0f);
    bVector4 world;
    eMulVector(&world, m, &local);
    // This must be read before the position is overwritten below, as the slot's previous contents
    // are what it compares with. In rain, a changed position resets the flare's reflection height
    // to the unknown value.
    const bool moved = flare->PositionX != world.x || flare->PositionY != world.y || flare->PositionZ != world.z;
    if (view->Precipitation != nullptr && view->Precipitation->GetRainIntensity() > 0.0f && moved)
        flare->ReflectPosZ = kFlareReflectUnknown;
    flare->PositionX = world.x;
    flare->PositionY = world.y;
    flare->PositionZ = world.z;
    flare->Type = static_cast<signed char>(ELF_CATSEYE_ORANGE + (marker->iParam0 & 0xFF));
    if (marker->iParam0 >= 3 && marker->iParam0 <= 5)
    {
        flare->Flags = ELF_UNI_DIRECTIONAL;
        // These flares point away from the instance's origin in the ground plane: origin (10, 10)
        // and flare (13, 14) give (0.6, 0.8). A flare exactly at the origin keeps a zero
        // direction, as there is no length to normalise.
        bVector2 towards(world.x - s->Position[0], world.y - s->Position[1]);
        bVector2 unit(0.0f, 0.0f);
        if (towards.x != 0.0f || towards.y != 0.0f)
            bNormalize(&unit, &towards);
        flare->DirectionX = unit.x;
        flare->DirectionY = unit.y;
        flare->DirectionZ = 0.0f;
    }
    else
        flare->Flags = ELF_N_DIRECTIONAL;
}

void SpawnFlares(const SceneryInstance *s, eModel *model, const bMatrix4 *m, const eView *view)
{
    // Player views 1 and 2 each draw from their own flare pool. Pool 0 marks any other view, which
    // spawns no flares.
    unsigned int pool = view->ID == EVIEW_PLAYER1 ? 1u : view->ID == EVIEW_PLAYER2 ? 2u : 0u;
    eSolid *solid = model->GetSolid();
    if (pool == 0 || solid == nullptr)
        return;
    for (ePositionMarker *marker = solid->GetPostionMarker(static_cast<ePositionMarker *>(nullptr)); marker != nullptr;
         marker = solid->GetPostionMarker(marker))
        SpawnFlare(s, marker, solid, m, view, pool);
}

// Draws every instance under the node as fully visible: the walk of a subtree the tree stack had
// no room for. The load checked that every node has one parent, so the recursion ends.
void DrawSubtreeFully(ScenerySectionHeader *h, int node, SceneryCullInfo *cull)
{
    const SceneryTreeNode &n = h->SceneryTreeNodeTable[node];
    for (int c = 0; c < n.NumChildren; ++c)
        if (n.ChildCodes[c] < 0)
            DrawSubtreeFully(h, -n.ChildCodes[c], cull);
        else
            h->DrawAScenery(n.ChildCodes[c], cull, EVISIBLESTATE_FULL);
}

// Shadow map views choose their sections from the matching player's camera. Box tests and pixel
// sizes still use the record's own view and camera.
const eView *PositionView(const eView *view)
{
    if (view->ID == EVIEW_SHADOWMAP1)
        return eGetView(EVIEW_PLAYER1);
    if (view->ID == EVIEW_SHADOWMAP2)
        return eGetView(EVIEW_PLAYER2);
    return view;
}

// Returns the count unchanged when the table is full or the section is negative, not loaded or
// already listed. A section listed twice would have its instances drawn twice.
int AppendIfLoaded(short *out, int count, int capacity, int section)
{
    if (count < capacity && section >= 0 && GetScenerySectionHeader(section) != nullptr &&
        IsInTable(out, count, section) < 0)
        out[count++] = static_cast<short>(section);
    return count;
}

// Whether the record's flags let a draw record through the pass's masks. With an include mask
// alone every record passes; the system's own rule, kept.
bool PassesMasks(unsigned int flags, unsigned int include, unsigned int exclude)
{
    return (include == 0 && exclude == 0) || (flags & include) != 0 || (flags & exclude) == 0;
}

struct PassFlags
{
    unsigned int base = 0, include = 0, exclude = 0;
};

// The order of the tests matters, because include is assigned rather than combined: the last
// matching test wins, so pass 0x410 ends with include 0x2000 and not 0x100000. The exclude bits do
// accumulate.
PassFlags TranslatePassFlags(int pass)
{
    PassFlags p;
    if (pass & 0x1)
        p.base = 0x1000;
    if (pass & 0x80)
        p.base |= 0x100;
    if (pass & 0x400)
        p.include = 0x100000;
    if (pass & 0x10)
        p.include = 0x2000;
    else if (pass & 0x8)
        p.exclude = 0x2000;
    if (pass & 0x300)
        p.include = 0x10000;
    if (pass & 0x800)
        p.exclude |= 0x400000;
    if (pass & 0x1000)
        p.include = 0x1000000;
    return p;
}

// Produces the bits that the masks of TranslatePassFlags test. An instance with 0x80 gets 0x2000,
// for example, so a pass with 0x8, which excludes 0x2000, leaves it out.
unsigned int RenderFlags(const SceneryDrawInfo &d, const PassFlags &p, int pass)
{
    const uint32_t s = d.SceneryInst->ExcludeFlags;
    unsigned int f = p.base;
    if (s & 0x80)
        f |= 0x2000;
    if (s & 0x1000000)
        f |= 0x100000;
    if (s & 0x100)
        f |= 0x1020000;
    if (s & 0x400000)
        f |= 0x40000;
    if (s & 0x20000)
        f |= 0x800000;
    if (s & 0x80000)
        f |= 0x400000;
    // Under pass bit 0x200, instance bit 0x4000000 cancels 0x200000 but not 0x40000000. Under pass
    // bit 0x100 it has no effect.
    if ((pass & 0x200) && (((s & 0x200000) && !(s & 0x4000000)) || (s & 0x40000000)))
        f |= 0x10000;
    if ((pass & 0x100) && (s & (0x200000 | 0x40000000)))
        f |= 0x10000;
    if (d.GetVisibleState() == EVISIBLESTATE_FULL)
        f |= 4;
    return f;
}
} // namespace

int IsInTable(const short *table, int count, int value)
{
    for (int i = 0; i < count; ++i)
        if (table[i] == value)
            return i;
    return -1;
}

int ToggleIsInTable(short *table, int count, int capacity, int value)
{
    const int at = IsInTable(table, count, value);
    if (at >= 0)
    {
        // The entry is marked, not removed, so the other entries keep their places: {4, 7} toggled
        // with 7 becomes {4, -1} and the count stays 2. CullView skips the marks.
        table[at] = -1;
        return count;
    }
    if (capacity <= 0)
        return count;
    // A full table wraps round: with 128 of 128 in use the value replaces entry 0 and the count
    // stays 128. The capacity test above keeps the modulo from dividing by zero.
    table[count % capacity] = static_cast<short>(value);
    return count < capacity ? count + 1 : capacity;
}

bool IsPrecullingOn(const bVector3 &position, float speed)
{
    bool on = false;
    switch (PrecullerMode)
    {
    case PRECULLER_MODE_ON: on = true; break;
    // Off for the first 15 frames of each 61, then on for the other 46.
    case PRECULLER_MODE_BLINKING: on = RealTimeFrames % kBlinkPeriodFrames >= kBlinkOffFrames; break;
    case PRECULLER_MODE_HIGH_SPEED: on = speed >= EnablePrecullingSpeed; break;
    default: break;
    }
    if (DisablePrecullerCounter > 0 && PrecullerMode != PRECULLER_MODE_BLINKING)
        on = false;
    // The fix-up cells apply in every mode, blinking included.
    if (on && gPrecullerBooBooManager.IsSet(PrecullerBooBooManager::GetSectionNumber(position)))
        on = false;
    return on;
}

namespace
{
// Player view 1's zone, and the section-viewer tool's zone message and blinking section.
int TellTheSectionViewer(const DrivableScenerySection *drivable, short *out, int count, int capacity)
{
    const int zone = drivable != nullptr ? drivable->SectionNumber : -1;
    // The zone is recorded whether or not the tool is active; the message goes out just on a
    // change to a drivable section.
    if (zone != CurrentZoneNumber)
    {
        CurrentZoneNumber = zone;
        if (SightrixToolActive && drivable != nullptr)
            bTaborCallASync("Sightrix", kSightrixZoneMessage, &zone, sizeof(zone));
    }
    // Frames 0 to 4 leave the list alone and 5 to 9 toggle the section, so it blinks whether or
    // not it was listed. If it is not loaded, CullView finds no header and passes over it.
    if (SightrixToolActive && (RealTimeFrames / kBlinkFramesPerPhase) % 2 == 1)
        count = ToggleIsInTable(out, count, capacity, ScenerySectionToBlink);
    return count;
}
} // namespace

int WhatSectionsShouldWeDraw(short *out, int capacity, SceneryCullInfo *info)
{
    const Camera *camera = PositionView(info->pView)->GetCamera();
    // The record's position stands in when the view has no camera, so DoCulling's camera step has
    // to come before this call.
    bVector3 position = camera != nullptr ? camera->CurrentKey.Position : info->Position;
    bVector2 ground(position.x, position.y);
    DrivableScenerySection *drivable = TheVisibleSectionManager.FindDrivableSection(&ground);
    int count = 0;
    // The "Z" sections go in first and so have first claim on the capacity; the drivable section's
    // visible list follows. With no drivable section under the camera, loaded sections whose
    // number ends in 00 to 09 are used: 2405 qualifies, 2412 does not.
    if (drivable != nullptr)
    {
        for (ScenerySectionHeader *h = ScenerySectionHeaderList; h != nullptr; h = h->Next)
            if (h->SectionNumber >= kFirstAlwaysDrawnSection && h->SectionNumber <= kLastAlwaysDrawnSection)
                count = AppendIfLoaded(out, count, capacity, h->SectionNumber);
        for (int i = 0; i < drivable->NumVisibleSections; ++i)
            count = AppendIfLoaded(out, count, capacity, drivable->VisibleSections[i]);
    }
    else
        for (ScenerySectionHeader *h = ScenerySectionHeaderList; h != nullptr; h = h->Next)
            if (h->SectionNumber % 100 <= kLastOverviewSection)
                count = AppendIfLoaded(out, count, capacity, h->SectionNumber);
    // Other views must not get here, or CurrentZoneNumber would flip between their zones and
    // player 1's.
    if (info->pView->ID == EVIEW_PLAYER1)
        count = TellTheSectionViewer(drivable, out, count, capacity);
    return count;
}

void CullView(SceneryCullInfo *info)
{
    short sections[kMaxSectionsToCull];
    const int count = WhatSectionsShouldWeDraw(sections, kMaxSectionsToCull, info);
    for (int i = 0; i < count; ++i)
    {
        if (sections[i] < 0)
            continue;
        ScenerySectionHeader *h = GetScenerySectionHeader(sections[i]);
        // TreeCull starts at node 0 without checking that it exists, so a section with an empty
        // tree has to be stopped here.
        if (h != nullptr && h->NumSceneryTreeNodes > 0)
            h->TreeCull(info);
    }
}

// Walks the tree depth first with its own fixed stack. A node's state passes down to its children:
// once a box is fully visible, nothing beneath it is box-tested again, while under a partial box
// each child is tested for itself.
void ScenerySectionHeader::TreeCull(SceneryCullInfo *info)
{
    struct Entry
    {
        int node;
        int state;
    } stack[kTreeStackSize];
    int top = 0;
    // Starting the root as partial forces its box to be tested.
    stack[top++] = {0, EVISIBLESTATE_PARTIAL};
    while (top > 0)
    {
        const Entry e = stack[--top];
        const SceneryTreeNode &node = SceneryTreeNodeTable[e.node];
        int state = e.state;
        if (state == EVISIBLESTATE_PARTIAL)
        {
            bVector3 min(node.BBoxMin[0], node.BBoxMin[1], node.BBoxMin[2]);
            bVector3 max(node.BBoxMax[0], node.BBoxMax[1], node.BBoxMax[2]);
            state = info->pView->GetVisibleState(&min, &max, nullptr);
            if (state == EVISIBLESTATE_NOT)
                continue;
        }
        for (int c = 0; c < node.NumChildren; ++c)
        {
            const int code = node.ChildCodes[c];
            // Code 3 draws instance 3 and code -3 pushes node 3. Code 0 is instance 0, so the root
            // can never be named as a child.
            if (code >= 0)
                DrawAScenery(code, info, state);
            else if (top < kTreeStackSize)
                stack[top++] = {-code, state};
            else
            {
                // Drawing the subtree without box tests may add objects that are out of view, but
                // it loses none that are in view.
                ++SceneryTreeStackOverflows;
                DrawSubtreeFully(this, -code, info);
            }
        }
    }
}

// The instance is dropped at the first test it fails, and its matrix is allocated after all of
// them, so rejected instances use no frame memory.
void ScenerySectionHeader::DrawAScenery(int instance, SceneryCullInfo *info, int visibleState)
{
    SceneryInstance *s = &pSceneryInstance[instance];
    if (IsPreculled(this, s, info->PrecullerSectionNumber))
        return;
    // The XOR flips the meaning of bits 0x20 and 0x40. Other low bits exclude the instance when
    // both it and the view have them; these two exclude it when the view has the bit and the
    // instance lacks it.
    if (((s->ExcludeFlags & 0xFF) ^ SCENERY_FLAG_INVERTED_EXCLUDES) & static_cast<uint32_t>(info->ExcludeFlags))
        return;
    if (visibleState == EVISIBLESTATE_PARTIAL)
    {
        bVector3 min(s->BBoxMin[0], s->BBoxMin[1], s->BBoxMin[2]);
        bVector3 max(s->BBoxMax[0], s->BBoxMax[1], s->BBoxMax[2]);
        if (info->pView->GetVisibleState(&min, &max, nullptr) == EVISIBLESTATE_NOT)
            return;
    }
    const SceneryInfo *kind = &pSceneryInfo[s->SceneryInfoNumber];
    int size = PixelSize(s, kind, info);
    // Tested before the boost, so boosting cannot bring back something this small. It can lift a
    // size of 8 to 18, just past the high-detail minimum of 17.
    if (size <= 1)
        return;
    if (s->ExcludeFlags & SCENERY_FLAG_PIXEL_BOOST)
        size += kPixelBoost;
    eModel *model = ChooseModel(s, kind, info, size);
    if (model == nullptr)
        return;
    // Deferred instances get no matrix, sway or flares here; StuffScenery renders them with the
    // identity matrix.
    if (s->ExcludeFlags & SCENERY_FLAG_DEFERRED)
    {
        Append(info, model, visibleState, nullptr, s);
        return;
    }
    bMatrix4 *m = InstanceMatrix(s, info);
    if (m == nullptr)
        return;
    // The record keeps the pointer, so the sway applied afterwards to the same matrix still
    // reaches the renderer. The flares come last because their positions use the swayed matrix.
    Append(info, model, visibleState, m, s);
    SwayInTheWind(s, info, model, m);
    SpawnFlares(s, model, m, info->pView);
}

// Each record needs its pView set before this call. The first loop fills in the camera data that
// the culling in the second loop reads.
void GrandSceneryCullInfo::DoCulling()
{
    SceneryDrawInfo *current = SceneryDrawInfoTable;
    SceneryDrawInfo *top = SceneryDrawInfoTable + kMaxDrawInfos;
    for (int i = 0; i < NumCullInfos; ++i)
    {
        SceneryCullInfo *info = &SceneryCullInfos[i];
        Camera *camera = info->pView->GetCamera();
        float speed = 0.0f;
        if (camera != nullptr)
        {
            info->Position = *camera->GetPosition();
            info->Direction = *camera->GetDirection();
            speed = bLength(camera->GetVelocityPosition());
        }
        info->H = info->pView->H;
        info->NumDroppedDrawInfos = 0;
        // Bits 5 to 9 of y give the row, already multiplied by 32, and the same bits of x give the
        // column: x = 100, y = 70 gives 64 + 3 = 67. The cells repeat every 1024 units.
        info->PrecullerSectionNumber =
            IsPrecullingOn(info->Position, speed)
                ? (ToInt(info->Position.y) & 0x3E0) + ((ToInt(info->Position.x) >> 5) & 0x1F)
                : -1;
    }
    for (int i = 0; i < NumCullInfos; ++i)
    {
        SceneryCullInfo *info = &SceneryCullInfos[i];
        // Each record may use all that is left of the table: if the first takes 3000 entries, 500
        // remain for the rest. Later records can end up with empty lists.
        info->pFirstDrawInfo = current;
        info->pCurrentDrawInfo = current;
        info->pTopDrawInfo = top;
        CullView(info);
        current = info->pCurrentDrawInfo;
    }
}

void GrandSceneryCullInfo::StuffScenery(eView *view, int passFlags)
{
    SceneryCullInfo *info = nullptr;
    for (int i = 0; i < NumCullInfos && info == nullptr; ++i)
        if (SceneryCullInfos[i].pView == view)
            info = &SceneryCullInfos[i];
    // A null first pointer means the record has not been through DoCulling, so there is no list to
    // walk.
    if (info == nullptr || info->pFirstDrawInfo == nullptr)
        return;
    const PassFlags p = TranslatePassFlags(passFlags);
    for (SceneryDrawInfo *d = info->pFirstDrawInfo; d < info->pCurrentDrawInfo; ++d)
    {
        const unsigned int flags = RenderFlags(*d, p, passFlags);
        if (!PassesMasks(flags, p.include, p.exclude))
            continue;
        // A null matrix marks a deferred instance, which is rendered with the identity matrix.
        view->Render(d->GetModel(), d->pMatrix != nullptr ? d->pMatrix : &eMathIdentityMatrix, nullptr, flags, nullptr);
    }
}
