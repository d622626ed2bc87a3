/*
 * Holds the camera groups of the four contexts and the shake group, decides which track plays, and
 * answers questions about its keys. Init allocates the arrays, Resolve adds groups for scenes,
 * replay categories and gameplay names, and tracks are looked up through those groups. The chosen
 * track is kept in pPlaybackTrack, which later key queries read. The free functions connect this
 * to the rest of the game: the player's car, ground height, the animation directory, the running
 * scene, and the overlay whose state is kept in gOverlay.
 */
#include "camera/ice_manager.h"

#include "anim/anim_directory.h"
#include "base/bmath.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "camera/ice_mover.h"
#include "camera/ice_replay.h"
#include "camera/ice_scene.h"
#include "events/event_catalogue.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "physics/irigidbody.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "ui/feng.h"
#include "world/wcollision_mgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

ICEManager TheICEManager;

namespace
{
const char *const kGenericGroupNames[] = {"Cinematics", "Debug"};
constexpr float kGroundProbeRaise = 4.0f; // m above the point

struct IceOverlay
{
    uint8_t id;
    const char *package;
};
const IceOverlay gIceOverlays[ICE::kNumOverlays] = {
    {0, "<NONE>"},
    {1, "FLASHERS.fng"},
    {2, "BLACK_FADE_OUT.fng"},
    {3, "BUSTED_OVERLAY.fng"},
    {4, "BLACK_BACKGROUND.fng"},
};

// "Track %d": the cut-scene tracks' names.
void SceneTrackName(char (&name)[17], int number)
{
    // The buffer has the size of ICETrack::Name, so the result can be passed to ICEGroup::GetTrack
    // to find the track.
    snprintf(name, sizeof(name), "Track %d", number);
}

bool StartsWith(const char *name, const char *prefix)
{
    return bStrNICmp(name, prefix, static_cast<int>(strlen(prefix))) == 0;
}

// The loop is bounded by GetSceneCount, which caps the directory's own count at the table size. A
// non-null result also tells the caller that TheAnimDirectory is set.
const AnimSceneLoadInfo *SceneInfo(unsigned int hash)
{
    const AnimDirectory *dir = TheAnimDirectory;
    if (dir == nullptr)
        return nullptr;
    const int count = ICE::GetSceneCount();
    for (int i = 0; i < count; ++i)
        if (dir->mAnimSceneLoadInfo[i].mAnimSceneHash == hash)
            return &dir->mAnimSceneLoadInfo[i];
    return nullptr;
}

// Car and scene space use the full matrix; hybrid space adds the car's position but ignores its
// rotation. A hybrid point (0, 5, 2) with the car at (100, 50, 10) gives (100, 55, 12).
// World-space points pass through unchanged.
ICE::Vector3 PlaceInWorld(const ICE::Vector3 &p, int space, const ICE::Matrix4 &car, const ICE::Matrix4 &scene)
{
    bVector3 in = ICE::ToB(p);
    bVector3 out = in;
    switch (space)
    {
        case eDCE_CAR_SPACE:
            bMulMatrix(&out, &car, &in);
            break;
        case eDCE_HYBRID_SPACE:
            out = in + bVector3(car[3].x, car[3].y, car[3].z);
            break;
        case eDCE_SCENE_SPACE:
            bMulMatrix(&out, &scene, &in);
            break;
        default:
            break;
    }
    return ICE::FromB(out);
}
} // namespace

// The group arrays stay null until Init; before that the counts are 0, so lookups find nothing,
// and AddCameraGroup returns null.
ICEManager::ICEManager()
    : pNisCameras(nullptr), pFmvCameras(nullptr), pReplayCameras(nullptr), pGenericCameras(nullptr),
      pShakeGroup(nullptr), nNisCameras(0), nFmvCameras(0), nReplayCameras(0), nGenericCameras(0),
      pPlaybackTrack(nullptr), nState(eDCE_OFF), nTrack(0), nHandle(0), nOption(0), nSetting(0),
      nExitConfirmOption(0), nDeleteConfirmOption(0), nContext(eDCE_GENERIC), nCopyMode(0), nSceneHash(0),
      fAnimElevation(0.0f), fParameterStart(0.0f), fParameterLength(0.0f), fParameterLengthBackup(0.0f),
      nPlayGenericGroupHash(bStringHash("")), nPlayGenericTrackName{}, bSmoothExit(false), nMarkerIndex(-1),
      bUseRealTime(false)
{
    ICEReplay::ClearRecentlyUsed();
}

