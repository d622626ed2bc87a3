// The cut-scene sound-effect module as the game drives it: its data loaded through the
// "nissfxstreams" data set, pieces selected through its PLEXO functions and queued, held,
// buffered (the owner's callback), released and ended, the rules by which a new request gives way
// or stops the stream, the stream volume by kind of piece, and its loading never holding back the
// cop speech.
#include "speech/sed_nissfx.h"

#include "sfx/sfxobj_moment_strm.h"
#include "sfx/sfxobj_nisstream.h"
#include "sound/snd_strm.h"
#include "speech/speech_clump_index.h"
#include "speech_module_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Speech::SED_NISSFX;

// The stream callbacks are plain functions with no argument, so they reach the running test's log
// through this pointer. It is set in SetUp and null outside a test.
std::vector<std::string> *gLog = nullptr;
void OnBuffered()
{
    gLog->push_back("buffered");
}
void OnOtherBuffered()
{
    gLog->push_back("other buffered");
}

// One piece of about a second in one bank; SoundFX_Select and NIS_Select_Start each select a
// sentence of phrases pieces.
speechtest::SpeechData Pieces(int phrases = 1)
{
    speechtest::SpeechData data;
    // Each entry gives the function's name, its event id and the number of phrases in its
    // sentence. Both functions therefore draw on the single bank below, and tests that care about
    // sentence length change only the phrase count.
    data.nisEvents = {{"SoundFX_Select", 1, phrases}, {"NIS_Select_Start", 2, phrases}};
    data.nisBanks = {testsupport::SpeechBankOf({testsupport::SpeechLine(22050)})};
    return data;
}

class NISSFX : public speechtest::SpeechModuleTest
{
  protected:
    void SetUp() override
    {
        SpeechModuleTest::SetUp();
        // Set after the base SetUp so that these values are the ones in force when a test loads
        // data. With speech off, Init makes no cop module, and a test that wants both turns
        // IsSpeechEnabled back on before Init.
        IsNISAudioEnabled = 1;
        IsSpeechEnabled = 0;
        gLog = &mLog;
    }
    void TearDown() override
    {
        gLog = nullptr;
        SpeechModuleTest::TearDown();
    }

    // The data published and the module loaded, with only the cut-scene module in game mode.
    void LoadNIS(const speechtest::SpeechData &data) { LoadModule(data, Speech::NISSFX_MODULE); }
    static SED_NISSFX *Module() { return Speech::NISSFX(); }
    static bool SelectMoment()
    {
        // A negative result from the selection function means that nothing was selected, so the
        // helper reports success as a bool.
        Plexo::SoundFX_SelectStruct args{1, 1};
        return Speech::SoundFX_Select(args) >= 0;
    }
    static bool SelectStart()
    {
        Plexo::NIS_Select_StartStruct args{1, 0x2000, 1};
        return Speech::NIS_Select_Start(args) >= 0;
    }
    // A piece of the type selected and queued with a callback; its stream request.
    int Queue(int type, void (*callback)() = &OnBuffered)
    {
        // Selection has to come before QueStream, which requests what was last selected; with
        // nothing selected no piece comes. Only the race start goes through NIS_Select_Start here,
        // and every other type reuses the moment selection, since the type passed to QueStream is
        // what sets the rules.
        EXPECT_TRUE(type == Speech::STRM_NIS_RACE_START ? SelectStart() : SelectMoment());
        EXPECT_TRUE(Module()->QueStream(type, callback, false));
        // The handle identifies this one request. Tests compare it later to see whether the
        // request was kept, replaced or purged.
        return Module()->m_SyncObject.handle;
    }
    int RequestState(int handle)
    {
        SNDREQUESTSTATUS status = {};
        Module()->m_strm->GetRequestStatus(handle, &status);
        return status.state;
    }
    bool Buffered()
    {
        // Waits for any entry in the log, so the log must be empty beforehand. An entry left from
        // an earlier piece would make this return true at once, which is why tests that queue more
        // than one piece clear mLog first.
        return RunUntil([&] { return !mLog.empty(); }, 300);
    }
};

