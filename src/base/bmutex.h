#pragma once
// bMutex: the base library's mutex for data shared with other threads (memory pools, the shared
// string pool). Create, Destroy, Lock and Unlock forward one to one to the core library's
// recursive mutex, so the owning thread may lock again and must unlock as often.
#include "core/mutex.h"

class bMutex
{
  public:
    void Create() { mMutex.Create(); }
    void Destroy() { mMutex.Destroy(); }
    void Lock() { mMutex.Lock(); }
    void Unlock() { mMutex.Unlock(); }

  private:
    TernSystem::Mutex mMutex;
};
