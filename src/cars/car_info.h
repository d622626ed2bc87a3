#pragma once
// The car database: the 84 car-type records, the slot-type table that says which car types a
// slot takes its parts from, and the part packs that list every part with its attributes and the
// name hashes of its models per level of detail. All of it is used in place where the resource
// loader put the chunks; LoaderCarInfo checks each chunk against its size, swaps it once and
// wires its offsets to pointers, and refuses (with a report) a chunk whose counts or nested
// chunks do not fit. Look-ups of attributes, names and models go through the tables of the most
// recently loaded pack (MasterCarPartPack), whatever pack the part lies in. Main thread only.
#include "base/bptr32.h"
#include "cars/car_part_names.h"

#include <cstddef>
#include <cstdint>

struct bChunk;

// One car type, as the car-type chunk holds it (little-endian on disc).
struct CarTypeInfo
{
    char CarTypeName[16];    // names "CARS\%s\TEXTURES.BIN" and the parts
    char BaseModelName[16];  // GetCarType matches its bStringHash
    char GeometryFilename[32];
    char ManufacturerName[16];
    uint32_t CarTypeNameHash; // upper-case name hash of CarTypeName
    float HeadlightFOV;
    int8_t padHighPerformance;
    int8_t NumAvailableSkinNumbers;
    int8_t WhatGame;
    int8_t ConvertableFlag;
    int8_t WheelOuterRadius;
    int8_t WheelInnerRadiusMin;
    int8_t WheelInnerRadiusMax;
    int8_t pad0;
    float HeadlightPosition[4]; // x, y, z, reserved
    float DriverRenderingOffset[4];
    float InCarSteeringWheelRenderingOffset[4];
    int32_t Type;      // CarType
    int32_t UsageType; // CarUsageType
    uint32_t CarMemTypeHash; // bStringHash of a CarMemoryInfoTable class name
    int8_t MaxInstances[5];
    int8_t WantToKeepLoaded[5];
    int8_t pad4[2];
    float MinTimeBetweenUses[5]; // s
    int8_t AvailableSkinNumbers[10];
    int8_t DefaultSkinNumber;
    int8_t Skinnable; // non-zero: takes a composite skin
    int32_t Padding;
    uint32_t DefaultBasePaint; // part name hash of the stock paint
};
static_assert(sizeof(CarTypeInfo) == 208, "CarTypeInfo keeps the chunk's record size");
static_assert(offsetof(CarTypeInfo, CarTypeNameHash) == 80 && offsetof(CarTypeInfo, HeadlightPosition) == 96 &&
                  offsetof(CarTypeInfo, Type) == 144 && offsetof(CarTypeInfo, MaxInstances) == 156 &&
                  offsetof(CarTypeInfo, MinTimeBetweenUses) == 168 && offsetof(CarTypeInfo, Skinnable) == 199 &&
                  offsetof(CarTypeInfo, DefaultBasePaint) == 204,
              "CarTypeInfo keeps the chunk's layout");

// One attribute of a part: the bStringHash of its name and one word read as a float, an integer
// or a string offset (string table + 4 x value).
struct CarPartAttribute
{
    uint32_t NameHash;
    uint32_t Params;

    float GetFParam() const;
    int GetIParam() const { return static_cast<int>(Params); }
    unsigned int GetUParam() const { return Params; }
};
static_assert(sizeof(CarPartAttribute) == 8, "CarPartAttribute keeps the pack's record size");

// The model names of a part per level of detail A to E. Templated tables hold string offsets,
// which the loader turns into pointers; the others finished name hashes. 0xFFFFFFFF: no model.
struct CarPartModelTable
{
    static constexpr uint32_t kNoModel = 0xFFFFFFFFu;
    static constexpr uint16_t kNoString = 0xFFFF;

    uint8_t TemplatedNameHashes;
    uint8_t pad;
    uint16_t MiddleStringOffset;
    bPtr32<const char> ModelNames[CARPART_LOD_NUM];

    // 0 when there is no model at that level.
    unsigned int GetModelNameHash(unsigned int baseHash, int modelIndex, int lod) const;
};
static_assert(sizeof(CarPartModelTable) == 24, "CarPartModelTable keeps the pack's record size");

struct __attribute__((packed)) CarPart
{
    static constexpr uint16_t kNoTable = 0xFFFF;