TEST_F(NISSFX, ItsDataSetLoadsIntoTheBanksAndPublishesTheSelectionFunctions)
{
    LoadNIS(Pieces());
    SED_NISSFX *nis = Module();
    EXPECT_TRUE(Speech::Manager::m_NISAudioInitted);
    EXPECT_TRUE(Speech::Manager::m_SPEECH_initted);
    EXPECT_EQ(Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE), nullptr);
    // An empty load state means that no read is outstanding; the same list holds three entries
    // while the files are still being read.
    EXPECT_TRUE(nis->mLoadState.empty());
    ASSERT_EQ(nis->GetNumBanks(), 1);
    EXPECT_GE(nis->m_speechBanks[0].bank, 0);
    // The offset of a bank is its position inside the big file. Adding a sample's position within
    // the bank gives the place to stream from.
    EXPECT_EQ(nis->m_speechBanks[0].offset, static_cast<int>(mNISFiles.bankAt[0]));
    // The clump index and the temporary buffer serve only while loading, so both must be null
    // again once the module is up.
    EXPECT_EQ(SED_NISSFX::m_clumpIdx, nullptr);
    EXPECT_EQ(SED_NISSFX::m_tempCharPtr, nullptr);
    EXPECT_STREQ(nis->GetFilename(), "mem:nis.big");
    EXPECT_EQ(nis->GetChannel(), NISSFX_CHANNEL);
    EXPECT_EQ(nis->m_strm, mManager->GetStreamChannel(STYPE_NISSFX));
    EXPECT_EQ(Speech::SetNISSFXHandles(), Speech::kNumNISSFXInterfaces);
}

// held on its request → buffered: the callback once → released → played → over.
TEST_F(NISSFX, APieceIsHeldUntilReleasedAndItsOwnerCalledOnceWhenBuffered)
{
    LoadNIS(Pieces());
    SED_NISSFX *nis = Module();
    const int handle = Queue(Speech::STRM_SFX_MOMENT);
    ASSERT_GE(handle, 0);
    // The sample record exists only while the piece is being fetched. It is set here and null
    // again once the piece is buffered, so a non-null record is how the tests recognise a fetch in
    // progress.
    ASSERT_NE(nis->m_SyncObject.qsObject, nullptr);
    EXPECT_EQ(nis->m_SyncObject.qsObject->dataoffset, mNISFiles.bankAt[0] + mNISFiles.sampleAt[0][0]);
    // A hold time of -1 goes with a piece that waits for PlayStream: its stream time stays at 0
    // however many frames pass.
    EXPECT_EQ(nis->m_SyncObject.holdtime, -1);
    EXPECT_EQ(nis->m_strm->m_nStreamOffset, static_cast<int>(nis->m_SyncObject.qsObject->dataoffset));
    EXPECT_STREQ(nis->m_strm->m_StreamFileName, "mem:nis.big");
    EXPECT_FALSE(nis->IsStreamQueued());

    ASSERT_TRUE(Buffered());
    EXPECT_TRUE(nis->IsStreamQueued());
    EXPECT_EQ(nis->m_SyncObject.qsObject, nullptr);
    // Thirty more frames give the module many chances to see the same buffered piece again; the
    // callback must not run a second time.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(mLog, std::vector<std::string>{"buffered"}) << "once, not again for the same piece";
    EXPECT_EQ(nis->m_strm->GetCurrentTime(), 0) << "held";
    EXPECT_EQ(nis->m_SyncObject.id, Speech::STRM_SFX_MOMENT);

    EXPECT_TRUE(nis->PlayStream(2));
    EXPECT_FALSE(nis->IsStreamQueued());
    ASSERT_TRUE(RunUntil([&] { return nis->m_strm->GetCurrentTime() > 0; }, 100)) << "released";
    ASSERT_TRUE(RunUntil([&] { return nis->m_SyncObject.id == Speech::STRM_NONE; }, 400));
    // No frame runs between the id turning to STRM_NONE and this check, so the stamp must equal
    // the current world time exactly.
    EXPECT_EQ(nis->mLastEventTimestamp, WorldTimer) << "the end is stamped when seen";
    EXPECT_EQ(mLog.size(), 1u);
}