// Allocates just the arrays that are still null, so a repeated call keeps the existing groups.
void ICEManager::Init()
{
    if (pNisCameras == nullptr)
        pNisCameras = new ICEGroup[kMaxNisCameras];
    if (pFmvCameras == nullptr)
        pFmvCameras = new ICEGroup[kMaxFmvCameras];
    if (pReplayCameras == nullptr)
        pReplayCameras = new ICEGroup[kMaxReplayCameras];
    if (pGenericCameras == nullptr)
        pGenericCameras = new ICEGroup[kMaxGenericCameras];
    if (pShakeGroup == nullptr)
        pShakeGroup = new ICEShakeGroup;
}

void ICEManager::Shutdown()
{
    delete[] pNisCameras;
    delete[] pFmvCameras;
    delete[] pReplayCameras;
    delete[] pGenericCameras;
    delete pShakeGroup;
    // Null pointers and zero counts let Init allocate again and make lookups in between come back
    // empty.
    pNisCameras = pFmvCameras = pReplayCameras = pGenericCameras = nullptr;
    pShakeGroup = nullptr;
    nNisCameras = nFmvCameras = nReplayCameras = nGenericCameras = 0;
    pPlaybackTrack = nullptr;
}

// Init must have run first, or no group can be added. Running this again adds no duplicates,
// because AddCameraGroup returns a group that is already there.
void ICEManager::Resolve()
{
    const int count = ICE::GetSceneCount();
    char name[AnimDirectory::kFileNameLength + 1];
    for (int i = 0; i < count; ++i)
    {
        const unsigned int hash = ICE::GetSceneHash(i);
        if (!ICE::GetSceneName(hash, name, sizeof(name)))
            continue;
        // The scene's file name picks the context: FMV names get a movie group, replay and clip
        // names get none here, and the rest count as cut-scenes.
        if (StartsWith(name, "FMV"))
            AddCameraGroup(eDCE_FMV, hash);
        else if (!StartsWith(name, "replay") && !StartsWith(name, "clip"))
            AddCameraGroup(eDCE_NIS, hash);
    }
    for (int i = 0; i < ICE::GetReplayCategoryNumElements(); ++i)
        AddCameraGroup(eDCE_REPLAY, ICE::GetReplayCategoryHash(i));
    for (const char *generic : kGenericGroupNames)
        AddCameraGroup(eDCE_GENERIC, bStringHash(generic));
}

// Writes *count on every path, so a loop over the result runs zero times for an unknown context.
ICEGroup *ICEManager::GetGroups(ICEContext context, int *count)
{
    switch (context)
    {
        case eDCE_NIS:
            *count = nNisCameras;
            return pNisCameras;
        case eDCE_FMV:
            *count = nFmvCameras;
            return pFmvCameras;
        case eDCE_REPLAY:
            *count = nReplayCameras;
            return pReplayCameras;
        case eDCE_GENERIC:
            *count = nGenericCameras;
            return pGenericCameras;
        default:
            *count = 0;
            return nullptr;
    }
}

ICEGroup *ICEManager::GetCameraGroup(ICEContext context, uint32_t handle)
{
    int count = 0;
    ICEGroup *groups = GetGroups(context, &count);
    for (int i = 0; i < count; ++i)
        if (groups[i].Handle == handle)
            return &groups[i];
    return nullptr;
}

// Returns the existing group for a known handle, which keeps handles unique within a context. Null
// means an unknown context, arrays not yet allocated, or a full array.
ICEGroup *ICEManager::AddCameraGroup(ICEContext context, uint32_t handle)
{
    if (ICEGroup *group = GetCameraGroup(context, handle))
        return group;
    int *count = nullptr;
    int capacity = 0;
    ICEGroup *groups = nullptr;
    switch (context)
    {
        case eDCE_NIS:
            count = &nNisCameras, capacity = kMaxNisCameras, groups = pNisCameras;
            break;
        case eDCE_FMV:
            count = &nFmvCameras, capacity = kMaxFmvCameras, groups = pFmvCameras;
            break;
        case eDCE_REPLAY:
            count = &nReplayCameras, capacity = kMaxReplayCameras, groups = pReplayCameras;
            break;
        case eDCE_GENERIC:
            count = &nGenericCameras, capacity = kMaxGenericCameras, groups = pGenericCameras;
            break;
        default:
            return nullptr;
    }
    if (groups == nullptr || *count >= capacity)
        return nullptr;
    ICEGroup *group = &groups[(*count)++];
    group->Handle = handle;
    group->Context = context;
    return group;
}

