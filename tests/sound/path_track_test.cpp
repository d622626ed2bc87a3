// Music tracks over the sound library, volumes and fades, and the platform binding.
#include "core/systask.h"
#include "data/file_fixture.h"
#include "path_fixture.h"
#include "snd_fixture.h"
#include "sound/path_fade.h"
#include "sound/path_track.h"
#include "sound/snd_bank.h"
#include "sound/snd_voice.h"
#include "support/bank_writer.h"
#include "support/stream_writer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace
{
using testsupport::SmallMap;

// Each test starts with the sound library running, the music library bound to it, one map loaded
// and stream track 0x11000001 created. mTrack is that track's record; tests that need a bank swap
// its implementation with UseBankTrack.
class PathTrackTest : public sndtest::SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Runs before Start so that a derived fixture's output mode is already set when the sound
        // library starts.
        Outputs();
        Start();
        mPath.Begin();
        PATH_vectortosnd();
        ASSERT_NE(pathgs.sndimp, nullptr);
        ASSERT_EQ(mPath.AddMap(SmallMap()), 0);
        ASSERT_EQ(PATH_createstreamtrack(0x11000001, "song.str", 0), 0);
        mTrack = wlstates[0]->track[0];
    }
    void TearDown() override
    {
        // The tap's context is the fixture itself, so it is taken out before the libraries stop.
        // PathGraphRenderTest calls TearDown in the middle of a test, so a second SetUp has to
        // work after this.
        AXHostSetFrameTap(nullptr, nullptr);
        mPath.End();
        SoundTest::TearDown();
    }
    virtual void Outputs() {}
    // A bank track in the track's place, with one sub-bank slot.
    Path::PathTrackSndBank *UseBankTrack()
    {
        Path::IPathTrack *imp = nullptr;
        EXPECT_EQ(pathgs.sndimp->CreateBankTrack(&imp, 1), 0);
        // The stream implementation is destroyed while the track still points at it, since the
        // next line overwrites that pointer. The track keeps the new implementation; callers use
        // the returned pointer without freeing it.
        PATHI_destroyimp(mTrack->trackimp);
        mTrack->trackimp = imp;
        mTrack->ramtrack = 1;
        return static_cast<Path::PathTrackSndBank *>(imp);
    }
    int AddBank(testsupport::BankWriter &w)
    {
        std::vector<uint8_t> b = w.Bytes();
        // Rounds up to whole 8-byte words with 9 to 16 bytes to spare: 20 bytes give 4 words, or
        // 32 bytes. The word type also gives the bank 8-byte alignment.
        mBanks.emplace_back(b.size() / 8 + 2);
        memcpy(mBanks.back().data(), b.data(), b.size());
        int h = -1;
        EXPECT_GT(SNDbankadd(&h, reinterpret_cast<BANKVER5 *>(mBanks.back().data())), 0);
        return h;
    }

    // PathTest is a test fixture of its own, held here as a plain member. The empty TestBody makes
    // it a concrete class, and the public forwards let the outer fixture start and stop it at the
    // right point.
    struct MusicLib : pathtest::PathTest
    {
        void TestBody() override {}
        void Begin() { StartPath(); }
        void End() { StopPath(); }
        int AddMap(testsupport::MusicMapWriter w) { return Add(w); }
        pathtest::TestClock *Clock() { return mClock; }
    } mPath;
    PATHTRACK *mTrack = nullptr;
    // SNDbankadd gets a pointer into these buffers, so they are kept as long as the fixture, past
    // the end of TearDown.
    std::deque<std::vector<uint64_t>> mBanks;
};

