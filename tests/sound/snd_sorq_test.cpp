// Sorq module instances and node functions: a module played through the driver and rendered with
// the frame pump, instance limits, subscriptions, the tick order and destruction, and the node
// semantics over hand-built records.
#include "host/ax.h"
#include "snd_sorq_fixture.h"
#include "sound/snd_bank.h"
#include "sound/snd_drv.h"
#include "sound/snd_sys_voice.h"
#include "support/bank_writer.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace snd_sorq_test
{
using sndtest::SorqTest;
using testsupport::AbkCall;
using testsupport::AbkModule;
using testsupport::AbkWire;
using testsupport::AbkWriter;
using testsupport::BeBlock;

// One frame is this many stereo pairs, so the tap receives 2 * kN values per call.
const int kN = AX_SAMPLES_PER_FRAME;

std::vector<uint8_t> LoopBank()
{
    testsupport::BankWriter w;
    testsupport::SndSample s;
    std::vector<int16_t> wave(8000);
    // Values lie between -10000 and 9999: i = 1 gives 733 - 10000 = -9267, and i = 28 gives 20524
    // % 20000 - 10000 = -9476. The first i to give 0 would be 10000, past the end of the wave, so
    // the wave itself holds no silent sample.
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<int16_t>((static_cast<int>(i) * 733) % 20000 - 10000);
    s.channels.push_back(wave);
    // The loop covers the whole wave, so the voice is still sounding when the last tick is
    // rendered.
    s.sustainstart = 0;
    s.sustainend = 7999;
    testsupport::SndPatch p;
    p.timbres.push_back(testsupport::SndTimbre().Sample(w.AddSample(s)));
    w.AddPatch(p);
    return w.Bytes();
}

// A sample group of one bank patch.
std::vector<uint8_t> PatchGroup(int patnum)
{
    BeBlock g;
    g.I32(0, 1).U8(4, 0).U8(5, 50).I32(8, patnum).Size(16);
    return g.Bytes();
}

// A player record with one input of a type at rec; its group is a static item.
void Player(AbkModule &m, uint32_t rec, int group, int inputType, int32_t inputValue)
{
    // The voice handle at +8 and the state at +16 start as nothing playing. The play input at +24
    // is not set here, so the caller has to write it or wire it.
    m.templ.I32(rec + 8, -1).U8(rec + 14, 1).U8(rec + 16, 0xFF);
    m.templ.U8(rec + 28, static_cast<uint32_t>(inputType)).I32(rec + 36, inputValue);
    m.statics.push_back({rec + 4, group});
    m.players.push_back(rec);
}

// Counter -> multiply -> triangle oscillator -> add -> player pitch, started on the first tick.
AbkWriter SirenBank()
{
    AbkWriter w;
    w.sfxbank = LoopBank();
    int group = w.AddStatic(PatchGroup(0));
    AbkModule m = testsupport::AbkMinimalModule("SIREN", sndtest::kSystemCrc, sndtest::kSirenCrc);
    // The list below names its own create and destroy calls, so those of the minimal module are
    // dropped first.
    m.calls.clear();
    BeBlock &t = m.templ;
    t.I32(0, 1);                                                  // create
    // The record at 4 has minimum 0, maximum 1000000, count 0, step 1, trigger 1 and an override
    // of -1 for none. The trigger stays 1, so the count is k on tick k.
    t.I32(4, 0).I32(8, 1000000).I32(12, 0).U8(16, 1).I32(20, 1).I32(24, -1); // counter
    // min(count, 1) is 1 from the first tick on, which keeps the play input set without passing on
    // the growing count.
    t.I32(32, 1);                                                 // min2 b
    t.I32(40, 256);                                               // multiply b
    // At 20 ms a tick, 160 ms makes a cycle of 8 ticks. The amplitude at 56 is not written because
    // the multiply is wired into it.
    t.U8(44, 3).F32(48, 0.0f).I32(52, 160);                       // oscillator: triangle, 160 ms
    t.I32(64, 4096);                                              // add2 b
    // Input type 0 is the pitch. The 4096 is only a start value, replaced on each tick through the
    // wire into 68 + 36 = 104.
    Player(m, 68, group, 0, 4096);
    t.Size(124);
    m.destroyoffset = 108;
    // An entry is the node kind, its record offset and its wires, each an input offset and the
    // index of the source call. Calls run in this order, so a wire has to name an earlier one:
    // {56, 3} puts the product of call 3 into the oscillator's amplitude.
    m.calls = {
        {3, 0, {}},
        {6, 4, {}},
        {33, 28, {{28, 1}}},
        {24, 36, {{36, 1}}},
        {28, 44, {{56, 3}}},
        {36, 60, {{60, 4}}},
        {27, 68, {{92, 2}, {104, 5}}},
        {4, 108, {}},
    };
    w.modules.push_back(m);
    return w;
}

class SorqModule : public SorqTest
{
  protected:
    void TearDown() override
    {
        // The tap holds the address of Render's vector, and the base teardown may still run
        // frames, so it is detached first.
        AXHostSetFrameTap(nullptr, nullptr);
        SorqTest::TearDown();
    }
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *out = static_cast<std::vector<int16_t> *>(context);
        // Appends only while the frame fits the reserved room, so the vector does not reallocate
        // inside the callback; later frames are dropped.
        if (out->size() + 2 * kN <= out->capacity())
            out->insert(out->end(), stereo, stereo + 2 * kN);
    }
    // Plays the siren for ticks module ticks; the rendered output.
    std::vector<int16_t> Render(int ticks, std::vector<int> *pitches)
    {
        std::vector<int16_t> out;
        // Room for 8 frames a tick and two spare ticks: 20 ticks reserve 22 * 8 = 176 frames. This
        // has to come before the tap is set, since Tap stores nothing beyond the reserve.
        out.reserve(2 * kN * 8 * (ticks + 2));
        AXHostSetFrameTap(Tap, &out);
        int h = Add(SirenBank().Bytes());
        EXPECT_GT(h, 0);
        Create();
        MODULEINSTANCE *inst = Newest(h);
        EXPECT_NE(inst, nullptr);
        if (inst == nullptr)
            return out;
        EXPECT_EQ(static_cast<int8_t>(inst->data[68 + 16]), -1) << "nothing plays before the first tick";
        for (int k = 1; k <= ticks; ++k)
        {
            Tick();
            int handle = Field(inst, 68 + 8);
            // The record holds a handle and not a voice index. A negative result means no voice
            // answers to it, and it must not index the arrays below.
            int v = SNDVOICEI_get(handle);
            EXPECT_GE(v, 0) << "tick " << k;
            if (v < 0)
                return out;
            if (k == 1)
            {
                // The create record started as 1 and is cleared when it fires. Offset 12 is the
                // counter's count, 4 + 8, now at its first step.
                EXPECT_EQ(Field(inst, 0), 0) << "the creation trigger fired on this tick";
                EXPECT_EQ(Field(inst, 12), 1);
            }
            pitches->push_back(sndgs.chan[v].finalpitch);
            // Pitch 4096 corresponds to a driver ratio of 4096 * 16 = 65536; the tolerance of 16
            // is one pitch unit.
            EXPECT_NEAR(double(snddrv.voice[v].paxvpb->pb.src.ratio), sndgs.chan[v].finalpitch * 16.0, 16.0);
        }
        AXHostPumpFrames(4);
        return out;
    }
};

