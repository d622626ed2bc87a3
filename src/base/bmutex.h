#pragma once
// bMutex: the base library's mutex for data shared with other threads (memory pools, the shared
// string pool). Create, Destroy, Lock and Unlock forward one to one to the core library's
// recursive mutex, so the owning thread may lock again and must unlock as often.
// bScopedLock holds a bMutex from its construction to the end of its scope, so every path out of
// a function lets go of the lock.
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

class bScopedLock
{
  public:
    explicit bScopedLock(bMutex &mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~bScopedLock() { mMutex.Unlock(); }
    bScopedLock(const bScopedLock &) = delete;
    bScopedLock &operator=(const bScopedLock &) = delete;

  private:
    bMutex &mMutex;
};
