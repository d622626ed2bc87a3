#pragma once
// ICEManager: the cinematic camera manager, the one TheICEManager of the program. It owns the
// track groups of the four contexts (cut-scene 256, movie 10, replay 50, generic 50 groups,
// allocated by Init and kept for the whole run) and the shake tracks, chooses the track the
// cinematic camera plays (the playing cut-scene's, a requested generic one, or a replay track),
// keeps the clock movie, replay and generic tracks run on, fixes scene-space camera heights to the
// ground, and is the cameras' small interface to the cut-scene system (scene names, the playing
// scene, event tags at cuts, front-end overlays). The tracks stay in their loaded chunks.
// Main thread only.
#include "base/bvector.h"
#include "camera/ice_data.h"

#include <cstdint>

class ICEAnchor;
class ICEScene;
struct bChunk;

// The authoring tool's state; eDCE_OFF throughout play.
enum eICEEditState
{
    eDCE_OFF = 0,
};

// Why the last cinematic camera chunk was refused: chunk id, byte offset in the chunk's data,
// reason (null when the chunk was taken).
struct ICELoadError
{
    uint32_t ChunkID = 0;
    int Offset = 0;
    const char *Reason = nullptr;
};

class ICEManager
{
  public:
    static constexpr int kMaxNisCameras = 256;
    static constexpr int kMaxFmvCameras = 10;
    static constexpr int kMaxReplayCameras = 50;
    static constexpr int kMaxGenericCameras = 50;
    // A generic request keeps the whole track name (a track's Name holds 16 characters).
    static constexpr int kGenericTrackNameSize = 17;

    ICEManager();

    // Start-up: the four group arrays and the shake group; a second call keeps what is there.
    void Init();
    // Gives back what Init allocated (the tracks stay where their chunks are).
    void Shutdown();
    // At world start: a group for everything that can have tracks.
    void Resolve();

    ICEGroup *AddCameraGroup(ICEContext context, uint32_t handle);
    ICEGroup *GetCameraGroup(ICEContext context, uint32_t handle);
    ICEGroup *GetNisCameraGroup(uint32_t handle) { return GetCameraGroup(eDCE_NIS, handle); }
    ICEGroup *GetFmvCameraGroup(uint32_t handle) { return GetCameraGroup(eDCE_FMV, handle); }
    ICEGroup *GetReplayCameraGroup(uint32_t handle) { return GetCameraGroup(eDCE_REPLAY, handle); }
    ICEGroup *GetGenericCameraGroup(uint32_t handle) { return GetCameraGroup(eDCE_GENERIC, handle); }
    // The groups of a context in use, and how many; null and 0 for no context.
    ICEGroup *GetGroups(ICEContext context, int *count);
    ICEShakeGroup *GetShakeGroup() { return pShakeGroup; }
    // The first shake track whose name hashes to hash; null for 0.
    ICEShakeTrack *GetShakeTrack(uint32_t hash);

    // The chunk loaders. A refused chunk registers nothing; the reason is kept in GetLoadError.
    bool LoadCameraSet(bChunk *chunk);
    void UnloadCameraSet(bChunk *chunk);
    bool LoadCameraShakes(bChunk *chunk);
    void UnloadCameraShakes(bChunk *chunk);
    const ICELoadError &GetLoadError() const { return mLoadError; }

    // The clock: RealTimer or WorldTimer in seconds.
    float GetTimerSeconds() const;
    // Asks for a generic track ("" and "" ask for none). The whole name is kept and compared.
    void SetGenericCameraToPlay(const char *group, const char *track);
    // Whether a requested generic track exists to play.
    bool IsGenericCameraPlaying();
    ICETrack *ChooseGenericCamera();
    bool ChooseCameraPlaybackTrack();
    void ChooseReplayCamera();
    ICEData *GetCameraData(unsigned int sceneHash, int trackNumber);
    ICEData *GetCameraData(ICETrack **track, float *keyStart, float *keyEnd);
    // The scene's camera track whose opening shot stands ahead of the player's car looking back
    // at it; 0 when the group has fewer than two tracks.
    int ChooseGoodSceneCameraTrackIndex(unsigned int sceneHash, const bMatrix4 &sceneMatrix);
    int GetNumSceneCameraTrack(unsigned int sceneHash);
    const ICETrack *GetPlaybackTrack() const { return pPlaybackTrack; }

