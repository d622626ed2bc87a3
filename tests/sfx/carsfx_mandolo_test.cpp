/*
 * Runs the synthesised car engines frame by frame against a recording sound library and checks the
 * controls sent to their voices, the synthesisers' target positions and the gear whine. Start sets
 * up an engine on the state, attaches the hand-made controllers and calls InitSFX; Frame then sets
 * the target frequency and runs ProcessUpdate, and VoiceCalls and ByVoice turn the probe's log
 * into arguments by voice and control. Inputs arrive by two ways, the mixer's block mIn and the
 * members of the controllers, and tests change either between frames. The recordings are read from
 * the fixture's buffers through the global asset list, so those buffers must stay in place while
 * an engine lives.
 */
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/sorq_manager.h"
#include "carsfx_fixture.h"
#include "sfx/carsfx_mandolo.h"
#include "sfx/mandolo.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_shifting.h"
#include "sfx/sfxctl_tunnel.h"
#include "support/engine_cycle_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;

// A voice control as the probe logs it: "SNDvol(7, 127)" is {SNDvol, 7, "127"}.
struct VoiceCall
{
    std::string name;
    int handle;
    std::string args;
    bool inLock;
};

// Keeps the log entries that start with "SND" and have a parenthesis, and drops those starting
// with "SNDPKTP", which are not voice controls. The first argument is taken as the voice's handle
// and the rest stay as text.
std::vector<VoiceCall> VoiceCalls(const testsupport::SoundProbe &probe)
{
    std::vector<VoiceCall> calls;
    for (const testsupport::SoundCall &call : probe.Calls())
    {
        const std::string &t = call.text;
        const size_t open = t.find('(');
        if (open == std::string::npos || t.compare(0, 3, "SND") != 0 || t.compare(0, 7, "SNDPKTP") == 0)
            continue;
        const size_t comma = t.find(", ", open);
        const size_t close = t.rfind(')');
        // In "SNDvol(7, 127)" the parenthesis is at 6, the comma at 8 and the closing one at 13,
        // so the arguments start at 10 and run for 13 - 8 - 2 = 3 characters. With several
        // arguments they stay together: "SNDfxlevel(7, 0, 31)" gives "0, 31".
        calls.push_back({t.substr(0, open), std::atoi(t.c_str() + open + 1),
                         comma == std::string::npos ? "" : t.substr(comma + 2, close - comma - 2), call.inLock});
    }
    return calls;
}

