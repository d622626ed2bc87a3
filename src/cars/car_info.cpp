#include "cars/car_info.h"

#include "base/string_hash.h"

CarTypeInfo *CarTypeInfoArray = nullptr;
CarPartDatabase CarPartDB;
CarResourceStandIn TheCarResourceStandIn = {};

const CarTypeInfo *GetCarTypeInfo(CarType type)
{
    if (CarTypeInfoArray == nullptr || type < 0 || type >= NUM_CARTYPES)
        return nullptr;
    return &CarTypeInfoArray[type];
}

CarType CarPartDatabase::GetCarType(unsigned int modelHash) const
{
    if (CarTypeInfoArray == nullptr)
        return NUM_CARTYPES;
    for (int i = 0; i < NUM_CARTYPES; ++i)
    {
        const CarTypeInfo &info = CarTypeInfoArray[i];
        char name[sizeof(info.BaseModelName) + 1] = {};
        for (size_t c = 0; c < sizeof(info.BaseModelName); ++c)
            name[c] = info.BaseModelName[c];
        if (bStringHash(name) == modelHash)
            return static_cast<CarType>(info.Type);
    }
    return NUM_CARTYPES;
}

bool CarInfo_IsSkinned(CarType type)
{
    const CarTypeInfo *info = GetCarTypeInfo(type);
    return info != nullptr && info->CarTypeName[0] != '\0' && info->Skinnable != 0;
}

unsigned int CarInfo_GetResourceCost(CarType type, bool isPlayer, bool)
{
    if (type < 0 || type >= NUM_CARTYPES)
        return 0;
    return isPlayer ? TheCarResourceStandIn.PlayerCost : TheCarResourceStandIn.Cost[type];
}

unsigned int CarInfo_GetResourcePool(bool compositing)
{
    const CarResourceStandIn &s = TheCarResourceStandIn;
    if (!compositing)
        return s.Pool;
    return s.Pool > s.CompositingBuffer ? s.Pool - s.CompositingBuffer : 0;
}
