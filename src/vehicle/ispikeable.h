/*
 * Declares the tyre damage states and an abstract interface for reading and causing damage by
 * wheel number. Each instance joins two bases: the COM object of its owner, and a bounded list
 * shared by objects of this type.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

enum eTireDamage
{
    TIRE_DAMAGE_NONE = 0,
    TIRE_DAMAGE_PUNCTURED = 1,
    TIRE_DAMAGE_BLOWN = 2,
};

// Tyres that spike strips can puncture; at most 10 at once.
class ISpikeable : public UTL::COM::IUnknown, public UTL::Collections::Listable<ISpikeable, UTL::Limits::kSpikeables>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // The list base receives this while the object is still under construction, so the pure
    // virtual methods must not be called through it yet.
    explicit ISpikeable(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<ISpikeable, UTL::Limits::kSpikeables>(this)
    {
    }
    ~ISpikeable() override {}

    virtual eTireDamage GetTireDamage(unsigned int wheel) const = 0;
    virtual unsigned int GetNumBlowouts() const = 0;
    virtual void Puncture(unsigned int wheel) = 0;
};