// Synthesised engines made on their own on a player-car state whose engine is "v8" (recordings
// "v8_acl" and "v8_dcl", CarID 30, whine on), with their controllers made by hand; the two
// recordings are the same sweep and stand in the bank loader's list as its loaded files.
class MandoloEngineTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        // Filled before any engine runs, as the engine's levels and pitch are expected in
        // converted units.
        KRZMixShape::InitTables();
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        carsfxtest::DescribeEngineAudio(schema);
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        db.ExportClass("engineaudio");
        db.Collection("engineaudio", "v8")
            .Set("CarID", 30)
            .Set("Tranny", true)
            .Set("Filename_MandoloAccel", AttribValue::Key("v8_acl"))
            .Set("Filename_MandoloDecel", AttribValue::Key("v8_dcl"));
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);

        // Both files are written from one recording, so equal frequencies must give equal sample
        // positions in the two synthesisers.
        mRecording = testsupport::MakeEngineSweep();
        for (int i = 0; i < 2; ++i)
        {
            mFiles[i] = testsupport::WriteEngineCycleFile(mRecording);
            g_SndAssetList[i].Clear();
            g_SndAssetList[i].AssetDescription.FileName = Attrib::StringKey(i == 0 ? "v8_acl" : "v8_dcl");
            // The record borrows the vector's bytes. mFiles[i] must not be resized or reassigned
            // while the record is in the list.
            g_SndAssetList[i].pmem = mFiles[i].data();
            g_SndAssetList[i].nSize = static_cast<int>(mFiles[i].size());
            // Marked as resolved both ways, so the files count as loaded without the loader having
            // run.
            g_SndAssetList[i].bResolvedAsync = g_SndAssetList[i].bResolvedSync = true;
        }
        // Has to match the number of records filled above, since they were written straight into
        // the list and not added through the loader.
        gSORQMgr.m_nEndOfList = 2;

        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        mState->m_pCar = &*mCar;
        mState->mEngineInfo = Attrib::Gen::engineaudio(
            Attrib::FindCollection(Attrib::StringToKey("engineaudio"), Attrib::StringToKey("v8")));
        mEngineCtl.reset(new ("test: engine") SFXCTL_Engine);
        mHybrid.reset(new ("test: hybrid") SFXCTL_HybridMotor);
        mShift.reset(new ("test: shift") SFXCTL_Shifting);
        mTunnel.reset(new ("test: tunnel") SFXCTL_Tunnel);
        // Full scale is 32767. The deceleration is set to about half and the tunnel's wet level to
        // a quarter, so that each shows up as a different number in the voice controls.
        mHybrid->m_EngVolAccelMandolo = 32767;
        mHybrid->m_EngVolDecelMandolo = 16384;
        mHybrid->m_EngVolSORQ = 32767;
        mHybrid->m_MandoloLPFVal = 20000.0f;
        mTunnel->m_MandoloDryVol = 32767;
        mTunnel->m_MandoloWetVol = 8192;
        SetInput(mIn, eENGINE_IN_SYNTH_VOL, 32767);
        SetInput(mIn, eENGINE_IN_ENGINE_VOL, 32767);
        // Lower than the controller's 20000, which lets a test tell which of the two cut-offs an
        // engine used.
        SetInput(mIn, eENGINE_IN_LOWPASS, 15000);
        SetInput(mIn, eENGINE_IN_AZIMUTH, 16384);
        SetInput(mIn, eENGINE_IN_PITCH, 0); // unchanged
    }
    void TearDown() override
    {
        // The engine goes first, because the controllers attached to it and the state it was set
        // up on are destroyed after it.
        mEngine.reset();
        mEngineCtl.reset();
        mHybrid.reset();
        mShift.reset();
        mTunnel.reset();
        mState->m_pCar = nullptr;
        mState.reset();
        // Drops the borrowed pointers into mFiles from the global list before the fixture's
        // buffers are freed.
        for (stSndDataLoadParams &record : g_SndAssetList)
            record.Clear();
        gSORQMgr.m_nEndOfList = 0;
        gSORQMgr.mWaitForResolve.Clear();
        mLoader.reset();
        CarSfxTest::TearDown();
    }

    // The engine on the state with its controllers, started as the bank loader starts it once
    // its files are in.
    template <typename T>
    T &Start(eMANDOLO_ENG_TYPE type)
    {
        // Written before SetupSFX, so the state already names the kind of engine when the object
        // is set up on it.
        mState->m_EngineType = type;
        T *engine = new ("test: mandolo") T;
        // Destroys the engine of an earlier Start, so a reference returned by that call must not
        // be used afterwards.
        mEngine.reset(engine);
        engine->SetupSFX(mState.get());
        engine->SetInputsPtr(mIn);
        engine->SetOutputsPtr(mOut);
        // The list's type is spelled out because the four pointers have different types and could
        // not be deduced as one.
        for (SFXCTL *c : std::initializer_list<SFXCTL *>{mEngineCtl.get(), mHybrid.get(), mShift.get(), mTunnel.get()})
            engine->AttachController(c);
        engine->InitSFX();
        // Discards what starting the engine logged, so a test sees the calls of its own frames or
        // of Detach and nothing older.
        mProbe.ClearCalls();
        return *engine;
    }
    // One engine frame at the hybrid controller's target frequency.
    void Frame(float hz)
    {
        // The member takes a frequency in hertz here, the same unit as the recording's minimum and
        // maximum.
        mHybrid->m_MandoloScaledRPM = hz;
        mEngine->ProcessUpdate();
    }
    // The frame's voice controls by voice: name -> arguments.
    static std::map<int, std::map<std::string, std::string>> ByVoice(const std::vector<VoiceCall> &calls)
    {
        // A control sent twice to one voice keeps its last arguments, so tests count the calls
        // before they look at this map.
        std::map<int, std::map<std::string, std::string>> voices;
        for (const VoiceCall &c : calls)
            voices[c.handle][c.name] = c.args;
        return voices;
    }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    testsupport::EngineCycleRecording mRecording;
    std::vector<uint8_t> mFiles[2];
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    std::unique_ptr<SFXCTL_Engine> mEngineCtl;
    std::unique_ptr<SFXCTL_HybridMotor> mHybrid;
    std::unique_ptr<SFXCTL_Shifting> mShift;
    std::unique_ptr<SFXCTL_Tunnel> mTunnel;
    std::unique_ptr<CARSFX_MandoloEngine> mEngine;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
};