TEST_F(SorqModule, CounterOscillatorPlayerThroughTheDriver)
{
    const int kTicks = 20;
    std::vector<int> pitches;
    std::vector<int16_t> first = Render(kTicks, &pitches);
    ASSERT_EQ(pitches.size(), size_t(kTicks));
    // Tick k: amplitude 256 k, the triangle at (k - 1) / 8 of its cycle, plus 4096.
    for (int k = 1; k <= kTicks; ++k)
    {
        // k = 3 gives pc 0.25 and tri 0.5, so 4096 + 0.5 * 768 = 4480. k = 5 is the peak, 4096 +
        // 1280 = 5376, and k = 9 starts a new cycle at 4096.
        double pc = std::fmod((k - 1) / 8.0, 1.0);
        double tri = pc >= 0.5 ? (1 - pc) * 2 : pc * 2;
        EXPECT_EQ(pitches[k - 1], 4096 + std::lround(tri * 256 * k)) << "tick " << k;
    }
    int loud = 0;
    for (int16_t s : first)
        loud += s != 0;
    // The bound is half a stereo frame of non-zero values for each tick, so a short click at the
    // start would not pass.
    EXPECT_GT(loud, kN * kTicks) << "the voice is heard";

    // The same run again, from a fresh library, renders the same samples.
    SorqModule::TearDown();
    // Called by hand so that the framework's own TearDown at the end of the test again meets a
    // started library.
    SorqModule::SetUp();
    std::vector<int> again;
    std::vector<int16_t> second = Render(kTicks, &again);
    EXPECT_EQ(again, pitches);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first);
}

