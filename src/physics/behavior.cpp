/*
 * Sets up what behaviours share: their owner links, running priority, pause state and the names
 * that parameter records are matched by. The constructor derives the priority from the owner's
 * attributes through PriorityOf, and VehicleBehavior adds a lookup of the owner's vehicle
 * interface. FetchParams compares a param with BaseParamName and a record's TypeName, and calls
 * ReportParamType when only the type differs.
 */
#include "physics/behavior.h"

#include "attrib/instance.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"

void *Behavior::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Behavior");
}

void Behavior::operator delete(void *behavior, std::size_t size)
{
    gFastMem.Free(behavior, static_cast<unsigned>(size), "Behavior");
}

Behavior::Behavior(const BehaviorParams &params, unsigned int numInterfaces)
    : Sim::Object(numInterfaces + 1), mPaused(false), mOwner(params.fowner),
      mIOwner(params.fowner != nullptr ? static_cast<ISimable *>(params.fowner) : nullptr), mMechanic(params.fMechanic),
      mSignature(params.fSig), mPriority(0), mProfile(nullptr)
{
    // Worked out once, so a later change to the attributes does not reorder this behaviour.
    // Without an owner it stays 0.
    if (mIOwner != nullptr)
        mPriority = PriorityOf(mIOwner->GetAttributes(), mMechanic);
}

Behavior::~Behavior() {}

int Behavior::PriorityOf(const Attrib::Instance &attributes, const UCrc32 &mechanic)
{
    Attrib::Attribute order = attributes.Get(kBehaviorOrderKey);
    const unsigned int length = order.GetLength();
    for (unsigned int i = 0; i < length; ++i)
        if (order.Get<Attrib::StringKey>(i).GetHash32() == mechanic.GetValue())
            return static_cast<int>(i);
    // With an order of three mechanics the second gets 1 and an unlisted one 3, placing it after
    // the listed ones.
    return static_cast<int>(length);
}

void Behavior::Pause(bool pause)
{
    if (pause == mPaused)
        return;
    // Set before the hook runs, so that OnPause and OnUnPause already see the new state in
    // IsPaused.
    mPaused = pause;
    if (pause)
        OnPause();
    else
        OnUnPause();
}

UCrc32 Behavior::BaseParamName()
{
    // Built on the first call, so the name is ready whenever it is asked for, even during static
    // construction.
    static const UCrc32 name("BASE");
    return name;
}

// The console stops in the debugger here; without one the param only counts as no record.
void Behavior::ReportParamType(const Sim::Param &params, const UCrc32 &expected)
{
    bReleasePrintf("Behavior: \"BASE\" param of type %08x where %08x is required\n", params.mType.GetValue(),
                   expected.GetValue());
}

VehicleBehavior::VehicleBehavior(const BehaviorParams &params, unsigned int numInterfaces)
    : Behavior(params, numInterfaces), mVehicle(nullptr)
{
    // The owner must already publish IVehicle when this runs; the lookup is not repeated here.
    if (mOwner != nullptr)
        mVehicle = mOwner->Find<IVehicle>();
}

VehicleBehavior::~VehicleBehavior() {}

UCrc32 AIParams::TypeName()
{
    static const UCrc32 name("AIParams");
    return name;
}

UCrc32 RBComplexParams::TypeName()
{
    static const UCrc32 name("RBComplexParams");
    return name;
}

UCrc32 RBSimpleParams::TypeName()
{
    static const UCrc32 name("RBSimpleParams");
    return name;
}

UCrc32 SuspensionParams::TypeName()
{
    static const UCrc32 name("SuspensionParams");
    return name;
}

UCrc32 EngineParams::TypeName()
{
    static const UCrc32 name("EngineParams");
    return name;
}

UCrc32 DamageParams::TypeName()
{
    static const UCrc32 name("DamageParams");
    return name;
}
