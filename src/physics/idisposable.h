#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

// An object that may be removed to make room; at most 160 at once.
class IDisposable : public UTL::COM::IUnknown, public UTL::Collections::Listable<IDisposable, UTL::Limits::kDisposables>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDisposable(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IDisposable, UTL::Limits::kDisposables>(
                                                     this)
    {
    }
    ~IDisposable() override {}

    virtual bool IsRequired() const = 0;
};
