#pragma once
// Music tracks over the sound library: Path::IPathTrack is what the music core plays through; a
// stream track queues regions of one sound-library stream file several requests deep, a bank
// track plays patches of sample banks loaded from ".mus" sub-bank files one request at a time.
// Path::PathToSnd makes them and hooks the library's timer pass into the 100-Hz server. Every
// call into the sound library is made inside its lock (SNDSYS_entercritical).
#include "sound/path_core.h"

#include <cstdint>

struct SNDPLAYOPTS;

struct PATHQUEUEINFO
{
    int32_t duration; // ms
    int32_t requesthandle; // -1 free
    int32_t timeremaining;
    int32_t node;
    int32_t beat;
};

struct PATHSUBBANKSTATUS
{
    PATHSUBBANKINFO info;
    int32_t subbanknum; // -1 free
    int32_t ready;
    int32_t external; // attached, not loaded
    int32_t bankhandle; // -1 none
    char *filedata;
    int32_t lastplaytime; // ms
    uint32_t filebytes; // of filedata while the file loads
};

namespace Path
{
class IPathTrack
{
  public:
    virtual ~IPathTrack() = default;
    virtual void SetTrackInfo(PATHTRACKINFO *info) { mTrackInfo = info; }
    virtual void UpdateStatus() { mUpdateStatus = 1; }
    virtual int Stop() = 0;
    virtual int Pause(int on) = 0;
    virtual int CheckStatus() = 0;
    virtual int GetPathStatus(PATHSTATUS *out) = 0;
    virtual int ReadyForNewRequest() = 0;
    virtual int TimeRemaining(int i) = 0;
    virtual int TimeBuffered() { return mStatus.timebuffered; }
    virtual int Play(int node, unsigned int sample, int beat, int flags, unsigned int duration) = 0;
    virtual int GetVolume() { return mVolume; }
    virtual int SetVolume(int v) = 0;
    virtual int GetDryLevel() { return mDryLevel; }
    virtual int SetDryLevel(int v) = 0;
    virtual int GetFXSendLevel(int) { return mFXSendLevel; }
    virtual int SetFXSendLevel(int bus, int level) = 0;
    virtual int GetPitchMult() = 0;
    virtual int SetPitchMult(int p) = 0;
    virtual int GetStretchMult() = 0;
    virtual int SetStretchMult(int m) = 0;
    virtual int GetHandle() { return mHandle; }
    virtual void *GetPlayOpts() { return mPlayOpts; }
    virtual void SetName(const char *name) = 0;
    virtual void SetFilePath(char *) {}
    virtual void StreamCache(char *, int) {}
    virtual int ModifyHold(int) { return -1; }
    virtual int GetNumSubBanks();
    virtual int GetMaxSubBanks() { return mMaxSubBanks; }
    virtual PATHSUBBANKSTATUS *GetSubBankPtr(int) { return nullptr; }
    virtual PATHSUBBANKSTATUS *GetAvailSubBankPtr() { return nullptr; }
    virtual int AddSubBank(int, void *) { return PATHERR_BADARG; }
    virtual int AddSubBankDone(int) { return PATHERR_BADARG; }
    virtual int DetachSubBankHeader(int, int) { return PATHERR_BADARG; }
    virtual int RemoveSubBank(int) { return PATHERR_BADARG; }

    int32_t mHandle = -1;
    int32_t mStatusCode = 0;
    int32_t mFXSendLevel = 0;
    int32_t mDryLevel = 127;
    int32_t mVolume = 127;
    int32_t mMaxRequests = 1;
    int32_t mActiveRequests = 0;
    int32_t mUpdateStatus = 1;
    void *mPlayOpts = nullptr;
    PATHSTATUS mStatus{};
    PATHTRACKINFO *mTrackInfo = nullptr;
    int32_t mMaxSubBanks = 0;
    PATHSUBBANKSTATUS *mSubBanks = nullptr;

