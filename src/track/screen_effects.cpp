/*
 * Keeps one slot per screen effect type for each view and feeds the tint and tunnel glare slots.
 * Producers write a slot through AddScreenEffect, which marks it active; Update then switches off
 * the per-frame ones, so these last only while they are added again. Update leaves the slot's
 * values in place, and the tunnel glare depends on that: it reads its previous strength back from
 * the slot to rise or fade step by step. What the glare needs beyond the slot is held per player
 * in Tunnels.
 */
#include "track/screen_effects.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "main/game_flow.h"
#include "render/display_frame.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "track/path_zone.h"
#include "track/rain.h"
#include "track/track_path.h"
#include "track/weather_region.h"
#include "world/wcollision_mgr.h"

#include <cmath>
#include <cstring>

ScreenEffectPaletteDef SE_PaletteFile[EFX_NUMBER] = {};
float TUNHEIGHT = 10.0f;
float GlareFallon = 0.04f;
float GlareFalloff = 0.02f;
int FACflush = 0;
int debugflash = 0;

namespace
{
constexpr float kMinActiveIntensity = 0.01f;
constexpr float kScreenEffectStep = 1.0f / 30.0f; // seconds
constexpr float kGlareColour = 128.0f;
constexpr float kMaxBloomDistance = 40.0f; // a bloom region farther from the exit is not this tunnel's
constexpr float kGlareFadeDistance = 17.0f; // closer to the exit line than this, the glare fades
constexpr int kGlareAccumulated = 1;        // data words of the glare slot
constexpr int kGlareQuad = 2;
constexpr int kQuadFloats = 12;

// Tunnel state per player view: 0 for player 1, 1 otherwise.
struct TunnelState
{
    // The zone and region the current glare was built up for. They are only compared by address,
    // never dereferenced, so they may outlive the track they came from.
    TrackPathZone *zoneB = nullptr;
    GenericRegion *regionB = nullptr;
    bVector3 lcamPosInside = bVector3(0.0f, 0.0f, 0.0f);
    // The last exit quad computed inside, which GlareOutside shifts once the camera has left.
    float dataBackup[kQuadFloats] = {};
};
TunnelState Tunnels[2];

int LastTickFrame = 0;

bool ValidType(ScreenEffectType type)
{
    return type >= 0 && type < SE_NUM_TYPES;
}

float Blend(float slot, float value, float n)
{
    // The slot counts as n values and the new one as a single value. With n = 3, slot 0.6 and
    // value 0.2 the result is 0.45 + 0.05 = 0.5.
    return n / (n + 1.0f) * slot + 1.0f / (n + 1.0f) * value;
}

// The tunnel zone holding c: the one used last when it still holds it, else the first.
TrackPathZone *FindTunnelZone(TrackPathZone *last, const bVector2 &c)
{
    // Zones can overlap. Staying with the previous one matters because GlareInside restarts the
    // glare at zero whenever the zone changes.
    TrackPathZone *first = TheTrackPathManager.FindZone(&c, TRACK_PATH_ZONE_TUNNEL, nullptr);
    // Only a zone still loaded is looked at: the one used last may belong to a track gone since.
    for (TrackPathZone *z = first; z != nullptr && last != nullptr;
         z = TheTrackPathManager.FindZone(&c, TRACK_PATH_ZONE_TUNNEL, z))
        if (z == last)
            return last;
    return first;
}

// Distance of p from the line through a and b; from a itself when they coincide.
float DistanceFromLine(const bVector2 &p, const bVector2 &a, const bVector2 &b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give no direction, and the division below would be by zero.
    if (length == 0.0f)
        return std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
    // Cross product over length, measured to the endless line and not just the segment. For a =
    // (0, 0), b = (10, 0), both p = (5, 3) and p = (50, 3) give 3.
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

// The world height under a render-axes point, asked in the simulation's axes; the point's own
// height when there is no ground.
float GroundHeight(const bVector3 &p)
{
    WCollisionMgr collision;
    UMath::Vector3 sim;
    // Height is z in render axes but y in the simulation's: render (1, 2, 3) becomes (-2, 3, 1).
    sim.x = -p.y;
    sim.y = p.z;
    sim.z = p.x;
    float height = p.z;
    if (!collision.GetWorldHeightAtPointRigorous(sim, height, nullptr))
        return p.z;
    return height;
}

void MoveQuad(float *quad, const float *from, const bVector3 &by)
{
    for (int corner = 0; corner < 4; ++corner)
    {
        quad[corner * 3 + 0] = from[corner * 3 + 0] + by.x;
        quad[corner * 3 + 1] = from[corner * 3 + 1] + by.y;
        quad[corner * 3 + 2] = from[corner * 3 + 2] + by.z;
    }
}

// The corners (a, h), (b, h), (a, h + TUNHEIGHT), (b, h + TUNHEIGHT) moved along the view.
void ExitQuad(float *quad, const bVector2 &a, const bVector2 &b, float h, const bVector3 &direction)
{
    const float corners[kQuadFloats] = {a.x, a.y, h, b.x, b.y, h, a.x, a.y, h + TUNHEIGHT, b.x, b.y, h + TUNHEIGHT};
    MoveQuad(quad, corners, direction);
}

// Replaces the whole glare slot. The strength goes in twice: as the intensity, and as the data
// word GlareInside continues from on its next call. The quad's 12 floats follow it in words 2 to
// 13.
void AddGlare(ScreenEffectDB *table, float glare, const float *quad)
{
    ScreenEffectDef def;
    memset(&def, 0, sizeof(def));
    def.r = def.g = def.b = def.a = kGlareColour;
    def.intensity = glare;
    def.data[kGlareAccumulated] = glare;
    for (int i = 0; i < kQuadFloats; ++i)
        def.data[kGlareQuad + i] = quad[i];
    table->AddScreenEffect(SE_GLARE, &def, 1, SEC_FRAME);
}

// Inside a tunnel: the glare rises towards the exit in front of the camera.
void GlareInside(eView *view, TunnelState &state, TrackPathZone *zone)
{
    Camera *camera = view->GetCamera();
    const bVector3 eye = *camera->GetPosition();
    // Stored before the early returns, so it follows the camera even when no exit is found;
    // GlareOutside measures the camera's movement from here.
    state.lcamPosInside = eye;
    bVector3 p;
    GenericRegion *region = GetClosestRegionInView(view, &p, nullptr);
    if (region == nullptr)
        return;
    bVector2 at(p.x, p.y), a, b;
    const float d = zone->GetSegmentNextTo(&at, &a, &b);
    if (d == -1.0f || d >= kMaxBloomDistance)
        return;
    float quad[kQuadFloats];
    ExitQuad(quad, a, b, GroundHeight(p), *camera->GetDirection());
    memcpy(state.dataBackup, quad, sizeof(quad));
    ScreenEffectDB *table = view->ScreenEffects;
    // A reference into the slot, which AddGlare overwrites; the new strength is therefore worked
    // out in a local first.
    float &accumulated = table->SE_data[SE_GLARE].data[kGlareAccumulated];
    if (region != state.regionB || zone != state.zoneB)
        accumulated = 0.0f;
    state.regionB = region;
    state.zoneB = zone;
    const float e = DistanceFromLine(bVector2(eye.x, eye.y), a, b);
    float glare = accumulated;
    // Near the exit the strength scales with distance, and the result is stored as the next
    // starting value, so the fade compounds: staying at 8.5 takes 1.0 to 0.5, then 0.25. Farther
    // away it grows by GlareFallon, 0.04 by default, reaching full strength in about 25 calls.
    if (e < kGlareFadeDistance)
        glare = accumulated * e / kGlareFadeDistance;
    else if (accumulated < 1.0f)
        glare = accumulated + GlareFallon;
    AddGlare(table, glare, quad);
    Rain *rain = view->Precipitation;
    if (rain != nullptr && rain->intensity > 0.0f)
    {
        // With rain falling, the rain curtain is hung on the same quad as the glare, across the
        // exit.
        rain->IsValidRainCurtainPos = CT_OVERIDE;
        rain->AttachRainCurtain(quad[0], quad[1], quad[2], quad[3], quad[4], quad[5], quad[6], quad[7], quad[8],
                                quad[9], quad[10], quad[11]);
    }
}

// Out of the tunnel: the glare fades, its quad following the camera.
void GlareOutside(eView *view, const TunnelState &state)
{
    ScreenEffectDB *table = view->ScreenEffects;
    const float intensity = table->SE_data[SE_GLARE].intensity;
    if (!(intensity > 0.0f))
        return;
    // At the default 0.02 a full glare fades out in about 50 calls. Once the result is no longer
    // positive nothing is added, and the next Update leaves the slot off.
    const float glare = intensity - GlareFalloff;
    Camera *camera = view->GetCamera();
    const bVector3 eye = *camera->GetPosition();
    const bVector3 direction = *camera->GetDirection();
    // Camera movement since the last position inside, plus the view direction, so the quad keeps
    // its place relative to the camera.
    const bVector3 by(eye.x - state.lcamPosInside.x + direction.x, eye.y - state.lcamPosInside.y + direction.y,
                      eye.z - state.lcamPosInside.z + direction.z);
    float quad[kQuadFloats];
    MoveQuad(quad, state.dataBackup, by);
    if (glare > 0.0f)
        AddGlare(table, glare, quad);
}
} // namespace

ScreenEffectDB::ScreenEffectDB(eView *view) : MyView(view), SE_time(0.0f)
{
    memset(SE_inf, 0, sizeof(SE_inf));
    memset(SE_data, 0, sizeof(SE_data));
    memset(numType, 0, sizeof(numType));
    for (ScreenEffectInf &inf : SE_inf)
        inf.Controller = SEC_FRAME;
    for (ScreenEffectDef &def : SE_data)
        def.UpdateFnc = nullptr;
    InitScreenEFX();
}

void ScreenEffectDB::AddScreenEffect(ScreenEffectType type, ScreenEffectDef *def, unsigned int replace,
                                     ScreenEffectControl control)
{
    // An unknown type is dropped, as is a blend with no definition. A replace with a null
    // definition is allowed: it reactivates the slot with the values it already holds.
    if (!ValidType(type) || (!replace && def == nullptr))
        return;
    ScreenEffectDef &slot = SE_data[type];
    if (replace)
    {
        if (def != nullptr)
            slot = *def;
        numType[type] = 1;
    }
    else
    {
        // Only colour and intensity are blended; the slot's data words and update function stay as
        // they were.
        const float n = static_cast<float>(++numType[type]);
        slot.r = Blend(slot.r, def->r, n);
        slot.g = Blend(slot.g, def->g, n);
        slot.b = Blend(slot.b, def->b, n);
        slot.a = Blend(slot.a, def->a, n);
        slot.intensity = Blend(slot.intensity, def->intensity, n);
    }
    SE_inf[type].active = 1;
    // An update function takes over here, and the control argument is then ignored.
    if (def != nullptr && def->UpdateFnc != nullptr)
        def->UpdateFnc(type, this);
    else
        SE_inf[type].Controller = control;
    // Tested last, so an effect too faint to see ends up inactive even if it was just added.
    if (slot.intensity < kMinActiveIntensity)
        SE_inf[type].active = 0;
}

void ScreenEffectDB::AddScreenEffect(ScreenEffectType type, float intensity, float r, float g, float b)
{
    ScreenEffectDef def;
    memset(&def, 0, sizeof(def));
    def.r = r;
    def.g = g;
    def.b = b;
    def.intensity = intensity;
    AddScreenEffect(type, &def, 1, SEC_FRAME);
}

void ScreenEffectDB::AddPaletteEffect(ScreenEffectPaletteDef *def)
{
    // Caps the count at three entries; a zero or negative count adds nothing.
    const int count = def->NumEffects < 3 ? def->NumEffects : 3;
    for (int i = 0; i < count; ++i)
        AddScreenEffect(def->SE_type[i], &def->SE_Def[i], 1, def->SE_Controller[i]);
}

void ScreenEffectDB::AddPaletteEffect(ScreenEffectPalette id)
{
    if (id >= 0 && id < EFX_NUMBER)
        AddPaletteEffect(&SE_PaletteFile[id]);
}

void ScreenEffectDB::Update(float dt)
{
    SE_time += dt;
    for (int type = 0; type < SE_NUM_TYPES; ++type)
    {
        ScreenEffectInf &inf = SE_inf[type];
        if (!inf.active)
            continue;
        ++inf.frameNum;
        // These two kinds live for a single update. Resetting the count also starts the blend
        // weights afresh, while colour, intensity and data remain readable in SE_data.
        if (inf.Controller == SEC_FRAME || inf.Controller == SEC_FUNCTION)
        {
            inf.active = 0;
            numType[type] = 0;
        }
    }
}

void TickSFX()
{
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
        return;
    if (eFrameCounter != LastTickFrame + 1)
        UpdateAllScreenEFX();
    LastTickFrame = eFrameCounter;
}

void UpdateAllScreenEFX()
{
    for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
    {
        eView *view = eGetView(id);
        if (!view->Active || view->ScreenEffects == nullptr)
            continue;
        view->ScreenEffects->Update(kScreenEffectStep);
        // The flash is added after Update, which would otherwise switch off its per-frame effects
        // at once. Clearing the flag here means only the first active view with effects shows it.
        if (debugflash)
        {
            debugflash = 0;
            view->ScreenEffects->AddPaletteEffect(EFX_CAMERA_FLASH);
        }
    }
}

// Raises a flag that stays up until AccumulationBufferFlushed lowers it, so several requests
// before a flush count as one.
void FlushAccumulationBuffer()
{
    FACflush = 1;
}

void AccumulationBufferFlushed()
{
    FACflush = 0;
}

bool QueryFlushAccumulationBuffer()
{
    return FACflush != 0;
}

void DoTinting(eView *view)
{
    if (IsRainDisabled() || view == nullptr || view->ScreenEffects == nullptr)
        return;
    Rain *rain = view->Precipitation;
    // Written as a negated comparison so that a NaN intensity is turned away too.
    if (rain == nullptr || !(rain->CloudIntensity > 0.0f))
        return;
    ScreenEffectDef def;
    memset(&def, 0, sizeof(def));
    def.r = static_cast<float>(rain->fogR);
    def.g = static_cast<float>(rain->fogG);
    def.b = static_cast<float>(rain->fogB);
    def.a = 128.0f;
    def.intensity = rain->CloudIntensity;
    view->ScreenEffects->AddScreenEffect(SE_TINT, &def, 1, SEC_FRAME);
}

void DoTunnelBloom(eView *view)
{
    if (view == nullptr || !view->Active || view->ScreenEffects == nullptr || view->GetCamera() == nullptr)
        return;
    CameraMover *mover = view->GetCameraMover();
    CameraAnchor *anchor = mover != nullptr ? mover->GetAnchor() : nullptr;
    if (anchor == nullptr)
        return;
    TunnelState &state = Tunnels[view->ID == EVIEW_PLAYER1 ? 0 : 1];
    const bVector3 eye = *view->GetCamera()->GetPosition();
    TrackPathZone *zone = FindTunnelZone(state.zoneB, bVector2(eye.x, eye.y));
    // The zone is looked up in plan from the camera, so height is decided separately: an anchor at
    // or above the zone's elevation, such as a car driving over the tunnel, counts as outside.
    if (zone != nullptr && zone->Elevation > anchor->mGeomPos.z)
        GlareInside(view, state, zone);
    else
        GlareOutside(view, state);
}