    uint16_t PartNameHashBot;
    uint16_t PartNameHashTop;
    int8_t PartID;                     // CAR_PART_ID
    uint8_t GroupNumber_UpgradeLevel;  // low 5 bits group, high 3 bits upgrade level
    int8_t BaseModelNameHashSelector;  // 0 empty, 1 car type name, else the brand name
    uint8_t CarTypeNameHashIndex;      // into the type-name table; the parts table is sorted by it
    uint16_t NameOffset;               // string table + 4 x offset
    uint16_t AttributeTableOffset;     // 16-bit units into the attribute-table block
    uint16_t ModelNameHashTableOffset; // index of the model table

    unsigned int GetPartNameHash() const
    {
        return (static_cast<unsigned int>(PartNameHashTop) << 16) | PartNameHashBot;
    }
    int GetPartID() const { return PartID; }
    int GetUpgradeLevel() const { return GroupNumber_UpgradeLevel >> 5; }
    int GetGroupNumber() const { return GroupNumber_UpgradeLevel & 0x1F; }
    const char *GetName() const;
    unsigned int GetCarTypeNameHash() const;

    // The next attribute of the key (any key for 0) after prev, the first when prev is null.
    const CarPartAttribute *GetAttribute(unsigned int key, const CarPartAttribute *prev) const;
    const CarPartAttribute *GetFirstAppliedAttribute(unsigned int key) const { return GetAttribute(key, nullptr); }
    const CarPartAttribute *GetNextAppliedAttribute(unsigned int key, const CarPartAttribute *prev) const
    {
        return GetAttribute(key, prev);
    }
    bool HasAppliedAttribute(unsigned int key) const { return GetAttribute(key, nullptr) != nullptr; }
    int GetAppliedAttributeIParam(unsigned int key, int defaultValue) const;
    unsigned int GetAppliedAttributeUParam(unsigned int key, unsigned int defaultValue) const;
    const char *GetAppliedAttributeString(unsigned int key, const char *defaultValue) const;
    // The model name hash at a level of detail; 0 when none.
    unsigned int GetModelNameHash(int modelIndex, int lod) const;
};
static_assert(sizeof(CarPart) == 14, "CarPart keeps the pack's packed record size");

// One part pack: the header chunk of a pack container. The pointers are set by the loader.
struct CarPartPack
{
    bPtr32<CarPartPack> Next; // the list node; overwritten on load
    bPtr32<CarPartPack> Prev;
    uint32_t Version;
    bPtr32<const char> StringTable;
    uint32_t StringTableSize;
    bPtr32<const uint16_t> AttributeTableTable;
    uint32_t NumAttributeTables;
    bPtr32<const CarPartAttribute> AttributesTable;
    uint32_t NumAttributes;
    bPtr32<const uint32_t> TypeNameTable;
    uint32_t NumTypeNames;
    bPtr32<const CarPartModelTable> ModelTable;
    uint32_t NumModelTables;
    bPtr32<CarPart> PartsTable;
    uint32_t NumParts;
};
static_assert(sizeof(CarPartPack) == 60, "CarPartPack keeps the pack's header size");

// A run of consecutive parts.
struct CarPartIndex
{
    CarPart *Part;
    int NumParts;
};

// Car memory per class in kilobytes, one column per platform.
struct CarMemoryInfo
{
    const char *CarMemType;
    int Sizes[5];
};
constexpr int kNumCarMemoryInfos = 6;
extern const CarMemoryInfo CarMemoryInfoTable[kNumCarMemoryInfos];

class CarPartDatabase
{
  public:
    CarPartDatabase();

    // The type of the first record whose base model name has this bStringHash; NUM_CARTYPES when
    // none does or no records are loaded.
    CarType GetCarType(unsigned int modelHash) const;

    // The next part after prev (the first when prev is null) that fits the slot of the car type;
    // name hash 0 matches any name, level -1 any level.
    CarPart *NewGetCarPart(CarType type, int slot, unsigned int nameHash, CarPart *prev, int level);
    CarPart *NewGetFirstCarPart(CarType type, int slot, unsigned int nameHash, int level)
    {
        return NewGetCarPart(type, slot, nameHash, nullptr, level);
    }
    CarPart *NewGetNextCarPart(CarPart *prev, CarType type, int slot, unsigned int nameHash, int level)
    {
        return NewGetCarPart(type, slot, nameHash, prev, level);
    }
    int NewGetNumCarParts(CarType type, int slot, unsigned int nameHash, int level);
    // Index over all loaded packs in load order; -1 for a part in none.
    int GetPartIndex(const CarPart *part) const;
    CarPart *GetCarPartByIndex(int index) const;

    // Loading and unloading a pack container; false when the pack is refused.
    bool AddPack(bChunk *container);
    void RemovePack(bChunk *container);
    CarPartPack *GetFirstPack() const { return mFirst; }
    // The pack whose parts table holds the part; null when none.
    CarPartPack *FindPack(const CarPart *part) const;