// ---- instances ----

// Every subscription kind, a function-call node reporting the class data's first value (so the
// tick order shows), and a destroy wired from the class destructor.
AbkModule SubscribingModule()
{
    AbkModule m = testsupport::AbkMinimalModule("SIREN", sndtest::kSystemCrc, sndtest::kSirenCrc);
    m.classDestructor = true;
    m.classData = true;
    m.numGlobals = 1;
    m.numFunctions = 1;
    m.maxinstances = 2;
    BeBlock &t = m.templ;
    // 0 destructor (20), 20 global (28), 48 class data with 2 outputs (28), 76 function with 1 parameter (32)
    t.Size(0);
    // The two outputs lie at 48 + 20 and 48 + 24 and end the record at 76, where the next one
    // begins.
    t.U8(48 + 16, 2);
    t.U8(76 + 24, 1);
    // 108 call HORN: handle, clamp 0, 1 parameter, triggered, parameter
    t.U8(108 + 9, 1).I32(108 + 12, 1);
    // 128 destroy
    t.Size(144);
    m.destroyoffset = 128;
    // Each handle goes to the record at the given offset. The last number tells the kind of
    // interface: 0 for a global, 2 for a function, and 1 for the class used further down. HORN
    // appears twice because the receiving record and the calling record each need a handle.
    m.handles.push_back({20, {"SPEED", sndtest::kSystemCrc, sndtest::kSpeedCrc, 0}});
    m.handles.push_back({76, {"HORN", sndtest::kSystemCrc, sndtest::kHornCrc, 2}});
    m.handles.push_back({108, {"HORN", sndtest::kSystemCrc, sndtest::kHornCrc, 2}});
    // The HORN call comes before the destroy, so an instance still reports once on the tick in
    // which it destroys itself. The wire into 140 carries the destructor's output to the destroy
    // trigger.
    m.calls = {
        {0, 0, {}},
        {1, 48, {}},
        {5, 108, {{124, 1}}},
        {4, 128, {{140, 0}}},
    };
    return m;
}

std::vector<int32_t> gHorn;
void HornClient(Plexo::Parameter *p, void *)
{
    gHorn.push_back(p[0].iVal);
}

