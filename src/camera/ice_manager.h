#pragma once
// ICEManager: the cinematic camera manager, the one TheICEManager of the program. The director
// asks it whether the camera editor is on, whether a generic track plays and whether a cinematic
// camera hands back smoothly; the manager's clock may run on real time.
// TODO: the cinematic camera work completes this (the track groups of the four contexts, the
// playback choice and clock, the scene glue); until then nothing plays and the editor is off.
// Main thread only.
#include "base/bvector.h"

// The authoring tool's state; eDCE_OFF throughout play.
enum eICEEditState
{
    eDCE_OFF = 0,
};

// One camera key of a NIS camera track: its eye at the key's start (0) and end (1), in the space
// nSpaceEye names (1 world, 3 scene).
struct ICEData
{
    int nSpaceEye = 0;
    bVector3 Eye[2] = {};
    void GetEye(int end, bVector3 &eye) const { eye = Eye[end != 0 ? 1 : 0]; }
};

// The track being played back: its length in seconds.
struct ICETrack
{
    float Length = 0.0f;
};

class ICEManager
{
  public:
    // Start-up: the track tables.
    void Init();
    // Binds the loaded camera tracks to the world; the world's start runs it.
    // TODO: the cinematic camera work completes this; until then there is nothing to bind.
    void Resolve();
    // Whether a requested generic track plays.
    bool IsGenericCameraPlaying() const;
    // Whether the camera editor is on (other systems test this).
    bool IsEditorOn() const { return nState > eDCE_OFF; }
    void SetUseRealTime(bool realTime) { bUseRealTime = realTime; }
    // Asks for the generic camera track of a group to play ("" and "" ask for none).
    // TODO: the cinematic camera work plays the track; until then the names asked for are kept.
    void SetGenericCameraToPlay(const char *group, const char *track)
    {
        mGenericGroup = group;
        mGenericTrack = track;
    }
    // The first camera data of the scene's NIS camera track, which becomes the playback track;
    // null when the scene has no such track.
    // TODO: the cinematic camera work finds the scene's track among the loaded groups; until then
    // no scene has camera tracks.
    const ICEData *GetCameraData(unsigned int sceneHash, int track)
    {
        (void)sceneHash;
        (void)track;
        return nullptr;
    }
    // The playback track, null when none.
    const ICETrack *GetPlaybackTrack() const { return mPlaybackTrack; }
    // The scene's NIS camera track whose eye and look suit the player car best; 0 when the scene's
    // group has at most one track.
    // TODO: the cinematic camera work scores the group's tracks; until then no scene has more
    // than one, so track 0.
    int ChooseGoodSceneCameraTrackIndex(unsigned int sceneHash, const bMatrix4 &sceneTransform) const
    {
        (void)sceneHash;
        (void)sceneTransform;
        return 0;
    }
    const ICETrack *mPlaybackTrack = nullptr;
    const char *mGenericGroup = nullptr;
    const char *mGenericTrack = nullptr;

    int nState = eDCE_OFF;     // an eICEEditState
    bool bSmoothExit = false;  // the current key asks the driving camera to blend in
    bool bUseRealTime = false; // the clock runs on real time instead of world time
};
extern ICEManager TheICEManager;

namespace ICE
{
// Takes down the front-end overlay a camera key put up.
// TODO: the cinematic camera work puts overlays up; until then there is none, and only the
// requests are counted.
inline int gNumHideOverlays = 0;
inline void HideOverlay()
{
    ++gNumHideOverlays;
}
} // namespace ICE

// Fires the event tags of the camera keys not yet reached when a track ends early.
// TODO: the cinematic camera work fires the remaining keys' tags; until then no track has keys,
// and only the requests are counted.
inline int gNumICECompleteEventTags = 0;
inline void ICECompleteEventTags()
{
    ++gNumICECompleteEventTags;
}
