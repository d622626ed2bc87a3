#pragma once
// The cut-scene directory (container chunk 0x80037050): the scene load data (0x00037060: which
// files make up each cut-scene) and the candidate data (0x00037070: the tables that choose
// cut-scenes for race starts, race ends and world moments). Both are used in place inside the
// chunk, little-endian as on disc, and stay valid as long as it; the next directory loaded
// replaces them. Counts are checked against the tables' capacities before anything is taken.
// Main thread only.
#include "base/bvector.h"

#include <cstdint>

struct bChunk;
struct TrackPositionMarker;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the directory's fields are used as they lie on disc");

constexpr uint32_t BCHUNK_ANIM_SCENE_LOAD_DATA = 0x00037060;
constexpr uint32_t BCHUNK_ANIM_CANDIDATE_DATA = 0x00037070;

struct AnimSceneLoadInfo
{
    uint32_t mAnimSceneHash;
    uint8_t mSharedFileCount;
    uint8_t mSharedFileStartIndex;
    uint8_t mSceneFileCount;
    uint8_t mSceneFileStartIndex;
};
static_assert(sizeof(AnimSceneLoadInfo) == 8, "AnimSceneLoadInfo is 8 bytes");

struct AnimDirectory
{
    static constexpr int kMaxScenes = 256;
    static constexpr int kMaxFiles = 256;
    static constexpr int kFileNameLength = 64;

    uint32_t mAnimSceneCount;
    AnimSceneLoadInfo mAnimSceneLoadInfo[kMaxScenes];
    uint32_t mAnimFileCount;
    char mAnimFileNameTable[kMaxFiles][kFileNameLength]; // NUL-padded
};
static_assert(sizeof(AnimDirectory) == 18440, "AnimDirectory is 18440 bytes");

enum eAnimCandidateFlags
{
    ANIMCANDIDATE_PLAYER_IN_POSITION_1 = 1,
    ANIMCANDIDATE_PLAYER_IN_POSITION_2 = 2,
    ANIMCANDIDATE_PLAYER_IN_POSITION_3 = 4,
    ANIMCANDIDATE_PLAYER_IN_POSITION_4 = 8,
    ANIMCANDIDATE_PLAYER_IN_POSITION_5 = 16,
    ANIMCANDIDATE_PLAYER_IN_POSITION_6 = 32,
    ANIMCANDIDATE_MAKE_LIVE = 64,
    ANIMCANDIDATE_FOCUS_WINNER = 128,
};

enum eMomentMarkerTypes
{
    MOMENT_MARKER_CAMERA_CUT = 0,
    MOMENT_MARKER_BUSTED = 12,
    NUM_MOMENT_MARKER_TYPES = 21,
};

struct CRaceStartAnimCandidate
{
    uint32_t mSceneHash;
    uint8_t mCameraTrack;
    uint8_t mFlags; // eAnimCandidateFlags
    uint8_t mMinimumNumberOfCars;
    uint8_t mMaximumNumberOfCars;
    uint8_t mCarConfig;
    uint8_t mPad2;
    uint8_t mPad3;
    uint8_t mPad4;
};
static_assert(sizeof(CRaceStartAnimCandidate) == 12, "CRaceStartAnimCandidate is 12 bytes");

struct CRaceEndAnimCandidate
{
    uint32_t mSceneHash;
    uint8_t mCameraTrack;
    uint8_t mFlags;
    uint8_t mWinnerCarNumber;
    uint8_t mLoserCarNumber;
};
static_assert(sizeof(CRaceEndAnimCandidate) == 8, "CRaceEndAnimCandidate is 8 bytes");

struct COnlineRaceStartAnimCandidate : CRaceStartAnimCandidate
{
    uint8_t mPerCarCameraTracks[8];
};
static_assert(sizeof(COnlineRaceStartAnimCandidate) == 20, "COnlineRaceStartAnimCandidate is 20 bytes");

struct CTrackRaceAnimEnableMask
{
    uint16_t mTrackNum;
    uint16_t mOnlineRaceStartAnimEnable;
    uint32_t mRaceStartAnimEnable1;
    uint16_t mRaceStartAnimEnable2;
    uint16_t mRaceEndAnimEnable;
};
static_assert(sizeof(CTrackRaceAnimEnableMask) == 12, "CTrackRaceAnimEnableMask is 12 bytes");

