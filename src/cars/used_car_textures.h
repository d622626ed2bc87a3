#pragma once
// The textures a ride needs in memory to be drawn and the texture names in its models that are
// replaced by others (its paint's or composited skin, the kit's lights, its wheel and spinner).
// The car loader loads the permanent list while the car is loaded and the temporary one only to
// composite the skin; car rendering builds the replacement table from the name pairs. All names
// are bStringHash values; 0 means none.
#include <cstdint>

struct RideInfo;

constexpr int kMaxUsedCarTextures = 87;

struct UsedCarTextureInfo
{
    uint32_t TexturesToLoadPerm[kMaxUsedCarTextures]; // no duplicates, no 0
    uint32_t TexturesToLoadTemp[kMaxUsedCarTextures];
    int NumTexturesToLoadPerm;
    int NumTexturesToLoadTemp;
    // The names the car's models use.
    uint32_t MappedSkinHash;
    uint32_t MappedSkinBHash;
    uint32_t MappedGlobalHash;
    uint32_t MappedWheelHash;
    uint32_t MappedSpinnerHash;
    uint32_t MappedBadging;
    uint32_t MappedSpoilerHash;
    uint32_t MappedRoofScoopHash;
    uint32_t MappedDashSkinHash;
    uint32_t MappedLightHash[11];
    uint32_t MappedTireHash;
    uint32_t MappedRimHash;
    uint32_t MappedRimBlurHash;
    uint32_t MappedLicensePlateHash;
    // Their replacements; each light triple is off, on, damaged.
    uint32_t ReplaceSkinHash;
    uint32_t ReplaceSkinBHash;
    uint32_t ReplaceGlobalHash;
    uint32_t ReplaceWheelHash;
    uint32_t ReplaceSpinnerHash;
    uint32_t ReplaceSpoilerHash;
    uint32_t ReplaceRoofScoopHash;
    uint32_t ReplaceDashSkinHash;
    uint32_t ReplaceHeadlightHash[3];
    uint32_t ReplaceHeadlightGlassHash[3];
    uint32_t ReplaceBrakelightHash[3];
    uint32_t ReplaceBrakelightGlassHash[3];
    uint32_t ReplaceReverselightHash[3];
    uint32_t ShadowHash;
};

// Fills the record for the ride; frontEnd non-zero for a car of the front end.
void GetUsedCarTextureInfo(UsedCarTextureInfo *info, RideInfo *ride, int frontEnd);
// Appends hash unless it is 0, listed already or the table is full; returns how many it added.
int UsedCarTextureAddToTable(unsigned int *table, int count, int capacity, unsigned int hash);
// Appends the textures compositing reads (vinyl layer, wheel, spinner, each with its mask);
// returns the new count.
int GetTempCarSkinTextures(unsigned int *table, int count, int capacity, RideInfo *ride);
