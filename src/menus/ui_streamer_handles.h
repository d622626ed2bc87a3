#pragma once
// Handles for the menu streamers whose completion callbacks pass an int: a live streamer is
// registered under a number that is never reused, and a callback that names a streamer which has
// gone since finds none. Up to N live streamers. Main thread only.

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

  private:
    T *mLive[N] = {};
    int mIds[N] = {};
    int mNext = 1;
};