struct CMomentAnim
{
    uint32_t mSceneHash;
    uint32_t mMomentType; // eMomentMarkerTypes
};
static_assert(sizeof(CMomentAnim) == 8, "CMomentAnim is 8 bytes");

struct CSpecialCarListAnimCandidate
{
    enum SpecialCarList
    {
        NONE = -1,
        ONE_COP = 0,
        LOTS_OF_COPS = 1,
        TRAFFIC_MIX1 = 2,
        TRAFFIC_MIX2 = 3,
        TRAFFIC_MIX3 = 4,
        TRAFFIC_MIX4 = 5,
        TRAFFIC_MIX5 = 6,
        TRAFFIC_MIX6 = 7,
        TRAFFIC_MIX7 = 8,
        TRAFFIC_MIX8 = 9,
        TRAFFIC_MIX9 = 10,
        ONE_SPORT_COP = 11,
    };
    uint32_t mSceneHash;
    uint32_t mSpecialCarList; // SpecialCarList
};
static_assert(sizeof(CSpecialCarListAnimCandidate) == 8, "CSpecialCarListAnimCandidate is 8 bytes");

struct CAnimCandidateData
{
    static constexpr int kMaxRaceStart = 8;
    static constexpr int kMaxRaceEnd = 8;
    static constexpr int kMaxOnlineRaceStart = 8;
    static constexpr int kMaxTrackMasks = 120;
    static constexpr int kMaxMoments = 64;
    static constexpr int kMaxSpecialCarLists = 55;

    uint32_t mRaceStartAnimCandidateCount;
    uint32_t mRaceEndAnimCandidateCount;
    uint32_t mOnlineRaceStartAnimCandidateCount;
    uint32_t mForwardTrackRaceAnimEnableMaskCount;
    uint32_t mReverseTrackRaceAnimEnableMaskCount;
    uint32_t mMomentAnimCount;
    uint32_t mSpecialCarListCount;
    CRaceStartAnimCandidate mRaceStartAnimCandidates[kMaxRaceStart];
    CRaceEndAnimCandidate mRaceEndAnimCandidates[kMaxRaceEnd];
    COnlineRaceStartAnimCandidate mOnlineRaceStartAnimCandidates[kMaxOnlineRaceStart];
    CTrackRaceAnimEnableMask mForwardTrackRaceAnimEnableMasks[kMaxTrackMasks];
    CTrackRaceAnimEnableMask mReverseTrackRaceAnimEnableMasks[kMaxTrackMasks];
    CMomentAnim mMomentAnim[kMaxMoments];
    CSpecialCarListAnimCandidate mSpecialCarListAnim[kMaxSpecialCarLists];

    // The moment type of the first moment record of the scene; -1 when none.
    int GetSceneMomentMarkerType(unsigned int sceneHash) const;
    // The marker name of a type, "" outside 0 to 20.
    static const char *GetMomentMarkerName(int type);
    // The track position marker of the scene's moment kind nearest to position, a heading
    // difference of a full turn (heading: 65536 to a turn) costing AngleBonusValue distance
    // units. index: the marker's number among markers of its kind. Null when none.
    TrackPositionMarker *GetClosestMarker(unsigned int sceneHash, const bVector3 &position, int *index, float *score,
                                          unsigned short heading) const;
};
static_assert(sizeof(CAnimCandidateData) == 4180, "CAnimCandidateData is 4180 bytes");

extern AnimDirectory *TheAnimDirectory;

// The first entry of the loaded directory with the scene's hash, or null (also without one).
const AnimSceneLoadInfo *FindAnimSceneLoadInfo(unsigned int sceneHash);
// The loaded directory's file name `index` as a terminated string; "" past its table.
void GetAnimFileName(unsigned int index, char (&name)[AnimDirectory::kFileNameLength + 1]);
extern CAnimCandidateData *TheAnimCandidateData;
extern const char MarkerNameList[NUM_MOMENT_MARKER_TYPES][28];
extern const float AngleBonusValue; // distance units per full turn of heading difference

// Sub-chunk handlers: the caller has checked the record fits the chunk.
int LoadSceneLoadData(bChunk *chunk);
int UnloadSceneLoadData(bChunk *chunk);
int LoadSceneCandidateData(bChunk *chunk);
int UnloadSceneCandidateData(bChunk *chunk);