    int NumPacks;
    int NumParts;
    int NumBytes;
    CarPartIndex PaintPart_Gloss[3];
    CarPartIndex PaintPart_Metallic[3];
    CarPartIndex PaintPart_Pearl[3];
    CarPartIndex PaintPart_Vinyl[3];
    CarPartIndex PaintPart_Rims[3];
    CarPartIndex PaintPart_Caliper[3];
    CarPartIndex VinylPart_All[3];
    CarPartIndex VinylPart_Body[3];
    CarPartIndex VinylPart_Hood[3];
    CarPartIndex VinylPart_Side[3];
    CarPartIndex VinylPart_Manufacturer[3];

  private:
    void ClearIndexes();
    void IndexParts(CarPartPack *pack);
    void SetMostRecentPack(CarPartPack *pack);

    // CarPartPackList: the loaded packs in load order, linked through their headers.
    CarPartPack *mFirst;
    CarPartPack *mLast;
};
extern CarPartDatabase CarPartDB;

// The NUM_CARTYPES records; null while the car-type chunk is not loaded.
extern CarTypeInfo *CarTypeInfoArray;

// The tables of the most recently loaded pack.
extern CarPartPack *MasterCarPartPack;
extern const char *CarPartStringTable;
extern int CarPartStringTableSize;
extern const uint32_t *CarPartTypeNameHashTable;
extern int CarPartTypeNameHashTableSize;
extern CarPart *CarPartPartsTable;
extern const CarPartModelTable *CarPartModelsTable;

// The slot-type chunk: per slot two car-type name hashes (0xFFFFFFFF: the car's own type,
// 0: none), then the overrides of single car types.
struct SlotTypeOverride
{
    uint32_t CarTypeNameHash;
    uint32_t SlotId;
    uint32_t Types[2];
};
static_assert(sizeof(SlotTypeOverride) == 16, "SlotTypeOverride keeps the chunk's record size");
extern const uint32_t *DefaultSlotTypeNameTable; // CARSLOTID_NUM pairs; null while not loaded
extern const SlotTypeOverride *SlotTypeOverrideTable;
extern int NumSlotTypeOverrides;
// Kept in place for the car animations; nothing reads them yet.
extern const void *CarSlotAnimHookupTable;
extern const void *CarSlotAnimHideOpenTable;
extern const void *CarSlotAnimHideClosedTable;
extern uint32_t TempSlotTable[2];

// The record of a car type; null for a type out of range or while no records are loaded.
const CarTypeInfo *GetCarTypeInfo(CarType type);
// Empty for a type without a record.
const char *GetCarTypeName(CarType type);
const CarTypeInfo *GetCarTypeInfoFromHash(unsigned int carTypeNameHash);
// The position of the hash in the most recent pack's type-name table; 255 when absent.
unsigned char MapCarTypeNameHashToIndex(unsigned int carTypeNameHash);
VINYL_TYPE ConvertVinylGroupNumberToVinylType(int group);
// The two car-type name hashes whose parts a slot of this car type may hold. Valid until the next
// call.
const uint32_t *GetTypesFromSlot(CAR_SLOT_ID slot, CarType type);

bool CarInfo_IsSkinned(CarType type);
// Bytes of car memory a vehicle of the type needs: its memory class, or "Player" for a player's
// car; 0 when no class matches. The third argument is not read.
unsigned int CarInfo_GetResourceCost(CarType type, bool isPlayer, bool splitScreen);
// Bytes of the car pool, less the skin compositing buffer when compositing is asked.
unsigned int CarInfo_GetResourcePool(bool compositing);
unsigned int CarInfo_GetMaxCompositingBufferSize();

// The car-database chunks: car types, slot types, the slot animation tables and part packs.
constexpr uint32_t BCHUNK_CAR_TYPE_INFO = 0x00034600;
constexpr uint32_t BCHUNK_CAR_SLOT_TYPES = 0x00034607;
constexpr uint32_t BCHUNK_CAR_SLOT_ANIM_HOOKUP = 0x00034608;
constexpr uint32_t BCHUNK_CAR_SLOT_ANIM_HIDE = 0x00034609;
constexpr uint32_t BCHUNK_CAR_PART_PACK = 0x80034602;

// Attribute keys of the parts (bStringHash of their names).
constexpr unsigned int kCarPartAttribBrandName = 0xEBB03E66;
constexpr unsigned int kCarPartAttribTextureName = 0x10C98090;
constexpr unsigned int kCarPartAttribKitNumber = 0x796C0CB0;