// Hash 0 is refused because keys use it for procedural noise. The names are hashed afresh on each
// call, so the cost grows with the number of shake tracks.
ICEShakeTrack *ICEManager::GetShakeTrack(uint32_t hash)
{
    if (hash == 0 || pShakeGroup == nullptr)
        return nullptr;
    for (ICEShakeTrack *t = pShakeGroup->TrackList.Head; t != nullptr; t = t->next)
    {
        // One byte longer than the stored name and zeroed, so a name that fills its whole field
        // still ends in a terminator for bStringHash.
        char name[sizeof(t->Name) + 1] = {};
        memcpy(name, t->Name, sizeof(t->Name));
        if (bStringHash(name) == hash)
            return t;
    }
    return nullptr;
}

// One tick is 1/4000 s, so a packed time of 8000 gives 2 s. Track starts are taken from here too,
// so changing bUseRealTime during a track would compare readings of two different clocks.
float ICEManager::GetTimerSeconds() const
{
    const Timer &clock = bUseRealTime ? RealTimer : WorldTimer;
    return static_cast<float>(clock.GetPackedTime()) * 0.00025f;
}

void ICEManager::SetGenericCameraToPlay(const char *group, const char *track)
{
    nPlayGenericGroupHash = bStringHash(group != nullptr ? group : "");
    // The whole name a track can have (16 characters), bounded and terminated.
    memset(nPlayGenericTrackName, 0, sizeof(nPlayGenericTrackName));
    if (track != nullptr)
        strncpy(nPlayGenericTrackName, track, sizeof(nPlayGenericTrackName) - 1);
}

// True means the requested group and track can be found; neither elapsed time nor pPlaybackTrack
// is looked at.
bool ICEManager::IsGenericCameraPlaying()
{
    if (nPlayGenericGroupHash == bStringHash(""))
        return false;
    ICEGroup *group = GetGenericCameraGroup(nPlayGenericGroupHash);
    return group != nullptr && group->GetTrack(nPlayGenericTrackName) != nullptr;
}

// Stamping Start makes the track begin at parameter 0 now, so choosing the same track again
// restarts it.
ICETrack *ICEManager::ChooseGenericCamera()
{
    ICEGroup *group = GetGenericCameraGroup(nPlayGenericGroupHash);
    ICETrack *track = group != nullptr ? group->GetTrack(nPlayGenericTrackName) : nullptr;
    if (track != nullptr)
        track->Start = GetTimerSeconds();
    return track;
}

ICETrack *ICEManager::ChooseReplayTrack()
{
    ICETrack *track = ICEReplay::ChooseGoodCamera(GetICEAnchor(), pReplayCameras, nReplayCameras);
    if (track != nullptr)
        track->Start = GetTimerSeconds();
    return track;
}

// A running scene rules out the other sources: without a matching group or track the result is
// false, with no fallback to generic or replay cameras. When there is no scene, the requested
// generic track comes before a replay track.
bool ICEManager::ChooseCameraPlaybackTrack()
{
    pPlaybackTrack = nullptr;
    if (ICEScene *scene = ICE::FindAnimScene())
    {
        if (ICEGroup *group = GetNisCameraGroup(scene->GetSceneHash()))
        {
            char name[17];
            SceneTrackName(name, scene->GetCameraTrackNumber());
            pPlaybackTrack = group->GetTrack(name);
        }
    }
    else
    {
        pPlaybackTrack = ChooseGenericCamera();
        if (pPlaybackTrack == nullptr)
            pPlaybackTrack = ChooseReplayTrack();
    }
    return pPlaybackTrack != nullptr;
}

