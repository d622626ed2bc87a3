// The main state's speech, HUD and ambience objects: the speech words from the game-speech
// module's stream and current event, the speaking cop's position, the game-flow words, and their
// registration with the interface sound players.
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/game_stream_fixture.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_main.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The value of an output word that is on; off is 0.
constexpr int kOn = 32767;

// A car matrix without rotation. The position sits in the fourth row, v3, which is where the tests
// place their cops.
bMatrix4 At(float x, float y, float z)
{
    bMatrix4 m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m.v3 = bVector4(x, y, z, 1.0f);
    return m;
}

// The speech object on the main state with its position controller, the game-speech module on
// the cop-speech stream of a race, and a cop manager whose states are made by hand.
class SpeechObjectTest : public audiotest::GameStreamTest
{
  protected:
    void SetUp() override
    {
        GameStreamTest::SetUp();
        g_pJVXSound = &mSound;
        mCops.Initialize(eMM_COPCAR);
        mSound.m_pStateMgr[eMM_COPCAR] = &mCops;
        // The place a panned line falls back to when no cop is found. It is static, so TearDown
        // sets it back to zero.
        SndCamera::m_v3WorldCarPos[0] = bVector3(1.0f, 2.0f, 3.0f);
        Make(SNDGM_RACE);
        mModule.m_strm = Channel(STYPE_COPSPEECH);
        ASSERT_NE(mModule.m_strm, nullptr);
        // The module table is static while the module is a member of the fixture, so TearDown has
        // to clear this entry before the module is destroyed.
        Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = &mModule;
        mActor.reset(new ("test: actor") SFXCTL_3DVoiceActorPos);
        mSpeech.reset(new ("test: speech") SFXObj_Speech);
        mSpeech->SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_SPEECH));
        mSpeech->SetOutputsPtr(mOut);
        mSpeech->SetInputsPtr(mIn);
        EXPECT_EQ(mSpeech->GetController(0), SFXCTL_3DACTORPOS);
        EXPECT_EQ(mSpeech->GetController(1), -1);
        // The controller is attached before InitSFX, so the object has it when it initialises.
        mSpeech->AttachController(mActor.get());
        mSpeech->InitSFX();
    }
    void TearDown() override
    {
        // The speech object and its controller go first, while the module, the cop manager and the
        // sound object they may look at are still in place. The globals pointing into this fixture
        // are cleared after that.
        mSpeech.reset();
        mActor.reset();
        Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = nullptr;
        mModule.m_strm = nullptr;
        mModule.m_currEvent = nullptr; // the test's own event, which the module must not delete
        mCops.ExitWorld();
        mSound.m_pStateMgr[eMM_COPCAR] = nullptr;
        g_pJVXSound = nullptr;
        SndCamera::m_v3WorldCarPos[0] = bVector3(0.0f, 0.0f, 0.0f);
        GameStreamTest::TearDown();
    }
    // The module's stream plays a line.
    void Speak()
    {
        mem.Put("line.str", audiotest::PcmRequest(20, 1000));
        ASSERT_GE(mModule.m_strm->AddToStream("mem:line.str", 0, 0), 0);
        // A line takes some steps before it is heard. The limit of 400 turns a stream that does
        // not start into a failed assertion and not an endless loop.
        for (int i = 0; i < 400 && !Speech::Manager::IsPlaying(Speech::COPSPEECH_MODULE); ++i)
            Step();
        ASSERT_TRUE(Speech::Manager::IsPlaying(Speech::COPSPEECH_MODULE));
    }
    // Puts a cop into the manager by hand: the state joins the list, is set up and then takes the
    // car, after which the speech object can find it as a speaker.
    JVXCopCar *AddCop(JVX_CarState &car)
    {
        auto *state = new ("test: cop") JVXCopCar;
        mCops.AppendState(state);
        state->Setup(0);
        state->Attach(&car);
        return state;
    }
    void Update() { mSpeech->UpdateParams(0.1f); }

    JVXSound mSound;
    CSTATEMGR_Base mCops;
    Speech::GameSpeech mModule;
    Speech::ScheduledSpeechEvent mEvent; // the module's current line while a test sets it
    std::unique_ptr<SFXCTL_3DVoiceActorPos> mActor;
    std::unique_ptr<SFXObj_Speech> mSpeech;
    int mOut[SndBase::kBlockWords] = {};
    int mIn[SndBase::kBlockWords] = {};
};

TEST_F(SpeechObjectTest, ACellCallSetsItsWordAndClearsTheSpeechWordWhileTheModulePlays)
{
    EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);
    EXPECT_EQ(mActor->m_pV3ObjPos, &mSpeech->fPosition) << "the position controller places the speaker";
    // With nothing playing, both words must be written as 0.
    Update();
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_SPEECH_PLAYING], 0);
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_CELL_CALL], 0);
    Speak();
    Update();
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_SPEECH_PLAYING], kOn);
    // The stream plays throughout; from here only the id of the current event changes. The two
    // words must therefore swap on the id alone, and swap back when it is no longer a cell call.
    mEvent.ID = kSPCH1_EventID_CellCall;
    mModule.m_currEvent = &mEvent;
    Update();
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_SPEECH_PLAYING], 0);
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_CELL_CALL], kOn);
    mEvent.ID = kSPCH1_EventID_Spotted;
    Update();
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_SPEECH_PLAYING], kOn);
    EXPECT_EQ(mOut[SFXObj_Speech::eTRG_CELL_CALL], 0);
    // Stops the stream while the module still holds it, since TearDown takes it away.
    EXPECT_EQ(mModule.m_strm->Stop(), 0);
}

