// The reverb object over the real sound library: its twelve presets from the bank loader's list,
// the global effects processor it makes and the preset the processor plays, told apart by the
// total size each preset declares.
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/dynamic_mixer.h"
#include "audio/jvx_sound.h"
#include "audio/snd8_wrapper.h"
#include "audio/sorq_manager.h"
#include "audio/sound_framework_fixture.h"
#include "sfx/sfxctl_tunnel.h"
#include "sfx/sfxobj_reverb.h"
#include "sfx/sound_manager_fixture.h"
#include "sound/snd_fx.h"
#include "sound/snd_voice.h"
#include "support/fx_writer.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kAudioPoolSize = 0x11F000;
constexpr int kFullScale = 32767;

// Preset i: a mono amplifier, padded so that it declares 200 + i * 4 bytes.
std::vector<uint8_t> Preset(int i)
{
    // Only the first of the six structures is filled in; the other five stay zeroed.
    std::array<testsupport::FxStructure, 6> s = {};
    s[0] = testsupport::FxAmpStructure(128);
    std::vector<uint8_t> bytes = testsupport::FxDefinition(s);
    // The size doubles as the preset's identity: preset 3 is padded to 212 bytes, which Playing()
    // turns back into 3. The definition itself has to fit into 200 bytes, or the resize would cut
    // off its end.
    const uint32_t size = 200u + static_cast<uint32_t>(i) * 4u;
    bytes.resize(size, 0);
    // The declared size sits in bytes 4 to 7, highest byte first, so 212 becomes 0, 0, 0, 212. It
    // is written after the padding because it has to match the padded length.
    for (int b = 0; b < 4; ++b)
        bytes[4 + static_cast<size_t>(b)] = static_cast<uint8_t>(size >> (24 - 8 * b));
    return bytes;
}

