#pragma once
// RideInfo: one car as chosen, a plain value that callers embed and copy freely: its car type, one
// database part per slot (the parts point into the loaded part packs), its paint and composited
// skin, and the level-of-detail limits it is drawn with. Filled by Init and then stock, random or
// preset parts or single SetPart calls. Main thread only.
#include "cars/car_part_names.h"

#include <cstdint>

struct CarPart;
struct FECarRecord;

enum eSkinType : int
{
    SKIN_NONE = 0,
    SKIN_COMPOSITE = 1,
    SKIN_PRECOMPOSITE = 2,
};

enum CarRenderUsage : int
{
    CarRenderUsage_Player = 0,
    CarRenderUsage_RemotePlayer = 1,
    CarRenderUsage_AIRacer = 2,
    CarRenderUsage_AICop = 3,
    CarRenderUsage_AITraffic = 4,
    CarRenderUsage_AIHeli = 5,
    carRenderUsage_NISCar = 6,
    CarRenderUsage_Invalid = 7,
};

// A part of the database that random selection must never pick.
struct MissingCarPart
{
    int16_t Type;
    int16_t Slot;
    uint32_t PartNameHash;
};
extern const MissingCarPart MissingCarPartTable[];
extern const int NumMissingCarParts;

struct RideInfo
{
    CarType Type = CARTYPE_NONE;
    int8_t InstanceIndex = 0;
    int8_t HasDash = 0;
    int8_t CanBeVertexDamaged = 0;
    int8_t SkinType = SKIN_NONE; // eSkinType
    CARPART_LOD mMinLodLevel = CARPART_LOD_A; // in game
    CARPART_LOD mMaxLodLevel = CARPART_LOD_A;
    CARPART_LOD mMinFELodLevel = CARPART_LOD_A; // in the front end
    CARPART_LOD mMaxFELodLevel = CARPART_LOD_A;
    CARPART_LOD mMaxLicenseLodLevel = CARPART_LOD_A;
    CARPART_LOD mMinTrafficDiffuseLodLevel = CARPART_LOD_A;
    CARPART_LOD mMinShadowLodLevel = CARPART_LOD_A;
    CARPART_LOD mMaxShadowLodLevel = CARPART_LOD_A;
    CARPART_LOD mMaxTireLodLevel = CARPART_LOD_A;
    CARPART_LOD mMaxBrakeLodLevel = CARPART_LOD_A;
    CARPART_LOD mMaxSpoilerLodLevel = CARPART_LOD_A;
    CARPART_LOD mMaxRoofScoopLodLevel = CARPART_LOD_A;
    CARPART_LOD mMinReflectionLodLevel = CARPART_LOD_A;
    uint32_t mCompositeSkinHash = 0; // texture name hashes of the composited textures; 0: none
    uint32_t mCompositeWheelHash = 0;
    uint32_t mCompositeSpinnerHash = 0;
    CarPart *mPartsTable[CARSLOTID_NUM] = {};
    int8_t mPartsEnabled[CARSLOTID_NUM] = {};
    CarPart *PreviewPart = nullptr; // previewed in the customisation screens
    int mMyCarLoaderHandle = 0;
    CarRenderUsage mMyCarRenderUsage = CarRenderUsage_Invalid;
    uint8_t mSpecialLODBehavior = 0; // 1 and 2 special interior and driver ranges; 2 cut-scene cars

    void Init(CarType type, CarRenderUsage usage, int hasDash, int canBeVertexDamaged);
    // True, with the range written, for a slot with a range of its own.
    bool GetSpecialLODRangeForCarSlot(int slot, CARPART_LOD *min, CARPART_LOD *max, bool frontEnd) const;

    void SetStockParts();
    void SetRandomParts();
    void SetRandomPart(CAR_SLOT_ID slot, int level);
    void SetRandomPaint();
    void SetUpgradePart(CAR_SLOT_ID slot, int level);
    CarPart *GetPart(int slot) const;
    // Returns the part that was in the slot; the derived slots keep theirs.
    CarPart *SetPart(int slot, CarPart *part, bool update);
    void UpdatePartsEnabled();
    bool IsPartEnabled(int slot) const;
    void EnablePart(int slot) { mPartsEnabled[slot] = 1; }
    void DisablePart(int slot) { mPartsEnabled[slot] = 0; }
    void SetPreviewPart(CarPart *part) { PreviewPart = part; }
    CarPart *GetPreviewPart() const { return PreviewPart; }

    unsigned int GetSkinNameHash() const;
    void SetCompositeNameHash(int n);
    void SetCompositeSkinNameHash(unsigned int hash);
    unsigned int GetCompositeSkinNameHash() const { return mCompositeSkinHash; }
    void SetCompositeWheelNameHash(unsigned int hash) { mCompositeWheelHash = hash; }
    unsigned int GetCompositeWheelNameHash() const { return mCompositeWheelHash; }
    void SetCompositeSpinnerNameHash(unsigned int hash) { mCompositeSpinnerHash = hash; }
    unsigned int GetCompositeSpinnerNameHash() const { return mCompositeSpinnerHash; }
    bool IsUsingCompositeSkin() const { return mCompositeSkinHash != 0; }

    void DumpForPreset(FECarRecord *record) const;
    void FillWithPreset(unsigned int presetNameHash);

    CARPART_LOD GetMinLodLevel() const { return mMinLodLevel; }
    CARPART_LOD GetMaxLodLevel() const { return mMaxLodLevel; }
    CARPART_LOD GetMinFELodLevel() const { return mMinFELodLevel; }
    CARPART_LOD GetMaxFELodLevel() const { return mMaxFELodLevel; }
    CARPART_LOD GetMaxLicenseLodLevel() const { return mMaxLicenseLodLevel; }
    CARPART_LOD GetMinTrafficDiffuseLodLevel() const { return mMinTrafficDiffuseLodLevel; }
    CARPART_LOD GetMinShadowLodLevel() const { return mMinShadowLodLevel; }
    CARPART_LOD GetMaxShadowLodLevel() const { return mMaxShadowLodLevel; }
    CARPART_LOD GetMaxTireLodLevel() const { return mMaxTireLodLevel; }
    CARPART_LOD GetMaxBrakeLodLevel() const { return mMaxBrakeLodLevel; }
    CARPART_LOD GetMaxSpoilerLodLevel() const { return mMaxSpoilerLodLevel; }
    CARPART_LOD GetMaxRoofScoopLodLevel() const { return mMaxRoofScoopLodLevel; }
    CARPART_LOD GetMinReflectionLodLevel() const { return mMinReflectionLodLevel; }
    void SetCarLoaderHandle(int handle) { mMyCarLoaderHandle = handle; }
    int GetCarLoaderHandle() const { return mMyCarLoaderHandle; }
    CarRenderUsage GetCarRenderUsage() const { return mMyCarRenderUsage; }
};

// The first part of the slot (any name) of this upgrade level; null when none.
CarPart *FindPartWithLevel(CarType type, CAR_SLOT_ID slot, int level);
