#pragma once
// TernSystem::Mutex: the core library's recursive mutex. The owning thread may lock again and
// must unlock as often. Create before first use; Destroy does nothing on this platform.

namespace TernSystem
{

class Mutex
{
  public:
    // Constant-initialised (the buffer cleared), so static mutexes are ready before any code runs.
    constexpr Mutex() : mBuf{} {}
    void Create();
    void Destroy();
    void Lock();
    void Unlock();

  private:
    // Holds the platform's record (MutexPrivate).
    alignas(8) unsigned char mBuf[96];
};

} // namespace TernSystem
