#pragma once
// Handles for the menu streamers whose completion callbacks pass an int: a live streamer is
// registered under a number that is never reused, and a callback that names a streamer which has
// gone since finds none. Up to N live streamers. Main thread only. Callbacks that pass a pointer
// carry the handle as the pointer's value (Param), never the streamer's address.
#include <cstdint>

template <typename T, int N>
class UIStreamerHandles
{
  public:
    int Add(T *streamer)
    {
        for (int i = 0; i < N; ++i)
            if (mLive[i] == nullptr)
            {
                mLive[i] = streamer;
                mIds[i] = mNext++;
                return mIds[i];
            }
        return 0;
    }
    void Remove(const T *streamer)
    {
        for (int i = 0; i < N; ++i)
            if (mLive[i] == streamer)
                mLive[i] = nullptr;
    }
    T *Find(int handle) const
    {
        for (int i = 0; i < N; ++i)
            if (mLive[i] != nullptr && mIds[i] == handle)
                return mLive[i];
        return nullptr;
    }
    static void *Param(int handle) { return reinterpret_cast<void *>(static_cast<intptr_t>(handle)); }
    T *Find(void *param) const { return Find(static_cast<int>(reinterpret_cast<intptr_t>(param))); }

  private:
    T *mLive[N] = {};
    int mIds[N] = {};
    int mNext = 1;
};
