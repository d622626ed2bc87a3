/*
 * Loads one map texture at a time from a streamed pack and moves a zoom and pan rectangle over it.
 * Construction requests the pack, in a race only once pool space has been made; the pack's arrival
 * requests the map for the current choice, and the map's arrival shows it and aims the view at the
 * track. Init can change the choice at any time, and SetMapLoaded compares what arrived with what
 * is wanted now. The animation runs apart from loading, through UpdateAnimation.
 */
#include "menus/ui_track_map_streamer.h"

#include "gameplay/race_parameters.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "menus/ui_streamer_handles.h"
#include "profile/fe_database_entry.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "track/track_streamer.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/feng.h"


namespace
{
UIStreamerHandles<UITrackMapStreamer, 4> sHandles;

void InitAxis(tCubic1D &axis, float value, short state)
{
    axis = tCubic1D();
    axis.Val = value;
    axis.duration = 1.0f;
    axis.state = state;
}

// The target it already has leaves a running move alone: the owners aim again at every new map,
// and restarting the ease each time would stall it.
void MoveTo(tCubic2D &cubic, const bVector2 &target)
{
    // The comparison is exact, which suffices because the same race bounds produce the same
    // floats. An axis still in STATE_RETARGETED is always given its target again.
    if (cubic.x.ValDesired == target.x && cubic.y.ValDesired == target.y &&
        cubic.x.state != tCubic1D::STATE_RETARGETED && cubic.y.state != tCubic1D::STATE_RETARGETED)
        return;
    cubic.SetValDesired(&target);
}

// Sets target, value and state together so that no ease is left to run. The axes are written after
// SetValDesired, so they replace whatever that call prepared.
void Jump(tCubic2D &cubic, const bVector2 &value)
{
    cubic.SetValDesired(&value);
    for (tCubic1D *axis : {&cubic.x, &cubic.y})
    {
        axis->Val = axis->ValDesired;
        axis->dVal = axis->dValDesired;
        axis->state = tCubic1D::STATE_ARRIVED;
    }
}
} // namespace

UITrackMapStreamer::UITrackMapStreamer()
{
    // The zoom starts as retargeted, so MoveTo can't mistake a first target for one already
    // reached while that state lasts; the pan starts as arrived.
    InitAxis(ZoomCubic.x, 1.0f, tCubic1D::STATE_RETARGETED);
    InitAxis(ZoomCubic.y, 1.0f, tCubic1D::STATE_RETARGETED);
    InitAxis(PanCubic.x, 0.0f, tCubic1D::STATE_ARRIVED);
    InitAxis(PanCubic.y, 0.0f, tCubic1D::STATE_ARRIVED);
    pInstance = this;
    // The handle must exist before either request below, as both pass it to their callbacks.
    mHandle = sHandles.Add(this);
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
    {
        bUseTrackStreamerMem = false;
        RequestPack();
        return;
    }
    bUseTrackStreamerMem = true;
    // Set before the pool request, because the pack and map loads that follow from it pass this
    // number on.
    MemPoolNum = kInGamePool;
    TheTrackStreamer.DisableZoneSwitching();
    TheTrackStreamer.MakeSpaceInPool(kInGamePoolBytes, MakeSpaceInPoolCallbackBridge, mHandle);
}

UITrackMapStreamer::~UITrackMapStreamer()
{
    // Set first, so that a pack callback arriving during the waits below doesn't request a map.
    mTearingDown = true;
    if (bUseTrackStreamerMem)
    {
        // A pool request still waiting for the track streamer's loading is let finish first.
        if (!bMakeSpaceInPoolComplete)
            TheTrackStreamer.WaitForCurrentLoadingToComplete();
        TheTrackStreamer.EnableZoneSwitching();
        TheTrackStreamer.RefreshLoading();
    }
    // Removed before the wait, so a pack that completes there finds no streamer to call.
    sHandles.Remove(this);
    eWaitForStreamingTexturePackLoading(kPackName);
    if (MapHash != 0)
        eUnloadStreamingTexture(&MapHash, 1);
    eUnloadAllStreamingTextures(kPackName);
    if (bMapPackLoaded)
        eUnloadStreamingTexturePack(kPackName);
    // A newer streamer may have taken over pInstance, and it must keep receiving its map
    // callbacks.
    if (pInstance == this)
        pInstance = nullptr;
}

void UITrackMapStreamer::RequestPack()
{
    // The callback names the streamer by its handle: one delayed past the streamer finds none.
    eLoadStreamingTexturePack(kPackName, MapPackLoadCallback, sHandles.Param(mHandle),
                              MemPoolNum);
}

void UITrackMapStreamer::MakeSpaceInPoolCallback()
{
    bMakeSpaceInPoolComplete = true;
    RequestPack();
}

