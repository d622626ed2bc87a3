#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

// The input behaviour of a player's vehicle, fetched once per simulation step; at most 8 at once.
class IInputPlayer : public UTL::COM::IUnknown,
                     public UTL::Collections::Listable<IInputPlayer, UTL::Limits::kInputPlayers>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IInputPlayer(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IInputPlayer, UTL::Limits::kInputPlayers>(
                                                     this)
    {
    }
    ~IInputPlayer() override {}

    virtual void BlockInput(bool blocked) = 0;
    virtual bool IsBlocked() const = 0;
    virtual void FlushInput() = 0;
    virtual void FetchInput() = 0;
    virtual void ClearInput() = 0;
};
