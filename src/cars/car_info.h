#pragma once
// The car information the physics layer asks of the car database: the car type of a model, its
// usage class, whether it takes a composited skin, the car memory a vehicle of it needs and the
// size of the car pool. The records live in the car-type chunk (CarTypeInfoArray, null while it is
// not loaded). Main thread only.
// TODO: the car-database work completes this layer: the car-type chunk's loader and swap, the
// memory classes of CarMemoryInfoTable for CarInfo_GetResourceCost, the "ecar" attribute for
// CarInfo_IsSkinned and the car loader's pool for CarInfo_GetResourcePool. Until then the costs and
// the pool come from TheCarResourceStandIn and skinning from the record's Skinnable byte.
#include <cstddef>
#include <cstdint>

// The 84 car types are the records of the car-type chunk, numbered in chunk order.
enum CarType : int
{
    CARTYPE_NONE = -1,
    NUM_CARTYPES = 84,
};

enum CarUsageType : int
{
    CAR_USAGE_TYPE_RACING = 0,
    CAR_USAGE_TYPE_COP = 1,
    CAR_USAGE_TYPE_TRAFFIC = 2,
    CAR_USAGE_TYPE_WHEELS = 3,
    CAR_USAGE_TYPE_UNIVERSAL = 4,
};

// One car type, as the car-type chunk holds it.
struct CarTypeInfo
{
    char CarTypeName[16];
    char BaseModelName[16]; // GetCarType matches its bStringHash
    char GeometryFilename[32];
    char ManufacturerName[16];
    uint32_t CarTypeNameHash;
    float HeadlightFOV;
    int8_t padHighPerformance;
    int8_t NumAvailableSkinNumbers;
    int8_t WhatGame;
    int8_t ConvertableFlag;
    int8_t WheelOuterRadius;
    int8_t WheelInnerRadiusMin;
    int8_t WheelInnerRadiusMax;
    int8_t pad0;
    float HeadlightPosition[4];
    float DriverRenderingOffset[4];
    float InCarSteeringWheelRenderingOffset[4];
    int32_t Type; // CarType
    int32_t UsageType; // CarUsageType
    uint32_t CarMemTypeHash;
    int8_t MaxInstances[5];
    int8_t WantToKeepLoaded[5];
    int8_t pad4[2];
    float MinTimeBetweenUses[5];
    int8_t AvailableSkinNumbers[10];
    int8_t DefaultSkinNumber;
    int8_t Skinnable;
    int32_t Padding;
    uint32_t DefaultBasePaint;
};
static_assert(sizeof(CarTypeInfo) == 208, "CarTypeInfo keeps the chunk's record size");
static_assert(offsetof(CarTypeInfo, Type) == 144 && offsetof(CarTypeInfo, UsageType) == 148 &&
                  offsetof(CarTypeInfo, Skinnable) == 199 && offsetof(CarTypeInfo, DefaultBasePaint) == 204,
              "CarTypeInfo keeps the chunk's layout");

// The NUM_CARTYPES records; null while the car-type chunk is not loaded.
extern CarTypeInfo *CarTypeInfoArray;

// The record of a car type; null for a type out of range or while no records are loaded.
const CarTypeInfo *GetCarTypeInfo(CarType type);

class CarPartDatabase
{
  public:
    // The type of the first record whose base model name has this bStringHash; NUM_CARTYPES when
    // none does or no records are loaded.
    CarType GetCarType(unsigned int modelHash) const;
};
extern CarPartDatabase CarPartDB;

// Car memory per car type and the pool it comes from, in bytes.
struct CarResourceStandIn
{
    unsigned int Cost[NUM_CARTYPES]; // a vehicle of the type driven by the AI
    unsigned int PlayerCost;         // any type driven by a player (the "Player" memory class)
    unsigned int Pool;               // the car pool
    unsigned int CompositingBuffer;  // the skin compositing buffer, taken from the pool when asked
};
extern CarResourceStandIn TheCarResourceStandIn;

bool CarInfo_IsSkinned(CarType type);
// Bytes of car memory a vehicle of the type needs; 0 for an unknown type.
unsigned int CarInfo_GetResourceCost(CarType type, bool isPlayer, bool splitScreen);
// Bytes of the car pool, less the skin compositing buffer when compositing is asked.
unsigned int CarInfo_GetResourcePool(bool compositing);