    int GetCameraIndex(float p, const ICETrack *track) const;
    float GetParameter(int index, ICETrack *track) const;
    float GetIntervalSize(const ICEData *key, ICETrack *track) const;
    ICEData *GetNeighbour(const ICEData *key, int next, ICETrack *track) const;
    // The tangents at one end of a key (deltas per unit of the key's local parameter).
    void GetSlope(ICE::Vector3 *eyeSlope, ICE::Vector3 *lookSlope, float *rollSlope, float *lensSlope,
                  const ICEData *key, int end, ICETrack *track) const;
    // The authoring timeline's parameter; 0 in play.
    float GetParameter() const;
    void Update() {}
    bool RefreshCameraSplines() const { return false; }

    bool IsEditorOn() const { return nState > eDCE_OFF; }
    void SetUseRealTime(bool realTime) { bUseRealTime = realTime; }
    uint32_t GetGenericGroupHash() const { return nPlayGenericGroupHash; }
    const char *GetGenericTrackName() const { return nPlayGenericTrackName; }

    ICEGroup *pNisCameras;
    ICEGroup *pFmvCameras;
    ICEGroup *pReplayCameras;
    ICEGroup *pGenericCameras;
    ICEShakeGroup *pShakeGroup;
    int nNisCameras;
    int nFmvCameras;
    int nReplayCameras;
    int nGenericCameras;
    ICETrack *pPlaybackTrack;
    int nState; // an eICEEditState
    int nTrack;
    int nHandle;
    int nOption;
    int nSetting;
    int nExitConfirmOption;
    int nDeleteConfirmOption;
    int nContext;
    int nCopyMode;
    uint32_t nSceneHash;
    float fAnimElevation; // ground height under the playing scene's origin
    float fParameterStart;
    float fParameterLength;
    float fParameterLengthBackup;
    uint32_t nPlayGenericGroupHash;
    char nPlayGenericTrackName[kGenericTrackNameSize];
    bool bSmoothExit; // the current key asks the driving camera to blend in
    int nMarkerIndex;
    bool bUseRealTime; // the clock runs on real time instead of world time

  private:
    bool Refuse(bChunk *chunk, int offset, const char *reason);
    ICETrack *ChooseReplayTrack();

    ICELoadError mLoadError;
};
extern ICEManager TheICEManager;

// The first player view's cinematic anchor, when its head mover is the cinematic one.
ICEAnchor *GetICEAnchor();
// The first local player's car: orientation in render axes and position; identity without one.
void ICEGetPlayerCarTransform(ICE::Matrix4 *out);
// The ground height under a render-space point while racing; 0 otherwise, p.z when the query fails.
float GetGroundElevation(const ICE::Vector3 *p);
float GetAnimElevationFixup(const ICE::Vector3 *p);
// Raises a scene-space point by the ground's rise under it from the scene's origin.
void FixAnimElevation(ICE::Vector3 *p);

namespace ICE
{
int GetSceneCount();
unsigned int GetSceneHash(int index);
// The middle word of the scene's name (between its first and second underscore), bounded by
// size and terminated; empty when no scene has the hash.
void GetNameOfSceneHash(unsigned int hash, char *out, int size);
// The scene's name as the directory gives it (its first scene file, without folders); false
// when no scene has the hash.
bool GetSceneName(unsigned int hash, char *out, int size);
ICEScene *FindAnimScene();
void FireEventTag(int index);

// Overlays: 0 "<NONE>", 1 "FLASHERS.fng", 2 "BLACK_FADE_OUT.fng", 3 "BUSTED_OVERLAY.fng",
// 4 "BLACK_BACKGROUND.fng".
constexpr int kNumOverlays = 5;
constexpr uint8_t kOverlayHidePending = 0x80;
extern uint8_t gOverlay; // the overlay shown (low 7 bits), bit 7: hide pending
const char *GetOverlayName(uint8_t id);
void ShowOverlay(uint8_t id);
void HideOverlay();
} // namespace ICE

// A skipped cut-scene: the event tags of the keys not yet reached, in order.
void ICECompleteEventTags();