void UITrackMapStreamer::MakeSpaceInPoolCallbackBridge(int handle)
{
    if (UITrackMapStreamer *streamer = sHandles.Find(handle))
        streamer->MakeSpaceInPoolCallback();
}

void UITrackMapStreamer::MapPackLoadCallback(void *handle)
{
    if (UITrackMapStreamer *streamer = sHandles.Find(handle))
        streamer->SetMapPackLoaded();
}

// Unlike the other callbacks this one carries the map's hash, so it reaches the streamer through
// pInstance and does nothing when there is none. The cast restores the unsigned hash that was
// passed as an int.
void UITrackMapStreamer::MapLoadCallback(int hash)
{
    if (pInstance)
        pInstance->SetMapLoaded(static_cast<unsigned int>(hash));
}

// Always worked out from the present choice, which is how SetMapLoaded notices a stale map. A race
// wins over a region unlock; without a race, RegionUnlock 2 gives "TRACK_MAP_UNLOCK_2".
unsigned int UITrackMapStreamer::CalcMapTextureHash() const
{
    if (pCurrentTrack)
        return cFrontendDatabase::CalcLanguageHash("TRACK_MAP_", pCurrentTrack);
    if (RegionUnlock != 0)
        return FEngHashString("TRACK_MAP_UNLOCK_%d", RegionUnlock);
    return FEHashUpper("TRACK_MAP");
}

void UITrackMapStreamer::RequestMap()
{
    // The map held so far is released while MapHash still names it; 0 means that none has been
    // requested. Callers must not come here while a map is loading.
    if (MapHash != 0)
        eUnloadStreamingTexture(&MapHash, 1);
    eWaitForStreamingTexturePackLoading(kPackName);
    MapHash = CalcMapTextureHash();
    // Raised before the request, so a completion can only clear it afterwards.
    bLoadingMap = true;
    eLoadStreamingTexture(&MapHash, 1, MapLoadCallback, static_cast<int>(MapHash), MemPoolNum);
}

// The choice is stored before the loading state is looked at. If race B is chosen while A's map
// loads, this returns early; SetMapLoaded then receives A's hash, finds that B's is wanted, and
// swaps them.
void UITrackMapStreamer::Init(GRaceParameters *race, FEMultiImage *image, int, int regionUnlock)
{
    RegionUnlock = regionUnlock;
    pCurrentTrack = race;
    TrackMap = image;
    if (TrackMap)
        FEngSetInvisible(TrackMap);
    // The pending callback picks up the new choice.
    if (!bMapPackLoaded || bLoadingMap)
        return;
    RequestMap();
}

void UITrackMapStreamer::SetMapPackLoaded()
{
    if (mTearingDown || !eIsStreamingTexturePackLoaded(kPackName))
        return;
    bMapPackLoaded = true;
    RequestMap();
}

void UITrackMapStreamer::SetMapLoaded(unsigned int hash)
{
    const unsigned int wanted = CalcMapTextureHash();
    if (hash != wanted)
    {
        // The choice changed while this map loaded: it is let go and the current one asked for,
        // so a stale map is never shown and only one map is held.
        eUnloadStreamingTexture(&hash, 1);
        MapHash = wanted;
        if (TrackMap)
            FEngSetInvisible(TrackMap);
        eLoadStreamingTexture(&MapHash, 1, MapLoadCallback, static_cast<int>(MapHash), MemPoolNum);
        // bLoadingMap stays true across the swap, so Init goes on recording choices without
        // starting a second load.
        return;
    }
    bLoadingMap = false;
    if (TrackMap)
    {
        // The new texture is set while the image is still hidden, so the previous map doesn't
        // flash up.
        FEngSetTextureHash(TrackMap, hash);
        FEngSetVisible(TrackMap);
    }
    // The view is aimed again for each map that arrives, unless ResetZoom or ResetPan was last
    // called with false.
    if (bUsingTrackForAnim)
    {
        ZoomToTrack();
        PanToTrack();
    }
}

void UITrackMapStreamer::UpdateAnimation()
{
    ZoomCubic.Update(RealTimeElapsed, 0.0f, 0.0f);
    PanCubic.Update(RealTimeElapsed, 0.0f, 0.0f);
    UpdateMap();
}

