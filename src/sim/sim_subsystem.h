#pragma once
// Sim::SubSystem: the registration record of a simulation subsystem, started and stopped with
// each simulation when the "system" collection's SimSubSystems names it. Static constructors fill
// one record per subsystem and push it on the front of the program-wide list.
#include "base/string_hash.h"

namespace Sim
{
struct SubSystem
{
    typedef void (*Function)();

    SubSystem(const char *name, Function init, Function restore)
        : mInit(init), mRestore(restore), mNext(mHead), mSig(name), mName(name)
    {
        mHead = this;
    }
    SubSystem(const SubSystem &) = delete;
    SubSystem &operator=(const SubSystem &) = delete;

    // The first record of that key whose function of the kind asked for is set.
    static const SubSystem *FindInit(unsigned int key);
    static const SubSystem *FindRestore(unsigned int key);

    Function mInit;
    Function mRestore;
    SubSystem *mNext;
    UCrc32 mSig;
    const char *mName;

    static SubSystem *mHead;
};
} // namespace Sim
