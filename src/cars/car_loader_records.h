#pragma once
// The car loader's records: one LoadedRideInfo per handle, embedding its car, wheel and skin, and
// the shared records of solid packs, texture packs and streamed skin textures, each counted by its
// users. They live in the four slot pools that InitCarLoader makes (20, 30, 30 and 750 slots, no
// growth) and only in memory. Main thread only.
#include "base/blist.h"
#include "cars/ride_info.h"

#include <cstdint>

class eStreamingPack;
class ResourceFile;
struct CarTypeInfo;
class SlotPool;

enum CarLoadState : int8_t
{
    CARLOADSTATE_QUEUED = 0,
    CARLOADSTATE_LOADING = 1,
    CARLOADSTATE_LOADED = 2,
};

constexpr int kNumCarLoadedRideInfoSlots = 20;
constexpr int kNumCarLoadedSolidPackSlots = 30;
constexpr int kNumCarLoadedTexturePackSlots = 30;
constexpr int kNumCarLoadedSkinLayerSlots = 750;
constexpr int kMaxLoadingSkinLayers = 512;
constexpr int kMaxSkinLayersPerSkin = 87;
constexpr int kMaxSkinTexturesAsked = 128;
constexpr int kNumWheelSkinLayers = 4;
constexpr int kMaxCarModelHashes = 800;
constexpr int kCarTexturePackHeaderSize = 0x8000;   // bytes reserved for a car's texture pack header
constexpr int kCarVinylPackHeaderSize = 102400;     // bytes, for its vinyl pack
constexpr int kCarSolidPackHeaderSize = 0x8000;     // bytes, for its geometry pack

struct LoadedSolidPack : public bTNode<LoadedSolidPack>
{
    const char *Filename;          // shared string
    eStreamingPack *pStreamingPack; // once loaded
    ResourceFile *pResourceFile;   // a traffic car's geometry, loaded whole
    int16_t NumInstances;
    int8_t LoadState;
};

struct LoadedTexturePack : public bTNode<LoadedTexturePack>
{
    const char *Filename; // shared string
    int16_t NumInstances;
    int8_t LoadState; // a file of size 0 starts loaded and is never read
    int MaxHeaderSize; // bytes
    eStreamingPack *pStreamingPack;
};

// One streamed texture shared by every skin that uses it.
struct LoadedSkinLayer : public bTNode<LoadedSkinLayer>
{
    uint32_t NameHash;
    int16_t NumInstances;
    int8_t LoadState;
};

struct LoadedCar
{
    CarType Type;
    RideInfo *pRideInfo;
    int InFrontEnd;
    int IsTwoPlayer;
    int8_t LoadState;
    LoadedSolidPack *pLoadedSolidPack;

    // The car's model hashes without duplicates, first occurrences kept; at most max stored.
    int GetModelHashes(unsigned int *out, int max) const;
};

struct LoadedWheel
{
    int8_t LoadState;
    int8_t LoadStateSkinPerm;
    int8_t LoadStateSkinTemp;
    uint32_t PartNameHash;
    uint32_t TextureBaseNameHash;
    CarPart *pCarPart;
    uint32_t ModelNameHashes[CARPART_LOD_NUM];
    uint32_t SkinNameHashesPerm[kNumWheelSkinLayers];
    uint32_t SkinNameHashesTemp[kNumWheelSkinLayers];
    LoadedSkinLayer *LoadedSkinLayersPerm[kNumWheelSkinLayers];
    LoadedSkinLayer *LoadedSkinLayersTemp[kNumWheelSkinLayers];
    CARPART_LOD mMinLodLevel;
    CARPART_LOD mMaxLodLevel;

    // From the ride's front-wheel part: models and texture of a wheel of the shared wheel set;
    // any other wheel is drawn with the car's models and starts loaded.
    void Init(const RideInfo *ride, int inFrontEnd);
};

struct LoadedSkin
{
    RideInfo *pRideInfo;
    int8_t LoadStatePerm;
    int8_t LoadStateTemp;
    int8_t DoneComposite;
    int IsPlayerSkin;
    int InFrontEnd;
    LoadedTexturePack *pLoadedTexturesPack;
    LoadedTexturePack *pLoadedVinylsPack;
    int NumLoadedSkinLayersPerm;
    LoadedSkinLayer *LoadedSkinLayersPerm[kMaxSkinLayersPerSkin];
    int NumLoadedSkinLayersTemp;
    LoadedSkinLayer *LoadedSkinLayersTemp[kMaxSkinLayersPerSkin];

    // Clears count words of out and copies the ride's permanent (perm set) or temporary texture
    // list into it; returns its length.
    int GetTextureHashes(unsigned int *out, int count, int perm);
};

struct LoadedRideInfo : public bTNode<LoadedRideInfo>
{
    int NumInstances; // users
    int8_t LoadState;
    int HighPriority;
    int PrintedLoading;
    int IsPlayerCar;
    RideInfo TheRideInfo; // the caller's ride, copied
    const CarTypeInfo *pCarTypeInfo;
    char Name[24]; // "%s(%d)": car type name and handle, cut to fit
    LoadedCar *pLoadedCar;
    LoadedWheel *pLoadedWheel;
    LoadedSkin *pLoadedSkin;
    LoadedCar TheLoadedCar;
    LoadedWheel TheLoadedWheel;
    LoadedSkin TheLoadedSkin;
    int ID; // the handle

    static int sNextID; // from 1, one per record
};

// A traffic car's geometry is one resource file holding its models; others stream them.
bool IsTrafficType(const CarTypeInfo *info);

extern SlotPool *CarLoadedSolidPackSlotPool;
extern SlotPool *CarLoadedTexturePackSlotPool;
extern SlotPool *CarLoadedSkinLayerSlotPool;
extern SlotPool *CarLoadedRideInfoSlotPool;
