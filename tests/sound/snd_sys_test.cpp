/*
 * Drives the sound library from its options through start and shut-down to the periodic servers,
 * then checks the heap, random numbers, sine, render modes and byte copy on their own. The fixture
 * tests share the global state in sndgs: options set before Start() shape the tables it builds,
 * and changes made afterwards wait for ReInit(). Server tests fill voice records by hand, run one
 * server pass at a time and read the same records back, so no real clock is involved. Tests that
 * need just an allocator call HeapOnly() instead of Start(). The plain TEST cases run without the
 * fixture and set up for themselves the global state they depend on.
 */
#include "core/exit.h"
#include "core/systask.h"
#include "snd_fixture.h"
#include "sound/plexo.h"
#include "sound/snd_fx.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"
#include "support/eventually.h"
#include "support/fx_writer.h"
#include "support/task_state.h"

#include <atomic>
#include <thread>

#include <cstring>
#include <vector>

namespace snd_sys_test
{
using sndtest::SoundTest;

// ---- options ----

using SndOptions = SoundTest;

TEST_F(SndOptions, FirstReadGivesDefaults)
{
    SNDSYSOPTS o;
    EXPECT_EQ(SNDSYS_getopts(&o), 0);
    EXPECT_EQ(o.set.maxbanks, 16);
    EXPECT_EQ(o.set.sndheapthreshold, 90);
    EXPECT_EQ(o.set.updateperiod, -1.0f);
    EXPECT_EQ(o.set.stealequalpriorityvoices, 1);
    EXPECT_EQ(o.set.compatibility, Snd::COMPATIBILITY_MED);
    EXPECT_EQ(o.cap.outputchannelsmax, 4);

    // The defaults are applied once: a later change survives the next read.
    o.set.maxbanks = 3;
    SNDSYS_setopts(&o);
    SNDSYS_getopts(&o);
    EXPECT_EQ(o.set.maxbanks, 3);
}

// Setters used before the start write straight into the options, so SNDSYS_getopts shows their
// effect at once, without a ReInit.
TEST_F(SndOptions, SettersBeforeStart)
{
    SNDSYSOPTS o;
    // An impossible rate is not an error: the call answers OK and the stored rate is the one the
    // driver has.
    EXPECT_EQ(Snd::System::SetOutputSampleRate(Snd::DEVICE_MAIN, 100000), Snd::RESULT_OK);
    SNDSYS_getopts(&o);
    EXPECT_EQ(o.set.outputrate, 32000); // the driver's one rate

    // The setters run while this table is built, in the order of its rows, because a braced list
    // is evaluated from left to right. The loop below only compares stored results, and the
    // options are read after all the calls.
    struct Case
    {
        const char *what;
        Snd::Result result;
        Snd::Result expected;
    } cases[] = {
        {"rate of the IOP", Snd::System::SetOutputSampleRate(Snd::DEVICE_IOP, 32000), Snd::RESULT_ERR_INVOPT},
        {"voices of the IOP", Snd::System::SetVoices(Snd::DEVICE_IOP, 8), Snd::RESULT_ERR_INVOPT},
        {"voices of 3D hardware", Snd::System::SetVoices(Snd::DEVICE_HARDWARE3D, 8), Snd::RESULT_ERR_INVOPT},
        {"main voices", Snd::System::SetVoices(Snd::DEVICE_MAIN, 12), Snd::RESULT_OK},
        {"DSP voices", Snd::System::SetVoices(Snd::DEVICE_HARDWARE, 20), Snd::RESULT_OK},
        {"threshold", Snd::Memory::SetHeapThreshold(Snd::DEVICE_MAIN, 0.759f), Snd::RESULT_OK},
        {"threshold of hardware", Snd::Memory::SetHeapThreshold(Snd::DEVICE_HARDWARE, 0.5f), Snd::RESULT_ERR_INVOPT},
        {"heap of the IOP", Snd::Memory::SetHeap(Snd::DEVICE_IOP, nullptr, 0), Snd::RESULT_ERR_INVOPT},
        {"banks", Snd::System::SetMaxBanks(5), Snd::RESULT_OK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    SNDSYS_getopts(&o);
    EXPECT_EQ(o.set.voicesmaincpu, 12);
    EXPECT_EQ(o.set.voicesdsp, 20);
    // The fraction becomes a whole percentage by truncation: 0.759 x 100 = 75.9 is stored as 75,
    // not 76.
    EXPECT_EQ(o.set.sndheapthreshold, 75);
    // The refused calls above must leave no trace here; the values read back are those of the
    // accepted rows.
    EXPECT_EQ(o.set.maxbanks, 5);
}

TEST_F(SndOptions, OutputModes)
{
    struct Case
    {
        Snd::OutputMode mode;
        bool supported;
    } cases[] = {
        {Snd::OUTPUTMODE_MONO, true},     {Snd::OUTPUTMODE_STEREO, true},        {Snd::OUTPUTMODE_4POINT0, false},
        {Snd::OUTPUTMODE_5POINT1, false}, {Snd::OUTPUTMODE_CODED5POINT1, false}, {Snd::OUTPUTMODE_MATRIX, false},
        {Snd::OUTPUTMODE_MATRIX2, true},
    };
    for (const Case &c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that returns OK without writing
        // its result fails the next check.
        bool supported = !c.supported;
        EXPECT_EQ(Snd::System::CapOutputMode(c.mode, &supported), Snd::RESULT_OK);
        EXPECT_EQ(supported, c.supported) << c.mode;
    }
    ASSERT_EQ(Snd::System::SetOutputMode(Snd::OUTPUTMODE_MONO), Snd::RESULT_OK);
    // Mono is set first so that the refused mode has something to overwrite: the old mode must
    // still be in force afterwards.
    EXPECT_EQ(Snd::System::SetOutputMode(Snd::OUTPUTMODE_5POINT1), Snd::RESULT_ERR_INVOPT);
    EXPECT_EQ(Snd::outputmode, Snd::OUTPUTMODE_MONO);
}

// The mapping is not one to one. Both -9 and -6 become the memory error, and -99, which has no
// meaning of its own here, falls back to the general error just as -1 does.
TEST_F(SndOptions, ResultCodes)
{
    const std::pair<int, Snd::Result> table[] = {
        {0, Snd::RESULT_OK},
        {-19, Snd::RESULT_ERR_FILEERROR},
        {-18, Snd::RESULT_ERR_ALREADYINUSE},
        {-15, Snd::RESULT_ERR_UNSUPPORTEDOPT},
        {-14, Snd::RESULT_ERR_NOTINIT},
        {-10, Snd::RESULT_ERR_DRIVER},
        {-9, Snd::RESULT_ERR_MEMERROR},
        {-6, Snd::RESULT_ERR_MEMERROR},
        {-8, Snd::RESULT_ERR_INVPARAM},
        {-7, Snd::RESULT_ERR_INVDATAFORMAT},
        {-5, Snd::RESULT_ERR_INVOPT},
        {-1, Snd::RESULT_ERR_GENERAL},
        {-99, Snd::RESULT_ERR_GENERAL},
    };
    for (auto [code, result] : table)
        EXPECT_EQ(SNDSYS_ResultToSnd(code), result) << code;
}

// ---- start and shut-down ----

using SndStart = SoundTest;

// The code -14 stands for "not installed" and is what a restore answers before a start as well as
// after an earlier restore.
TEST_F(SndStart, RestoreWhenNotInstalled)
{
    EXPECT_EQ(SNDSYS_restore(), -14);
}

TEST_F(SndStart, FailingDriverStartIsAnswered)
{
    // Makes the platform layer report a failure, so Init gets as far as the driver with its tables
    // already allocated and has to unwind them.
    SNDPLATFORM_initresult = SNDERR_DRIVER;
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, mHeap, kHeapSize);
    EXPECT_EQ(Snd::System::Init(0), Snd::RESULT_ERR_DRIVER);
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(sndgs.mm->nummallocs, 0) << "the tables are given back";
}

TEST_F(SndStart, HeapTooSmallForTables)
{
    // 1024 bytes cannot hold the records of 56 voices, so Init fails on memory before the library
    // counts as started.
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, mHeap, 1024);
    EXPECT_EQ(Snd::System::Init(0), Snd::RESULT_ERR_MEMERROR);
    EXPECT_FALSE(Snd::System::IsInited());
}

TEST_F(SndStart, InitBuildsTablesAndRestoreUndoes)
{
    Start();
    // 8 software voices and 48 DSP voices by default; the voice table covers both kinds in one
    // array.
    EXPECT_EQ(sndgs.voicestotal, 8 + 48);
    ASSERT_NE(sndgs.chan, nullptr);
    ASSERT_NE(sndgs.banklist, nullptr);
    for (int i = 0; i < sndgs.voicestotal; ++i)
    {
        // The volume records lie directly behind the last voice record, one per voice and in voice
        // order. Voice i therefore points at element i of that second array, and a change to the
        // voice count moves the start of all of them.
        ASSERT_EQ(sndgs.chan[i].pFxVolume, reinterpret_cast<FXVOLUME *>(sndgs.chan + sndgs.voicestotal) + i);
        ASSERT_EQ(sndgs.chan[i].pFxVolume->fxLevel, 1.0f);
    }
    // The default mode sets four output channels up.
    EXPECT_EQ(Snd::gTotalOutputChannels, 4);
    EXPECT_EQ(Snd::gFoldDownTarget, Snd::FOLDDOWNTARGET_QUAD);
    EXPECT_EQ(Snd::System::Init(0), Snd::RESULT_OK) << "a second start does nothing";

    // A successful restore returns the heap's high-water mark as a percentage, while a failing one
    // returns a negative code. The bounds prove that something was allocated and that the heap was
    // not full.
    int highwater = SNDSYS_restore();
    EXPECT_GT(highwater, 0);
    EXPECT_LT(highwater, 100);
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(sndgs.mm->nummallocs, 0);
    EXPECT_EQ(SNDSYS_restore(), -14);
}

// Log shared by the three hooks below. The hooks take no context argument, so they can only report
// through globals, and a test has to reset the count before using them.
int gRestoreOrder[8];
int gRestoreCount;
void NoteSorq()
{
    gRestoreOrder[gRestoreCount++] = 1;
}
int32_t NoteStream()
{
    // The comma operator comes last in precedence: the number is logged first, then 0 is returned
    // as success.
    return gRestoreOrder[gRestoreCount++] = 2, 0;
}
int32_t NoteBanks(int32_t which)
{
    // Logs 3 only when called with -1, the value the restore passes to remove all banks; any other
    // argument logs 99 and breaks the order check.
    return gRestoreOrder[gRestoreCount++] = which == -1 ? 3 : 99, 0;
}

TEST_F(SndStart, RestoreRunsHooksInOrder)
{
    Start();
    gRestoreCount = 0;
    // The hooks are put in after Start(), in a different order from the one expected, so the order
    // seen comes from SNDSYS_restore and not from the order of assignment.
    sndgs.bankremove = NoteBanks;
    sndgs.streamrestore = NoteStream;
    sndgs.sorqrestore = NoteSorq;
    SNDSYS_restore();
    ASSERT_EQ(gRestoreCount, 3);
    EXPECT_EQ(gRestoreOrder[0], 1);
    EXPECT_EQ(gRestoreOrder[1], 2);
    EXPECT_EQ(gRestoreOrder[2], 3);
}

// A setter called on the running library answers OK but only notes the wish. ReInit applies all
// noted changes by stopping and starting again, and refuses to do so while something is still in
// use.
TEST_F(SndStart, ChangesWhileRunningWaitForReInit)
{
    EXPECT_EQ(Snd::System::ReInit(), Snd::RESULT_ERR_INVOPT) << "not installed";
    Start();
    EXPECT_EQ(Snd::System::SetVoices(Snd::DEVICE_MAIN, 16), Snd::RESULT_OK);
    EXPECT_EQ(Snd::System::SetOutputMode(Snd::OUTPUTMODE_STEREO), Snd::RESULT_OK);
    EXPECT_EQ(sndgs.voicestotal, 56) << "nothing changes while running";
    EXPECT_EQ(Snd::outputmode, Snd::OUTPUTMODE_MATRIX2);

    // A live voice refuses the change and leaves everything running.
    sndgs.chan[0].status = 1;
    EXPECT_EQ(Snd::System::ReInit(), Snd::RESULT_ERR_INVOPT);
    EXPECT_TRUE(Snd::System::IsInited());
    // Clears the first obstacle, so that the next refusal can only come from the effect on the
    // bus.
    sndgs.chan[0].status = 0;

    // So does an effect on a bus, until its processor is reset and the bus is empty again.
    Snd::GlobalFxProcessor *fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::DEVICE_MAIN, 0, &fx), Snd::RESULT_OK);
    std::array<testsupport::FxStructure, 6> structures = {};
    // Only the first of the six slots holds an effect; the others stay zeroed, which is why the
    // bus gains one member and not six.
    structures[0] = testsupport::FxAmpStructure(256);
    std::vector<uint8_t> definition = testsupport::FxDefinition(structures);
    ASSERT_EQ(fx->SetCustom(definition.data()), Snd::RESULT_OK);
    ASSERT_EQ(SNDFXI_busmembers(), 1);
    EXPECT_EQ(Snd::System::ReInit(), Snd::RESULT_ERR_INVOPT);
    EXPECT_EQ(sndgs.voicestotal, 56);
    // Reset takes the effect off the bus, Release then gives up the processor object. The member
    // count must be zero before ReInit is tried again.
    EXPECT_EQ(fx->Reset(), Snd::RESULT_OK);
    EXPECT_EQ(SNDFXI_busmembers(), 0);
    EXPECT_EQ(fx->Release(), Snd::RESULT_OK);

    EXPECT_EQ(Snd::System::ReInit(), Snd::RESULT_OK);
    EXPECT_TRUE(Snd::System::IsInited());
    EXPECT_EQ(sndgs.voicestotal, 16 + 48);
    EXPECT_EQ(Snd::outputmode, Snd::OUTPUTMODE_STEREO);
    EXPECT_EQ(Snd::gTotalOutputChannels, 2);
    // The pending mark is cleared once the change is applied, so a later ReInit does not see it as
    // new.
    EXPECT_EQ(Snd::VoicesNext[Snd::DEVICE_MAIN].changed, 0);
}

