#pragma once
// The dynamic mixer over fake sound objects: the five framework callbacks answer from a table of
// objects, each with its own output block (or none, to be handed one from the mixer's pool), an
// input block once a master-mix channel writes it, and an attached flag; the state instance
// counts come from a table too. Build() runs the construction in the order the mix master runs
// it. The callbacks in place before the test are put back afterwards.
#include "audio/dynamic_mixer.h"
#include "audio/mix_shape.h"
#include "audio_fixture.h"
#include "support/mix_map_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace audiotest
{
struct FakeMixObject
{
    int key = 0; // identifier without word and shape
    std::array<int, 16> own{};
    int *out = nullptr;
    int *in = nullptr;
    bool attached = true;
    int outsGiven = 0;
};

inline std::deque<FakeMixObject> gMixObjects;
inline std::array<int, 13> gMixStateCounts{};
inline int gMixReady = 0;
inline std::array<int, 16> gMixZeroBlock{};

inline int MixKey(int id)
{
    return static_cast<int>(static_cast<unsigned int>(id) & 0xE0FFFFF0u);
}

inline FakeMixObject *FindMixObject(int id)
{
    for (FakeMixObject &o : gMixObjects)
        if (o.key == MixKey(id))
            return &o;
    return nullptr;
}

// The fake framework's callbacks, installed for a test and the previous ones put back after it.
class FakeMixFramework
{
  public:
    void Install()
    {
        mSaved = {KRZMixMap::s_GetPointer, KRZMixMap::s_SetOut, KRZMixMap::s_SetInput, KRZMixMap::s_StateRefCount,
                  KRZMixMap::s_MapReady};
        KRZMixMap::AssignSFXCallbacks(GetPointer, SetOut, SetInput, StateCount, Ready);
        gMixObjects.clear();
        gMixStateCounts.fill(0);
        gMixReady = 0;
        gMixZeroBlock.fill(0);
    }
    void Restore()
    {
        gMixObjects.clear();
        KRZMixMap::AssignSFXCallbacks(mSaved.get, mSaved.out, mSaved.in, mSaved.count, mSaved.ready);
    }
    // An object that owns its output block (pooled: it waits for one from the mixer).
    static FakeMixObject &Object(int id, bool pooled = false)
    {
        gMixObjects.emplace_back();
        FakeMixObject &o = gMixObjects.back();
        o.key = MixKey(id);
        o.out = pooled ? nullptr : o.own.data();
        return o;
    }

    static int *GetPointer(int id)
    {
        FakeMixObject *o = FindMixObject(id);
        return o == nullptr ? gMixZeroBlock.data() : o->out;
    }
    static void SetOut(int id, int *block)
    {
        if (FakeMixObject *o = FindMixObject(id))
        {
            o->out = block;
            ++o->outsGiven;
            for (int w = 0; w < 15; ++w)
                block[w] = 0;
        }
    }
    static int SetInput(int id, int *block)
    {
        FakeMixObject *o = FindMixObject(id);
        if (o == nullptr)
            return 0;
        o->in = block;
        block[15] = 1;
        return o->attached ? 1 : 0;
    }
    static int StateCount(int state) { return state >= 0 && state < 13 ? gMixStateCounts[state] : 0; }
    static void Ready() { ++gMixReady; }

  private:
    struct
    {
        DMixGetPointerCB get;
        DMixSetBlockCB out;
        DMixSetInputCB in;
        DMixStateRefCountCB count;
        DMixMapReadyCB ready;
    } mSaved{};
};

class MixerTest : public AudioTest
{
  protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        KRZMixShape::InitTables();
        mFramework.Install();
    }
    void TearDown() override
    {
        delete mMap;
        mMap = nullptr;
        mFramework.Restore();
    }

    static FakeMixObject &Object(int id, bool pooled = false) { return FakeMixFramework::Object(id, pooled); }
    FakeMixObject &Obj(int id)
    {
        FakeMixObject *o = FindMixObject(id);
        EXPECT_NE(o, nullptr);
        return o != nullptr ? *o : gMixObjects.front();
    }

    // Binds and builds the map as the mix master does; false when the map fails its check.
    bool Build(const std::vector<uint8_t> &bytes)
    {
        mBytes = bytes;
        if (mMap == nullptr)
            mMap = new ("test: KRZMixMap") KRZMixMap;
        if (!mMap->InitMixMap(mBytes.data(), static_cast<int>(mBytes.size()), "test.mxb", mMap))
            return false;
        mMap->BuildMainMap();
        return true;
    }
    bool Build(const testsupport::MixMapWriter &w) { return Build(w.Bytes()); }

    void Frame(float dt = 1.0f / 60.0f, eCamStates cam = DMIX_DEFAULT_CAM) { mMap->ProcessMixMap(dt, cam); }

    // Halfword h of an input block, signed.
    static int Half(const int *block, int h)
    {
        const auto word = static_cast<unsigned int>(block[h / 2]);
        return static_cast<int16_t>(static_cast<uint16_t>(h % 2 != 0 ? word >> 16 : word & 0xFFFF));
    }
    int Value(int id, bool dB = true) { return *mMap->GetObjectPtr(id, dB); }

    KRZMixMap *mMap = nullptr;
    std::vector<uint8_t> mBytes;

  private:
    FakeMixFramework mFramework;
};
} // namespace audiotest