TEST_F(SorqTest, InstancesSubscribeInOrderTickNewestFirstAndDestroyThemselves)
{
    AbkWriter w;
    w.modules.push_back(SubscribingModule());
    int h = Add(w.Bytes());
    ASSERT_GT(h, 0);
    static Plexo::FunctionClient horn; // game memory: the registry's links are 32-bit
    // A static object would keep its old links if the test ran again in the same process, so it
    // starts over here.
    horn = Plexo::FunctionClient{};
    horn.pClientFunc = HornClient;
    Plexo::FunctionHandle hornHandle;
    const Plexo::InterfaceId hornId = {"HORN", sndtest::kSystemCrc, sndtest::kHornCrc};
    ASSERT_EQ(hornHandle.Set(&hornId), Plexo::RESULT_OK);
    ASSERT_EQ(Plexo::Function::Subscribe(&hornHandle, &horn), Plexo::RESULT_OK);
    gHorn.clear();

    Plexo::Class *a = Create({11, 12});
    Plexo::Class *b = Create({21, 22});
    Plexo::Class *c = Create({31, 32});
    SNDSORQMODULE &m = Bank(h)->modules[0];
    EXPECT_EQ(m.curinstances, 2) << "maxinstances is respected: the third game instance has no sound";
    MODULEINSTANCE *ib = Newest(h);
    ASSERT_NE(ib, nullptr);
    // Each record got its own data: the global's value at once, the creation data after it.
    EXPECT_EQ(Field(ib, 20 + 24), 77);
    EXPECT_EQ(Field(ib, 48 + 20), 21);
    EXPECT_EQ(Field(ib, 48 + 24), 22);
    int refs = 0;
    b->GetRefCount(&refs);
    EXPECT_EQ(refs, 3) << "the destructor and member-data clients hold references";
    c->GetRefCount(&refs);
    EXPECT_EQ(refs, 1);
    // The function client copies the call's parameters and sets the trigger.
    Plexo::Parameter five[1] = {{5}};
    ASSERT_EQ(Plexo::Function::Call(&hornHandle, five), Plexo::RESULT_OK);
    EXPECT_EQ(Field(ib, 76 + 28), 5);
    EXPECT_EQ(ib->data[76 + 25], 1);

    // The call above also reached the game's own client, which logged a 5.
    gHorn.clear();
    Tick();
    EXPECT_EQ(gHorn, (std::vector<int32_t>{21, 11})) << "newest first";
    // Releasing b: its instance destroys itself on the next tick, and the older one still runs.
    Release(b);
    gHorn.clear();
    // The references of the two clients outlast the game's release, so b's 21 can still be read on
    // this tick.
    Tick();
    EXPECT_EQ(gHorn, (std::vector<int32_t>{21, 11}));
    EXPECT_EQ(m.curinstances, 1);
    gHorn.clear();
    Tick();
    EXPECT_EQ(gHorn, (std::vector<int32_t>{11}));
    // Unsubscribed: a call reaches only the game's own client, and b's data is gone with its references.
    int live = mCore.live;
    Plexo::Class *d = Create({41, 42});
    EXPECT_EQ(m.curinstances, 2) << "a freed place takes the next creation";
    Release(d);
    Tick();
    Tick();
    EXPECT_EQ(m.curinstances, 1);
    EXPECT_EQ(mCore.live, live);
    // The fixture's teardown releases game instances and banks but does not know this client, so
    // the test has to remove it.
    EXPECT_EQ(Plexo::Function::UnsubscribeFast(&hornHandle, &horn), Plexo::RESULT_OK);
    (void)a;
}

TEST_F(SorqTest, FailedAllocationLeavesTheGameInstanceWithoutSound)
{
    AbkWriter w;
    w.modules.push_back(SubscribingModule());
    int h = Add(w.Bytes());
    ASSERT_GT(h, 0);
    std::vector<void *> hog;
    // Takes sound memory until no 64-byte block is left, which leaves no room for an instance
    // whose data alone is 144 bytes.
    while (void *p = SNDMEMI_allocz(64))
        hog.push_back(p);
    Plexo::Class *c = Create({1, 2});
    // The game instance comes from the registry's own allocator and not from sound memory, so it
    // is made all the same.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Bank(h)->modules[0].curinstances, 0);
    int refs = 0;
    c->GetRefCount(&refs);
    // Only the game's own reference is left: a failed instance may not leave a client behind that
    // holds one.
    EXPECT_EQ(refs, 1);
    for (void *p : hog)
        SNDMEMI_free(p);
    // The failure did not unsubscribe the module, so the next creation works once the memory is
    // back.
    Create({3, 4});
    EXPECT_EQ(Bank(h)->modules[0].curinstances, 1);
}