TEST_F(NISSFX, ThunderCollisionOrMomentRequestsLeaveACutScenePieceBeingFetchedAlone)
{
    LoadNIS(Pieces());
    SED_NISSFX *nis = Module();
    const int handle = Queue(Speech::STRM_NIS_RACE_START);
    const Speech::NISSpeechSampleData *record = nis->m_SyncObject.qsObject;
    ASSERT_NE(record, nullptr);
    for (int type : {Speech::STRM_THUNDER, Speech::STRM_SFX_COLLISION, Speech::STRM_SFX_MOMENT})
    {
        SCOPED_TRACE(type);
        // A fresh selection is made for each type, so the request is turned away by the rule for
        // its type and not because there was nothing to fetch.
        ASSERT_TRUE(SelectMoment());
        // The result is true although the request is dropped, so a caller cannot tell from it that
        // its own piece will come. Its callback is dropped too, as the log shows below.
        EXPECT_TRUE(nis->QueStream(type, &OnOtherBuffered, false)) << "reported as queued";
        EXPECT_EQ(nis->m_SyncObject.qsObject, record);
        EXPECT_EQ(nis->m_SyncObject.handle, handle);
        EXPECT_EQ(nis->m_SyncObject.id, Speech::STRM_NIS_RACE_START);
        EXPECT_EQ(Outstanding(nis->m_strm), 1);
    }
    ASSERT_TRUE(Buffered());
    EXPECT_EQ(mLog, std::vector<std::string>{"buffered"});

    // A cut-scene request replaces a piece still being fetched.
    mLog.clear();
    const int busted = Queue(Speech::STRM_NIS_BUSTED);
    // The record shows that this piece is still being fetched, which is the state in which the
    // next request has to replace it.
    EXPECT_NE(nis->m_SyncObject.qsObject, nullptr);
    const int second = Queue(Speech::STRM_NIS_RACE_START);
    EXPECT_NE(second, busted);
    EXPECT_EQ(RequestState(busted), 3) << "purged";
    EXPECT_EQ(nis->m_SyncObject.id, Speech::STRM_NIS_RACE_START);
}

TEST_F(NISSFX, ARaceStartOrMomentRequestStopsAPlayingPieceFirst)
{
    struct Row
    {
        int type;
        // Whether the request purges the playing piece. If not, the new piece waits behind it and
        // both requests stay outstanding.
        bool stops;
    } rows[] = {
        {Speech::STRM_NIS_RACE_START, true},
        {Speech::STRM_SFX_MOMENT, true},
        {Speech::STRM_NIS_RACE_BUTTONTHROUGH, false},
        {Speech::STRM_NIS_BUSTED, false},
    };
    LoadNIS(Pieces());
    SED_NISSFX *nis = Module();
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.type);
        // Each row starts from an idle stream: without the reset, the requests left by the row
        // before would spoil the count of outstanding ones.
        nis->ClearStream();
        nis->m_strm->Stop();
        mLog.clear();
        const int playing = Queue(Speech::STRM_SFX_MOMENT);
        ASSERT_TRUE(Buffered());
        ASSERT_TRUE(nis->PlayStream(2));
        // Waiting for the time to move makes sure that the piece is really playing and not merely
        // buffered or just released.
        ASSERT_TRUE(RunUntil([&] { return nis->m_strm->GetCurrentTime() > 0; }, 100));

        const int next = Queue(row.type);
        ASSERT_GE(next, 0);
        EXPECT_EQ(RequestState(playing) == 3, row.stops);
        // One request is left when the old piece was purged, two when it plays on with the new one
        // queued after it.
        EXPECT_EQ(Outstanding(nis->m_strm), row.stops ? 1 : 2);
        EXPECT_EQ(nis->m_SyncObject.id, row.type);
    }
}

