#pragma once
// Gameplay timers. GTimer is a stopwatch on simulation time (race, lap and checkpoint times).
// GEventTimer is a named repeating timer that scripts start and stop: each update in which its
// interval has passed posts MNotifyTimer, whose name points at the timer's own name, on the port
// "Gameplay". An event timer must live in game memory (below 4 GB), as the message keeps a 32-bit
// address of its name. SavedTimerInfo is an event timer's record in the gameplay save. Main
// thread only.
#include <cstdint>

class GTimer
{
  public:
    GTimer() { Reset(0.0f); }

    // Seconds counted: the total before the current run, plus the run so far while running.
    float GetTime() const;
    // A running timer keeps its time and goes on.
    void Start();
    void Stop();
    // The count restarts from value now; running or not stays as it was.
    void Reset(float value);
    // The count becomes value and the timer stops.
    void SetTime(float value);
    bool IsRunning() const { return mRunning; }

  private:
    float mStartTime = 0.0f; // simulation seconds when the current run began
    float mTotalTime = 0.0f; // seconds counted before the current run
    bool mRunning = false;
};

// The saved form of one event timer: 32 bytes, each field big-endian as the console's save holds
// it. The name hash is not saved; loading computes it again.
struct SavedTimerInfo
{
    static constexpr unsigned int kBytes = 32;

    float mInterval = 0.0f;
    uint32_t mRunning = 0; // 1 when running, else 0
    float mElapsed = 0.0f;
    char mName[20] = {};

    void Write(unsigned char *out) const;
    // The name is cut to the record's 20 bytes and terminated, whatever the bytes hold.
    void Read(const unsigned char *in);
};
static_assert(sizeof(SavedTimerInfo) == SavedTimerInfo::kBytes, "SavedTimerInfo is the save's 32-byte record");

class GEventTimer
{
  public:
    // Names keep at most this many characters.
    static constexpr int kMaxNameLength = 18;

    GEventTimer() { Reset(); }

    // Interval 1 s, stopped, nothing elapsed, no name.
    void Reset();
    void Start();
    void Stop();
    // Restarts the count; a running timer stays running.
    void SetInterval(float seconds);
    void SetName(const char *name);
    // dt in simulation seconds. Fires at most once per update and keeps the remainder.
    void Update(float dt);

    void Serialize(SavedTimerInfo &record) const;
    void Deserialize(const SavedTimerInfo &record);

    bool IsRunning() const { return mRunning; }
    float GetInterval() const { return mInterval; }
    float GetElapsed() const { return mElapsed; }
    uint32_t GetNameHash() const { return mNameHash; }
    const char *GetName() const { return mName; }

  private:
    float mInterval = 1.0f; // seconds
    bool mRunning = false;
    float mElapsed = 0.0f; // seconds since the last firing
    uint32_t mNameHash = 0; // bStringHash of the name
    char mName[20] = {};
};