// Makes a bank of one patch with a mono square wave of 64 frames a period, 500 Hz at the default
// rate. The length is frames / rate: 3200 frames at 32000 Hz last 100 ms, 9600 at 8000 Hz last
// 1200 ms.
testsupport::BankWriter Bank(int frames, int rate = 32000)
{
    testsupport::BankWriter w;
    testsupport::SndSample s;
    std::vector<int16_t> wave(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        wave[static_cast<size_t>(i)] = static_cast<int16_t>(i % 64 < 32 ? 12000 : -12000);
    s.channels.push_back(wave);
    s.rate = rate;
    testsupport::SndPatch p;
    p.timbres.push_back(testsupport::SndTimbre().Sample(w.AddSample(s)));
    w.AddPatch(p);
    return w;
}

TEST_F(PathTrackTest, StreamImplementationWithoutSecondsHasNoStream)
{
    // With 0 seconds of buffer the track gets an implementation but no sound stream, so its handle
    // is -1 and it takes no requests. The calls that change sub-banks or the hold answer -8 here.
    Path::IPathTrack *imp = PATH_createstreamimp(0x11000001, 3, 0.0f);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(PATH_gettrackimp(0x11000001), imp);
    EXPECT_EQ(imp->GetHandle(), -1);
    EXPECT_FALSE(imp->ReadyForNewRequest());
    EXPECT_EQ(imp->GetMaxSubBanks(), 0);
    EXPECT_EQ(imp->GetNumSubBanks(), 1 - 1); // the small map's track has no sub-banks
    EXPECT_EQ(imp->AddSubBank(0, nullptr), -8);
    EXPECT_EQ(imp->ModifyHold(1), -8);
    auto *stream = static_cast<Path::PathTrackSndStream *>(imp);
    EXPECT_STREQ(stream->mPath, "song.str");
    EXPECT_STREQ(stream->mName, "1song str  ");
    char *buffer = nullptr;
    // With no stream attached there is nothing to detach, hence -43. A second attach is refused
    // with -188 and leaves handle 5 in place, which the last detach gives back.
    EXPECT_EQ(stream->DetachStreamInstance(buffer), -43);
    EXPECT_EQ(stream->AttachStreamInstance(5, nullptr), 0);
    EXPECT_EQ(stream->AttachStreamInstance(6, nullptr), -188);
    EXPECT_EQ(stream->DetachStreamInstance(buffer), 5);
    EXPECT_EQ(PATH_createstreamimp(0x11000002, 1, 0.0f), nullptr); // no track in slot 1
}

TEST_F(PathTrackTest, StreamTrackWithAFullQueueIsNotReady)
{
    mPath.Clock()->minStreamBuffer = 48 * 1024;
    Path::IPathTrack *imp = PATH_createstreamimp(0x11000001, 3, 1.0f);
    ASSERT_NE(imp, nullptr);
    ASSERT_GE(imp->GetHandle(), 0);
    auto *stream = static_cast<Path::PathTrackSndStream *>(imp);
    EXPECT_NE(stream->mBuffer, nullptr);
    testsupport::StreamFileWriter w;
    w.PcmHeader(1, 32000, 3200);
    w.Data(std::vector<std::vector<int16_t>>(1, std::vector<int16_t>(3200, 500)));
    w.End();
    std::vector<uint8_t> bytes = w.Bytes();
    std::vector<uint64_t> cache(bytes.size() / 8 + 1);
    memcpy(cache.data(), bytes.data(), bytes.size());
    imp->StreamCache(reinterpret_cast<char *>(cache.data()), static_cast<int>(bytes.size()));
    ASSERT_TRUE(PATHI_switchvoice(0x11000001));
    EXPECT_TRUE(imp->ReadyForNewRequest());
    for (int node = 1; node <= 3; ++node)
        ASSERT_GE(imp->Play(node, 0, 1, 0, 100), 0) << node;
    EXPECT_FALSE(imp->ReadyForNewRequest());
    // New requests go in at the front: after nodes 1, 2 and 3 the newest is at index 0 and the
    // oldest at index 2.
    EXPECT_EQ(stream->mRequests[0].node, 3);
    EXPECT_EQ(stream->mRequests[2].node, 1);
    EXPECT_EQ(imp->mStatus.currentnode, 3);
    EXPECT_GT(imp->TimeRemaining(-1), 0);
    EXPECT_EQ(imp->TimeRemaining(3), -8);
    EXPECT_EQ(imp->Stop(), 0);
    PATHI_unlock();
}

TEST_F(PathTrackTest, SettersRefuseOutOfRangeAndUnchangedValues)
{
    Path::IPathTrack *imp = PATH_createstreamimp(0x11000001, 1, 0.0f);
    ASSERT_NE(imp, nullptr);
    auto *opts = static_cast<SNDPLAYOPTS *>(imp->GetPlayOpts());
    // A marker that SetVolume would overwrite if it acted. Asking for 127 while the volume is 127
    // leaves 99 standing; 40 is a real change and reaches both the getter and the play options.
    opts->vol = 99;
    EXPECT_EQ(imp->SetVolume(127), 0);
    EXPECT_EQ(opts->vol, 99); // nothing done: already 127
    EXPECT_EQ(imp->SetVolume(128), 0);
    EXPECT_EQ(imp->GetVolume(), 127);
    imp->SetVolume(40);
    EXPECT_EQ(imp->GetVolume(), 40);
    EXPECT_EQ(opts->vol, 40);
    // The accepted range is 2048 to 8192, half to double the starting value of 4096. Values one
    // step outside change nothing, yet the call still returns 0, so the getter has to be asked.
    for (int m : {2047, 8193})
    {
        EXPECT_EQ(imp->SetStretchMult(m), 0);
        EXPECT_EQ(imp->GetStretchMult(), 4096) << m;
    }
    for (int m : {2048, 8192})
    {
        imp->SetStretchMult(m);
        EXPECT_EQ(imp->GetStretchMult(), m);
    }
    imp->SetPitchMult(16385);
    EXPECT_EQ(imp->GetPitchMult(), 4096);
    imp->SetPitchMult(3000);
    imp->Pause(1);
    EXPECT_EQ(imp->GetPitchMult(), 0);
    imp->Pause(0);
    EXPECT_EQ(imp->GetPitchMult(), 3000);
}

TEST_F(PathTrackTest, StreamStatusScalesWithPitchAndStretch)
{
    Path::IPathTrack *imp = PATH_createstreamimp(0x11000001, 1, 0.0f);
    ASSERT_NE(imp, nullptr);
    imp->mUpdateStatus = 0;
    imp->mStatus.playingnode = 1; // 4 bars of 4 beats
    imp->mStatus.nodeduration = 1600;
    imp->mStatus.timeleftinnode = 900;
    imp->mStatus.timebuffered = 300;
    imp->mStatus.timeremaining = 900;
    PATHSTATUS s;
    ASSERT_TRUE(PATHI_switchvoice(0x11000001));
    EXPECT_EQ(imp->GetPathStatus(&s), 1);
    // 1600 ms over 4 bars is 400 ms a bar, and a quarter of that is 100 ms a beat. The 700 ms
    // played cover seven beats, so beat 8 is on, counting from 1. The 900 ms left leave 100 over
    // whole bars of 400 and 0 over whole beats of 100.
    EXPECT_EQ(s.barduration, 400u);
    EXPECT_EQ(s.beatduration, 100u);
    EXPECT_EQ(s.playingbeat, 8); // 700 ms into the node
    EXPECT_EQ(s.timeleftinbar, 100u);
    EXPECT_EQ(s.timeleftinbeat, 0u);
    static_cast<SNDPLAYOPTS *>(imp->GetPlayOpts())->pitchmult = 2048;
    // At half pitch the times double, 1600 to 3200. The second round would give 6400 if the
    // scaling were written back into mStatus instead of into the caller's copy.
    for (int twice = 0; twice < 2; ++twice)
    {
        imp->GetPathStatus(&s);
        EXPECT_EQ(s.nodeduration, 3200u);
        EXPECT_EQ(s.barduration, 800u);
        EXPECT_EQ(s.timeleftinnode, 1800u);
        EXPECT_EQ(s.timebuffered, 600);
        EXPECT_EQ(s.timeremaining, 1800);
    }
    EXPECT_EQ(imp->mStatus.nodeduration, 1600u);
    imp->Pause(1);
    imp->GetPathStatus(&s);
    // A pause counts as pitch 0, so no finite time is left; the largest signed 32-bit value stands
    // for that.
    EXPECT_EQ(s.nodeduration, 0x7FFFFFFFu);
    EXPECT_EQ(s.timeremaining, 0x7FFFFFFF);
    EXPECT_EQ(s.timeleftinbeat, 0x7FFFFFFFu);
    PATHI_unlock();
}

TEST_F(PathTrackTest, BankTrackPlaysStopsAndReportsThroughTheBank)
{
    Path::PathTrackSndBank *bank = UseBankTrack();
    testsupport::BankWriter w = Bank(3200);
    int h = AddBank(w);
    EXPECT_EQ(bank->Play(1, 0, 1, 0, 100), -1); // no sub-bank yet
    // UseBankTrack asked for one slot. Attaching to it again while it is filled gives -188, and
    // slot 1 is past the end, hence -13.
    EXPECT_EQ(bank->AttachSubBank(0, h), 0);
    EXPECT_EQ(bank->AttachSubBank(0, h), -188);
    EXPECT_EQ(bank->AttachSubBank(1, h), -13);
    EXPECT_EQ(bank->DetachSubBankHeader(0, 8), -8);
    EXPECT_EQ(bank->DetachSubBankHeader(5, 7), -8);
    int r = bank->Play(1, 0x00000000, 1, 0, 100);
    ASSERT_GE(r, 0);
    EXPECT_EQ(bank->GetHandle(), h);
    ASSERT_TRUE(PATHI_switchvoice(0x11000001));
    bank->CheckStatus();
    PATHI_unlock();
    EXPECT_EQ(bank->mStatus.playingnode, 1);
    EXPECT_EQ(bank->mStatus.currentrequest, r);
    EXPECT_EQ(bank->mStatus.timebuffered, 100); // 3200 frames at 32000 Hz
    EXPECT_TRUE(bank->ReadyForNewRequest());
    EXPECT_EQ(bank->TimeRemaining(1), -1);
    EXPECT_GE(bank->Stop(), 0);
    EXPECT_EQ(bank->GetHandle(), -1);
    SNDSYS_entercritical();
    EXPECT_LT(SNDVOICEI_get(r), 0);
    SNDSYS_leavecritical();
    EXPECT_EQ(bank->DetachSubBank(0), h); // attached: stays in the sound library
    EXPECT_EQ(bank->DetachSubBank(0), -8);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDBANKI_valid(h), 0);
    SNDSYS_leavecritical();
}