class ReverbObjectTest : public sndfwtest::SoundManagerTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSoundManager(kAudioPoolSize, &mSettings));
        // The starting preset depends on the mode, so a test that wants another mode from the
        // start sets it before Make().
        mSound->m_eSndGameMode = SND_FREEROAM;
        // Every buffer is filled before the first is listed, since List() stores data pointers and
        // a later resize could move the bytes.
        for (int i = 0; i < SFXObj_Reverb::kNumPresets; ++i)
            mPresets[i] = Preset(i);
        // The files the table names twice are listed once, as the bank loader keeps them.
        gSORQMgr.ClearAssetList();
        // The lowest index that names a file wins. A later row with the same name finds that
        // entry, so it plays the earlier row's data and Playing() reports the earlier index.
        for (int i = 0; i < SFXObj_Reverb::kNumPresets; ++i)
            if (gSORQMgr.IsAssetInList(Attrib::StringKey(SFXObj_Reverb::csfxedit[i])) < 0)
                List(i);
        mState = new ("test: car state") JVXCar;
        mState->m_eStateType = eMM_PLAYERCAR;
        mTunnel.reset(new ("test: tunnel") SFXCTL_Tunnel);
        mTunnel->SetObjectID(SndID::Make(eMM_PLAYERCAR, 0, SFXCTL_TUNNEL));
        mTunnel->m_IsLeadCar = true;
    }
    void TearDown() override
    {
        // The reverb goes first: unloading it releases the shared processor, which has to happen
        // while the sound manager is open and the tunnel controller and car state it was set up
        // with still exist.
        mReverb.reset();
        mTunnel.reset();
        delete mState;
        gSORQMgr.ClearAssetList();
        CloseSoundManager();
        FrameworkTest::TearDown();
    }

    // Lists preset i's file as loaded, with its data.
    void List(int i)
    {
        const int at = gSORQMgr.m_nEndOfList++;
        g_SndAssetList[at].Clear();
        g_SndAssetList[at].AssetDescription.FileName = Attrib::StringKey(SFXObj_Reverb::csfxedit[i]);
        // The entry borrows the fixture's buffer, so mPresets must outlive the list.
        g_SndAssetList[at].pmem = mPresets[i].data();
        g_SndAssetList[at].nSize = static_cast<int>(mPresets[i].size());
        g_SndAssetList[at].bResolvedSync = true;
    }
    static stSndDataLoadParams &Listed(int preset)
    {
        // The preset's file has to be in the list, because the -1 for an absent one is used as an
        // index unchecked. Presets that share a file get the same entry, so a change made through
        // one shows in the other.
        return g_SndAssetList[gSORQMgr.IsAssetInList(Attrib::StringKey(SFXObj_Reverb::csfxedit[preset]))];
    }

    // A reverb object on a player's car state as the state makes it.
    std::unique_ptr<SFXObj_Reverb> MakeOn(JVXCar &state)
    {
        std::unique_ptr<SFXObj_Reverb> reverb(new ("test: reverb") SFXObj_Reverb);
        reverb->SetObjectID(SndID::Make(eMM_PLAYERCAR, state.m_InstNum, eSFXOBJ_REVERB));
        reverb->SetupSFX(&state);
        // The object names the controllers it wants by slot, and -1 ends the list. These are
        // EXPECTs because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(reverb->GetController(0), SFXCTL_TUNNEL);
        EXPECT_EQ(reverb->GetController(1), -1);
        reverb->AttachController(mTunnel.get());
        reverb->SetInputsPtr(mInputs);
        reverb->SetupLoadData();
        // InitSFX comes last, when the controller, the input block and the load requests are in
        // place; the tests read the enabled flag and the starting preset straight after it.
        reverb->InitSFX();
        return reverb;
    }
    // The first player's.
    SFXObj_Reverb &Make()
    {
        mReverb = MakeOn(*mState);
        return *mReverb;
    }

    // The preset the processor plays (its index), -1 with none.
    static int Playing()
    {
        // The processor is a static of the class, so this sees the same one whichever object made
        // it.
        const Snd::GlobalFxProcessor *fx = SFXObj_Reverb::m_pFXEditModule[0];
        if (fx == nullptr || fx->Data().instanceHandle == 0)
            return -1;
        // The handle is the address of the playing instance kept as an integer, and its header
        // still carries the size that the preset declared.
        const auto *inst =
            reinterpret_cast<const BUSNODE_INSTANCE *>(static_cast<uintptr_t>(fx->Data().instanceHandle));
        return (static_cast<int>(inst->headerInfo.totalfilesize) - 200) / 4;
    }

    // Mixer output n of the object's input block.
    void SetInput(int n, int value) { WriteMixHalfword(mInputs, n, value); }

    AudioSettings mSettings;
    std::vector<uint8_t> mPresets[SFXObj_Reverb::kNumPresets];
    JVXCar *mState = nullptr;
    std::unique_ptr<SFXCTL_Tunnel> mTunnel;
    std::unique_ptr<SFXObj_Reverb> mReverb;
    int mInputs[SndBase::kBlockWords] = {};
};