TEST_F(NISSFX, TheStreamVolumeFollowsTheOwnerOfTheKindOfPiece)
{
    LoadNIS(Pieces());
    SED_NISSFX *nis = Module();
    SFXObj_NISStream cutScene;
    int nisIn[SndBase::kBlockWords] = {};
    int nisOut[SndBase::kBlockWords] = {};
    cutScene.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_NISPROJ_STRMS));
    cutScene.SetInputsPtr(nisIn);
    cutScene.SetOutputsPtr(nisOut);
    // The input block is marked as connected before the volume words are written. The expected
    // stream volume is the high byte of the written value, so 0x2000 becomes 0x20 and 0x1000
    // becomes 0x10.
    nisIn[SndBase::kConnectedWord] = 1;
    WriteMixHalfword(nisIn, SFXObj_NISStream::eVOL_NIS_INTRO, 0x2000);
    WriteMixHalfword(nisIn, SFXObj_NISStream::eVOL_NIS_END, 0x1000);
    SFXObj_MomentStrm moment;
    int momentIn[SndBase::kBlockWords] = {};
    int momentOut[SndBase::kBlockWords] = {};
    moment.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_MOMENT_STRMS));
    moment.SetInputsPtr(momentIn);
    moment.SetOutputsPtr(momentOut);
    momentIn[SndBase::kConnectedWord] = 1;
    // The moment object reads its volume from the input slot named by VolSlot, so the value below
    // has to go into that same slot, 7.
    moment.VolSlot = 7;
    WriteMixHalfword(momentIn, 7, 0x3000);

    struct Row
    {
        int type;
        bool attached;
        // Race start and busted take the intro and end volumes of the cut-scene object, and a
        // moment takes that of the moment object. Thunder and button-through use neither and get
        // 100.
        int volume; // the stream's volume after an update; -1: left alone
    } rows[] = {
        {Speech::STRM_NIS_RACE_START, true, 0x20},
        {Speech::STRM_NIS_BUSTED, true, 0x10},
        {Speech::STRM_SFX_MOMENT, true, 0x30},
        {Speech::STRM_THUNDER, true, 100},
        {Speech::STRM_NIS_RACE_BUTTONTHROUGH, true, 100},
        {Speech::STRM_NIS_RACE_START, false, -1},
        {Speech::STRM_SFX_MOMENT, false, -1},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.type << (row.attached ? " attached" : " alone"));
        Speech::Manager::AttachSFXOBJ(Speech::NISSFX_MODULE, SFXOBJ_NISPROJ_STRMS, row.attached ? &cutScene : nullptr);
        Speech::Manager::AttachSFXOBJ(Speech::NISSFX_MODULE, SFXOBJ_MOMENT_STRMS, row.attached ? &moment : nullptr);
        // 77 matches none of the expected volumes (32, 16, 48 and 100), so finding it afterwards
        // proves that the update did not touch the volume.
        nis->m_strm->m_vol = 77;
        nis->QueStream(row.type, nullptr, false); // nothing selected: no piece comes
        nis->Update();
        EXPECT_EQ(nis->m_strm->m_vol, row.volume < 0 ? 77 : row.volume);
        EXPECT_EQ(nis->m_SyncObject.id, Speech::STRM_NONE) << "a request that chose nothing ends at once";
    }
    // The manager was handed the addresses of two locals, so both are detached before they go out
    // of scope, whatever the last row left attached.
    Speech::Manager::AttachSFXOBJ(Speech::NISSFX_MODULE, SFXOBJ_NISPROJ_STRMS, nullptr);
    Speech::Manager::AttachSFXOBJ(Speech::NISSFX_MODULE, SFXOBJ_MOMENT_STRMS, nullptr);
}

TEST_F(NISSFX, AMissingPlexoFileLeavesTheModuleUnloadedButTheCopSpeechStarts)
{
    IsSpeechEnabled = 1;
    speechtest::SpeechData data = Pieces();
    data.events = {{"CellCall", kSPCH1_EventID_CellCall, 1}};
    data.banks = {testsupport::SpeechBankOf({testsupport::SpeechLine(100)})};
    Publish(data);
    // Has to follow Publish, which puts the good file in place; the empty one then replaces it.
    mem.Put("nis.plx", {});
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    ASSERT_NE(Module(), nullptr);
    // The whole speech system must report itself ready although one module failed. If it waited
    // for the cut-scene data, this would run out of tries.
    ASSERT_TRUE(RunUntil([] { return Speech::Manager::m_SPEECH_initted != 0; }, 50));
    // Neither loaded nor loading means that the module gave up instead of waiting for data that
    // will not come.
    EXPECT_FALSE(Module()->IsDataLoaded());
    EXPECT_FALSE(Module()->IsLoading());
    EXPECT_FALSE(Speech::Manager::m_NISAudioInitted);
    EXPECT_EQ(Module()->m_speechBanks, nullptr) << "no banks of a module that never loaded";
    EXPECT_TRUE(Speech::Manager::m_gameSpeechInitted);
    EXPECT_EQ(Cop()->GetNumBanks(), 1);
    EXPECT_NE(Cop()->m_speechBanks, nullptr);
}