TEST_F(PathTrackTest, VolumeScaleClampsAndMultiplies)
{
    Path::PathTrackSndBank *bank = UseBankTrack();
    // Scales are percentages held within 0 to 100. At 50 the full volume of 127 becomes 127 * 50 /
    // 100 = 63, with the fraction dropped, and -5 counts as 0.
    EXPECT_EQ(PATH_volume(0x11000001, 120), 0);
    EXPECT_EQ(mTrack->volscale, 100);
    EXPECT_EQ(PATH_volume(0x11000001, 50), 0);
    EXPECT_EQ(bank->GetVolume(), 63);
    EXPECT_EQ(PATH_volume(0x11000001, -5), 0);
    EXPECT_EQ(mTrack->volscale, 0);
    EXPECT_EQ(bank->GetVolume(), 0);
    EXPECT_EQ(PATH_volume(0x11000002, 50), -8);
    // Track -1 sets the scale for the whole library. The track's own scale was 0 just before, yet
    // volume 100 comes out as 100 * 70 / 100 = 70, so the old 0 no longer counts.
    EXPECT_EQ(PATH_volume(-1, 70), 0);
    EXPECT_EQ(pathgs.volscale, 70);
    PATHI_volume(mTrack, 100);
    EXPECT_EQ(bank->GetVolume(), 70);
}