TEST_F(ReverbObjectTest, InGameItStartsWithTheHillsAndSwitchesOnlyWhenTheLeadCarIsReady)
{
    SFXObj_Reverb &reverb = Make();
    EXPECT_TRUE(reverb.IsEnabled());
    EXPECT_EQ(mInputs[SndBase::kConnectedWord], 1);
    ASSERT_NE(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    EXPECT_EQ(Playing(), RVRB_HILLS);
    EXPECT_EQ(mTunnel->m_TargetType, RVRB_HILLS) << "the tunnel controller fades to it";
    // The patch table holds the loader's own pointers, not copies; two rows naming one file hold
    // the same pointer.
    for (int i = 0; i < SFXObj_Reverb::kNumPresets; ++i)
        EXPECT_EQ(SFXObj_Reverb::m_pFXEditPatch[i], Listed(i).pmem) << i;

    // The wanted type stays on the alley from here while the conditions are broken one at a time,
    // so each refusal has a single cause.
    mTunnel->m_ReverbType = RVRB_ALLEY;
    mTunnel->bIsReadyForSwitch = false;
    reverb.ProcessUpdate();
    EXPECT_EQ(Playing(), RVRB_HILLS) << "not ready";
    mTunnel->bIsReadyForSwitch = true;
    mTunnel->m_IsLeadCar = false;
    reverb.ProcessUpdate();
    EXPECT_EQ(Playing(), RVRB_HILLS) << "not the lead car";
    mTunnel->m_IsLeadCar = true;
    mSound->m_eSndGameMode = SND_CARSHOW;
    reverb.ProcessUpdate();
    EXPECT_EQ(Playing(), RVRB_HILLS) << "the car show";
    mSound->m_eSndGameMode = SND_STREETRACE;
    reverb.ProcessUpdate();
    EXPECT_EQ(Playing(), RVRB_CARSHOW_BASS) << "one Alley.fx serves both";
    // A second change needs nothing but a new type; the test does not raise the ready flag again.
    mTunnel->m_ReverbType = RVRB_SIMPLE_TUNNEL;
    reverb.ProcessUpdate();
    EXPECT_EQ(Playing(), RVRB_SIMPLE_TUNNEL);
}

TEST_F(ReverbObjectTest, TheFrontEndHoldsTheGarageAndNeverSwitches)
{
    mSound->m_eSndGameMode = SND_FRONTEND;
    SFXObj_Reverb &reverb = Make();
    EXPECT_EQ(Playing(), RVRB_GARAGE);
    EXPECT_EQ(mTunnel->m_TargetType, RVRB_SIMPLE_TUNNEL) << "no fade is started";
    mTunnel->m_ReverbType = RVRB_ALLEY;
    // Ready flag and lead car would both allow a switch in game, which leaves the front end mode
    // as the only thing holding it back.
    mTunnel->bIsReadyForSwitch = true;
    reverb.ProcessUpdate();
    EXPECT_EQ(Playing(), RVRB_GARAGE);
}

// A preset not resident, or shorter than the size it declares, counts as missing. The second
// player's object finds the first one's processor.
TEST_F(ReverbObjectTest, AMissingPresetLeavesTheObjectDisabledAndTheProcessorUntouched)
{
    Make();
    Snd::GlobalFxProcessor *const before = SFXObj_Reverb::m_pFXEditModule[0];
    ASSERT_EQ(Playing(), RVRB_HILLS);
    JVXCar second;
    second.m_eStateType = eMM_PLAYERCAR;
    second.m_InstNum = 1;
    struct Case
    {
        const char *what;
        int preset;
        bool resident;
        int size;
    };
    const Case cases[] = {
        {"the first not loaded", RVRB_CARSHOW_SML, false, 0},
        {"the Hills not loaded", RVRB_HILLS, false, 0},
        {"shorter than declared", RVRB_GARAGE_SML, true, 200 + RVRB_GARAGE_SML * 4 - 1},
        {"shorter than a header", RVRB_ALLEY, true, MIXFX_HEADERSIZE - 1},
    };
    for (const Case &c : cases)
    {
        stSndDataLoadParams &entry = Listed(c.preset);
        // The entry is a reference into the global list, so the copy is what lets each case start
        // from an intact list.
        const stSndDataLoadParams saved = entry;
        entry.bResolvedSync = c.resident;
        // Only the recorded length shrinks, by a single byte in the third case; the buffer still
        // declares its full size. That case needs a preset listed under its own index, or the
        // declared size would be another.
        entry.nSize = c.size;
        std::unique_ptr<SFXObj_Reverb> other = MakeOn(second);
        EXPECT_FALSE(other->IsEnabled()) << c.what;
        EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[0], before) << c.what;
        EXPECT_EQ(Playing(), RVRB_HILLS) << c.what;
        // Everything a switch needs is set, so the preset can stay on the Hills only because the
        // object is disabled.
        mTunnel->m_ReverbType = RVRB_ALLEY;
        mTunnel->bIsReadyForSwitch = true;
        other->ProcessUpdate();
        EXPECT_EQ(Playing(), RVRB_HILLS) << c.what;
        entry = saved;
        // Unloading it would release the shared processor; the first player's object still plays.
        (void)other.release();
    }
    std::unique_ptr<SFXObj_Reverb> other = MakeOn(second);
    EXPECT_TRUE(other->IsEnabled()) << "every preset in";
    EXPECT_NE(SFXObj_Reverb::m_pFXEditModule[0], nullptr) << "its own processor";
    (void)other.release();
}

