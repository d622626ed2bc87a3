#pragma once
// SoundProbe: the real sound library run headless (output nowhere, the host audio stepped only by
// Update's frame pump, never by real time) with a record, in order, of what the game audio asks
// of it. The library's entry points that the game calls are caught at link time (the linker's
// symbol wrapping, set up in support/CMakeLists.txt) and passed on unchanged; while a probe
// lives each call made on its thread, and not from inside another caught call, is logged as text
// ("Snd::System::SetMaxBanks(32)") with whether the caller held the library lock. Logged: the
// set-up calls, the PLEXO slot pool, voice controls, stream requests and holds, packet-player
// calls and submissions, speech choices and music controls. PLEXO instances of watched classes
// are logged through the registry's own constructor, destructor and member-data clients, and
// Update appends each known stream's status as the library reports it.
// One probe at a time. It starts the library from its reset state (the registry not initialised
// and the audio pool not open, as at program start) and when it goes shuts down the library and
// the registry, deletes the PLEXO slot pool and closes the audio pool, freeing whatever the audio
// left in it, and sets the sound switches and the console's sound mode back to their defaults.
#include "sound/plexo.h"

#include <string>
#include <vector>

namespace testsupport
{
struct SoundCall
{
    std::string text;
    bool inLock; // the caller held the library lock (SNDSYS_entercritical)
};

class SoundProbe
{
  public:
    SoundProbe();
    ~SoundProbe();
    SoundProbe(const SoundProbe &) = delete;
    SoundProbe &operator=(const SoundProbe &) = delete;

    const std::vector<SoundCall> &Calls() const { return mCalls; }
    std::vector<std::string> CallTexts() const;
    void ClearCalls() { mCalls.clear(); }

    // Pumps frames of host audio (5 ms each) when the library runs, services it once, then logs
    // the status of every stream made and not destroyed since the probe began ("status stream 2:
    // 1 outstanding, request 5, 120 ms buffered").
    void Update(int frames = 1);

    // Logs the instances of the class published under id: "create NAME #n", "member data NAME
    // #n: w0 w1 ..." (the first words of each data the instance is sent, at creation too) and
    // "release NAME #n" at its first release. false when no published class matches.
    bool WatchClass(const Plexo::InterfaceId &id, int memberWords);

    // How the log names where an address lies: "audio pool", "main pool", "null" or "other".
    static std::string PoolOf(const void *p);

    // Shuts the library, the host audio and the registry down (the destructor does it too): a
    // test that deletes what holds the PLEXO slot pool calls this first.
    void ShutDown();

    void Log(std::string text, bool inLock);

  private:
    struct Watch;
    struct Instance;
    static void OnConstruct(Plexo::Class *instance, Plexo::Parameter *data, void *client);
    static void OnMemberData(Plexo::Parameter *data, void *client);
    static void OnDestruct(Plexo::Class *instance, void *client);
    void ForgetInstances();
    void ReleaseAudioPool();

    std::vector<SoundCall> mCalls;
    std::vector<Watch *> mWatches;
    std::vector<Instance *> mInstances;
    bool mShutDown = false;
};

// Every caught call of a stream function, on any thread and whether or not a probe lives, before
// the library runs it: the name after "SNDSTRM_", the stream handle (the request's for modifyhold
// and requeststatus, -1 for create and overhead), the main integer argument (overhead: requests;
// create: memory size; queuefile, queuemem: offset; modifyhold: hold; autovol: ms; lowpass:
// cut-off; pitchmult: multiplier; otherwise 0) and the float one (setvol: volume; setazimuth:
// degrees; otherwise 0).
struct StreamCall
{
    const char *name;
    int handle;
    int arg;
    float value;
};
using StreamCallObserver = void (*)(const StreamCall &call);
// One observer at a time; null removes it.
void SetStreamCallObserver(StreamCallObserver observer);

// The probe that logs now, or null.
SoundProbe *ActiveSoundProbe();
// The streams the game made while the probe lived, in order.
const std::vector<int> &ProbedStreams();
} // namespace testsupport
