// The gameplay moment stream object on the cut-scene sound-effect stream of a race: which moments
// it starts, holds near their set pieces, drops and follows. A log records the stream selections
// it makes through the speech library's SoundFX_Select ("select <type> <param>"), and the stream
// log what reaches module 0's stream. The module's piece is fetched by hand (Fetch) the way the
// module queues it, held, and its ready callback run as the module runs it.
#include "anim/anim_directory.h"
#include "attrib/attrib_classes.h"
#include "audio/audio_memory.h"
#include "audio/car_state.h"
#include "audio/game_stream_fixture.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "sfx/sfx_common.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_moment_strm.h"
#include "sound/plexo.h"
#include "speech/sed_nissfx.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"
#include "support/render_writer.h"
#include "support/report_log.h"
#include "support/speech_data_writer.h"
#include "support/track_writer.h"
#include "support/vault_writer.h"
#include "track/track_marker.h"
#include "track/track_streamer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;

constexpr uint32_t kGasStation = 0xA1794C23;  // the gas-station set piece's moment
constexpr uint32_t kScaffolding = 0x4291B502; // the scaffolding's
constexpr uint32_t kPorch = 0x375065D3;       // the porch's: no interrupting on approach
constexpr int kGasStationMarker = 1;
constexpr int kPorchMarker = 5;
constexpr int kScaffoldingMarker = 7;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