TEST_F(ReverbObjectTest, WithoutAPresetNoProcessorIsMade)
{
    // The flag is cleared before Make(), as the object looks for its presets while it is being set
    // up.
    Listed(RVRB_ALLEY).bResolvedSync = false;
    SFXObj_Reverb &reverb = Make();
    EXPECT_FALSE(reverb.IsEnabled());
    EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    EXPECT_EQ(mTunnel->m_TargetType, RVRB_SIMPLE_TUNNEL) << "no fade is started";
}

TEST_F(ReverbObjectTest, TheMixerScalesTheLeadCarsWetLevels)
{
    SFXObj_Reverb &reverb = Make();
    SetInput(0, 16384);
    mTunnel->m_SORQWetVol = 20000;
    mTunnel->m_MandoloWetVol = kFullScale;
    reverb.UpdateParams(0.1f);
    // The input counts as a fraction of 32768 and the result drops its remainder: 20000 * 16384 /
    // 32768 is 10000, and 32767 gives 16383. The levels are scaled in place, so a second update on
    // the lead car would halve them again.
    EXPECT_EQ(mTunnel->m_SORQWetVol, 10000);
    EXPECT_EQ(mTunnel->m_MandoloWetVol, 16383);
    mTunnel->m_IsLeadCar = false;
    reverb.UpdateParams(0.1f);
    EXPECT_EQ(mTunnel->m_SORQWetVol, 10000) << "another car's levels are not the reverb's";
}

TEST_F(ReverbObjectTest, UnloadingReleasesTheProcessorAndForgetsThePresets)
{
    Make();
    ASSERT_NE(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    mReverb.reset();
    EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    for (void *patch : SFXObj_Reverb::m_pFXEditPatch)
        EXPECT_EQ(patch, nullptr);
    EXPECT_EQ(Listed(RVRB_HILLS).pmem, mPresets[RVRB_HILLS].data()) << "the bank loader's memory stays";
}
} // namespace

namespace
{
TEST_F(ReverbObjectTest, ItAsksForTheTwelvePresetsInTableOrderToThePoolsTop)
{
    // Earlier requests are dropped so that the count below is this object's alone.
    gSORQMgr.mWaitForResolve.Clear();
    JVX_CarState car(Sound::CONTEXT_PLAYER, 1);
    mState->m_pCar = &car;
    SFXObj_Reverb reverb;
    reverb.SetObjectID(SndID::Make(eMM_PLAYERCAR, 0, eSFXOBJ_REVERB));
    reverb.SetupSFX(mState);
    reverb.SetupLoadData();
    // Each table row makes its own request, even where a file is named twice or is already listed
    // as loaded by SetUp.
    ASSERT_EQ(gSORQMgr.mWaitForResolve.Count(), SFXObj_Reverb::kNumPresets);
    for (int i = 0; i < SFXObj_Reverb::kNumPresets; ++i)
    {
        const stSndAssetQueue *q = gSORQMgr.mWaitForResolve.Get(i);
        EXPECT_EQ(q->Asset.FileName.GetHash64(), Attrib::StringKey(SFXObj_Reverb::csfxedit[i]).GetHash64()) << i;
        EXPECT_EQ(q->Asset.DataPath, SNDPATH_FXEDIT);
        EXPECT_EQ(q->Asset.eDataType, SDT_GENERIC_DATA);
        EXPECT_TRUE(q->Asset.bLoadToTop);
        EXPECT_EQ(q->pThis, &reverb);
    }
    // The requests point at the local reverb and the state at the local car; both links are cut
    // before the locals go, as TearDown still deletes the state.
    gSORQMgr.mWaitForResolve.Clear();
    mState->m_pCar = nullptr;
}
} // namespace