// Unloaded while the disc holds its three reads past the wait, the module lets them go: they land
// later in their own buffers and reach no module (the pools poison what they free).
TEST_F(NISSFX, ReadsHeldPastTheUnloadWaitLandInTheirOwnBuffers)
{
    Publish(Pieces());
    // The gate closes before Init, so the reads are issued but cannot finish until Ungate.
    mem.Gate();
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    ASSERT_NE(Module(), nullptr);
    ASSERT_EQ(Module()->mLoadState.size(), 3u);
    // The wait is a static shared by all modules, so the old value is saved and put back right
    // after Destroy. Two services are enough here because the gated reads cannot finish however
    // long the module waits.
    const int wait = Speech::Module::UnloadWaitServices;
    Speech::Module::UnloadWaitServices = 2;
    Speech::Manager::Destroy();
    Speech::Module::UnloadWaitServices = wait;
    EXPECT_TRUE(IsQueuedFileBusy()) << "the disc still holds the reads";
    EXPECT_EQ(SED_NISSFX::m_tempCharPtr, nullptr);
    // The gate must open before the blocking wait, which would otherwise be waiting for reads that
    // are still held.
    mem.Ungate();
    BlockWhileQueuedFileBusy();
    ServiceQueuedFiles();
    EXPECT_FALSE(IsQueuedFileBusy());
    EXPECT_FALSE(Speech::Manager::m_NISAudioInitted) << "nothing started from the late reads";
    EXPECT_EQ(SED_NISSFX::m_clumpIdx, nullptr);
}

TEST_F(NISSFX, OnlyTheFirstPieceOfASentenceIsFetched)
{
    // Two phrases make the selected sentence two pieces long, yet a single request goes out.
    LoadNIS(Pieces(2));
    SED_NISSFX *nis = Module();
    Queue(Speech::STRM_SFX_MOMENT);
    EXPECT_EQ(Outstanding(nis->m_strm), 1) << "a second held request would never be released";
    ASSERT_TRUE(Buffered());
    ASSERT_TRUE(nis->PlayStream(2));
    // A single PlayStream brings the module back to idle, so no second piece is left on hold.
    EXPECT_TRUE(RunUntil([&] { return nis->m_SyncObject.id == Speech::STRM_NONE; }, 400));
}

TEST_F(NISSFX, ARequestThatCannotBeFetchedKeepsNoRecord)
{
    LoadNIS(Pieces());
    SED_NISSFX *nis = Module();
    SPCHType_SampleRequestData req = {};
    req.channel = NISSFX_CHANNEL;
    req.bankNum = 999; // not a bank of this module
    // The manager returns 1 even though the bank is unknown, so the refusal shows only in the
    // missing record and the empty stream.
    EXPECT_EQ(Speech::Manager::SampleRequestCallback(&req), 1);
    EXPECT_EQ(nis->m_SyncObject.qsObject, nullptr);
    EXPECT_EQ(Outstanding(nis->m_strm), 0);

    // With a valid bank number, only the disabled audio can be the reason for refusing this
    // request.
    req.bankNum = nis->m_speechBanks[0].bank;
    IsNISAudioEnabled = 0;
    nis->SampleRequestCallback(&req);
    EXPECT_EQ(nis->m_SyncObject.qsObject, nullptr) << "cut-scene audio off";
    IsNISAudioEnabled = 1;

    // This comes last because the stream cannot take requests any more. The bank is valid and the
    // audio is on again, so the record must be dropped because the stream itself refused.
    nis->m_strm->DestroyStream(); // the stream refuses every request
    nis->SampleRequestCallback(&req);
    EXPECT_EQ(nis->m_SyncObject.qsObject, nullptr) << "nothing is being fetched";
}

TEST_F(NISSFX, WithoutCutSceneAudioThereIsNoModule)
{
    IsNISAudioEnabled = 0;
    Publish(Pieces());
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    EXPECT_EQ(Module(), nullptr);
    // The first start is taken down before the second, so the module found below comes from the
    // split-screen Init.
    Speech::Manager::Destroy();
    IsNISAudioEnabled = 1;
    Speech::Manager::Init(Speech::SPEECH_SPLITSCREEN_MODE);
    EXPECT_NE(Module(), nullptr) << "split screen has the cut-scene module alone";
}
} // namespace
