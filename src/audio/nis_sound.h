#pragma once
// The cut-scene's sound as the cut-scene activity and the camera events reach it: the scene's
// sound stream (queued while the scene loads, started with the scene, finished with it), the
// camera snapshot flag, and the cut-scene engine revs.
// TODO: the game audio framework completes these on the sound manager (the stream read and
// played, the elapsed time reported through the callback, the rev data opened and played);
// until then a queued stream counts as ready at once and only the calls are recorded. Main
// thread only.

// The stream's elapsed milliseconds, reported while it plays.
using NISStreamCallback = void (*)(int elapsedms);

struct NISSound
{
    static void QueueNISStream(unsigned int sceneHash, int cameraTrack, NISStreamCallback callback)
    {
        mQueuedScene = sceneHash;
        mQueuedTrack = cameraTrack;
        mCallback = callback;
        mQueued = true;
    }
    static bool IsNISStreamQueued() { return mQueued; }
    static void PlayNIS() { mPlaying = mQueued; }
    static void NISFinished()
    {
        mQueued = false;
        mPlaying = false;
        mCallback = nullptr;
        ++mNumFinished;
    }

    static inline unsigned int mQueuedScene = 0;
    static inline int mQueuedTrack = 0;
    static inline NISStreamCallback mCallback = nullptr;
    static inline bool mQueued = false;
    static inline bool mPlaying = false;
    static inline int mNumFinished = 0;
    // The sound takes its camera snapshot at the next camera flash.
    static inline bool bPlayCameraSnapShot = false;
};

// The cut-scene engine revs of the scene's cars, and the revving under the 3-2-1 countdown.
class NIS_RevManager
{
  public:
    // Null until the vehicle sound effects exist.
    static NIS_RevManager *Get() { return mInstance; }
    void OpenNISRevData(unsigned int sceneHash) { mOpenScene = sceneHash; }
    void Start321Reving() { ++mNumCountdownRevs; }

    static inline NIS_RevManager *mInstance = nullptr;
    unsigned int mOpenScene = 0;
    int mNumCountdownRevs = 0;
};