// Changes track only after the current one has run its Length. Having no track, or one whose
// Length is zero or less, counts as finished.
void ICEManager::ChooseReplayCamera()
{
    float progress = 1.0f;
    if (pPlaybackTrack != nullptr)
        progress = pPlaybackTrack->Length > 0.0f
                       ? (GetTimerSeconds() - pPlaybackTrack->Start) / pPlaybackTrack->Length
                       : 1.0f;
    if (progress < 1.0f)
        return;
    // If nothing suitable is found, the old track stays in place instead of leaving no camera.
    if (ICETrack *track = ChooseReplayTrack())
        pPlaybackTrack = track;
}

// More than a query: it replaces pPlaybackTrack, with null when the group or track is missing, and
// so changes what the other overload returns afterwards.
ICEData *ICEManager::GetCameraData(unsigned int sceneHash, int trackNumber)
{
    ICEGroup *group = GetNisCameraGroup(sceneHash);
    char name[17];
    SceneTrackName(name, trackNumber);
    pPlaybackTrack = group != nullptr ? group->GetTrack(name) : nullptr;
    return pPlaybackTrack != nullptr ? pPlaybackTrack->GetCameraData(nullptr, nullptr, nullptr) : nullptr;
}

// *track is written even when the result is null, as happens when the track's parameter lies
// outside 0..1.
ICEData *ICEManager::GetCameraData(ICETrack **track, float *keyStart, float *keyEnd)
{
    if (track != nullptr)
        *track = pPlaybackTrack;
    return pPlaybackTrack != nullptr ? pPlaybackTrack->GetCameraData(keyStart, keyEnd, nullptr) : nullptr;
}

// Scores tracks by where the camera stands around its look-at point, seen from above. The highest
// score is the camera furthest towards the car's forward direction: 1 is straight ahead, -1
// straight behind. With fewer than two tracks the answer is 0 without scoring.
int ICEManager::ChooseGoodSceneCameraTrackIndex(unsigned int sceneHash, const bMatrix4 &sceneMatrix)
{
    ICE::Matrix4 car;
    ICEGetPlayerCarTransform(&car);
    ICEGroup *group = GetNisCameraGroup(sceneHash);
    if (group == nullptr || group->NumTracks < 2)
        return 0;
    const bVector3 forward(car[0].x, car[0].y, car[0].z);
    int best = 0;
    float bestScore = -1.0f;
    int index = 0;
    // index also advances past tracks without keys, so the result agrees with the position
    // ICEGroup::GetTrack counts. On equal scores the earlier track stays.
    for (ICETrack *t = group->TrackList.Head; t != nullptr; t = t->next, ++index)
    {
        if (t->NumKeys <= 0)
            continue;
        const ICEData *first = t->GetKeys();
        // A first key with any bSmooth bit set is not judged by its start. The end of the second
        // key is used instead, or the first key's own end when it is the only one.
        const bool smooth = first->bSmooth != 0;
        const ICEData *key = smooth && t->NumKeys > 1 ? first + 1 : first;
        const int end = smooth ? 1 : 0;
        ICE::Vector3 eye, look;
        key->GetEye(end, &eye);
        key->GetLook(end, &look);
        const ICE::Vector3 e = PlaceInWorld(eye, key->nSpaceEye, car, sceneMatrix);
        const ICE::Vector3 l = PlaceInWorld(look, key->nSpaceLook, car, sceneMatrix);
        bVector3 d(e.x - l.x, e.y - l.y, 0.0f);
        bNormalize(&d, &d);
        const float score = bDot(&d, &forward);
        if (score > bestScore)
        {
            bestScore = score;
            best = index;
        }
    }
    return best;
}

int ICEManager::GetNumSceneCameraTrack(unsigned int sceneHash)
{
    ICEGroup *group = GetNisCameraGroup(sceneHash);
    return group != nullptr ? group->NumTracks : 0;
}

int ICEManager::GetCameraIndex(float p, const ICETrack *track) const
{
    return track != nullptr ? track->GetKeyNumber(p) : 0;
}

// An index past the last key gives 1, so the last key's interval runs to the end of the track.
float ICEManager::GetParameter(int index, ICETrack *track) const
{
    if (index < 0 || track == nullptr)
        return 0.0f;
    if (index >= track->NumKeys)
        return 1.0f;
    return track->GetKeys()[index].fParameter;
}