TEST_F(SorqTest, ClassControllerCreatesItsOwnInstanceAndDestructionReleasesIt)
{
    AbkWriter w;
    AbkModule m = SirenModule();
    // 0 create, 4 destroy, 20 controller: handle, pClass, clamp 1, 1 parameter, {0, 10}, ctor, dtor, parameter
    m.templ.U8(20 + 12, 1).U8(20 + 13, 1).I32(20 + 16, 0).I32(20 + 20, 10).I32(20 + 32, 50).Size(56);
    m.controllers.push_back(20);
    m.handles.push_back({20, {"ENGINE", sndtest::kSystemCrc, sndtest::kEngineCrc, 1}});
    // The create node's output is wired to 20 + 24 = 44, the controller's constructor input, so
    // the ENGINE instance is made on the first tick.
    m.calls = {{3, 0, {}}, {38, 20, {{20 + 24, 0}}}, {4, 4, {}}};
    w.modules.push_back(m);
    int h = Add(w.Bytes());
    ASSERT_GT(h, 0);
    // Taken once the bank is registered, so the differences below count class instances only.
    int before = mCore.live;
    Create();
    MODULEINSTANCE *inst = Newest(h);
    ASSERT_NE(inst, nullptr);
    Tick();
    ASSERT_NE(inst->controllers[0], nullptr);
    // The record asked for 50 with a range of 0 to 10, and the clamped value is written back to
    // the record.
    EXPECT_EQ(Field(inst, 20 + 32), 10) << "its parameter was clamped into range";
    int refs = 0;
    inst->controllers[0]->GetRefCount(&refs);
    EXPECT_EQ(refs, 1);
    EXPECT_EQ(mCore.live, before + 2) << "the game's instance and the controller's";
    ASSERT_EQ(SNDSORQ_removemodulebank(h), 0);
    EXPECT_EQ(mCore.live, before + 1) << "destruction released the controller's instance";
}

// ---- node semantics ----

struct NodeStep
{
    // Pairs of record offset and value, written before the call. An input not named keeps what the
    // step before left in the record.
    std::vector<std::pair<uint32_t, int32_t>> inputs;
    int32_t out;
};
// build lays the record out once and all steps run on it, so state such as a count or a phase
// carries over from call to call.
struct NodeCase
{
    const char *name;
    int kind;
    std::function<void(BeBlock &)> build;
    std::vector<NodeStep> steps;
};

// Calls a node function straight from the table by its kind, with no bank or module around it.
// base is the same block as data, so table offsets resolve inside the test's own block. The node's
// state stays in b, which makes repeated calls act as successive ticks of period milliseconds.
int32_t RunNode(int kind, BeBlock &b, float period = 20.0f)
{
    SNDSORQCTX c{};
    c.data = b.Bytes().data();
    c.size = static_cast<uint32_t>(b.size());
    c.base = c.data;
    c.basesize = c.size;
    c.period = period;
    return sndsorqfuncs[kind](&c, 0);
}