TEST_F(MandoloEngineTest, TheDualEnginePlaysTheDecelerationAtTheAccelerationsFrequency)
{
    CARSFX_DualMandoloEng &engine = Start<CARSFX_DualMandoloEng>(eMANDOLO_ENG_DUAL);
    ASSERT_TRUE(engine.MandoloInitialized);
    const stMandoloData &accel = engine.m_MandoloData[0];
    const stMandoloData &decel = engine.m_MandoloData[1];
    ASSERT_GE(accel.mSNDhandle, 0);
    ASSERT_GE(decel.mSNDhandle, 0);
    ASSERT_NE(accel.mSNDhandle, decel.mSNDhandle);
    // The middle of the recorded range, where the synthesiser can reach the target by itself and
    // the voice's pitch stays at 4096, which is unchanged.
    const float hz = (accel.mMinFrequency + accel.mMaxFrequency) / 2.0f;
    Frame(hz);

    const std::vector<VoiceCall> calls = VoiceCalls(mProbe);
    // Six controls for each of the two voices: the volume and the five compared below. A control
    // that was never sent would read as an empty string in the map and still compare equal, which
    // is why the count comes first.
    ASSERT_EQ(calls.size(), 12u) << ::testing::PrintToString(mProbe.CallTexts());
    for (const VoiceCall &c : calls)
        EXPECT_TRUE(c.inLock) << c.name << " outside the critical section";
    auto voices = ByVoice(calls);
    auto &a = voices[accel.mSNDhandle];
    auto &d = voices[decel.mSNDhandle];
    EXPECT_EQ(a["SNDvol"], "127");
    // Half of the accelerating voice: 16384 against 32767 leaves 63 of 127.
    EXPECT_EQ(d["SNDvol"], "63");
    for (const char *control : {"SND3dpos", "SNDpitchmult", "SNDCTRL_lowpass", "SNDCTRL_drylevel", "SNDfxlevel"})
        EXPECT_EQ(a[control], d[control]) << control;
    EXPECT_EQ(a["SNDpitchmult"], "4096");
    EXPECT_EQ(a["SNDCTRL_lowpass"], "15000") << "the smaller of the controller's and the mixer's";
    EXPECT_EQ(a["SNDCTRL_drylevel"], "127");
    // The tunnel's wet level of 8192 is a quarter of full scale, and a quarter of 127 cut to a
    // whole number is 31.
    EXPECT_EQ(a["SNDfxlevel"], "0, 31");
    EXPECT_EQ(accel.mSynth->mTargetPos, decel.mSynth->mTargetPos);
    EXPECT_EQ(accel.mSynth->mTargetPos, accel.mSynthData->FrequencyToSample(hz));
    EXPECT_EQ(engine.m_MandoloAccelVol, 127);
    EXPECT_EQ(engine.m_MandoloDecelVol, 63);
}

// Below the recording's lowest frequency the synthesiser plays that frequency and the voice's
// pitch goes down by target / minimum; the engine then reports the RPM it plays.
TEST_F(MandoloEngineTest, BelowTheLowestFrequencyTheVoicePitchDoesTheRest)
{
    CARSFX_SingleMandoloEng &engine = Start<CARSFX_SingleMandoloEng>(eMANDOLO_ENG_SINGLE);
    ASSERT_TRUE(engine.MandoloInitialized);
    const stMandoloData &accel = engine.m_MandoloData[0];
    EXPECT_EQ(engine.m_MandoloData[1].mSynth, nullptr) << "one slot for a single engine";
    const float minimum = accel.mMinFrequency;
    // Half the minimum gives a ratio of 0.5, so the multiplier falls from 4096 to 2048 while the
    // synthesiser stays at the minimum.
    Frame(minimum / 2.0f);
    const std::vector<VoiceCall> calls = VoiceCalls(mProbe);
    ASSERT_EQ(calls.size(), 6u) << ::testing::PrintToString(mProbe.CallTexts());
    for (const VoiceCall &c : calls)
        EXPECT_TRUE(c.inLock) << c.name << " outside the critical section";
    auto voice = ByVoice(calls)[accel.mSNDhandle];
    EXPECT_EQ(voice["SNDpitchmult"], "2048");
    EXPECT_EQ(voice["SNDCTRL_lowpass"], "20000") << "the single engine takes the controller's";
    EXPECT_EQ(accel.mSynth->mTargetPos, accel.mSynthData->FrequencyToSample(minimum));
    // One hertz of synthesiser pitch counts as 120 RPM, scaled by the same 0.5 as the voice. If
    // the synthesiser were at 30 Hz, the engine would report 30 * 0.5 * 120 = 1800 RPM.
    EXPECT_FLOAT_EQ(engine.m_MandoloRPM, accel.mSynth->GetCurrentPitch() * 0.5f * 120.0f);
    EXPECT_EQ(engine.m_pplexoCarCtrl->data.rPM, static_cast<int>(engine.m_MandoloRPM));

    // The mixer's largest pitch (a map's data) saturates the voice's multiplier and the bank's offset.
    SetInput(mIn, eENGINE_IN_PITCH, 0x7FFF);
    mProbe.ClearCalls();
    Frame(minimum);
    EXPECT_EQ(ByVoice(VoiceCalls(mProbe))[accel.mSNDhandle]["SNDpitchmult"], "2147483647");
    EXPECT_EQ(engine.m_pplexoCarCtrl->data.cOMMON_PARAMETERS_PITCH_OFFSET, 16383);
}

