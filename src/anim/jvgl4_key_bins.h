#pragma once
// What the binned codecs (delta F1 and F3, the delta quaternions) and the stateless codecs share:
// the floor key of a time, from per-frame data or a key time list searched from the last key, and
// the blend weight toward the next key.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
struct FloorKey
{
    int key;      // the key at or before the time
    bool blend;   // the time lies past the key and a next key exists
    float weight; // toward key + 1
};

// Times are brought into the range where truncation to an integer is defined.
inline float SaneKeyTime(float t)
{
    if (!(t > -131072.0f))
        return t != t ? 0.0f : -131072.0f;
    return t < 131072.0f ? t : 131072.0f;
}

// `times` holds keys 1 to numKeys - 1 (key 0 is at time 0), ascending, or is null for one key per
// frame. The key search starts at the previous key and moves either way.
inline FloorKey FindFloorKey(const beU16 *times, int numKeys, int prevKey, float t)
{
    t = SaneKeyTime(t);
    const int floorTime = static_cast<int>(t);
    FloorKey f{0, false, 0.0f};
    if (times == nullptr)
    {
        f.key = floorTime < 0 ? 0 : (floorTime > numKeys - 1 ? numKeys - 1 : floorTime);
        f.blend = t != static_cast<float>(floorTime);
        f.weight = t - static_cast<float>(floorTime);
    }
    else
    {
        const float first = static_cast<float>(times[0].Get());
        if (static_cast<float>(floorTime) < first)
        {
            f.blend = t != 0.0f;
            f.weight = t / first;
        }
        else
        {
            int i = prevKey <= 0 ? 0 : prevKey - 1;
            if (static_cast<int>(times[i].Get()) > floorTime)
                while (i > 0 && static_cast<int>(times[i].Get()) > floorTime)
                    --i;
            else
                while (i < numKeys - 2 && static_cast<int>(times[i + 1].Get()) <= floorTime)
                    ++i;
            f.key = i + 1;
            if (f.key < numKeys - 1)
            {
                const float t0 = static_cast<float>(times[f.key - 1].Get());
                const float t1 = static_cast<float>(times[f.key].Get());
                f.blend = t != t0;
                f.weight = (t - t0) / (t1 - t0);
            }
        }
    }
    if (f.key >= numKeys - 1)
        f.blend = false;
    return f;
}

// Key times of a record: numKeys - 1 of them rising strictly from above 0 (the blend divides by
// their differences), or none at all.
inline bool KeyTimesRise(const beU16 *times, int numKeys)
{
    if (times == nullptr)
        return numKeys >= 1;
    if (numKeys < 2)
        return false;
    unsigned int before = 0;
    for (int k = 0; k < numKeys - 1; ++k)
    {
        if (times[k].Get() <= before)
            return false;
        before = times[k].Get();
    }
    return true;
}

inline bool KeyLength(const beU16 *times, int numKeys, float &length)
{
    length = times == nullptr ? static_cast<float>(numKeys) : static_cast<float>(times[numKeys - 2].Get()) + 1.0f;
    return true;
}

// The mask bit of an output index of the pose buffer (12 words per bone).
inline bool IndexSelected(const BoneMask *mask, unsigned int index)
{
    return mask == nullptr || mask->IsSet(static_cast<int>((index / PoseBufferLengthPerBone) & 0xFF));
}
} // namespace JVGL4Anim