void UITrackMapStreamer::UpdateMap()
{
    if (TrackMap == nullptr)
        return;
    bVector2 z, p;
    ZoomCubic.GetVal(&z);
    PanCubic.GetVal(&p);
    // Zoom is the full extent and pan the centre. Zoom (0.5, 0.25) at pan (0.5, 0.5) gives half
    // extents 0.25 and 0.125; the larger is used on both axes, so the corners are (0.25, 0.25) and
    // (0.75, 0.75).
    const float left = p.x - z.x / 2.0f, top = p.y - z.y / 2.0f;
    const float right = p.x + z.x / 2.0f, bottom = p.y + z.y / 2.0f;
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    const float hx = (right - left) / 2.0f, hy = (bottom - top) / 2.0f;
    // The map image is square: the larger half extent on both axes.
    const float e = hx > hy ? hx : hy;
    TrackMap->SetTrackValue(FETrack_UpperLeft, FEVector2(cx - e, cy - e), false);
    TrackMap->Flags |= FF_DirtyCode;
    TrackMap->SetTrackValue(FETrack_LowerRight, FEVector2(cx + e, cy + e), false);
    TrackMap->Flags |= FF_DirtyCode;
}

void UITrackMapStreamer::ZoomTo(const bVector2 &zoom)
{
    MoveTo(ZoomCubic, zoom);
}

void UITrackMapStreamer::PanTo(const bVector2 &pan)
{
    MoveTo(PanCubic, pan);
}

void UITrackMapStreamer::SetZoom(const bVector2 &zoom)
{
    Jump(ZoomCubic, zoom);
}

void UITrackMapStreamer::SetPan(const bVector2 &pan)
{
    Jump(PanCubic, pan);
}

// Without a race a and b are left untouched, which is why callers preset them.
void UITrackMapStreamer::CalcBoundsForRace(bVector2 &a, bVector2 &b) const
{
    if (pCurrentTrack == nullptr)
        return;
    bVector2 min, max;
    pCurrentTrack->GetBoundingBox(min, max);
    // The margin is added to min.y and taken from max.y, so the box grows when min.y is the larger
    // of the two. A box with min (0.25, 0.75) and max (0.5, 0.5) gives a = (0.125, 0.875) and b =
    // (0.625, 0.375), hence zoom (0.5, 0.5) and pan (0.375, 0.625).
    a = bVector2(min.x - kBoundsMargin, min.y + kBoundsMargin);
    b = bVector2(max.x + kBoundsMargin, max.y - kBoundsMargin);
}

void UITrackMapStreamer::ZoomToTrack()
{
    bUsingTrackForAnim = true;
    bVector2 a(0.0f, 0.0f), b(1.0f, 1.0f);
    CalcBoundsForRace(a, b);
    // The height is a.y - b.y, to match those bounds. With the preset corners it comes to -1, and
    // UpdateMap then uses the width's half extent, 0.5, for both axes.
    ZoomTo(bVector2(b.x - a.x, a.y - b.y));
}

void UITrackMapStreamer::PanToTrack()
{
    bUsingTrackForAnim = true;
    bVector2 a(0.0f, 0.0f), b(1.0f, 1.0f);
    CalcBoundsForRace(a, b);
    PanTo(bVector2((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f));
}

void UITrackMapStreamer::ResetZoom(bool useTrack)
{
    bUsingTrackForAnim = useTrack;
    if (!useTrack)
    {
        SetZoom(bVector2(1.0f, 1.0f));
        return;
    }
    // Called for the target it works out: ValDesired holds it whether MoveTo starts a move or
    // leaves one running, and SetZoom then jumps there.
    ZoomToTrack();
    bVector2 target(ZoomCubic.x.ValDesired, ZoomCubic.y.ValDesired);
    SetZoom(target);
}

void UITrackMapStreamer::ResetPan(bool useTrack)
{
    bUsingTrackForAnim = useTrack;
    if (!useTrack)
    {
        // Together with a zoom of 1 this shows the rectangle from (0, 0) to (1, 1), the whole
        // texture.
        SetPan(bVector2(0.5f, 0.5f));
        return;
    }
    PanToTrack();
    bVector2 target(PanCubic.x.ValDesired, PanCubic.y.ValDesired);
    SetPan(target);
}

// Both axes get the same duration, so the width and height of one move stay in step.
void UITrackMapStreamer::SetZoomSpeed(float seconds)
{
    ZoomCubic.x.SetDuration(seconds);
    ZoomCubic.y.SetDuration(seconds);
}

void UITrackMapStreamer::SetPanSpeed(float seconds)
{
    PanCubic.x.SetDuration(seconds);
    PanCubic.y.SetDuration(seconds);
}

float UITrackMapStreamer::GetZoomFactor() const
{
    // Uses the present value, not the target, so the factor changes during a move: an extent of
    // 0.25 gives 4.
    return ZoomCubic.x.Val == 0.0f ? 1.0f : 1.0f / ZoomCubic.x.Val;
}

void UITrackMapStreamer::GetPan(bVector2 &pan) const
{
    // Gives the offset from the middle of the map, also in mid-move: a pan of 0.375 becomes
    // -0.125.
    pan = bVector2(PanCubic.x.Val - 0.5f, PanCubic.y.Val - 0.5f);
}
