/*
 * Implements a stopwatch and a repeating named timer, plus the byte form in which the latter is
 * saved. GTimer derives its time from the simulation clock on demand and needs no update, while
 * GEventTimer advances only by the steps passed to Update. Saving goes from Serialize to
 * SavedTimerInfo::Write, and loading from SavedTimerInfo::Read to Deserialize.
 */
#include "gameplay/gtimer.h"

#include "base/bstring.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "sim/sim.h"

#include <cstring>

namespace
{
void PutBE32(unsigned char *out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

uint32_t GetBE32(const unsigned char *in)
{
    return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
           (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

void PutFloatBE(unsigned char *out, float value)
{
    uint32_t bits;
    // Copies the bit pattern; a cast would convert the number instead.
    memcpy(&bits, &value, sizeof(bits));
    PutBE32(out, bits);
}

float GetFloatBE(const unsigned char *in)
{
    const uint32_t bits = GetBE32(in);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

constexpr int kIntervalAt = 0;
constexpr int kRunningAt = 4;
constexpr int kElapsedAt = 8;
constexpr int kNameAt = 12;
} // namespace

// --- GTimer ---

float GTimer::GetTime() const
{
    return mRunning ? mTotalTime + (Sim::GetTime() - mStartTime) : mTotalTime;
}

void GTimer::Start()
{
    // The run so far is added to the total before the start moves. With total 10, start 100 and
    // the clock at 105, the total becomes 15 and the start 105, so nothing is lost or counted
    // twice.
    mTotalTime = GetTime();
    mStartTime = Sim::GetTime();
    mRunning = true;
}

void GTimer::Stop()
{
    mTotalTime = GetTime();
    mRunning = false;
}

void GTimer::Reset(float value)
{
    mTotalTime = value;
    // The start moves too, or a running timer would add its earlier seconds on top of value.
    mStartTime = Sim::GetTime();
}

void GTimer::SetTime(float value)
{
    mTotalTime = value;
    mRunning = false;
}

// --- SavedTimerInfo ---

void SavedTimerInfo::Write(unsigned char *out) const
{
    PutFloatBE(out + kIntervalAt, mInterval);
    PutBE32(out + kRunningAt, mRunning);
    PutFloatBE(out + kElapsedAt, mElapsed);
    memcpy(out + kNameAt, mName, sizeof(mName));
}

void SavedTimerInfo::Read(const unsigned char *in)
{
    mInterval = GetFloatBE(in + kIntervalAt);
    mRunning = GetBE32(in + kRunningAt);
    mElapsed = GetFloatBE(in + kElapsedAt);
    memcpy(mName, in + kNameAt, sizeof(mName));
    mName[sizeof(mName) - 1] = 0;
}

// --- GEventTimer ---

void GEventTimer::Reset()
{
    mInterval = 1.0f;
    mRunning = false;
    mElapsed = 0.0f;
    mNameHash = 0;
    mName[0] = 0;
}

void GEventTimer::Start()
{
    mRunning = true;
    mElapsed = 0.0f;
}

void GEventTimer::Stop()
{
    mRunning = false;
    mElapsed = 0.0f;
}

void GEventTimer::SetInterval(float seconds)
{
    mInterval = seconds;
    mElapsed = 0.0f;
}

void GEventTimer::SetName(const char *name)
{
    bSafeStrCpy(mName, name, kMaxNameLength + 1);
    // Hashing the stored copy means a name that was cut gives the same hash now and after a load.
    mNameHash = bStringHash(mName);
}

void GEventTimer::Update(float dt)
{
    if (!mRunning)
        return;
    // With interval 1.0 and elapsed 0.9, a step of 2.5 gives 3.4: one message now, 2.4 left, and
    // another message on the next update.
    mElapsed += dt;
    if (mInterval > mElapsed)
        return;
    MNotifyTimer(mName).Post(UCrc32("Gameplay"));
    // One interval off per update, so a long step fires once and the rest carries over.
    mElapsed -= mInterval;
}

void GEventTimer::Serialize(SavedTimerInfo &record) const
{
    record.mInterval = mInterval;
    record.mRunning = mRunning ? 1u : 0u;
    record.mElapsed = mElapsed;
    // Zeroes the whole field so that no old bytes after the terminator reach the save.
    memset(record.mName, 0, sizeof(record.mName));
    bSafeStrCpy(record.mName, mName, kMaxNameLength + 1);
}

void GEventTimer::Deserialize(const SavedTimerInfo &record)
{
    // Sets the fields directly, since SetInterval and Start would both zero the elapsed time being
    // restored.
    mInterval = record.mInterval;
    mRunning = record.mRunning != 0;
    mElapsed = record.mElapsed;
    // The record's name is bounded by its own 20 bytes, terminated or not.
    char name[sizeof(record.mName) + 1];
    memcpy(name, record.mName, sizeof(record.mName));
    name[sizeof(record.mName)] = 0;
    SetName(name);
}