TEST_F(PathTrackTest, FadeCurves)
{
    Path::PathTrackSndBank *bank = UseBankTrack();
    // Each row fades for 1000 ms and looks at the volume after ms. Half way, the line gives 50,
    // equal power still 75 in both directions, and the exponential curve is down to 8. The cosine
    // rows look one millisecond before the end and at the end.
    struct Case
    {
        int from, to, curve, ms, expect;
    } cases[] = {
        {100, 0, PATH_FADE_LINEAR, 500, 50},    {100, 0, PATH_FADE_EQPOWER, 500, 75},
        {0, 100, PATH_FADE_LINEAR, 500, 50},    {0, 100, PATH_FADE_EQPOWER, 500, 75},
        {100, 0, PATH_FADE_EXPONENTIAL, 20, 100}, {100, 0, PATH_FADE_EXPONENTIAL, 500, 8},
        {100, 0, PATH_FADE_COSINE, 999, 100},   {100, 0, PATH_FADE_COSINE, 1000, 0},
        {100, 20, PATH_FADE_LINEAR, 1000, 20},
    };
    for (const Case &c : cases)
    {
        PATHI_volume(mTrack, static_cast<signed char>(c.from));
        // The clock is set by hand and starts at 1000, so that the expected volume depends on the
        // time since the fade began and not on the clock's own value.
        pathgs.milliseconds = 1000;
        PATHI_fade(mTrack, c.to, 1000, c.curve);
        EXPECT_EQ(mTrack->volume, c.to);
        pathgs.milliseconds = 1000 + static_cast<uint32_t>(c.ms);
        PATHI_setfadevolume(mTrack);
        EXPECT_EQ(bank->GetVolume(), c.expect) << c.from << "->" << c.to << " curve " << c.curve << " at " << c.ms;
    }
    EXPECT_EQ(mTrack->volumefade.fadenum, -1); // the last one completed
    // Fade targets outside the range are brought to its nearer end, 10000 to 8192 and 1000 to
    // 2048, where SetStretchMult would ignore such values.
    for (auto [to, end] : {std::pair{10000, 8192}, std::pair{1000, 2048}})
    {
        pathgs.milliseconds = 0;
        PATHI_customstretchfade(mTrack, to, 100, PATH_FADE_LINEAR);
        pathgs.milliseconds = 100;
        PATHI_setstretchfadevolume(mTrack);
        EXPECT_EQ(bank->GetStretchMult(), end);
    }
    pathgs.milliseconds = 0;
    PATHI_custompitchfade(mTrack, 2048, 0, PATH_FADE_LINEAR);
    PATHI_setpitchfadevolume(mTrack);
    EXPECT_EQ(bank->GetPitchMult(), 4096); // no time: done only at a later pass
    pathgs.milliseconds = 1;
    PATHI_setpitchfadevolume(mTrack);
    EXPECT_EQ(bank->GetPitchMult(), 2048);
    for (auto [to, end] : {std::pair{20000, 16384}, std::pair{-5, 0}})
    {
        pathgs.milliseconds = 0;
        PATHI_custompitchfade(mTrack, to, 100, PATH_FADE_LINEAR);
        EXPECT_EQ(mTrack->pitchfade.fadeto, end);
        pathgs.milliseconds = 100;
        PATHI_setpitchfadevolume(mTrack);
        EXPECT_EQ(bank->GetPitchMult(), end);
    }
}

