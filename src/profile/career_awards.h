#pragma once
// The reward markers the career's progress events award: the tokens the player owns (spent once in
// the shop or on the impound) and the few offered for choosing after a rival race. Main thread
// only.
#include "vehicle/upgrades.h"

#include <cstdint>

namespace Attrib
{
namespace Gen
{
class gameplay;
}
} // namespace Attrib

class FEMarkerManager
{
  public:
    enum ePossibleMarker : int32_t
    {
        MARKER_NONE = 0,
        MARKER_BRAKES = 1,
        MARKER_ENGINE = 2,
        MARKER_NOS = 3,
        MARKER_INDUCTION = 4,
        MARKER_CHASSIS = 5,
        MARKER_TIRES = 6,
        MARKER_TRANSMISSION = 7,
        MARKER_BODY = 8,
        MARKER_HOOD = 9,
        MARKER_SPOILER = 10,
        MARKER_RIMS = 11,
        MARKER_ROOF_SCOOP = 12,
        MARKER_CUSTOM_HUD = 13,
        MARKER_VINYL = 14,
        MARKER_DECAL = 15,
        MARKER_PAINT = 16,
        MARKER_GET_OUT_OF_JAIL = 17,
        MARKER_PINK_SLIP = 18,
        MARKER_CASH = 19,
        MARKER_ADD_IMPOUND_BOX = 20,
        MARKER_IMPOUND_RELEASE = 21,
        MARKER_CUSTOMIZE_FIRST = MARKER_BRAKES,
        MARKER_CUSTOMIZE_LAST = MARKER_PAINT,
        MARKER_FIRST = MARKER_BRAKES,
        MARKER_LAST = MARKER_IMPOUND_RELEASE,
    };
    enum eMarkerStates : int32_t
    {
        MARKER_STATE_NOT_OWNED = 0,
        MARKER_STATE_OWNED = 1,
        MARKER_STATE_USED = 2,
    };
    struct OwnedMarker
    {
        ePossibleMarker Marker = MARKER_NONE;
        int32_t Param = 0; // the car key of a pink slip, the amount of cash, else 0
        eMarkerStates State = MARKER_STATE_NOT_OWNED;
    };
    static constexpr int kNumOwned = 63;
    static constexpr int kNumOffers = 6;

    FEMarkerManager() { Default(); }
    void Default();

    // False when the inventory is full (the marker is dropped: the save holds 63).
    bool AddMarkerToInventory(ePossibleMarker marker, int param);
    // Frees the first owned slot of that kind and exact parameter.
    void UtilizeMarker(ePossibleMarker marker, int param);
    // The marker a back-room part of a car-part slot uses.
    void UtilizeMarker(int carSlot);
    void UtilizeMarker(Physics::Upgrades::Type type);
    // The marker kind those two spend; MARKER_NONE for a slot or type paid by none.
    static ePossibleMarker GetMarkerForCarSlot(int carSlot);
    static ePossibleMarker GetMarkerForPerfType(Physics::Upgrades::Type type);
    // A vinyl asked with parameter 0 matches any parameter; other kinds need the exact one.
    bool IsMarkerAvailable(ePossibleMarker marker, int param) const;
    int GetNumMarkers(ePossibleMarker marker, int param) const;
    // Kinds brakes to decal (paint not counted).
    int GetNumCustomizeMarkers() const;
    // False when six offers are present (the seventh is dropped).
    bool AddMarkerForLaterSelection(ePossibleMarker marker, int param);
    void GetMarkerForLaterSelection(int index, ePossibleMarker &marker, int &param) const;
    void ClearMarkersForLaterSelection();
    int GetNumTempMarkers() const { return iNumTempMarkers; }
    bool HasMarker(ePossibleMarker marker) const { return GetNumMarkers(marker, 0) > 0; }

    static ePossibleMarker ConvertBigBangMarkerAward(const char *type, const char *subType);
    // The award of a gameplay record: as an offer, or paid out at once (a pink slip gives the
    // rival's car, cash goes to the career, any other marker into the inventory).
    void AwardMarker(const Attrib::Gen::gameplay &collection, bool now);

    static constexpr int GetSaveBufferSize() { return kNumOwned * 12; }
    // The inventory, big-endian; the position after it.
    unsigned char *SaveToBuffer(unsigned char *buffer) const;
    // Reads the inventory back; null, with it unchanged, when a kind or state is out of range.
    const unsigned char *LoadFromBuffer(const unsigned char *buffer);

    OwnedMarker OwnedMarkers[kNumOwned];
    OwnedMarker TempSelectionMarkers[kNumOffers];
    int iNumTempMarkers = 0;
    // Markers and offers dropped because their table was full (logged once each).
    int mNumDropped = 0;
};

extern FEMarkerManager TheFEMarkerManager;
