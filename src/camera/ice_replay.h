#pragma once
// The replay camera choice: six categories of driving action, each the handle of one replay
// group, scored from the followed car; the tracks of scoring categories that make a good cut from
// the present camera are drawn at random, categories weighted by score. A category may ask for its
// track to be mirrored (bMirrorICEData). The table is built once and never changes. Main thread
// only.
#include "camera/ice_data.h"

class ICEAnchor;
class Camera;

enum eICEReplayCategoryList
{
    ICE_REPLAYCAT_NONE = -1,
    ICE_REPLAYCAT_NOS = 0,
    ICE_REPLAYCAT_JUMP = 1,
    ICE_REPLAYCAT_SPEED = 2,
    ICE_REPLAYCAT_CORNER = 3,
    ICE_REPLAYCAT_BURNOUT = 4,
    ICE_REPLAYCAT_POWERSLIDE = 5,
};

// Development switch (0 normally): keep cutting between replay tracks.
extern int Tweak_ForceICEReplay;

namespace ICE
{
struct ReplayCategory
{
    const char *Name;
    unsigned int NameHash; // the handle of the category's replay group
    const char *CameraName;
    unsigned int CameraNameHash;
    float (*Score)(const ICEAnchor *);
    bool (*Mirror)(const ICEAnchor *);
};

int GetReplayCategoryNumElements();
unsigned int GetReplayCategoryHash(int index);
const ReplayCategory *GetReplayCategory(unsigned int hash);

float ReplayNosScore(const ICEAnchor *anchor);
float ReplayJumpScore(const ICEAnchor *anchor);
float ReplaySpeedScore(const ICEAnchor *anchor);
float ReplayCornerScore(const ICEAnchor *anchor);
float ReplayBurnoutScore(const ICEAnchor *anchor);
float ReplayPowerSlideScore(const ICEAnchor *anchor);
bool ReplayCornerMirror(const ICEAnchor *anchor);
bool ReplayPowerSlideMirror(const ICEAnchor *anchor);
// The car's recent curvature; this system keeps none, so 0.
float GetRecentCurvature(const ICEAnchor *anchor);
} // namespace ICE

class ICEReplay
{
  public:
    // Whether cutting from the present camera to the key's opening shot changes the framing
    // enough, judged in the car's space; the float is not read.
    static bool CameraCutIsGood(const ICEData *key, float, const ICEAnchor *anchor);
    static ICETrack *ChooseGoodCamera(const ICEAnchor *anchor, ICEGroup *groups, int count);
    static bool WasRecentlyUsed(const ICETrack *track);
    static void ClearRecentlyUsed();

    static ICETrack *RecentlyUsedTracks[3];
    static int nRecentlyUsedIndex;
};

// The camera of the first player's view.
Camera *GetCurrentCamera();
