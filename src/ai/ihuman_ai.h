/*
 * Gives callers a handle-keyed interface for switching a player's car to and from AI control and
 * for keeping one world moment, whose position and radius are set in one call, read separately and
 * cleared together.
 */
#pragma once
#include "base/utl_com.h"

namespace UMath
{
struct Vector3;
}

// The AI behind a human player's car: drag lanes, AI control and world moments.
class IHumanAI : public UTL::COM::IUnknown
{
  public:
    // The function's own address is the interface's key.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IHumanAI(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IHumanAI() override {}

    virtual bool ChangeDragLanes(bool left) = 0;
    virtual bool IsPlayerSteering() = 0;
    virtual bool GetAiControl() const = 0;
    virtual void SetAiControl(bool aiControl) = 0;
    virtual void SetWorldMoment(const UMath::Vector3 &position, float radius) = 0;
    virtual const UMath::Vector3 &GetWorldMomentPosition() const = 0;
    virtual float GetWorldMomentRadius() const = 0;
    virtual void ClearWorldMoment() = 0;
    virtual bool IsFacingWrongWay() const = 0;
};