UMath::Vector4 Sim(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

// A moment collection: its stream selection, priority and flags.
struct MomentDesc
{
    const char *name;
    int stream;
    int priority = 0;
    bool canInterrupt = false;
    const char *parent = nullptr;
    int volSlot = 3;
    bool positioned = false;
};

std::vector<std::string> gLog;

void OnSelect(Plexo::Parameter *data, void *)
{
    const auto *select = reinterpret_cast<const Plexo::SoundFX_SelectStruct *>(data);
    gLog.push_back("select " + std::to_string(select->SoundFX_Type) + " " + std::to_string(select->SoundFX_Param));
}

std::vector<int> gStings;
void OnSting(const MMiscSound &msg)
{
    gStings.push_back(msg.GetSoundID());
}

class MomentStreamTest : public audiotest::GameStreamTest
{
  protected:
    void SetUp() override
    {
        GameStreamTest::SetUp();
        mSwitches = {IsAudioStreamingEnabled, IsNISAudioEnabled};
        IsAudioStreamingEnabled = IsNISAudioEnabled = 1;
        Vexil::System::Init();
        g_pJVXSound = &mSound;
        gLog.clear();
        gStings.clear();
        mStingHandler = Vexil::Handler(&OnSting)._AddToPort(UCrc32("Snd"));
        SndCamera::NumPlayers = 1;
        PlaceCar(0.0f, 0.0f);

        Make(SNDGM_RACE);
        mModule.m_strm = Channel(STYPE_NISSFX);
        ASSERT_NE(mModule.m_strm, nullptr);
        Speech::Manager::m_SpeechModule[Speech::NISSFX_MODULE] = &mModule;

        Plexo::System::SetAllocator(&g_PLEXOCoreAllocator);
        Plexo::System::Init();
        mPlexo = testsupport::NISSFXPlexoBlock();
        ASSERT_EQ(Plexo::System::Subscribe(mPlexo.data(), static_cast<unsigned>(mPlexo.size())), Plexo::RESULT_OK);
        ASSERT_EQ(mSelectHandle.Set(&Plexo::SoundFX_SelectId), Plexo::RESULT_OK);
        ASSERT_EQ(Plexo::Function::Subscribe(&mSelectHandle, &mSelectClient), Plexo::RESULT_OK);

        LoadMoments({{"expl_gas_station", 10, 2, true, nullptr, 4, true},
                     {"#4291B502", 11, 5, true},
                     {"#375065D3", 12, 5, false},
                     {"tollbooth", 20},
                     {"crash_low", 30, 1},
                     {"crash_mid", 31, 2},
                     {"crash_high", 32, 3},
                     {"crash_mid2", 33, 2},
                     {"car2car", 40, 2},
                     {"pursuit_breaker_moments", 50, 1},
                     {"#2DF96F7D", 51, 1, false, "pursuit_breaker_moments"},
                     {"#14D32C41", 52, 1, false, "pursuit_breaker_moments"}});
        mRace.emplace(nullptr); // free roam
        streamlog::Start();
    }
    void TearDown() override
    {
        mObject.reset();
        mPos.reset();
        mMarkers.reset();
        mRace.reset();
        mParameters.reset();
        Vexil::Handler::Destroy(mStingHandler);
        Speech::Manager::m_SpeechModule[Speech::NISSFX_MODULE] = nullptr;
        mModule.m_strm = nullptr;
        mModule.m_SyncObject = Speech::SyncAudioObject{};
        mLoader.reset();
        Plexo::System::Unsubscribe(mPlexo.data());
        Plexo::System::Shutdown();
        Plexo::gSoundFX_SelectHandle = Plexo::FunctionHandle();
        SFXObj_MomentStrm::bHoldStream = false;
        SFXObj_MomentStrm::m_TimeBeforeRetrigger = 0.0f;
        SndCamera::m_WorldCarPos[0] = bVector2(0.0f, 0.0f);
        SndCamera::m_v3WorldCarPos[0] = bVector3(0.0f, 0.0f, 0.0f);
        g_pJVXSound = nullptr;
        IsAudioStreamingEnabled = mSwitches[0];
        IsNISAudioEnabled = mSwitches[1];
        GameStreamTest::TearDown();
    }

    void LoadMoments(const std::vector<MomentDesc> &moments)
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("aud_moment_strm")
            .Field("stream", "int")
            .Field("param", "int")
            .Field("VolSlot", "int")
            .Field("strmpriority", "char")
            .Field("CanInterupt", "bool")
            .Field("IsPositioned", "bool");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("aud_moment_strm");
        for (const MomentDesc &m : moments)
            db.Collection("aud_moment_strm", m.name, m.parent)
                .Set("stream", m.stream)
                .Set("param", m.stream + 100)
                .Set("VolSlot", m.volSlot)
                .Set("strmpriority", AttribValue::Of(static_cast<int8_t>(m.priority)))
                .Set("CanInterupt", m.canInterrupt ? 1 : 0)
                .Set("IsPositioned", m.positioned ? 1 : 0);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
    }

    // The object on the main state with its position controller, over these set-piece markers.
    void Start(const std::vector<testsupport::MarkerSpec> &markers = {})
    {
        mMarkers.reset();
        if (!markers.empty())
            mMarkers.emplace(testsupport::WriteTrackPositionMarkers(markers));
        mPos.reset(new ("test: moment pos") SFXCTL_3DMomentPos);
        mObject.reset(new ("test: moment") SFXObj_MomentStrm);
        mObject->SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_MOMENT_STRMS));
        mObject->SetOutputsPtr(mOut);
        mObject->SetInputsPtr(mIn);
        ASSERT_EQ(mObject->GetController(0), SFXCTL_3DMOMENTPOS);
        ASSERT_EQ(mObject->GetController(1), -1);
        mObject->AttachController(mPos.get());
        mObject->InitSFX();
    }
    static testsupport::MarkerSpec Marker(int type, float x, float y)
    {
        testsupport::MarkerSpec m{bStringHash(CAnimCandidateData::GetMomentMarkerName(type))};
        m.position = bVector3(x, y, 0.0f);
        return m;
    }

    // Player 0's car at world (x, y).
    static void PlaceCar(float x, float y)
    {
        SndCamera::m_WorldCarPos[0] = bVector2(x, y);
        SndCamera::m_v3WorldCarPos[0] = bVector3(x, y, 0.0f);
    }
    static void Send(uint32_t key, const UMath::Vector4 &position = Sim(0.0f, 0.0f, 0.0f), unsigned simable = 0)
    {
        const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        MGamePlayMoment moment(position, zero, zero, simable, key);
        moment.SetPort(UCrc32("MomentStrm"));
        moment.Deliver();
    }
    static void Breaker(bool start)
    {
        MPursuitBreaker msg(start);
        msg.SetPort(UCrc32("PursuitBreaker"));
        msg.Deliver();
    }
    // Module 0 fetches the queued piece, held, as its sample request does, and calls back once
    // it is buffered.
    void Fetch()
    {
        ASSERT_EQ(mModule.m_SyncObject.id, Speech::STRM_SFX_MOMENT);
        ASSERT_EQ(mModule.m_SyncObject.callback, &SFXObj_MomentStrm::CBPlayMomentStream);
        mem.Put("moment.str", audiotest::PcmRequest(20, 1000));
        mModule.m_SyncObject.handle = mModule.m_strm->AddToStrmReq("mem:moment.str", 0, -1);
        ASSERT_GE(mModule.m_SyncObject.handle, 0);
        for (int i = 0; i < 400 && mModule.m_strm->GetTimeBuffered() <= 0; ++i)
            Step();
        ASSERT_GT(mModule.m_strm->GetTimeBuffered(), 0);
    }
    void Ready()
    {
        void (*callback)() = mModule.m_SyncObject.callback;
        mModule.m_SyncObject.callback = nullptr;
        ASSERT_NE(callback, nullptr);
        callback();
    }
    void Update(float dt = 0.1f) { mObject->UpdateParams(dt); }
    // The stream calls of one function so far, the log going on.
    static int Calls(const char *name)
    {
        std::vector<streamlog::Call> calls = streamlog::Stop();
        streamlog::Start();
        return static_cast<int>(streamlog::Only(calls, name).size());
    }
    static std::string Select(int stream)
    {
        return "select " + std::to_string(stream) + " " + std::to_string(stream + 100);
    }

    std::vector<int> mSwitches;
    JVXSound mSound;
    Speech::SED_NISSFX mModule;
    std::vector<uint8_t> mPlexo;
    Plexo::FunctionHandle mSelectHandle;
    Plexo::FunctionClient mSelectClient{{nullptr, nullptr}, &OnSelect, nullptr};
    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<GRaceParameters> mParameters;
    std::optional<GRaceStatus> mRace;

    std::optional<testsupport::LoadedChunks> mMarkers; // the track's position markers
    std::unique_ptr<SFXCTL_3DMomentPos> mPos;
    std::unique_ptr<SFXObj_MomentStrm> mObject;
    Vexil::_h_HHANDLER__ *mStingHandler = nullptr;
    int mOut[SndBase::kBlockWords] = {};
    int mIn[SndBase::kBlockWords] = {};
};

