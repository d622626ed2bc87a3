#pragma once
// Gameplay markers and triggers: the gameplay objects with a place in the world. A marker is a
// position with a direction; a trigger owns a world trigger volume (box or upright cylinder) with
// its own one-record event list, an optional icon and up to two flares, and is registered with the
// world collision while running activities refer to it. Positions and directions are in runtime
// (simulation) axes: a stored (x, y, z) is (-y, z, x). Main thread only.
#include "events/event_catalogue.h"
#include "gameplay/gruntime_instance.h"
#include "main/event.h"
#include "world/wtrigger.h"

#include <cstdint>
#include <vector>

class EmitterGroup;
class GIcon;
class ISimable;

class GMarker : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Marker;
    explicit GMarker(uint32_t collectionKey);
    GameplayObjType GetType() const override { return kType; }

    const UMath::Vector3 &GetPosition() const { return mPosition; }
    const UMath::Vector3 &GetDirection() const { return mDirection; }

  private:
    UMath::Vector3 mPosition{};
    UMath::Vector3 mDirection{};
};

namespace GTriggerMath
{
// A stored (world-data) position in runtime axes: (-y, z, x).
UMath::Vector3 ToRuntime(const UMath::Vector3 &stored);
// A runtime position in world-data axes: (z, -x, y).
UMath::Vector3 ToWorld(const UMath::Vector3 &runtime);
// (0, 0, 1) turned about y by -rotation (degrees).
UMath::Vector3 DirectionFromRotation(float rotationDegrees);
// Flare positions for a spacing (m): one at the centre for a spacing of at most 0, else two, at
// centre -/+ spacing * (up x direction). Returns the count.
int FlarePositions(float spacing, const UMath::Vector3 &centre, const UMath::Vector3 &direction, UMath::Vector3 out[2]);
} // namespace GTriggerMath

class GTrigger : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Trigger;
    static constexpr int kMaxParticleEffects = 2;
    static constexpr unsigned int kTriggerStaticDataSize = 16;
    // Enabled, player and AI activated, unmanaged (the list is the trigger's own), fire on exit and
    // on entry.
    static constexpr unsigned int kWorldTriggerFlags = 0x4810D;

    explicit GTrigger(uint32_t collectionKey);
    ~GTrigger() override;
    GameplayObjType GetType() const override { return kType; }

    void GetPosition(UMath::Vector3 &position) const;
    void GetDirection(UMath::Vector3 &direction) const { direction = mDirection; }
    GIcon *GetIcon() const { return mIcon; }
    bool IsEnabled() const { return mEnabled; }
    bool IsRegistered() const { return mTriggerEnabled != 0; }
    const WTrigger &GetWorldTrigger() const { return mWorldTrigger; }
    WTrigger &GetWorldTrigger() { return mWorldTrigger; }
    GRuntimeInstance *GetTargetActivity() const;

    void Enable(bool on);
    // The first running activity that refers to the trigger switches it on, the last one off.
    void AddActivationReference();
    void RemoveActivationReference();
    int GetActivationReferenceCount() const { return mActivationReferences; }

    // Stimulus 1: inside this pass (enter once, inside every time); 2: has left (exit when the
    // trigger's FireOnExit is set). Posts on "Gameplay".
    void NotifySimableTrigger(ISimable *simable, int stimulus);
    void MarkAsInside(ISimable *simable);
    void MarkAsOutside(ISimable *simable);
    bool IsInside(const ISimable *simable) const;
    void Reset() { mSimObjInside.clear(); }

    void ShowIcon();
    void HideIcon();

    void RefreshParticleEffects();
    void NotifyEmitterGroupDelete(EmitterGroup *group);
    EmitterGroup *GetParticleEffect(int slot) const { return mParticleEffect[slot]; }

  private:
    // The one-record list the world trigger fires: EGTriggerInternal with the collection key.
    struct OwnEventList
    {
        BRISQ::EventList mEventList;
        BRISQ::EventStaticData mEventStaticData;
        uint32_t mTriggerEventData[kTriggerStaticDataSize / 4];
    };
    static_assert(sizeof(OwnEventList) == 16 + 16 + kTriggerStaticDataSize, "the event-list layout");

    void SetupWorldTrigger(const UMath::Vector3 &position);
    void SetupEventList();
    void SetupKind();
    void SetupIcon();
    EmitterGroup *CreateParticleEffect(const char *name, const UMath::Vector3 &position);
    void CreateAllParticleEffects();
    void ClearParticleEffects();
    void EnableParticleEffects(bool on);

    WTrigger mWorldTrigger;
    UMath::Vector3 mDirection{};
    uint32_t mTriggerEnabled = 0;
    std::vector<ISimable *> mSimObjInside;
    OwnEventList mOwnList{};
    EmitterGroup *mParticleEffect[kMaxParticleEffects] = {};
    GIcon *mIcon = nullptr;
    bool mEnabled = false;
    int mActivationReferences = 0;
};