// Binding twice must register once. The task table and the exit table are searched for their
// handlers, and a second entry would make either one run twice.
TEST_F(SndStart, BindingToTheCoreLibrary)
{
    EXPECT_EQ(Snd::System::VectorToTern6(), Snd::RESULT_OK);
    EXPECT_EQ(Snd::System::VectorToTern6(), Snd::RESULT_OK);
    SNDSYSOPTS o;
    SNDSYS_getopts(&o);
    EXPECT_EQ(o.vec.abortmsg, &Snd::SNDTERN6_abortmsg);
    int tasks = 0, exits = 0;
    for (const SYSTEMTASK &t : systemtasksubs)
        tasks += t.func == &Snd::SNDTERN6_systemtask;
    for (auto &fn : exitfunctions)
        if (fn == &SNDTERN_exithandler)
        {
            ++exits;
            // The slot is emptied again so that the handler does not stay registered after the
            // test; the task is deleted below for the same reason.
            fn = nullptr;
        }
    SYNCTASK_del(&Snd::SNDTERN6_systemtask);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(exits, 1);
}

// After binding, the sound library's critical section and the Plexo lock are one mutex. Holding it
// through one interface must therefore stop another thread that asks through the other.
TEST_F(SndStart, LibraryLockIsTheRegistryMutexOnceBound)
{
    EXPECT_EQ(Snd::System::VectorToPlexoMutex(), Snd::RESULT_OK);
    SNDSYS_entercritical();
    SNDSYS_entercritical(); // taken again by its holder
    EXPECT_EQ(sndgs.incritical, 2);
    // Atomic because the other thread writes it while this one polls it.
    std::atomic<bool> got{false};
    testsupport::TaskProbe probe;
    std::thread other(
        [&]
        {
            // Announces the thread to the probe before it asks for the lock, so that the main
            // thread can tell "blocked" from "not yet running".
            probe.Arrive();
            Plexo::System::Lock();
            got = true;
            Plexo::System::Unlock();
        });
    // Waits for either outcome, the lock taken or the thread blocked, so a missing lock ends the
    // wait quickly too. The check after it tells the two apart.
    EXPECT_TRUE(testsupport::Eventually([&] { return got || probe.Blocked(); })) << "the other thread never locked";
    EXPECT_FALSE(got) << "the registry waits while the sound library holds its lock";
    // One leave for each enter: the mutex is released to the other thread only when the depth
    // falls from 2 to 0.
    SNDSYS_leavecritical();
    SNDSYS_leavecritical();
    other.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(sndgs.incritical, 0);
}

