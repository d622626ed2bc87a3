#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

// The game mode's state, the one current instance.
class IGameState : public UTL::COM::IUnknown, public UTL::Collections::Singleton<IGameState>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IGameState(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Singleton<IGameState>(this)
    {
    }
    ~IGameState() override {}

    virtual bool InGameBreaker() const = 0;
    virtual void RaceReset() = 0;
};