// While a volume fade runs a new scale waits for the fade's next step, which applies it to the
// value the curve gives, also where the curve stands at its start or the fade moves nowhere.
TEST_F(PathTrackTest, AScaleSetDuringAFadeWaitsForItsNextStep)
{
    Path::PathTrackSndBank *bank = UseBankTrack();
    struct Case
    {
        int to, curve, at;
    } cases[] = {
        {0, PATH_FADE_LINEAR, 0},          // a falling fade at its start: the full level
        {100, PATH_FADE_EXPONENTIAL, 10},  // a fade to where it is counts as rising
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "to " << c.to << " curve " << c.curve);
        ASSERT_EQ(PATH_volume(0x11000001, 100), 0);
        PATHI_volume(mTrack, 100);
        pathgs.milliseconds = 1000;
        PATHI_fade(mTrack, c.to, 1000, c.curve);
        // The bank keeps 100 until the fade steps. In both rows the curve still gives 100 at the
        // moment looked at, so the step sets 100 * 50 / 100 = 50.
        ASSERT_EQ(PATH_volume(0x11000001, 50), 0);
        EXPECT_EQ(bank->GetVolume(), 100);
        pathgs.milliseconds = 1000 + static_cast<uint32_t>(c.at);
        PATHI_setfadevolume(mTrack);
        EXPECT_EQ(bank->GetVolume(), 50);
    }
    PATHI_volume(mTrack, 100);
    ASSERT_EQ(PATH_volume(0x11000001, 100), 0);
}