// ---- clients, the 100-Hz server and the timers ----

using SndServer = SoundTest;

// One counter per client function. Clients are plain functions without an argument and are removed
// by address, so seven different functions are needed to tell the list slots apart.
int gCalls[8];
void Client0()
{
    ++gCalls[0];
}
void Client1()
{
    ++gCalls[1];
}
void Client2()
{
    ++gCalls[2];
}
void Client3()
{
    ++gCalls[3];
}
void Client4()
{
    ++gCalls[4];
}
void Client5()
{
    ++gCalls[5];
}
void Client6()
{
    ++gCalls[6];
}

TEST_F(SndServer, ClientListsHoldSix)
{
    // One client more than a list can hold; the seventh must be refused with -9 and leave the
    // count at six.
    void (*clients[7])() = {Client0, Client1, Client2, Client3, Client4, Client5, Client6};
    EXPECT_EQ(SNDSYS_add100hzclient(Client0), -14) << "not installed";
    Start();
    memset(gCalls, 0, sizeof(gCalls));
    for (int i = 0; i < 6; ++i)
    {
        // Each client goes into both lists, the 100-Hz one and the one run by SNDSYS_service. One
        // pass of each therefore gives a count of 2 to a client still listed.
        ASSERT_EQ(SNDSYS_add100hzclient(clients[i]), 0);
        ASSERT_EQ(iSNDserveraddclient(clients[i]), 0);
    }
    EXPECT_EQ(SNDSYS_add100hzclient(Client6), -9);
    EXPECT_EQ(iSNDserveraddclient(Client6), -9);
    EXPECT_EQ(sndgs.numserverclients100hz, 6);

    SNDSYS_remove100hzclient(Client2);
    // Removal from one list does not touch the other, so the client has to be taken out of both
    // before its count can stay at 0.
    iSNDserverremoveclient(Client2);
    EXPECT_EQ(sndgs.serverclient100hz[2], &Client3) << "the others keep their order";
    SNDSYSI_100hzserver();
    SNDSYS_service();
    EXPECT_EQ(gCalls[0], 2);
    EXPECT_EQ(gCalls[2], 0);
    EXPECT_EQ(gCalls[5], 2);
    EXPECT_EQ(gCalls[6], 0);
    EXPECT_EQ(sndgs.audiotick, 1u);
}