TEST_F(SpeechObjectTest, APannedLineFollowsTheClosestCopAndFallsBackToThePlayersCar)
{
    // A position that is neither the player's nor a cop's, so any write to it would show.
    mSpeech->fPosition = bVector3(9.0f, 9.0f, 9.0f);
    Update();
    EXPECT_EQ(mSpeech->fPosition.x, 9.0f) << "no panned line: the position stays";
    // The object reads this word back from its own output block. The test leaves it on over
    // several updates, which makes them parts of one panned line.
    mOut[SFXObj_Speech::eTRG_SPEECH_PANNING] = kOn;
    Update();
    // No speaker has been settled on yet, so the search goes on with the next update. That is how
    // the cop added below is picked up in the middle of the line.
    EXPECT_FALSE(mSpeech->bFresh);
    EXPECT_EQ(mSpeech->fPosition.x, 1.0f) << "no cop near: the player's car";
    EXPECT_EQ(mSpeech->fPosition.z, 3.0f);

    JVX_CarState cop(Sound::CONTEXT_COP, 10), other(Sound::CONTEXT_COP, 11);
    cop.mMatrix = At(10.0f, 0.0f, 0.0f);
    other.mMatrix = At(20.0f, 0.0f, 0.0f);
    AddCop(cop);
    Update();
    EXPECT_TRUE(mSpeech->bFresh);
    EXPECT_EQ(mSpeech->m_pClosestCar, &cop);
    EXPECT_EQ(mSpeech->fPosition.x, 10.0f);
    // Moving the car checks that its position is read on every update and not just when the
    // speaker is chosen.
    cop.mMatrix = At(12.0f, 0.0f, 0.0f);
    Update();
    EXPECT_EQ(mSpeech->fPosition.x, 12.0f) << "it follows the car";
    // Another cop is taken now: the line keeps its speaker's last place.
    AddCop(other);
    // The first cop drives on to 14 but is no longer the one taken. He remains the speaker, and
    // the position stays at 12, where he was last followed.
    cop.mMatrix = At(14.0f, 0.0f, 0.0f);
    Update();
    EXPECT_EQ(mSpeech->m_pClosestCar, &cop);
    EXPECT_EQ(mSpeech->fPosition.x, 12.0f);
    // The line ends: the next panned one takes the cop taken then.
    mOut[SFXObj_Speech::eTRG_SPEECH_PANNING] = 0;
    // This one update with the word off is what forgets the speaker. Without it the next panned
    // update would belong to the same line and keep the first cop.
    Update();
    EXPECT_FALSE(mSpeech->bFresh);
    EXPECT_EQ(mSpeech->m_pClosestCar, nullptr);
    mOut[SFXObj_Speech::eTRG_SPEECH_PANNING] = kOn;
    Update();
    EXPECT_EQ(mSpeech->m_pClosestCar, &other);
    EXPECT_EQ(mSpeech->fPosition.x, 20.0f);
}

TEST(SoundObjects, TheHudObjectCopiesTheGameFlowWordsAndReachesBothPlayers)
{
    JVXSound sound;
    JVXSound *saved = g_pJVXSound;
    g_pJVXSound = &sound;
    // Both players must exist before InitSFX, which registers the HUD object with each of them.
    sound.m_pCmnSnd = new JVXCommon;
    sound.m_pFESnd = new RUDAvaziDev;
    // The block is filled with -5, a value that no game-flow word has here, so a word left
    // unwritten can be told from one written as 0.
    int out[SndBase::kBlockWords];
    for (int &w : out)
        w = -5;
    int saveFlow[NUM_GAMEFLOW_SND_STATES];
    for (int i = 0; i < NUM_GAMEFLOW_SND_STATES; ++i)
    {
        saveFlow[i] = GameFlowSndState[i];
        // Words 0, 3, 6 and so on are on and the rest off, so a copy shifted by one place would
        // not match. The old values were saved first because the array is global.
        GameFlowSndState[i] = i % 3 == 0 ? kGameFlowSndStateOn : 0;
    }
    {
        // The inner scope destroys the HUD object before the last checks, which expect both
        // players to have lost their pointer to it.
        SFXObj_FEHUD hud;
        hud.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_FEHUD));
        hud.SetOutputsPtr(out);
        hud.InitSFX();
        EXPECT_EQ(sound.m_pCmnSnd->m_pSFXOBJ_FEHUD, &hud);
        EXPECT_EQ(sound.m_pFESnd->m_pSFXOBJ_FEHUD, &hud);
        // Copies the words into the output block; the loop below compares them one by one.
        hud.UpdateMixerOutputs();
        for (int i = 0; i < NUM_GAMEFLOW_SND_STATES; ++i)
            EXPECT_EQ(out[i], GameFlowSndState[i]) << i;
        EXPECT_EQ(out[15], -5) << "beyond the fifteen words";

        SFXObj_Ambience ambience;
        ambience.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_AMBIENCE));
        ambience.InitSFX();
        EXPECT_EQ(sound.m_pCmnSnd->m_pSFXOBJ_FEHUD, &hud) << "the ambience is handed to nobody";
    }
    EXPECT_EQ(sound.m_pCmnSnd->m_pSFXOBJ_FEHUD, nullptr) << "gone with the object";
    EXPECT_EQ(sound.m_pFESnd->m_pSFXOBJ_FEHUD, nullptr);
    for (int i = 0; i < NUM_GAMEFLOW_SND_STATES; ++i)
        GameFlowSndState[i] = saveFlow[i];
    // The local sound object is about to go out of scope, so the global must stop pointing at it.
    g_pJVXSound = saved;
}
} // namespace