class PathTrackRenderTest : public PathTrackTest
{
  protected:
    void Outputs() override
    {
        Snd::outputmode = Snd::OUTPUTMODE_STEREO;
        mOut.reserve(2 * AX_SAMPLES_PER_FRAME * 256);
    }
    // Static because the tap is a plain function pointer; the fixture comes back through context.
    // A frame holds AX_SAMPLES_PER_FRAME stereo pairs, hence the factor 2.
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *self = static_cast<PathTrackRenderTest *>(context);
        self->mOut.insert(self->mOut.end(), stereo, stereo + 2 * AX_SAMPLES_PER_FRAME);
    }
    std::vector<int16_t> mOut;
};

TEST_F(PathTrackRenderTest, TimerPassFadesTheRenderedLevelAlongTheCurve)
{
    Path::PathTrackSndBank *bank = UseBankTrack();
    // 9600 frames at 8000 Hz last 1200 ms, more than the 20 ms before the fade and the 1100 ms
    // measured together, so the level falls through the fade and not because the sample ends.
    testsupport::BankWriter w = Bank(9600, 8000);
    ASSERT_EQ(bank->AttachSubBank(0, AddBank(w)), 0);
    ASSERT_TRUE(PATHI_switchvoice(0x11000001));
    int r = bank->Play(1, 0, 1, 0, 200);
    // Play is called straight on the implementation, so the track's node and map entry are filled
    // in by hand.
    mTrack->node = 1;
    mTrack->entryinfo = PATHMAP_node(wlstate->pmap, 0);
    PATHI_unlock();
    ASSERT_GE(r, 0);
    AXHostPumpFrames(4);
    // Both clocks start from 0. The timer pass brings pathgs.milliseconds up to the test clock, as
    // the check for 1100 at the end confirms.
    pathgs.milliseconds = mPath.Clock()->ms = 0;
    PATHI_fade(mTrack, 0, 1000, PATH_FADE_LINEAR);
    AXHostSetFrameTap(Tap, this);
    // Each two frames the 100-Hz server runs the timer pass once; the clock moves 10 ms.
    std::vector<double> level;
    std::vector<int> programmed;
    for (int step = 1; step <= 110; ++step)
    {
        mPath.Clock()->ms = static_cast<uint32_t>(10 * step);
        // Emptied so that level gets the root mean square of this step's two frames alone. If no
        // samples came, the divisor 1 avoids a division by zero and the level is 0.
        mOut.clear();
        AXHostPumpFrames(2);
        double sum = 0;
        for (size_t i = 0; i < mOut.size(); ++i)
            sum += double(mOut[i]) * mOut[i];
        level.push_back(std::sqrt(sum / double(mOut.size() ? mOut.size() : 1)));
        SNDSYS_entercritical();
        programmed.push_back(SNDCTRL_getprogvol(r));
        SNDSYS_leavecritical();
    }
    EXPECT_EQ(pathgs.bankservice, PATH_TIMERSERVICE);
    EXPECT_EQ(pathgs.milliseconds, 1100u);
    // The volume follows the line from 127 to 0: 64 at half time, within one step.
    EXPECT_NEAR(programmed[49], 63, 2);
    EXPECT_NEAR(programmed[24], 95, 2);
    EXPECT_EQ(programmed.back(), 0);
    EXPECT_EQ(mTrack->volumefade.fadenum, -1);
    // The rendered level falls with it: loud at first, half-way lower, silent at the end.
    EXPECT_GT(level[2], 1000.0);
    EXPECT_LT(level[60], level[20]);
    EXPECT_LT(level[90], level[60]);
    EXPECT_LT(level.back(), 1.0);
    // Compared with 50 ms earlier, in which time the line falls about 6 volume units, so that
    // small changes between neighbouring measurements do not fail the test.
    for (size_t i = 5; i < level.size(); ++i)
        EXPECT_LE(level[i], level[i - 5] + 1.0) << i;
}

// ---- the graph played end to end ----