class SndVoiceServer : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The library has to be running before a test touches sndgs.chan, because Start()
        // allocates the voice table.
        Start();
    }
    // A playing one-channel sound on voice v.
    CHANPUB &Play(int v)
    {
        CHANPUB &c = sndgs.chan[v];
        c.status = 1;
        // The low bits of the handle carry the voice number, the upper ones an arbitrary serial.
        c.handle = 0x100 | v;
        c.numchan = 1;
        c.voices[0] = static_cast<int16_t>(v);
        c.masterchan = -1;
        c.builtinvol = 127;
        c.programmedVol = 1.0f;
        // Envelope volume is fixed point with 16 fraction bits, so 127 << 16 is full level.
        // Together with the full built-in and programmed volumes, the final volume starts out as
        // 1.0.
        c.envvol = 127 << 16;
        // Long enough that the envelope does not end during a test; tests about envelopes
        // overwrite it with a short one.
        c.envduration = 0x7FFFFFFF;
        c.numenvelopes = 1;
        c.paenvelope = &snddefaultenvelope;
        return c;
    }
};

// A fade adds its step once per server pass and is held at the target when it would pass it. Up:
// 0.5 + 0.3 reaches 0.8. Down: 1.0 - 0.4 = 0.6, then 0.2 would lie beyond 0.5, so 0.5 is stored.
TEST_F(SndVoiceServer, FadeEndsOnTarget)
{
    CHANPUB &up = Play(0);
    up.programmedVol = 0.5f;
    up.fadePer100Hz = 0.3f;
    up.fadeTargetVol = 0.8f;
    CHANPUB &down = Play(1);
    down.fadePer100Hz = -0.4f;
    down.fadeTargetVol = 0.5f;
    SNDSYSI_100hzserver();
    EXPECT_FLOAT_EQ(up.programmedVol, 0.8f);
    SNDSYSI_100hzserver();
    // Exact comparison on purpose: after the last step the target itself is stored, free of the
    // rounding of the additions, and the step is zeroed so the fade does not go on.
    EXPECT_EQ(up.programmedVol, 0.8f);
    EXPECT_EQ(up.fadePer100Hz, 0.0f);
    EXPECT_EQ(down.programmedVol, 0.5f);
    EXPECT_EQ(down.fadePer100Hz, 0.0f);
    EXPECT_FLOAT_EQ(up.finalvol, 0.8f);
    EXPECT_EQ(up.status, 1);
}