TEST(SorqNodes, SemanticsOverHandBuiltRecords)
{
    // With 20 ms a call, a delay of 40 ms is two calls, so the 10 comes out on the third. The 80
    // ms oscillators take four calls a cycle. The ramp moves 1000 * 20 / 90 = 222.2 a call, giving
    // 222, 444, 667 and 889, and then stops at 1000 instead of reaching 1111.
    const NodeCase cases[] = {
        {"counter wraps to min and override is output without counting", 6,
         [](BeBlock &b) { b.I32(0, 0).I32(4, 2).I32(8, 1).U8(12, 1).I32(16, 1).I32(20, -1); },
         {{{}, 2}, {{}, 0}, {{{20, 1}}, 1}, {{{20, 9}}, 1}, {{{16, 0}}, 1}}},
        {"counter counting down wraps to max", 6,
         [](BeBlock &b) { b.I32(0, 3).I32(4, 5).I32(8, 3).U8(12, 0xFF).I32(16, 1).I32(20, -1); },
         {{{}, 5}, {{}, 4}}},
        {"random with range 0 gives 0", 7, [](BeBlock &b) { b.I32(4, 0).I32(8, 9).I32(12, 1); }, {{{}, 0}}},
        {"envelope: start, segments, hold, release and end", 14,
         [](BeBlock &b)
         {
             // The first word holds the offset of the control input, 48. Pairs of duration and
             // target follow from 24: 100 ms to 1000 is 200 a call. Control 2 holds that value.
             // Control 3 goes to the last pair, 40 ms to 0, which is 500 a call, without entering
             // the middle one.
             b.U16(0, 48).U8(16, 3).Put(18, 2, 2).F32(20, 0.0f);
             b.F32(24, 100).F32(28, 1000).F32(32, 100).F32(36, 500).F32(40, 40).F32(44, 0);
             b.I32(48, 1);
         },
         {{{}, 0},
          {{}, 200},
          {{}, 400},
          {{}, 600},
          {{}, 800},
          {{}, 1000},
          {{{48, 2}}, 1000},
          {{}, 1000},
          {{{48, 3}}, 1000},
          {{}, 500},
          {{}, 0},
          {{}, 0}}},
        {"envelope: control 0 drops to 0", 14,
         [](BeBlock &b) { b.U16(0, 40).U8(16, 1).F32(24, 100).F32(28, 1000).I32(40, 1); },
         {{{}, 0}, {{}, 200}, {{{40, 0}}, 0}}},
        {"delay line gives the value written the delay earlier", 16,
         [](BeBlock &b) { b.U16(0, 28).U16(2, 4).I32(8, -1).I32(32, 40); },
         {{{{28, 10}}, 0}, {{{28, 20}}, 0}, {{{28, 30}}, 10}, {{{28, 40}}, 20}, {{{28, 50}}, 30}}},
        {"delay line without slots gives 0", 16, [](BeBlock &b) { b.U16(0, 12).I32(12, 5).I32(16, 20); }, {{{}, 0}}},
        {"mux picks input control - 1, else 0", 17,
         [](BeBlock &b) { b.U8(0, 3).I32(4, 2).I32(8, 10).I32(12, 20).I32(16, 30); },
         {{{}, 20}, {{{4, 3}}, 30}, {{{4, 4}}, 0}, {{{4, 0}}, 0}}},
        {"demux moves the value and clears the previous output", 18,
         [](BeBlock &b) { b.U8(0, 2).I32(4, 1).I32(8, 7).Size(20); },
         {{{}, 7}, {{{4, 2}, {8, 9}}, 0}, {{{4, 1}, {8, 3}}, 3}}},
        {"table lookup clamps to the range and past the entries", 15,
         [](BeBlock &b)
         {
             // The table at 16 has three two-byte entries, an input range of 0 to 10 and a factor
             // of 1. Input 10 is in range but past the entries, so it gives the last, 300; input
             // -5 is clamped to 0 and gives 100.
             b.I32(0, 16).I32(4, -999).U8(16, 2).U16(18, 3).I32(20, 0).I32(24, 10).F32(28, 1.0f);
             b.U16(32, 100).U16(34, 200).U16(36, 300);
             b.I32(12, 1);
         },
         {{{}, 200}, {{{12, 2}}, 300}, {{{12, 10}}, 300}, {{{12, -5}}, 100}}},
        {"table interpolates and holds at its last entry", 15,
         [](BeBlock &b)
         {
             // With a factor of 0.5, input 3 falls at 1.5, halfway between 200 and 300. Input 10
             // falls at 5, past the last entry, and has nothing to blend with.
             b.I32(0, 16).I32(4, -999).U8(16, 2).U16(18, 3).I32(20, 0).I32(24, 10).F32(28, 0.5f);
             b.U16(32, 100).U16(34, 200).U16(36, 300);
             b.I32(12, 3);
         },
         {{{}, 250}, {{{12, 10}}, 300}}},
        {"saw oscillator", 28, [](BeBlock &b) { b.U8(0, 2).I32(8, 80).I32(12, 1000); },
         {{{}, 0}, {{}, 250}, {{}, 500}, {{}, 750}, {{}, 0}}},
        {"square oscillator", 28, [](BeBlock &b) { b.U8(0, 1).I32(8, 80).I32(12, 1000); },
         {{{}, 0}, {{}, 0}, {{}, 1000}, {{}, 1000}, {{}, 0}}},
        {"triangle oscillator", 28, [](BeBlock &b) { b.U8(0, 3).I32(8, 80).I32(12, 1000); },
         {{{}, 0}, {{}, 500}, {{}, 1000}, {{}, 500}, {{}, 0}}},
        {"sine oscillator", 28, [](BeBlock &b) { b.U8(0, 0).I32(8, 80).I32(12, 1000); },
         {{{}, 0}, {{}, 1000}, {{}, 0}, {{}, -1000}, {{}, 0}}},
        {"oscillator without a period gives 0", 28, [](BeBlock &b) { b.U8(0, 2).I32(12, 1000).F32(4, 0.5f); },
         {{{}, 0}}},
        {"ramp reaches its target without passing it", 29,
         [](BeBlock &b) { b.F32(0, 0).I32(16, 90).I32(20, 4096).I32(24, 1000); },
         {{{}, 222}, {{}, 444}, {{}, 667}, {{}, 889}, {{}, 1000}, {{}, 1000}}},
        {"ramp without duration jumps", 29, [](BeBlock &b) { b.F32(0, 5).I32(20, 4096).I32(24, -30); },
         {{{}, -30}}},
        {"divide", 25, [](BeBlock &b) { b.I32(0, 7).I32(4, -2); }, {{{}, -3}, {{{4, 0}}, 0}}},
        {"modulo", 26, [](BeBlock &b) { b.I32(0, -7).I32(4, 3); }, {{{}, -1}, {{{4, 0}}, 0}}},
        {"scale rounds halves away from zero", 21,
         [](BeBlock &b) { b.U8(0, 2).F32(4, 0.25f).I32(8, 3).I32(12, -2); }, {{{}, -2}}},
        {"addmax and subtractmin", 30, [](BeBlock &b) { b.U8(0, 3).I32(4, 10).I32(8, 4).I32(12, 5).I32(16, 6); },
         {{{}, 10}, {{{16, 0}}, 9}}},
        {"subtractmin", 31, [](BeBlock &b) { b.I32(0, -3).I32(4, 1).I32(8, 9); }, {{{}, -3}, {{{8, 2}}, -1}}},
        {"range trigger trips once and resets outside", 10,
         [](BeBlock &b) { b.I32(0, 10).I32(4, 20).I32(8, 0).I32(12, 5).I32(20, 15); },
         {{{}, 1}, {{}, 0}, {{{20, 30}}, 0}, {{{20, 15}}, 0}, {{{20, 3}}, 0}, {{{20, 12}}, 1}}},
        {"delay trigger fires once the delay has passed", 11,
         [](BeBlock &b) { b.F32(0, -1).I32(8, 1).I32(12, 40); },
         {{{}, 0}, {{{8, 0}}, 0}, {{}, 1}, {{}, 0}}},
    };
    for (const NodeCase &c : cases)
    {
        BeBlock b;
        c.build(b);
        // Some builders write only the first few fields, so the block is widened to give the node
        // its whole record; a longer record keeps its size.
        b.Size(std::max<size_t>(b.size(), 64));
        int i = 0;
        for (const NodeStep &s : c.steps)
        {
            for (auto [at, v] : s.inputs)
                b.I32(at, v);
            EXPECT_EQ(RunNode(c.kind, b), s.out) << c.name << ", call " << i;
            ++i;
        }
    }
}