TEST_F(MandoloEngineTest, WithoutItsFilesTheEngineStaysSilentAndDetachSilencesTheVoices)
{
    // The record still names the file and is marked as resolved; the null memory pointer alone
    // keeps the engine from initialising.
    g_SndAssetList[0].pmem = nullptr; // not loaded
    CARSFX_SingleMandoloEng &silent = Start<CARSFX_SingleMandoloEng>(eMANDOLO_ENG_SINGLE);
    EXPECT_FALSE(silent.MandoloInitialized);
    Frame(60.0f);
    EXPECT_TRUE(VoiceCalls(mProbe).empty());

    g_SndAssetList[0].pmem = mFiles[0].data();
    CARSFX_DualMandoloEng &engine = Start<CARSFX_DualMandoloEng>(eMANDOLO_ENG_DUAL);
    ASSERT_TRUE(engine.MandoloInitialized);
    // Detach sets both voices to volume 0 and lets go of the bank control and the whine, but it
    // does not give up the voice handles.
    engine.Detach();
    const std::vector<VoiceCall> calls = VoiceCalls(mProbe);
    ASSERT_EQ(calls.size(), 2u);
    for (const VoiceCall &c : calls)
    {
        EXPECT_EQ(c.name, "SNDvol");
        EXPECT_EQ(c.args, "0");
        EXPECT_TRUE(c.inLock);
    }
    EXPECT_EQ(engine.m_pplexoCarCtrl, nullptr);
    EXPECT_EQ(engine.m_pTranny, nullptr);
    // The voices live on: the next start keeps them.
    const int voice = engine.m_MandoloData[0].mSNDhandle;
    // A second start must reuse the handle and not open another voice, or each Detach and restart
    // would use up voices.
    engine.InitSFX();
    EXPECT_EQ(engine.m_MandoloData[0].mSNDhandle, voice);
}

// A player's whine: made for the car's class, then each frame the speed, the mixer's clamped
// levels, the tunnel's Sorq levels and whether a shift plays.
TEST_F(MandoloEngineTest, APlayersWhineFollowsSpeedMixerTunnelAndShifts)
{
    // Different from the m_Mandolo levels set in SetUp, so the checks below show that the whine
    // reads the Sorq pair.
    mTunnel->m_SORQWetVol = 1000;
    mTunnel->m_SORQDryVol = 30000;
    mCar->mFWSpeed = 40.0f;
    CARSFX_SingleMandoloEng &engine = Start<CARSFX_SingleMandoloEng>(eMANDOLO_ENG_SINGLE);
    ASSERT_NE(engine.m_pTranny, nullptr);
    // Refers into the whine object, so it is valid until Detach and is not read after that.
    const CAR_TRANNYData &whine = engine.m_pTranny->data;
    EXPECT_EQ(whine.car_class, 30);
    SetInput(mIn, eENGINE_IN_TRANNY_VOL, 0xFFFF);
    SetInput(mIn, eENGINE_IN_AZIMUTH, 0xFFFF);
    Frame(60.0f);
    // The speed of 40 is multiplied by 15. Further down, a speed of 1000 would give 15000 and is
    // held at 10000.
    EXPECT_EQ(whine.magnitude, 600);
    // The volume input of 65535 is cut to 32767, while the azimuth keeps the same value unchanged.
    EXPECT_EQ(whine.vOL, 32767);
    EXPECT_EQ(whine.aZIMUTH, 65535);
    EXPECT_EQ(whine.rEVERB_AND_FILTERS_LoPass, 15000);
    EXPECT_EQ(whine.rEVERB_AND_FILTERS_Wet, 1000);
    EXPECT_EQ(whine.rEVERB_AND_FILTERS_Dry, 30000);
    EXPECT_EQ(whine.single_Shot, 0);
    // This shift state alone turns single_Shot from 0 to 1; no other input of the whine marks a
    // shift.
    mShift->eShiftState = SHFT_UP_DISENGAGE;
    mCar->mFWSpeed = 1000.0f;
    Frame(60.0f);
    EXPECT_EQ(whine.single_Shot, 1);
    EXPECT_EQ(whine.magnitude, 10000);

    // Only a player's car plays it.
    mCar->mContext = Sound::CONTEXT_AIRACER;
    // The context matters when the whine is made, so the engine is detached and started again. The
    // bank control comes back for an AI racer, the whine does not.
    engine.Detach();
    engine.InitSFX();
    EXPECT_EQ(engine.m_pTranny, nullptr);
    EXPECT_NE(engine.m_pplexoCarCtrl, nullptr);
}
} // namespace
