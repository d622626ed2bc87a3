#pragma once
// The table of track descriptions (chunk 0x34201, 288-byte records used in place). The game flow
// points LoadedTrackInfo at the loaded track's record; the table is valid from load to unload.
// Fields the format keeps unswapped are read as they lie. Main thread only.
#include "base/bvector.h"

#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_TRACK_INFO = 0x00034201;

enum eLocationName : int;
enum eDriftType : int;
enum eTrackDifficulty : int;

struct TrackInfo
{
    char Name[32];
    char TrackDirectory[32];
    char RegionName[8];
    char RegionDirectory[32];
    int LocationNumber;
    char LocationDirectory[16];
    eLocationName LocationName;
    eDriftType DriftType;
    signed char IsValid;
    signed char Point2Point;
    signed char ReverseVersionExists;
    signed char Unused;
    signed char IsPerformanceTuning;
    signed char Pad0;
    short TrackNumber;
    short SameAsTrackNumber;
    short Pad1;
    unsigned int SunInfoNameHash;
    unsigned int UsageFlags;
    unsigned int TrackLength; // not swapped
    float TimeToBeatForwards_ms;
    float TimeToBeatReverse_ms;
    int ScoreToBeatForwards_DriftOnly;
    int ScoreToBeatReverse_DriftOnly;
    bVector2 TrackMapCalibrationUpperLeft;
    float TrackMapCalibrationMapWidthMetres;
    unsigned short TrackMapCalibrationRotation; // 65536 to a turn
    unsigned short TrackMapStartLineAngle;
    unsigned short TrackMapFinishLineAngle;
    unsigned short Pad2;
    float TrackMapZoomFactor; // not swapped
    eTrackDifficulty ForwardDifficulty;
    eTrackDifficulty ReverseDifficulty;
    short OverrideStartingRouteForAI[2][4];
    short NumSecondsBeforeShortcutsAllowed;
    short nDriftSecondsMin;
    short nDriftSecondsMax;
    short pad2;
    unsigned char MaxTrafficCars[8]; // not swapped
    signed char TrafficAllowedNearStartLine[2];
    signed char CarRaceStartConfig;
    signed char padbyte;
    float TrafficMinInitialDistanceFromStartLine[2];
    float TrafficMinInitialDistanceBetweenCars[2];
    unsigned char TrafficOncomingFraction[16]; // not swapped
    bVector2 TrackMapZoomTopLeft;              // not swapped
    float TrackMapZoomWidth;                   // not swapped
    signed char TrackMapStartZoomed;
    signed char Pad3[3];

    // The first record of that number, or null (also with no table loaded).
    static TrackInfo *GetTrackInfo(int trackNumber);
    static int LoaderTrackInfo(bChunk *chunk);
    static int UnloaderTrackInfo(bChunk *chunk);
    void EndianSwap();

    static inline TrackInfo *TrackInfoTable = nullptr;
    static inline int NumTrackInfo = 0;
    static inline TrackInfo *LoadedTrackInfo = nullptr;
};
static_assert(sizeof(TrackInfo) == 288, "TrackInfo is 288 bytes");
