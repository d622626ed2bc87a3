#pragma once
// The car loader and the car effects as the loading chains reach them.
// TODO: the car loader completes these (its "Cars" pool, loading modes, unloading and
// defragmenting; the car effects); until then the pool size and mode are remembered and no car
// ever loads.

class CarLoader
{
  public:
    enum eLoadingMode
    {
        MODE_FRONT_END = 0,
        MODE_IN_GAME = 2,
    };

    void SetMemoryPoolSize(int bytes) { PoolBytes = bytes; }
    void SetLoadingMode(eLoadingMode mode, int twoPlayer)
    {
        LoadingMode = mode;
        TwoPlayer = twoPlayer;
    }
    void UnloadEverything() {}
    void DefragmentPool() {}

    int LoadingInProgress = 0; // non-zero while cars load
    int PoolBytes = 0;
    eLoadingMode LoadingMode = MODE_FRONT_END;
    int TwoPlayer = 0;
};
inline CarLoader TheCarLoader;

inline void InitCarEffects() {}
inline void CloseCarEffects() {}
// Run once the global car packs are loaded (with the ride info).
void GenerateMissingCarParts();