// Weights of 20, 30 and 50 percent give min + 0, 1 and 2 that often; without its trigger the node
// holds its output.
TEST(SorqNodes, WeightedRandomDrawsEachEntryByItsWeight)
{
    BeBlock b;
    // table offset 32, min 10, range 3, output -1, trigger 1; the table: one-byte weights 20, 30, 50
    b.I32(0, 32).I32(4, 10).I32(8, 3).I32(12, -1).I32(16, 1);
    b.U8(32, 1).U16(34, 3).U8(48, 20).U8(49, 30).U8(50, 50).Size(64);
    // A fixed seed gives the same draws on each run, so the counts below do not vary by chance.
    SNDI_randomseed(4321);
    std::map<int32_t, int> counts;
    for (int i = 0; i < 2000; ++i)
        ++counts[RunNode(9, b)];
    EXPECT_EQ(counts.size(), 3u);
    // 20 percent of 2000 draws is 400, with a standard deviation of about 18, so a margin of 80 is
    // more than four of them. The other two margins are as wide in proportion.
    EXPECT_NEAR(counts[10], 400, 80);
    EXPECT_NEAR(counts[11], 600, 90);
    EXPECT_NEAR(counts[12], 1000, 100);
    // The output is kept in the record, so clearing the trigger has to repeat this last draw and
    // not fall back to the minimum.
    const int32_t held = RunNode(9, b);
    b.I32(16, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RunNode(9, b), held);

    // A weight of 0 is never drawn, not even by the lowest roll.
    b.I32(16, 1).U8(48, 0).U8(49, 50).U8(50, 50);
    counts.clear();
    for (int i = 0; i < 2000; ++i)
        ++counts[RunNode(9, b)];
    // With weights 0, 50 and 50 the lowest roll has to pass over the first entry and give 11. The
    // sum shows that each draw still landed on one of the other two.
    EXPECT_EQ(counts.count(10), 0u);
    EXPECT_EQ(counts[11] + counts[12], 2000);
}

