#pragma once
// bMutex: the base library's mutex for data shared with other threads (memory pools, the shared
// string pool). Create, Destroy, Lock and Unlock forward one to one.
// TODO: the core-library work routes this through TernSystem::Mutex.
#include "host/os_mutex.h"

class bMutex
{
  public:
    void Create() { OSInitMutex(&mMutex); }
    void Destroy() { OSDestroyMutex(&mMutex); }
    void Lock() { OSLockMutex(&mMutex); }
    void Unlock() { OSUnlockMutex(&mMutex); }

  private:
    OSMutex mMutex{};
};
