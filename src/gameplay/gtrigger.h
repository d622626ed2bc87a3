#pragma once
// Gameplay markers and triggers: places in the world that the gameplay vault names. Main thread
// only.
// TODO: the triggers and markers work completes these (positions and directions from their
// attributes in simulation axes, the world trigger volumes, the trigger-kind flags); until then
// both stand at the origin facing nowhere.
#include "gameplay/gruntime_instance.h"

class GMarker : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Marker;
    explicit GMarker(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }

    const UMath::Vector3 &GetPosition() const { return mPosition; }
    const UMath::Vector3 &GetDirection() const { return mDirection; }

  private:
    UMath::Vector3 mPosition{};
    UMath::Vector3 mDirection{};
};

class GTrigger : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Trigger;
    explicit GTrigger(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }

    void GetPosition(UMath::Vector3 &position) const { position = mPosition; }
    void GetDirection(UMath::Vector3 &direction) const { direction = mDirection; }

    // Running activities that reference the trigger. TODO: the triggers and markers work makes the
    // count switch the world trigger on and off; until then it is only counted.
    void AddActivationReference() { ++mActivationReferences; }
    void RemoveActivationReference()
    {
        if (mActivationReferences > 0)
            --mActivationReferences;
    }
    int GetActivationReferenceCount() const { return mActivationReferences; }

  private:
    UMath::Vector3 mPosition{};
    UMath::Vector3 mDirection{};
    int mActivationReferences = 0;
};