// Three 200-ms nodes of one bar over patches 0..2 of a bank: control below 64 keeps node 1,
// above it walks 1 -> 2 -> 3 -> 1; an event starts the walk.
testsupport::MusicMapWriter BranchingMap()
{
    testsupport::MusicMapWriter m;
    m.projectID = 1;
    testsupport::MapNode entry;
    entry.index = 0;
    entry.branches = {{0, 127, 1}};
    m.nodes.push_back(entry);
    // Where control 64 to 127 leads from nodes 1, 2 and 3 in turn. From 0 to 63 all three lead to
    // node 1.
    const int hi[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i)
    {
        testsupport::MapNode n;
        n.index = i + 1;
        n.beats = 4;
        n.bars = 1;
        n.branches = {{0, 63, 1}, {64, 127, hi[i]}};
        m.nodes.push_back(n);
        m.samples.push_back({static_cast<uint32_t>(i), 200});
    }
    testsupport::MapAction start;
    start.track = 0x0F000001;
    start.type = PATHACTION_BRANCHTO;
    start.Act(31, 16, 1).Act(15, 8, -1);
    m.events.push_back({0, 1, 0, {start}});
    m.tracks.push_back({});
    return m;
}

class PathGraphRenderTest : public PathTrackRenderTest
{
  protected:
    struct Run
    {
        std::vector<std::pair<uint32_t, int>> queued; // (ms, node) of each play request
        std::vector<int16_t> out;
    };
    Run Play()
    {
        Run run;
        EXPECT_EQ(mPath.AddMap(BranchingMap()), 1);
        EXPECT_EQ(PATH_createstreamtrack(0x12000001, "graph.mus", 15), 0);
        PATHTRACK *t = PATHI_gettrackptr(0x12000001);
        Path::IPathTrack *imp = nullptr;
        EXPECT_EQ(pathgs.sndimp->CreateBankTrack(&imp, 1), 0);
        t->trackimp = imp;
        t->ramtrack = 1;
        testsupport::BankWriter w;
        // Patch p has a half period of 8, 16 or 24 frames and a peak of 4000, 8000 or 12000, so a
        // wrong node changes the samples. 1600 frames at 8000 Hz last 200 ms, the length of a
        // node.
        for (int p = 0; p < 3; ++p)
        {
            testsupport::SndSample s;
            std::vector<int16_t> wave(1600);
            for (size_t i = 0; i < wave.size(); ++i)
                wave[i] = static_cast<int16_t>((i / (8 + 8 * p)) % 2 ? 4000 * (p + 1) : -4000 * (p + 1));
            s.channels.push_back(wave);
            s.rate = 8000;
            testsupport::SndPatch patch;
            patch.timbres.push_back(testsupport::SndTimbre().Sample(w.AddSample(s)));
            w.AddPatch(patch);
        }
        EXPECT_EQ(static_cast<Path::PathTrackSndBank *>(imp)->AttachSubBank(0, AddBank(w)), 0);
        mPath.Clock()->ms = 0;
        EXPECT_EQ(PATH_event(0x02000000, 0x02000001), 0);
        PATHI_servicetask();
        AXHostSetFrameTap(Tap, this);
        int handle = t->newestrequesthandle, node = t->node;
        run.queued.push_back({0, node});
        for (int step = 1; step <= 200; ++step)
        {
            if (step == 50)
            {
                EXPECT_EQ(PATH_control(0x02000001, 100), 0);
            }
            if (step == 130)
            {
                EXPECT_EQ(PATH_control(0x02000001, 0), 0);
            }
            mPath.Clock()->ms = static_cast<uint32_t>(10 * step);
            AXHostPumpFrames(2);
            // A node that follows itself leaves t->node as it was, so the request handle is
            // watched too; a change in either counts as a new request.
            if (t->newestrequesthandle != handle || t->node != node)
                run.queued.push_back({10u * step, t->node});
            handle = t->newestrequesthandle;
            node = t->node;
        }
        AXHostSetFrameTap(nullptr, nullptr);
        run.out.swap(mOut);
        return run;
    }
};

