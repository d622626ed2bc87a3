#pragma once
// Test pieces for the cinematic cameras: a fresh TheICEManager (Init'ed; the program's one is put
// back at tear-down with the mirror flag, overlay, clocks, tweaks and directory), chunk buffers
// loaded through the loader pair and unloaded again, a scene the cameras can follow, and a
// playing cut-scene activity holding it. Main thread only.
#include "anim/anim_directory.h"
#include "base/bmath.h"
#include "base/utl_com.h"
#include "camera/cd_action_ice.h"
#include "camera/ice_camera_loader.h"
#include "camera/ice_manager.h"
#include "camera/ice_replay.h"
#include "camera/ice_scene.h"
#include "gameplay/inis.h"
#include "main/timer.h"
#include "support/ice_writer.h"
#include "support/nis_fake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace icetest
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// A scene on a clock the test sets, placed by a transform the test sets.
class TestScene : public ICEScene
{
  public:
    TestScene(unsigned int hash = 0, int track = 0) : hash(hash), track(track)
    {
        bIdentity(&transform);
        bIdentity(&rotation);
    }
    unsigned int GetSceneHash() const override { return hash; }
    int GetCameraTrackNumber() const override { return track; }
    bool IsControllingCamera() const override { return controlling; }
    bool IsCameraFixingElevation() const override { return fixElevation; }
    void SetTime(float seconds) override { elapsed = seconds; }
    void Pause() override {}
    void UnPause() override {}
    bool IsPlaying() const override { return playing; }
    float GetTimeStart() const override { return start; }
    float GetTimeTotalLength() const override { return total; }
    float GetTimeElapsed() const override { return elapsed; }
    const bMatrix4 *GetSceneRotationMatrix() const override { return &rotation; }
    const bMatrix4 *GetSceneTransformMatrix() const override { return &transform; }

    unsigned int hash;
    int track;
    bool controlling = true;
    bool fixElevation = false;
    bool playing = true;
    float start = 0.0f;
    float total = 10.0f;
    float elapsed = 0.0f;
    bMatrix4 transform;
    bMatrix4 rotation;
};

// The running cut-scene activity: plays the scene it holds, records the tags it fires.
class TestNIS : public nistest::PlayingNISFake
{
  public:
    explicit TestNIS(ICEScene *scene) : scene(scene) {}
    bool IsPlaying() const override { return playing; }
    ICEScene *GetScene() override { return scene; }
    void FireEventTag(const char *tag) override { tags.push_back(tag); }

    ICEScene *scene;
    bool playing = true;
    std::vector<std::string> tags;
};

#pragma GCC diagnostic pop

// A fresh cinematic manager for the test; chunks loaded through Load are unloaded at tear-down.
class IceState
{
  protected:
    void SaveIce()
    {
        mSaved = TheICEManager;
        TheICEManager = ICEManager();
        TheICEManager.Init();
        mMirror = bMirrorICEData;
        mOverlay = ICE::gOverlay;
        mWorld = WorldTimer;
        mReal = RealTimer;
        mDirectory = TheAnimDirectory;
        mForce = Tweak_ForceICEReplay;
        mAuthoring = Tweak_EnableICEAuthoring;
        mSeed = bDefaultSeed;
        ICE::gOverlay = 0;
        bMirrorICEData = false;
    }
    void RestoreIce()
    {
        for (size_t i = mChunks.size(); i-- > 0;)
            UnloaderICECameras(Chunk(i));
        mChunks.clear();
        TheICEManager.Shutdown();
        TheICEManager = mSaved;
        bMirrorICEData = mMirror;
        ICE::gOverlay = mOverlay;
        WorldTimer = mWorld;
        RealTimer = mReal;
        TheAnimDirectory = mDirectory;
        Tweak_ForceICEReplay = mForce;
        Tweak_EnableICEAuthoring = mAuthoring;
        bDefaultSeed = mSeed;
    }
    // Hands the chunk to the loader; kept (in place, as the tracks live there) until tear-down.
    bChunk *Load(const std::vector<uint8_t> &bytes)
    {
        mChunks.push_back(std::make_unique<std::vector<uint8_t>>(bytes));
        bChunk *chunk = Chunk(mChunks.size() - 1);
        EXPECT_EQ(LoaderICECameras(chunk), 1);
        return chunk;
    }
    bChunk *Chunk(size_t i) { return reinterpret_cast<bChunk *>(mChunks[i]->data()); }
    void Unload(bChunk *chunk)
    {
        for (size_t i = 0; i < mChunks.size(); ++i)
            if (Chunk(i) == chunk)
            {
                UnloaderICECameras(chunk);
                mChunks.erase(mChunks.begin() + static_cast<long>(i));
                return;
            }
    }
    static void SetClock(float seconds)
    {
        WorldTimer.SetTime(seconds);
        RealTimer.SetTime(seconds);
    }

  private:
    ICEManager mSaved;
    bool mMirror = false;
    uint8_t mOverlay = 0;
    Timer mWorld, mReal;
    AnimDirectory *mDirectory = nullptr;
    int mForce = 0, mAuthoring = 0;
    unsigned int mSeed = 0;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> mChunks;
};

inline ICE::Vector3 V(float x, float y, float z)
{
    return ICE::Vector3{x, y, z};
}

// A track of keys at the parameters, each a still shot from (10 i, 0, 0) at the origin.
inline testsupport::IceTrackDesc KeysAt(const std::string &name, std::initializer_list<float> parameters,
                                        float length = 0.0f)
{
    testsupport::IceTrackDesc t;
    t.name = name;
    t.length = length;
    int i = 0;
    for (float p : parameters)
    {
        const ICE::Vector3 eye = V(10.0f * static_cast<float>(i + 1), 0.0f, 2.0f);
        t.keys.push_back(testsupport::IceKey(p, eye, eye, V(0, 0, 0), V(0, 0, 0)));
        ++i;
    }
    return t;
}
} // namespace icetest
