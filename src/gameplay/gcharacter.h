#pragma once
// A gameplay character: a driver that the gameplay vault describes and that gameplay may spawn.
// Main thread only.
// TODO: the characters work completes this (its car, spawning and unspawning, the vehicle cache);
// until then it is a plain runtime instance of its type.
#include "gameplay/gruntime_instance.h"

class GCharacter : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Character;
    explicit GCharacter(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
    // bStringHash of "RacerName" (a text label), or 0 when it is missing or empty.
    uint32_t GetName() const;
};