TEST(SorqNodes, ShuffleOverFourNeverRepeatsAcrossThePassBoundary)
{
    BeBlock b;
    // trigger input at 24; one-byte entries 0..3; values 10..13
    b.U16(0, 24).U8(2, 1).U8(3, 0).I32(4, 10).U16(8, 0).U16(10, 4).U8(16, 0).U8(17, 1).U8(18, 2).U8(19, 3);
    b.I32(24, 1).Size(32);
    SNDI_randomseed(12345);
    std::vector<int32_t> draws;
    for (int i = 0; i < 40; ++i)
        draws.push_back(RunNode(8, b));
    // The 40 draws make ten passes of four. Each pass has to give every value once, base 10 plus
    // an entry of 0 to 3, whatever the order.
    for (size_t pass = 0; pass < 10; ++pass)
    {
        std::set<int32_t> seen(draws.begin() + 4 * pass, draws.begin() + 4 * pass + 4);
        EXPECT_EQ(seen, (std::set<int32_t>{10, 11, 12, 13})) << "pass " << pass;
        if (pass > 0)
        {
            // A new pass may not open with the value that closed the last one, which the sets
            // above would not show.
            EXPECT_NE(draws[4 * pass], draws[4 * pass - 1]) << "pass " << pass;
        }
    }
    // An empty pool (n = 0) draws the slot in place instead of dividing by zero.
    BeBlock e;
    e.U16(0, 24).U8(2, 1).U8(3, 1).I32(4, 10).U16(8, 0).U16(10, 1).U8(16, 5).I32(24, 1).Size(32);
    // The only entry is 5, so the result is 10 + 5 = 15.
    EXPECT_EQ(RunNode(8, e), 15);
}
} // namespace snd_sorq_test