  protected:
    IPathTrack() { mStatus.timeremaining = -1; }
};

class IPathToSnd
{
  public:
    virtual ~IPathToSnd() = default;
    virtual int CreateStreamTrack(IPathTrack **out, int requests, float seconds, int bytespermillisecond) = 0;
    virtual int CreateBankTrack(IPathTrack **out, int subbanks) = 0;
    virtual void GetDefaultPlayOpts(void *opts) = 0;
};

// The common part of both implementations.
class PathTrackSnd : public IPathTrack
{
  public:
    ~PathTrackSnd() override;
    int Pause(int on) override;
    int ReadyForNewRequest() override;
    int GetPathStatus(PATHSTATUS *out) override;
    int GetPitchMult() override;
    int GetStretchMult() override;
    void SetName(const char *name) override;
    // The setters' range and no-change checks: 0 go on, -8 out of range, -1 nothing to do.
    int CheckVolume(int v);
    int CheckPitchMult(int p);
    int CheckStretchMult(int m);

    char mName[16] = {};
    char mPath[128] = {};
    SNDPLAYOPTS *mSndPlayOpts = nullptr;
    int32_t mPitchMult = 4096;
    char *mBuffer = nullptr;

  protected:
    PathTrackSnd();
};

class PathTrackSndStream : public PathTrackSnd
{
  public:
    explicit PathTrackSndStream(int requests);
    ~PathTrackSndStream() override;
    int Stop() override;
    int CheckStatus() override;
    int GetPathStatus(PATHSTATUS *out) override;
    int TimeRemaining(int i) override;
    int Play(int node, unsigned int sample, int beat, int flags, unsigned int duration) override;
    int SetVolume(int v) override;
    int SetDryLevel(int v) override;
    int SetFXSendLevel(int bus, int level) override;
    int SetPitchMult(int p) override;
    int SetStretchMult(int m) override;
    void SetFilePath(char *path) override;
    void StreamCache(char *memory, int size) override;
    int ModifyHold(int n) override;
    virtual int AttachStreamInstance(int handle, char *buffer);
    virtual int DetachStreamInstance(char *&buffer);

    PATHQUEUEINFO *mRequests = nullptr;
    char *mCacheMem = nullptr;
    int32_t mCacheSize = 0;
};

class PathTrackSndBank : public PathTrackSnd
{
  public:
    explicit PathTrackSndBank(int subbanks);
    ~PathTrackSndBank() override;
    int Stop() override;
    int CheckStatus() override;
    int TimeRemaining(int i) override;
    int Play(int node, unsigned int sample, int beat, int flags, unsigned int duration) override;
    int SetVolume(int v) override;
    int SetDryLevel(int v) override;
    int SetFXSendLevel(int bus, int level) override;
    int SetPitchMult(int p) override;
    int SetStretchMult(int m) override;
    PATHSUBBANKSTATUS *GetSubBankPtr(int n) override;
    PATHSUBBANKSTATUS *GetAvailSubBankPtr() override;
    int AddSubBank(int n, void *file) override;
    int AddSubBankDone(int n) override;
    int DetachSubBankHeader(int n, int loadresult) override;
    int RemoveSubBank(int n) override;
    virtual int AttachSubBank(int n, int bank);
    virtual int DetachSubBank(int n);

    int32_t mPatchNum = -1;
    int32_t mFXBus = 0;
    PATHQUEUEINFO mRequest{0, -1, 0, 0, 0};
};

class PathToSnd : public IPathToSnd
{
  public:
    PathToSnd();
    ~PathToSnd() override;
    int CreateStreamTrack(IPathTrack **out, int requests, float seconds, int bytespermillisecond) override;
    int CreateBankTrack(IPathTrack **out, int subbanks) override;
    void GetDefaultPlayOpts(void *opts) override;
};
} // namespace Path

// Destroys the current sound binding and installs a new Path::PathToSnd.
void PATH_vectortosnd();
// The stream implementation of the handle's track; null on failure or when busy.
Path::IPathTrack *PATH_createstreamimp(int handle, int requests, float seconds);
// Destroys an implementation made by the sound binding and frees its memory.
void PATHI_destroyimp(Path::IPathTrack *imp);