// key must point into this track, since its index comes from pointer subtraction. With keys at 0,
// 0.4 and 0.7 the intervals are 0.4, 0.3 and 0.3.
float ICEManager::GetIntervalSize(const ICEData *key, ICETrack *track) const
{
    if (key == nullptr || track == nullptr)
        return 0.0f;
    const int index = static_cast<int>(key - track->GetKeys());
    return GetParameter(index + 1, track) - key->fParameter;
}

// Stepping before the first key or past the last gives null through the range check in GetKey.
ICEData *ICEManager::GetNeighbour(const ICEData *key, int next, ICETrack *track) const
{
    if (key == nullptr || track == nullptr)
        return nullptr;
    const int index = static_cast<int>(key - track->GetKeys()) + (next != 0 ? 1 : -1);
    return track->GetKey(index);
}

// Works out how fast eye, look-at point, roll and lens change at one end of a key, measured per
// key interval and scaled by that end's tangent length. A null key or one of type 0 leaves all
// four outputs at zero.
void ICEManager::GetSlope(ICE::Vector3 *eyeSlope, ICE::Vector3 *lookSlope, float *rollSlope, float *lensSlope,
                          const ICEData *key, int end, ICETrack *track) const
{
    *eyeSlope = ICE::Vector3{0.0f, 0.0f, 0.0f};
    *lookSlope = ICE::Vector3{0.0f, 0.0f, 0.0f};
    *rollSlope = 0.0f;
    *lensSlope = 0.0f;
    if (key == nullptr || key->nType == 0)
        return;
    const int e = end != 0 ? 1 : 0;
    const float T = key->fTangentLength[e];
    // A key's deltas: its end value minus its start value.
    auto deltas = [](const ICEData *k, ICE::Vector3 &eye, ICE::Vector3 &look, float &roll, float &lens) {
        ICE::Vector3 e0, e1, l0, l1;
        // Reading through GetEye and GetLook means the deltas include mirroring and the ground
        // correction, like other points read from the key.
        k->GetEye(0, &e0);
        k->GetEye(1, &e1);
        k->GetLook(0, &l0);
        k->GetLook(1, &l1);
        eye = ICE::Vector3{e1.x - e0.x, e1.y - e0.y, e1.z - e0.z};
        look = ICE::Vector3{l1.x - l0.x, l1.y - l0.y, l1.z - l0.z};
        roll = k->fDutch[1] - k->fDutch[0];
        lens = k->fLens[1] - k->fLens[0];
    };
    ICE::Vector3 dKe, dKl;
    float dKr, dKn;
    deltas(key, dKe, dKl, dKr, dKn);
    const ICEData *n = GetNeighbour(key, e, track);
    // The neighbour counts only if the move continues across the boundary: end 1 is compared with
    // the next key's start, end 0 with the previous key's end. Otherwise the boundary is a cut and
    // the slope comes from this key alone.
    if (n != nullptr && n->nType != 0 && ICE::KeysShared(key, e, n, 1 - e))
    {
        const float sK = GetIntervalSize(key, track);
        const float sN = GetIntervalSize(n, track);
        // With equal intervals w is 0.5 and both keys count half: deltas of 2 and 4 with a tangent
        // length of 1 give a slope of 3.
        float w = sK / (sK + sN);
        if (sN > 0.000001f)
            w *= sK / sN;
        ICE::Vector3 dNe, dNl;
        float dNr, dNn;
        deltas(n, dNe, dNl, dNr, dNn);
        const float a = w * T;
        const float b = (1.0f - w) * T;
        *eyeSlope = ICE::Vector3{dNe.x * a + dKe.x * b, dNe.y * a + dKe.y * b, dNe.z * a + dKe.z * b};
        *lookSlope = ICE::Vector3{dNl.x * a + dKl.x * b, dNl.y * a + dKl.y * b, dNl.z * a + dKl.z * b};
        *rollSlope = dNr * a + dKr * b;
        *lensSlope = dNn * a + dKn * b;
        return;
    }
    *eyeSlope = ICE::Vector3{dKe.x * T, dKe.y * T, dKe.z * T};
    *lookSlope = ICE::Vector3{dKl.x * T, dKl.y * T, dKl.z * T};
    *rollSlope = dKr * T;
    *lensSlope = dKn * T;
}