TEST_F(PathGraphRenderTest, ControlMovesTheTrackAtBarLinesTheSameEachRun)
{
    Run first = Play();
    // Closes the first library by hand so that the second run starts afresh; the framework's own
    // TearDown then closes the second.
    TearDown();
    SetUp();
    Run second = Play();
    EXPECT_EQ(first.queued, second.queued);
    EXPECT_EQ(first.out, second.out);

    // Requests follow the bar lines: one node length apart, queued just before each ends.
    std::vector<int> nodes;
    for (size_t i = 0; i < first.queued.size(); ++i)
    {
        nodes.push_back(first.queued[i].second);
        if (i > 0)
        {
            EXPECT_NEAR(static_cast<int>(first.queued[i].first - first.queued[i - 1].first), 200, 20) << i;
        }
    }
    // Changes take effect at the next bar line: 500 ms -> 570, 1300 ms -> 1330.
    EXPECT_EQ(nodes, (std::vector<int>{1, 1, 1, 2, 3, 1, 2, 1, 1, 1, 1}));
    // Control 0 until 500 ms holds node 1; at 100 the walk goes round 2, 3, 1 until 1300 ms.
    for (size_t i = 0; i < first.queued.size(); ++i)
    {
        const uint32_t at = first.queued[i].first;
        if (at < 500)
        {
            EXPECT_EQ(nodes[i], 1) << at;
        }
        if (i > 0 && at > 700 && at < 1300)
        {
            // The walk as a formula: 1 gives 2, 2 gives 3 and 3 gives 1.
            EXPECT_EQ(nodes[i], nodes[i - 1] % 3 + 1) << at;
        }
        if (at > 1500)
        {
            EXPECT_EQ(nodes[i], 1) << at;
        }
    }
    // Two silent runs would also be equal, so the peak shows that something was played.
    double loud = 0;
    for (int16_t s : first.out)
        loud = std::max(loud, std::abs(double(s)));
    EXPECT_GT(loud, 1000.0);
}

// ---- platform binding ----

TEST(PathBinding, MillisecondsFromTicks)
{
    // Ticks * 1000 / rate, here 200 * 1000 / 100 = 2000. A rate of 0 gives 0 instead of a division
    // by it.
    EXPECT_EQ(PathToTern6::TicksToMilliseconds(200, 100), 2000u);
    EXPECT_EQ(PathToTern6::TicksToMilliseconds(2 * 60, 60), 2000u);
    EXPECT_EQ(PathToTern6::TicksToMilliseconds(5, 0), 0u);
}

class PathBindingFiles : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        // Clears what an earlier test left behind before the counting allocator goes in. TearDown
        // likewise resets first and then counts the live blocks.
        PATH_hostreset();
        PATH_setallocator(&mAlloc, JV::TagValuePair{1, 2, nullptr});
    }
    void TearDown() override
    {
        PATH_hostreset();
        EXPECT_EQ(mAlloc.live, 0);
        FileLayerTest::TearDown();
    }
    pathtest::CountingAllocator mAlloc;
};

TEST_F(PathBindingFiles, PolledTaskAndFileLoads)
{
    PATH_vectortotern6();
    PATH_vectortotern6();
    int tasks = 0;
    for (const SYSTEMTASK &t : systemtasksubs)
        tasks += t.func == PathToTern6::TaskService;
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(PathToIAllocator::memimptags.mTag, 1u);

    mem.files["music.mpf"] = std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
    Path::IPathToTern *b = pathgs.ternimp;
    int op = 0;
    char *all = b->LoadFile("music.mpf", op, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(op, 1);
    EXPECT_EQ(all[7], 8);
    char *part = b->LoadFileSync("music.mpf", 3);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part[2], 3);
    EXPECT_EQ(mem.reads.back(), "music.mpf");
    EXPECT_EQ(b->LoadFile("missing.mpf", op, 0), nullptr);
    // This load names a size of 16, and it is the one that raises op from 1 to 2 although it fails
    // as well.
    EXPECT_EQ(b->LoadFile("missing.mpf", op, 16), nullptr);
    EXPECT_EQ(op, 2); // an empty size of a missing file counts no operation
    EXPECT_EQ(b->FileSize("music.mpf"), 8);
    EXPECT_TRUE(b->FileExists("music.mpf"));
    PATHI_memfree(all);
    PATHI_memfree(part);
    PATH_shutdown();
    tasks = 0;
    for (const SYSTEMTASK &t : systemtasksubs)
        tasks += t.func == PathToTern6::TaskService;
    EXPECT_EQ(tasks, 0);
}
} // namespace