TEST_F(MomentStreamTest, TheSameMomentWithinTwoSecondsOfItsStartPlaysOnceButATollboothRestarts)
{
    PlaceCar(10.0f, 0.0f);
    struct Row
    {
        const char *name;
        bool restarts;
    };
    for (const Row &row : {Row{"crash_mid", false}, Row{"tollbooth", true}})
    {
        SCOPED_TRACE(row.name);
        Start();
        const int stream = row.restarts ? 20 : 31;
        gLog.clear();
        Send(Key(row.name), Sim(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(gLog, std::vector<std::string>{Select(stream)});
        EXPECT_EQ(mObject->m_CurMoment, Key(row.name));
        Send(Key(row.name), Sim(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(gLog.size(), 2u) << "before its start nothing holds the moment back";
        Fetch();
        Ready();
        EXPECT_EQ(SFXObj_MomentStrm::m_TimeBeforeRetrigger, 2.0f);
        Update(1.9f);
        EXPECT_EQ(mObject->m_CurMoment, Key(row.name)) << "the stream plays on";
        Send(Key(row.name), Sim(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(gLog.size(), row.restarts ? 3u : 2u);
        Update(0.2f);
        Send(Key(row.name), Sim(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(gLog.size(), row.restarts ? 4u : 3u) << "after the delay it plays again";
        SFXObj_MomentStrm::m_TimeBeforeRetrigger = 0.0f;
    }
}

TEST_F(MomentStreamTest, AMessageOfLowerPriorityIsRefusedAndOneOfEqualOrHigherReplacesTheMoment)
{
    struct Row
    {
        const char *next;
        bool replaces;
    };
    for (const Row &row : {Row{"crash_low", false}, Row{"crash_mid2", true}, Row{"crash_high", true}})
    {
        SCOPED_TRACE(row.next);
        Start();
        Send(Key("crash_mid"));
        Fetch();
        Ready();
        gLog.clear();
        Send(Key(row.next));
        EXPECT_EQ(mObject->m_CurMoment, row.replaces ? Key(row.next) : Key("crash_mid"));
        EXPECT_EQ(gLog.size(), row.replaces ? 1u : 0u);
    }
}

TEST_F(MomentStreamTest, NothingStartsBeforeTheRaceRunsNorWhileAnotherPieceHasTheChannel)
{
    Start();
    mRace.reset();
    Send(Key("crash_mid"));
    EXPECT_TRUE(gLog.empty()) << "no race status";
    auto index = std::make_unique<GRaceIndexData>();
    mParameters = std::make_unique<GRaceParameters>(0u, index.get());
    mRace.emplace(mParameters.get());
    Send(Key("crash_mid"));
    EXPECT_TRUE(gLog.empty()) << "a race set up but not yet under way";
    mRace->SetActivelyRacing(true);
    Send(Key("crash_mid"));
    EXPECT_EQ(gLog, std::vector<std::string>{Select(31)});
    mRace.reset();
    mParameters.reset();

    // A cut-scene's piece plays on the channel.
    mRace.emplace(nullptr);
    Start();
    gLog.clear();
    mModule.m_SyncObject.id = Speech::STRM_NIS_RACE_START;
    mem.Put("nis.str", audiotest::PcmRequest(20, 1000));
    ASSERT_GE(mModule.m_strm->AddToStream("mem:nis.str", 0, 0), 0);
    for (int i = 0; i < 400 && !mModule.m_strm->IsPlaying(); ++i)
        Step();
    ASSERT_TRUE(mModule.m_strm->IsPlaying());
    Calls("purge");
    Send(Key("crash_high"));
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(Calls("purge"), 0);
}

TEST_F(MomentStreamTest, AnUnpauseNearASetPieceMarkerPlaysItsMoment)
{
    Start({Marker(kGasStationMarker, 100.0f, 200.0f)});
    ASSERT_EQ(mObject->mMomentPositonsList.size(), 1u);
    const SFXObj_MomentStrm::stMomentDecription &e = mObject->mMomentPositonsList[0];
    EXPECT_EQ(e.key, kGasStation);
    EXPECT_EQ(e.vPos.x, -200.0f) << "simulation axes";
    EXPECT_EQ(e.vPos.z, 100.0f);
    PlaceCar(1000.0f, 1000.0f);
    struct Row
    {
        float dx, dz;
        bool plays;
    };
    for (const Row &row : {Row{30.0f, 0.0f, false}, Row{10.0f, 30.0f, false}, Row{10.0f, -10.0f, true}})
    {
        SCOPED_TRACE(row.dx);
        gLog.clear();
        Send(SFXObj_MomentStrm::kUnpause, Sim(-200.0f + row.dx, 0.0f, 100.0f + row.dz));
        EXPECT_EQ(gLog, row.plays ? std::vector<std::string>{Select(10)} : std::vector<std::string>{});
        EXPECT_EQ(mObject->m_CurMoment, row.plays ? kGasStation : 0u);
    }
}

TEST_F(MomentStreamTest, ASetPieceIsHeldWhileAPlayerIsNearAndStartsAtOnceWhenItHappens)
{
    Start({Marker(kGasStationMarker, 100.0f, 200.0f), Marker(kScaffoldingMarker, 130.0f, 200.0f)});
    PlaceCar(112.0f, 190.0f);
    Update();
    EXPECT_EQ(gLog, std::vector<std::string>{Select(10)});
    EXPECT_EQ(mObject->m_CurMoment, kGasStation);
    EXPECT_TRUE(SFXObj_MomentStrm::bHoldStream);
    EXPECT_EQ(mObject->mHeldMoment, &mObject->mMomentPositonsList[0]);
    EXPECT_EQ(mObject->VolSlot, 4);
    EXPECT_TRUE(mObject->m_IsPositioned);
    Fetch();
    Ready();
    EXPECT_EQ(Calls("modifyhold"), 0) << "held: buffered but not released";
    EXPECT_EQ(SFXObj_MomentStrm::m_TimeBeforeRetrigger, 0.0f);

    // The scaffolding is in reach too, but the held gas station is nearer.
    Update();
    EXPECT_EQ(mObject->m_CurMoment, kGasStation);
    EXPECT_EQ(gLog.size(), 1u);

    Send(kGasStation, Sim(-200.0f, 0.0f, 100.0f));
    EXPECT_EQ(gLog.size(), 1u) << "no second selection";
    EXPECT_EQ(Calls("modifyhold"), 1);
    EXPECT_FALSE(SFXObj_MomentStrm::bHoldStream);
    EXPECT_EQ(SFXObj_MomentStrm::m_TimeBeforeRetrigger, 2.0f);

    // Once nearer the scaffolding, its piece takes over (it may interrupt, and ranks higher).
    PlaceCar(123.0f, 190.0f);
    Update();
    EXPECT_EQ(gLog.back(), Select(11));
    EXPECT_EQ(mObject->m_CurMoment, kScaffolding);
}

TEST_F(MomentStreamTest, AHeldSetPieceIsPurgedWhenThePlayerLeavesItsNeighbourhood)
{
    struct Row
    {
        float dx, dy;
        bool kept;
    };
    // Near on one axis keeps the hold, as the game has it.
    for (const Row &row : {Row{25.0f, 5.0f, true}, Row{25.0f, 25.0f, false}})
    {
        SCOPED_TRACE(row.dy);
        Start({Marker(kGasStationMarker, 100.0f, 200.0f)});
        PlaceCar(105.0f, 205.0f);
        Update();
        ASSERT_TRUE(SFXObj_MomentStrm::bHoldStream);
        Fetch();
        Ready();
        const int purges = Calls("purge");
        PlaceCar(100.0f + row.dx, 200.0f + row.dy);
        Update();
        EXPECT_EQ(Calls("purge"), row.kept ? 0 : 1) << purges;
        EXPECT_EQ(SFXObj_MomentStrm::bHoldStream, row.kept);
        EXPECT_EQ(mObject->m_CurMoment, row.kept ? kGasStation : 0u);
        EXPECT_EQ(mObject->mHeldMoment != nullptr, row.kept);
    }
}

TEST_F(MomentStreamTest, ASetPieceThatMayNotInterruptWaitsOnApproachButNotOnItsMessage)
{
    Start({Marker(kPorchMarker, -100.0f, 0.0f)});
    Send(Key("crash_low"));
    Fetch();
    Ready();
    gLog.clear();
    PlaceCar(-95.0f, 5.0f);
    Update();
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(mObject->m_CurMoment, Key("crash_low"));
    Send(kPorch, Sim(0.0f, 0.0f, -100.0f));
    EXPECT_EQ(gLog, std::vector<std::string>{Select(12)});
    EXPECT_EQ(mObject->m_CurMoment, kPorch);
    EXPECT_FALSE(SFXObj_MomentStrm::bHoldStream);
}

TEST_F(MomentStreamTest, AMomentAtTheOriginFollowsThePlayerACarMomentItsCarAndAFixedOneIsDroppedFarAway)
{
    Start();
    EXPECT_EQ(mPos->m_pV3ObjPos, &mObject->fPosition);
    Send(Key("crash_mid"));
    Fetch();
    Ready();
    EXPECT_TRUE(mObject->UseUserPos);
    PlaceCar(300.0f, 40.0f);
    Update();
    EXPECT_EQ(mObject->fPosition.x, 300.0f);
    EXPECT_EQ(mObject->fPosition.y, 40.0f);
    EXPECT_EQ(mObject->m_CurMoment, Key("crash_mid")) << "never left behind";

    JVX_CarState car(Sound::CONTEXT_PLAYER, 77);
    car.mMatrix.v3 = bVector4(305.0f, 46.0f, 2.0f, 1.0f);
    Send(Key("car2car"), Sim(-46.0f, 2.0f, 305.0f), 77);
    EXPECT_EQ(mObject->mCarsID, 77u);
    EXPECT_FALSE(mObject->UseUserPos);
    Fetch();
    Ready();
    car.mMatrix.v3 = bVector4(310.0f, 47.0f, 2.0f, 1.0f);
    Update(2.1f);
    EXPECT_EQ(mObject->fPosition.x, 310.0f);
    EXPECT_EQ(mObject->fPosition.y, 47.0f);
    EXPECT_EQ(mObject->fPosition.z, 2.0f);

    Send(Key("crash_high"), Sim(-170.0f, 0.0f, 300.0f)); // world (300, 170): 130 from the car
    EXPECT_EQ(mObject->mCarsID, 0u);
    Fetch();
    Ready();
    const int purges = Calls("purge");
    Update();
    EXPECT_EQ(mObject->m_CurMoment, 0u);
    EXPECT_EQ(Calls("purge"), 1) << purges;
}

// Only the moment's own stream is purged when the listener is far away: a cut-scene piece that
// took the channel plays on.
TEST_F(MomentStreamTest, AMomentIsForgottenWhenItsStreamEndsOrAnotherPieceTakesTheChannel)
{
    Start();
    Send(Key("crash_mid"), Sim(0.0f, 0.0f, 50.0f));
    Fetch();
    Ready();
    for (int i = 0; i < 4000 && mModule.m_strm->IsPlaying(); ++i)
        Step();
    ASSERT_FALSE(mModule.m_strm->IsPlaying());
    Update();
    EXPECT_EQ(mObject->m_CurMoment, 0u);

    Send(Key("crash_mid"), Sim(0.0f, 0.0f, 500.0f));
    Fetch();
    Ready();
    mModule.m_SyncObject.id = Speech::STRM_NIS_BUSTED;
    const int purges = Calls("purge");
    Update();
    EXPECT_EQ(mObject->m_CurMoment, 0u);
    EXPECT_EQ(Calls("purge"), 0) << purges;
    EXPECT_TRUE(mModule.m_strm->IsPlaying());
}

TEST_F(MomentStreamTest, TheMarkerListKeeps64SetPiecesAndReportsTheOthers)
{
    std::vector<testsupport::MarkerSpec> markers;
    for (int i = 0; i < 65; ++i)
        markers.push_back(Marker(kGasStationMarker, static_cast<float>(10 * i), 0.0f));
    markers.push_back(Marker(kScaffoldingMarker, 0.0f, 500.0f));
    testsupport::ReportLog log;
    Start(markers);
    ASSERT_EQ(mObject->mMomentPositonsList.size(), SFXObj_MomentStrm::kMaxMomentPositions);
    EXPECT_EQ(mObject->mMomentPositonsList[63].vPos.z, 630.0f);
    for (const SFXObj_MomentStrm::stMomentDecription &e : mObject->mMomentPositonsList)
        EXPECT_EQ(e.key, kGasStation);
    EXPECT_NE(log.Text().find("marker 64 of \"GasStationMoment\" dropped"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("marker 0 of \"ScaffoldingCollapseMoment\" dropped"), std::string::npos);
}

TEST_F(MomentStreamTest, APursuitBreakerStartsItsMomentAndStingAndItsEndStopsIt)
{
    Start();
    Breaker(true);
    EXPECT_EQ(gLog, std::vector<std::string>{Select(52)});
    EXPECT_EQ(mObject->m_CurMoment, SFXObj_MomentStrm::kBreakerOther);
    EXPECT_EQ(gStings, std::vector<int>{SFX_Common::kMiscPursuitBreakStart});
    Fetch();
    Ready();
    EXPECT_EQ(mOut[SFXObj_MomentStrm::kOutBreakerTrigger], 32767) << "a child of the pursuit-breaker moments";
    mObject->ProcessUpdate();
    EXPECT_EQ(mOut[SFXObj_MomentStrm::kOutBreakerTrigger], 0);
    Calls("purge");
    Breaker(false);
    EXPECT_EQ(Calls("purge"), 1);
    EXPECT_EQ(gStings.back(), SFX_Common::kMiscPursuitBreakEnd);

    // Another moment plays: the breaker's end leaves it, and its start raises no trigger.
    Send(Key("crash_mid"));
    Fetch();
    Ready();
    EXPECT_EQ(mOut[SFXObj_MomentStrm::kOutBreakerTrigger], 0);
    Calls("purge");
    Breaker(false);
    EXPECT_EQ(Calls("purge"), 0);

    // While world data streams only the sting sounds.
    gLog.clear();
    TheTrackStreamer.LoadingPhase = TrackStreamer::LOADING_GEOMETRY_SECTIONS;
    Breaker(true);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(gStings.size(), 4u);
    EXPECT_EQ(gStings.back(), SFX_Common::kMiscPursuitBreakStart);
}

TEST_F(MomentStreamTest, TheObjectIsModule0sMomentObjectWhileItLives)
{
    Start();
    EXPECT_EQ(mModule.m_pSFXOBJ_Moment, mObject.get());
    EXPECT_EQ(g_MomentStream, mObject.get());
    mObject.reset();
    EXPECT_EQ(mModule.m_pSFXOBJ_Moment, nullptr);
    EXPECT_EQ(g_MomentStream, nullptr);
    Send(Key("crash_mid"));
    EXPECT_TRUE(gLog.empty()) << "its handlers went with it";
}
} // namespace