// Unlike ICETrack::GetParameter, this measures scene time against the manager's own start and
// length. The value is not limited to 0..1.
float ICEManager::GetParameter() const
{
    const ICEScene *scene = ICE::FindAnimScene();
    if (scene == nullptr || !(fParameterLength > 0.0f))
        return 0.0f;
    return (scene->GetTimeElapsed() - fParameterStart) / fParameterLength;
}

ICEAnchor *GetICEAnchor()
{
    CameraMover *mover = eGetView(EVIEW_PLAYER1)->GetCameraMover();
    // The type test has to come before the cast, which does no check of its own.
    if (mover == nullptr || mover->GetType() != CM_ICE)
        return nullptr;
    return static_cast<ICEMover *>(mover)->GetICEAnchor();
}

// Leaves identity in *out when there is no local player, simable or rigid body, so callers can use
// the matrix without a check.
void ICEGetPlayerCarTransform(ICE::Matrix4 *out)
{
    bIdentity(out);
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (body == nullptr)
        return;
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    // The position is put in row 3 before the conversion, so that it changes axes together with
    // the rotation.
    m.v3 = UMath::Vector4{body->GetPosition().x, body->GetPosition().y, body->GetPosition().z, 1.0f};
    *out = SimToWorldSpace(m);
}

// Outside racing the answer is 0, which GetAnimElevationFixup treats as no correction. If no
// ground is found, the point's own height stands in.
float GetGroundElevation(const ICE::Vector3 *p)
{
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
        return 0.0f;
    // Simulation space has y up: render point (1, 2, 3) becomes (-2, 7, 1), the 7 being 3 plus the
    // raise.
    const UMath::Vector3 sim = {-p->y, p->z + kGroundProbeRaise, p->x};
    float height = 0.0f;
    WCollisionMgr collision(0, 3);
    if (!collision.GetWorldHeightAtPointRigorous(sim, height, nullptr))
        return p->z;
    return height;
}

// The correction is the ground height under the point less the reference in fAnimElevation. Ground
// at 12 with a reference of 10 gives 2.
float GetAnimElevationFixup(const ICE::Vector3 *p)
{
    const float ground = GetGroundElevation(p);
    return ground > 0.0f ? ground - TheICEManager.fAnimElevation : 0.0f;
}

// Acts only while a playing scene asks for it. The point is taken into the world to sample the
// ground there, but the correction is added to its original scene-space z.
void FixAnimElevation(ICE::Vector3 *p)
{
    const ICEScene *scene = ICE::FindAnimScene();
    if (scene == nullptr || !scene->IsPlaying() || !scene->IsCameraFixingElevation())
        return;
    const bMatrix4 *transform = scene->GetSceneTransformMatrix();
    bVector3 in = ICE::ToB(*p), w;
    bMulMatrix(&w, transform, &in);
    // The reference height under the scene's origin must be refreshed before GetAnimElevationFixup
    // reads it below. In higher states the stored value is kept.
    if (TheICEManager.nState <= eDCE_OFF)
    {
        const ICE::Vector3 origin = {(*transform)[3].x, (*transform)[3].y, (*transform)[3].z};
        TheICEManager.fAnimElevation = GetGroundElevation(&origin);
    }
    const ICE::Vector3 world = ICE::FromB(w);
    p->z += GetAnimElevationFixup(&world);
}