TEST_F(SndVoiceServer, FadeBelowZeroStops)
{
    CHANPUB &c = Play(2);
    c.fadePer100Hz = -0.6f;
    // A target below zero makes the fade run through silence: 1.0 falls to 0.4 on the first pass,
    // and the second would give -0.2, which stops the voice instead of leaving it playing at zero.
    c.fadeTargetVol = -0.01f;
    SNDSYSI_100hzserver();
    EXPECT_EQ(c.status, 1);
    SNDSYSI_100hzserver();
    EXPECT_EQ(c.status, 0);
}

TEST_F(SndVoiceServer, EnvelopeSegments)
{
    // Each entry is a duration in ticks and the volume to reach by its end.
    static const ENVELOPE env[] = {{2, 127}, {4, 63}, {-1, 0}};
    CHANPUB &c = Play(3);
    c.paenvelope = env;
    c.numenvelopes = 3;
    c.envvol = 0;
    // One tick is left in segment 0, so the first pass already moves on to segment 1. The slope is
    // measured from the current volume, 0, and not from the 127 that segment 0 names.
    c.envduration = 1;
    SNDSYSI_100hzserver(); // segment 1: 63 << 16 over 4 ticks
    EXPECT_EQ(c.curenvelope, 1);
    EXPECT_EQ(c.envduration, 4);
    EXPECT_EQ(c.envpertick, (63 << 16) / 4);
    // Four steps of (63 << 16) / 4 = 1032192 add up to exactly 63 << 16, so there is no rounding
    // loss to allow for.
    for (int i = 0; i < 4; ++i)
        SNDSYSI_100hzserver();
    EXPECT_EQ(c.envvol >> 16, 63);
    EXPECT_EQ(c.curenvelope, 2);
    EXPECT_EQ(c.envduration, 0x7FFFFFFF) << "a negative duration holds";
    // Integer division makes this 0: the held segment does not drift towards its own volume.
    EXPECT_EQ(c.envpertick, -(63 << 16) / 0x7FFFFFFF);

    // The last segment's end stops the sound.
    CHANPUB &d = Play(4);
    d.envduration = 1;
    // A zero-length segment takes one tick rather than dividing by zero.
    static const ENVELOPE snap[] = {{1, 0}, {0, 127}};
    CHANPUB &e = Play(5);
    e.paenvelope = snap;
    e.numenvelopes = 2;
    e.envvol = 0;
    e.envduration = 1;
    SNDSYSI_100hzserver();
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(e.envduration, 1);
    EXPECT_EQ(e.envpertick, 127 << 16);
    // The pass that completes the last segment still applies its step, so the volume reaches 127
    // << 16 in the same pass that stops the voice.
    SNDSYSI_100hzserver();
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.envvol, 127 << 16);
}

