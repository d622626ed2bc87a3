#pragma once
// SmackableTrigger: the invisible wake-up box around a resting prop. It owns a one-event list,
// ESpawnSmackable, whose static data names the prop's model, where it stands and whether it never
// left its place; a body touching the box fires it once and the event makes the smackable. The
// trigger is unmanaged (the event block is this object's), filed in the world grid while it
// lives. Main thread only.
#include "base/umath.h"

#include <cstddef>
#include <cstdint>

class ESpawnSmackable;
class WTrigger;
struct HMODEL__;

class SmackableTrigger
{
  public:
    // Flags every smackable trigger carries beside the caller's.
    static constexpr unsigned int kFlags = 0x40143u; // enabled, one-shot, body-activated, unmanaged, fire on entry
    static constexpr unsigned int kEventBlockBytes = 72;
    static constexpr unsigned int kEventDataOffset = 32;

    // A box from the matrix's rows (X, Z, centre) and half-dimensions (m); a virgin trigger keeps
    // world up, any other follows the matrix's tilt.
    SmackableTrigger(HMODEL__ *model, bool virgin, const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims,
                     unsigned int flags);
    ~SmackableTrigger();
    SmackableTrigger(const SmackableTrigger &) = delete;
    SmackableTrigger &operator=(const SmackableTrigger &) = delete;

    static void *operator new(std::size_t size);
    static void operator delete(void *trigger, std::size_t size);

    void Move(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims, bool virgin);
    // Fires the spawn event as if a body with no simable touched the box.
    void Fire();
    void Enable();
    void Disable();
    bool IsEnabled() const;
    // The prop's transform as the event data holds it: rotation of the quaternion, the position.
    void GetObjectMatrix(UMath::Matrix4 &matrix) const;

    const WTrigger *GetTrigger() const { return mTrigger; }
    const unsigned char *GetEventBlock() const { return mEventBlock; }

  private:
    void SetEventData(const UMath::Matrix4 &matrix, bool virgin);
    struct SpawnData;
    SpawnData *Data() const;

    WTrigger *mTrigger;
    unsigned char *mEventBlock; // kEventBlockBytes from FastMem, "SmackTrigger"
    HMODEL__ *mModel;
};