namespace ICE
{
// The low seven bits hold the current overlay's id, 0 for none; kOverlayHidePending is added when
// a hide could not be carried out yet.
uint8_t gOverlay = 0;

int GetSceneCount()
{
    const AnimDirectory *dir = TheAnimDirectory;
    if (dir == nullptr)
        return 0;
    return dir->mAnimSceneCount < AnimDirectory::kMaxScenes ? static_cast<int>(dir->mAnimSceneCount)
                                                            : AnimDirectory::kMaxScenes;
}

unsigned int GetSceneHash(int index)
{
    // This also covers a missing directory, whose count is 0, so the null pointer is not followed.
    if (index < 0 || index >= GetSceneCount())
        return 0;
    return TheAnimDirectory->mAnimSceneLoadInfo[index].mAnimSceneHash;
}

// Writes the file name without its folders, cut to size - 1 characters: with size 4, clip1 becomes
// cli. Once the arguments are accepted, a failure leaves out empty.
bool GetSceneName(unsigned int hash, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return false;
    out[0] = '\0';
    const AnimSceneLoadInfo *info = SceneInfo(hash);
    if (info == nullptr)
        return false;
    const AnimDirectory &dir = *TheAnimDirectory;
    // A scene is named by its first own file, else its first shared one.
    const unsigned int file = info->mSceneFileCount > 0 ? info->mSceneFileStartIndex : info->mSharedFileStartIndex;
    if ((info->mSceneFileCount == 0 && info->mSharedFileCount == 0) || file >= dir.mAnimFileCount ||
        file >= static_cast<unsigned int>(AnimDirectory::kMaxFiles))
        return false;
    const char *path = dir.mAnimFileNameTable[file];
    const int length = static_cast<int>(strnlen(path, AnimDirectory::kFileNameLength));
    int start = 0;
    for (int i = 0; i < length; ++i)
        if (path[i] == '\\' || path[i] == '/')
            start = i + 1;
    int n = 0;
    for (int i = start; i < length && n < size - 1; ++i)
        out[n++] = path[i];
    out[n] = '\0';
    return true;
}

// Takes the part between the first two underscores: FMV_Intro_01 gives Intro. With a single
// underscore it runs to the end of the name; with none, out stays empty.
void GetNameOfSceneHash(unsigned int hash, char *out, int size)
{
    char name[AnimDirectory::kFileNameLength + 1];
    if (out == nullptr || size <= 0)
        return;
    out[0] = '\0';
    if (!GetSceneName(hash, name, sizeof(name)))
        return;
    const char *first = strchr(name, '_');
    if (first == nullptr)
        return;
    ++first;
    const char *second = strchr(first, '_');
    const int length = second != nullptr ? static_cast<int>(second - first) : static_cast<int>(strlen(first));
    const int n = length < size - 1 ? length : size - 1;
    memcpy(out, first, static_cast<size_t>(n));
    out[n] = '\0';
}

ICEScene *FindAnimScene()
{
    INIS *nis = INIS::Get();
    return nis != nullptr ? nis->GetScene() : nullptr;
}

// Index 3 fires the tag ICECut3. Nothing happens when there is no INIS instance.
void FireEventTag(int index)
{
    INIS *nis = INIS::Get();
    if (nis == nullptr)
        return;
    char tag[24];
    snprintf(tag, sizeof(tag), "ICECut%d", index);
    nis->FireEventTag(tag);
}

const char *GetOverlayName(uint8_t id)
{
    for (const IceOverlay &overlay : gIceOverlays)
        if (overlay.id == id)
            return overlay.package;
    return gIceOverlays[0].package;
}

// A request is ignored while another overlay is up. An overlay still waiting to be hidden does not
// block it: its id and pending flag are overwritten.
void ShowOverlay(uint8_t id)
{
    if (id == 0)
        return;
    if (gOverlay != 0 && (gOverlay & kOverlayHidePending) == 0)
        return;
    new ELoadingScreenOff();
    gOverlay = id & 0x7F;
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->PushNoControlPackage(GetOverlayName(gOverlay), FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
}

// gOverlay is cleared only once the package has been popped. If the front end is absent or the
// package is not pushed, the id is kept and marked pending, so a later call can try again.
void HideOverlay()
{
    if (gOverlay == 0)
        return;
    const char *package = GetOverlayName(gOverlay & 0x7F);
    if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(package))
    {
        cFEng::mInstance->PopNoControlPackage(package);
        gOverlay = 0;
        return;
    }
    gOverlay |= kOverlayHidePending;
}
} // namespace ICE

// Signals the cuts that have not been reached: with five keys and key 2 current, ICECut3 and
// ICECut4 are fired.
void ICECompleteEventTags()
{
    ICETrack *track = nullptr;
    float start = 0.0f, end = 0.0f;
    if (TheICEManager.GetCameraData(&track, &start, &end) == nullptr || track == nullptr)
        return;
    // The middle of the interval identifies the current key, whereas its end would already match
    // the next one: 0.4 to 0.7 gives 0.55.
    const int current = TheICEManager.GetCameraIndex((start + end) * 0.5f, track);
    for (int i = current + 1; i < track->NumKeys; ++i)
        ICE::FireEventTag(i);
}
