#pragma once
// ICEManager: the cinematic camera manager, the one TheICEManager of the program. The director
// asks it whether the camera editor is on, whether a generic track plays and whether a cinematic
// camera hands back smoothly; the manager's clock may run on real time.
// TODO: the cinematic camera work completes this (the track groups of the four contexts, the
// playback choice and clock, the scene glue); until then nothing plays and the editor is off.
// Main thread only.

// The authoring tool's state; eDCE_OFF throughout play.
enum eICEEditState
{
    eDCE_OFF = 0,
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
    const char *mGenericGroup = nullptr;
    const char *mGenericTrack = nullptr;

    int nState = eDCE_OFF;     // an eICEEditState
    bool bSmoothExit = false;  // the current key asks the driving camera to blend in
    bool bUseRealTime = false; // the clock runs on real time instead of world time
};
extern ICEManager TheICEManager;
