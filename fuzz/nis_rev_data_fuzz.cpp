// Cut-scene rev-data files as the rev manager reads them: the file's bytes in a buffer of exactly
// their size, converted to host order word by word, walked into the 16 slot curves (every curve
// must lie inside the file), and each curve played as a cut-scene car's through the physics
// controller on a clock that visits every point, a little beyond each, and far past the end: the
// audio RPM and torque must stay on their scales.
#include "audio/car_state.h"
#include "audio/nis_rev_manager.h"
#include "audio/sound_state.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "fuzz_check.h"
#include "sfx/sfxctl_physics.h"

#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "nis_rev_data", what);
}

void CheckOutput(const SFXCTL_Physics &physics)
{
    Check(physics.PhysicsRPM >= SFXCTL_Physics::kMinAudioRPM && physics.PhysicsRPM <= SFXCTL_Physics::kMaxAudioRPM,
          "an audio RPM off its scale");
    Check(physics.PhysicsTRQ >= 0.0f && physics.PhysicsTRQ <= 100.0f, "an audio torque off its scale");
}

void PlaySlot(SFXCTL_Physics &physics, JVX_CarState &car, const EngRevDataSet &set, int slot)
{
    car.mNISCarID = slot;
    physics.eCurNisRevingState = NIS_OFF;
    const int visits = set.NumPoints < 64 ? set.NumPoints : 64;
    for (int i = 0; i < visits; ++i)
    {
        const float t = set.DataPoints[i].time;
        physics.UpdateNIS(t, 0.0f);
        physics.UpdateNIS(t + 0.05f, 0.0f);
        CheckOutput(physics);
    }
    physics.UpdateNIS(1.0e9f, 0.0f);
    CheckOutput(physics);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    auto *words = static_cast<uint32_t *>(malloc(size > 0 ? size : 1));
    if (size > 0)
        memcpy(words, data, size);
    for (size_t i = 0; i < size / 4; ++i)
        bEndianSwap32(&words[i]);

    EngRevDataSet sets[kNumNISRevSlots];
    const int fitting = ReadNISRevData(words, static_cast<int>(size), sets, "fuzz");
    Check(fitting >= 0 && fitting <= kNumNISRevSlots, "a slot count off the table");
    const uint8_t *begin = reinterpret_cast<const uint8_t *>(words);
    const uint8_t *end = begin + size / 4 * 4;
    for (int slot = 0; slot < kNumNISRevSlots; ++slot)
    {
        const EngRevDataSet &set = sets[slot];
        Check(set.NumPoints >= 0, "a negative point count");
        Check((set.DataPoints == nullptr) == (set.NumPoints == 0), "points without a count, or a count without points");
        Check(slot < fitting || set.NumPoints == 0, "a slot past the ones that fit has points");
        if (set.DataPoints == nullptr)
            continue;
        const auto *first = reinterpret_cast<const uint8_t *>(set.DataPoints);
        Check(first >= begin && static_cast<size_t>(end - first) >= set.NumPoints * sizeof(EngRevDataPoint),
              "a curve outside the file");
    }

    {
        NIS_RevManager revs;
        revs.ParseRevData(words, static_cast<int>(size), "fuzz");
        JVX_CarState car(Sound::CONTEXT_AIRACER);
        CSTATE_Base state; // no car sound state: the controller keeps its values to itself
        state.m_pCar = &car;
        SFXCTL_Physics physics;
        physics.SetupSFX(&state);
        for (int slot = 0; slot < kNumNISRevSlots; ++slot)
            if (revs.GetDataSet(slot).NumPoints > 1)
                PlaySlot(physics, car, revs.GetDataSet(slot), slot);
    }
    free(words);
    return 0;
}
