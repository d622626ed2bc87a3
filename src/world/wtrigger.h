#pragma once
// WTrigger: an invisible volume (box, sphere or vertical cylinder) filed in the world grid whose
// compiled event list fires when a body it accepts overlaps it. Allocated from the small-object
// allocator; owns its event list (a block of ::operator new) unless kTriggerFlag_UnManaged. Its grid id is its own
// address, which fits 32 bits because game memory lies below 4 GB. Main thread only.
#include "base/umath.h"

#include <cstddef>
#include <cstdint>

namespace BRISQ
{
struct EventList;
struct EventStaticData;
} // namespace BRISQ
struct HSIMABLE__;

enum TriggerTypes
{
    kTriggerType_Undefined = 0,
    kTriggerType_Standard = 1,
};

enum TriggerShape
{
    kTriggerShape_Box = 1,
    kTriggerShape_Sphere = 2,
    kTriggerShape_Cylinder = 3,
};

enum TriggerFlags : unsigned int
{
    kTriggerFlag_Enabled = 0x1,
    kTriggerFlag_OneShot = 0x2,
    kTriggerFlag_PlayerActivated = 0x4,
    kTriggerFlag_AIActivated = 0x8,
    kTriggerFlag_ExplosionActivated = 0x10,
    kTriggerFlag_VehicleActivated = 0x20,
    kTriggerFlag_BodyActivated = 0x40,
    kTriggerFlag_TimeActivated = 0x80,
    kTriggerFlag_UnManaged = 0x100,
    kTriggerFlag_PathAnimActivated = 0x200,
    kTriggerFlag_Silencable = 0x400,
    kTriggerFlag_UseEntry = 0x800,
    kTriggerFlag_NonUpYVec = 0x1000,
    kTriggerFlag_PlayerCharActivated = 0x2000,
    kTriggerFlag_DebugOnly = 0x4000,
    kTriggerFlag_FireOnExit = 0x8000,
    kTriggerFlag_HumanActivated = 0x10000,
    kTriggerFlag_CopActivated = 0x20000,
    kTriggerFlag_FireOnEntry = 0x40000,
};

class WTrigger;

namespace WTriggerData
{
// The trigger's data; type, shape and flags share one word (bits 31-28, 27-24, 23-0).
struct Trigger
{
    static constexpr uint32_t kTypeMask = 0xF0000000u;
    static constexpr uint32_t kShapeMask = 0x0F000000u;
    static constexpr uint32_t kFlagsMask = 0x00FFFFFFu;

    unsigned int Type() const { return (fTypeShapeFlags & kTypeMask) >> 28; }
    unsigned int Shape() const { return (fTypeShapeFlags & kShapeMask) >> 24; }
    unsigned int Flags() const { return fTypeShapeFlags & kFlagsMask; }
    void SetType(unsigned int type) { fTypeShapeFlags = (fTypeShapeFlags & ~kTypeMask) | ((type << 28) & kTypeMask); }
    void SetShape(unsigned int shape)
    {
        fTypeShapeFlags = (fTypeShapeFlags & ~kShapeMask) | ((shape << 24) & kShapeMask);
    }
    void SetFlags(unsigned int flags) { fTypeShapeFlags = (fTypeShapeFlags & ~kFlagsMask) | (flags & kFlagsMask); }

    UMath::Vector4 fMatRow0Width = {};   // local X in world space; w: full width (m)
    uint32_t fTypeShapeFlags = 0;        // type:4, shape:4, flags:24
    float fHeight = 0.0f;                // full height along local Y (m)
    BRISQ::EventList *fEvents = nullptr; // may be null
    uint16_t fIterStamp = 0;             // the manager's pass counter when last tested
    uint16_t fFingerprint = 0;           // the owner's; never read here
    UMath::Vector4 fMatRow2Length = {};  // local Z in world space; w: full length (m)
    UMath::Vector4 fPosRadius = {};      // world centre; w: bounding radius (m)
};
} // namespace WTriggerData

class WTrigger : public WTriggerData::Trigger
{
  public:
    WTrigger() = default;
    // Rows 0, 2 and 3 of the matrix are local X, local Z and the centre; a box. Not filed in the grid.
    WTrigger(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims, BRISQ::EventList *events,
             unsigned int flags);
    ~WTrigger();
    WTrigger(const WTrigger &) = delete;
    WTrigger &operator=(const WTrigger &) = delete;

    static void *operator new(std::size_t size);
    static void operator delete(void *trigger, std::size_t size);

    // The trigger's id in the world grid: its own address in a 32-bit word.
    uint32_t GridID() const;

    void FireEvents(HSIMABLE__ *hSimable);
    bool HasEvent(unsigned int eventId, const BRISQ::EventStaticData **found = nullptr) const;
    // dot(local Z, v) >= 0.
    bool TestDirection(const UMath::Vector3 &v) const;
    void UpdateBox(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims);
    // Moves the centre and re-files grid element id from the old bounding sphere to the new one.
    bool UpdatePos(const UMath::Vector3 &position, unsigned int id);

    void Enable() { SetFlags(Flags() | kTriggerFlag_Enabled); }
    void Disable() { SetFlags(Flags() & ~kTriggerFlag_Enabled); }
    bool IsEnabled() const { return (Flags() & kTriggerFlag_Enabled) != 0; }
    // Rows local X, local Y, local Z (w 0) and the centre (w 1).
    void MakeMatrix(UMath::Matrix4 &matrix) const;
    UMath::Vector3 HalfDims() const { return {fMatRow0Width.w * 0.5f, fHeight * 0.5f, fMatRow2Length.w * 0.5f}; }

  private:
    void SetBox(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims);
};