TEST_F(SndVoiceServer, LfosWrapAndRecompute)
{
    static SCALINGTABLE lfo;
    for (int i = 0; i < 128; ++i)
        lfo.xlate[i] = static_cast<int8_t>(i);
    CHANPUB &c = Play(5);
    c.pvollfo = &lfo;
    // Length 3 means entries 0 to 2. Starting at 1, the position goes to 2 and then wraps to 0,
    // and the volume uses the entry after the move: 2/127 on the first pass.
    c.vollfolength = 3;
    c.curvollfoentry = 1;
    c.ppitchlfo = &lfo;
    c.pitchlfolength = 2;
    c.pitchlfodepth = 64;
    // 4096 is a pitch ratio of 1.0, so the final pitch shows the LFO's detune alone: (0 - 64) x 64
    // / 64 = -64 cents.
    c.progpitch = 4096;
    SNDSYSI_100hzserver();
    EXPECT_EQ(c.curvollfoentry, 2);
    EXPECT_EQ(c.curpitchlfoentry, 1);
    EXPECT_FLOAT_EQ(c.finalvol, 2.0f / 127.0f);
    SNDSYSI_100hzserver();
    EXPECT_EQ(c.curvollfoentry, 0);
    EXPECT_EQ(c.curpitchlfoentry, 0);
    // Entry 0 is 64 cents below the centre.
    EXPECT_EQ(c.finalpitch, iSNDdetunetolinear(-64));
}

// The timer service walks its list once per new tick value, and a client may unlink itself from
// inside its own callback without the walk losing the clients around it.
TEST_F(SndVoiceServer, TimerClientUnlinksItself)
{
    struct Counter
    {
        TIMERCLIENT client;
        int calls;
        bool leave;
    };
    static Counter counters[3];
    for (Counter &c : counters)
    {
        c = {};
        // The client record carries a pointer back to its Counter, because a lambda that converts
        // to a plain function pointer cannot capture anything.
        c.client.pclientdata = &c;
        c.client.pclientfn = [](void *data)
        {
            auto *self = static_cast<Counter *>(data);
            ++self->calls;
            if (self->leave)
                SNDSYSI_removetimerclient(&self->client);
        };
        SNDSYSI_addtimerclient(&c.client);
    }
    counters[1].leave = true;
    SNDSYSI_variabletimerservice();
    EXPECT_EQ(counters[0].calls, 0) << "no tick yet";
    Snd::gVariableTimerTick = 1;
    // Two calls with the same tick run the clients once. Ticks 1 and 2 together give two calls,
    // while the middle client leaves during the first and stays at one.
    SNDSYSI_variabletimerservice();
    SNDSYSI_variabletimerservice();
    Snd::gVariableTimerTick = 2;
    SNDSYSI_variabletimerservice();
    EXPECT_EQ(counters[0].calls, 2);
    EXPECT_EQ(counters[1].calls, 1);
    EXPECT_EQ(counters[2].calls, 2);
    // The counters are static and linked into a global list, so the remaining two are taken out
    // before the test ends.
    SNDSYSI_removetimerclient(&counters[0].client);
    SNDSYSI_removetimerclient(&counters[2].client);
    EXPECT_EQ(Snd::gVariableTimerList.phead, nullptr);
}

