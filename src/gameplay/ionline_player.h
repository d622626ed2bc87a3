#pragma once
#include "base/utl_com.h"

// Marks a player that takes part online; it has no operations of its own.
class IOnlinePlayer : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IOnlinePlayer(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IOnlinePlayer() override {}
};