// ---- heap ----

using SndHeap = SoundTest;

// Blocks grow up from the base in multiples of 16 bytes, while an 8-byte record per block is taken
// from the top downwards. endaddr marks where the records begin and so moves by 8 with each
// allocation and free.
TEST_F(SndHeap, FirstFitWithRecordsAtTheTop)
{
    const int size = 4096;
    HeapOnly(size);
    SNDMEMSTATE *mm = sndgs.mm;
    char *base = mm->pheap;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 16, 0u);
    EXPECT_EQ(mm->endaddr, uint32_t(size - 47));

    char *a = static_cast<char *>(SNDMEMI_allocz(1));
    char *b = static_cast<char *>(SNDMEMI_allocz(40));
    char *c = static_cast<char *>(SNDMEMI_allocz(16));
    EXPECT_EQ(a, base);
    EXPECT_EQ(b, base + 16) << "1 byte takes 16";
    EXPECT_EQ(c, base + 64);
    EXPECT_EQ(mm->endaddr, uint32_t(size - 47 - 3 * 8));
    // The count runs downwards here: three live blocks read as -3, and 0 means that nothing is
    // allocated.
    EXPECT_EQ(mm->nummallocs, -3);

    // Dirties all 48 bytes that the request for 40 was rounded up to, so the zero check below also
    // covers the padding of the new block.
    memset(b, 0xAB, 48);
    SNDMEMI_free(b);
    EXPECT_EQ(mm->endaddr, uint32_t(size - 47 - 2 * 8));
    char *small = static_cast<char *>(SNDMEMI_allocz(20));
    EXPECT_EQ(small, base + 16) << "the lowest fitting gap";
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(small[i], 0) << "a reused block comes back zeroed";
    // 20 bytes took 32 of the 48-byte gap, which leaves exactly 16 at base + 48, in front of the
    // block at base + 64.
    char *next = static_cast<char *>(SNDMEMI_allocz(16));
    EXPECT_EQ(next, base + 48) << "the rest of the freed gap";

    SNDMEMI_free(base + 8); // not a block: nothing
    EXPECT_EQ(mm->nummallocs, -4);
    EXPECT_EQ(SNDMEMI_allocz(size), nullptr);
}

TEST_F(SndHeap, FillsToTheRecordsAndNoFurther)
{
    const int size = 1024;
    HeapOnly(size);
    std::vector<void *> blocks;
    while (void *p = SNDMEMI_allocz(16))
        blocks.push_back(p);
    SNDMEMSTATE *mm = sndgs.mm;
    // The last block ends below the lowest record.
    char *end = static_cast<char *>(blocks.back()) + 16;
    // The first record sits at r and each later one below it, so with n blocks the lowest is r -
    // (n - 1). Blocks and records share one buffer and must not meet.
    EXPECT_LE(end, reinterpret_cast<char *>(mm->r.Get() - (blocks.size() - 1)));
    // lowmark is the least free space seen so far, which makes the high-water mark the used share
    // in percent, rounded down.
    EXPECT_EQ(SNDMEM_gethighwater(), (size - mm->lowmark) * 100 / size);
    for (void *p : blocks)
        SNDMEMI_free(p);
    EXPECT_EQ(mm->nummallocs, 0);
    EXPECT_EQ(SNDMEMI_allocz(16), mm->pheap.Get());
}

// ---- random numbers, sine, render modes, copy ----

TEST(SndRandom, SeedRepeatsItsSequence)
{
    // The base words are this library's own; these sequences hold on every run.
    const uint32_t seed0[] = {0x31235f2cu, 0x46eea5ceu, 0x436254dbu, 0x77582038u};
    const uint32_t seed12345[] = {0x31248082u, 0x46f29a7bu, 0x436ce153u, 0x776fdc46u};
    SNDI_randomseed(0);
    for (uint32_t v : seed0)
        EXPECT_EQ(iSNDrandom(), v);
    SNDI_randomseed(12345);
    for (uint32_t v : seed12345)
        EXPECT_EQ(iSNDrandom(), v);
    SNDI_randomseed(0);
    EXPECT_EQ(iSNDrandom(), seed0[0]);
}

TEST(SndRandom, CountingCarriesThroughWrappedWords)
{
    // The words are set directly instead of through a seed, since only a state of all ones makes
    // each addition overflow.
    for (uint32_t &s : SNDIrandseed)
        s = 0xFFFFFFFFu;
    // Every sum wraps and carries into the next word; the count wraps s5 and stops at s4.
    EXPECT_EQ(iSNDrandom(), 0xFFFFFFFEu);
    EXPECT_EQ(SNDIrandseed[5], 0u);
    EXPECT_EQ(SNDIrandseed[4], 0xFFFFFFFFu);
}

// A full turn is 1024 steps and the table holds the first quarter, both ends included. The other
// quarters are mirrored or negated: 384 reads entry 512 - 384 = 128, and -256 counts as 768.
TEST(SndSine, QuarterTable)
{
    EXPECT_EQ(sndsintbl[0], 0);
    EXPECT_EQ(sndsintbl[256], 65535);
    EXPECT_EQ(sndsintbl[128], 46340); // 65535 / sqrt 2, rounded
    const std::pair<int, int> table[] = {{0, 0},       {256, 65535}, {512, 0},      {768, -65535}, {1024, 0},
                                         {128, 46340}, {384, 46340}, {640, -46340}, {896, -46340}, {-256, -65535}};
    for (auto [angle, value] : table)
        EXPECT_EQ(iSNDsin(angle), value) << angle;
}

// The caller's index walks the list of modes: each call returns the next mode that suits the patch
// and leaves the index behind it, or returns 0 with the index at the end. Bits within 0x60 and the
// remaining bits are matched separately, and a group the patch leaves at zero excludes nothing.
TEST(SndRenderMode, ModesAgainstPatchMask)
{
    // The options are global and this test has no fixture, so they are reset both before and after
    // it.
    SNDSYS_hostreset();
    SNDSYSSET &set = sndgs.sso.set;
    set.numrendermodes = 2;
    set.rendermode[0] = 0x220;
    set.rendermode[1] = 0x24;
    struct Case
    {
        uint16_t patch;
        int first;  // result from index 0
        int index;  // index after it
        int second; // the next result
    } cases[] = {
        {0x000, 0x220, 1, 0x24}, // no bits: every mode
        {0x200, 0x220, 1, 0},    // DSP only
        {0x004, 0x24, 2, 0},     // software only
        {0x020, 0x220, 1, 0x24}, // the shared 0x20 bit
        {0x040, 0, 2, 0},        // a 0x60 bit no mode has
        {0x204, 0x220, 1, 0x24},
    };
    for (const Case &c : cases)
    {
        SNDIPATCHHEADER hdr = {};
        hdr.rendermode = c.patch;
        int index = 0;
        EXPECT_EQ(SNDI_validrendermode(&index, &hdr), c.first) << std::hex << c.patch;
        EXPECT_EQ(index, c.index) << std::hex << c.patch;
        EXPECT_EQ(SNDI_validrendermode(&index, &hdr), c.second) << std::hex << c.patch;
    }
    SNDSYS_hostreset();
}

TEST(SndMemCpy, EveryRelativeAlignment)
{
    // Aligned to 8 so that s and d below are the true offsets from a word boundary.
    alignas(8) unsigned char src[64], dst[72];
    for (int i = 0; i < 64; ++i)
        src[i] = static_cast<unsigned char>(i * 7 + 1);
    for (int s = 0; s < 4; ++s)
        for (int d = 0; d < 4; ++d)
            for (int n : {0, 1, 3, 17, 40})
            {
                memset(dst, 0xEE, sizeof(dst));
                Snd::Util::MemCpy(dst + d, src + s, n);
                ASSERT_EQ(memcmp(dst + d, src + s, n), 0) << s << " " << d << " " << n;
                // The byte just past the copy must keep its filler. With a length of 0 this is the
                // first byte of the destination, so an empty copy may write nothing.
                ASSERT_EQ(dst[d + n], 0xEE);
            }
}
} // namespace snd_sys_test
