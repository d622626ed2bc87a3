// Module banks: refusals with nothing registered, banks without sample banks, in-place
// allocation, handles, removal and the tick, unresolved interfaces, and the asynchronous loads from
// memory and from a file.
#include "snd_sorq_fixture.h"
#include "sound/snd_bank.h"
#include "sound/snd_sys_voice.h"
#include "support/bank_writer.h"

#include <functional>
#include <string>

namespace
{
using sndtest::SorqTest;
using testsupport::AbkModule;
using testsupport::AbkWriter;
using testsupport::BeBlock;

// One patch whose single timbre plays 2000 samples of the constant 1000. AddSample's result ties
// the timbre to its sample, so the sample goes in first.
std::vector<uint8_t> SampleBank()
{
    testsupport::BankWriter w;
    testsupport::SndSample s;
    s.channels.push_back(std::vector<int16_t>(2000, 1000));
    testsupport::SndPatch p;
    p.timbres.push_back(testsupport::SndTimbre().Sample(w.AddSample(s)));
    w.AddPatch(p);
    return w.Bytes();
}

// A siren whose player (at 20) is told to play from the first tick.
AbkWriter PlayerBank(bool withSamples)
{
    AbkWriter w;
    if (withSamples)
        w.sfxbank = SampleBank();
    // The player's sample group names patch 0. It is written even without samples, so such a bank
    // still has a player that asks for a patch and finds no sample bank.
    BeBlock g;
    g.I32(0, 1).I32(8, 0).Size(16);
    int group = w.AddStatic(g.Bytes());
    AbkModule m = testsupport::AbkMinimalModule("SIREN", sndtest::kSystemCrc, sndtest::kSirenCrc);
    // Offsets are the player's record at 20 plus the field: +8 (the voice handle) at -1 and +16 at
    // 0xFF both mean nothing plays, +24 is the play input held at 1, and +28 and +36 are the type
    // and value of its one input.
    m.templ.I32(20 + 8, -1).U8(20 + 14, 1).U8(20 + 16, 0xFF).I32(20 + 24, 1).U8(20 + 28, 2).I32(20 + 36, 32767);
    // The player's record is 40 bytes, so 20 + 40 = 60 ends the block exactly. A refusal case
    // relies on this: a record moved to 58 starts inside the block and runs out of it.
    m.templ.Size(60);
    m.statics.push_back({24, group});
    m.players.push_back(20);
    // Goes in behind the first call, so calls[1] is the player, the index the refusal cases
    // damage.
    m.calls.insert(m.calls.begin() + 1, {27, 20, {}});
    w.modules.push_back(m);
    return w;
}

bool AnySampleBank()
{
    // SNDBANKI_valid gives 0 for a handle that names a loaded bank, so 0 is the hit here.
    for (int h = 0; h < sndgs.sso.set.maxbanks; ++h)
        if (SNDBANKI_valid(h) == 0)
            return true;
    return false;
}

bool TickLinked()
{
    // Other clients can be on this list too, so only finding this exact node counts, not a list
    // that is merely non-empty.
    for (CListDNode *n = Snd::gVariableTimerList.phead; n; n = n->pnext)
        if (n == &sndsorq.variabletimerclient.ln)
            return true;
    return false;
}

// One way to spoil a good bank. damage edits the writer before the bytes are made, damageBytes
// patches the finished bytes, and the one not used is null. reason is a piece of the error text,
// which shows that the intended check refused the bank and not another one.
struct Refusal
{
    const char *name;
    std::function<void(AbkWriter &)> damage;
    std::function<void(std::vector<uint8_t> &)> damageBytes;
    const char *reason;
};

TEST_F(SorqTest, BadBanksAreRefusedWithNothingRegistered)
{
    auto put32 = [](std::vector<uint8_t> &b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // The byte patches aim at big-endian words: offset 20 holds the size the bank claims, and
    // offset 48 the place of the fixup area, whose first word is the count of code fixups.
    const Refusal cases[] = {
        {"node kind 40", [](AbkWriter &w) { w.modules[0].calls[0].kind = 40; }, nullptr, "node kind 40"},
        {"record past the instance block", [](AbkWriter &w) { w.modules[0].calls[1].record = 200; }, nullptr,
         "past the"},
        {"record that runs past the block", [](AbkWriter &w) { w.modules[0].calls[1].record = 58; }, nullptr,
         "past the"},
        {"forward wiring", [](AbkWriter &w) { w.modules[0].calls[0].wires.push_back({0, 1}); }, nullptr,
         "not an earlier one"},
        {"wire outside its record", [](AbkWriter &w) { w.modules[0].calls[0].wires.push_back({8, 0, true}); }, nullptr,
         "outside its record"},
        {"call without a code fixup", [](AbkWriter &w) { w.modules[0].calls[0].fixup = false; }, nullptr,
         "no code fixup"},
        {"code fixup outside the resident part", [](AbkWriter &w) { w.extraCodeFixups.push_back(0x100000); }, nullptr,
         "names no node call"},
        {"static-data fixup outside the resident part", [](AbkWriter &w) { w.extraStaticFixups.push_back(0x100000); },
         nullptr, "static-data fixup"},
        {"handleOffset outside the resident part",
         [](AbkWriter &w) { w.extraInterfaceFixups.push_back({0x100000, 0}); }, nullptr, "handleOffset"},
        {"IDOffset outside the fixup area", [](AbkWriter &w) { w.extraInterfaceFixups.push_back({100, 0x100000}); },
         nullptr, "IDOffset"},
        {"fixup area past the bank", nullptr, [&](std::vector<uint8_t> &b) { put32(b, 48, 0x7FFFFFF0); },
         "fixup area"},
        {"fixup count past the fixup area", nullptr,
         [&](std::vector<uint8_t> &b)
         {
             uint32_t fix = Snd::BeRead32(b.data() + 48);
             put32(b, fix, 0x40000000);
         },
         "code fixups pass"},
        {"player record past the block", [](AbkWriter &w) { w.modules[0].players[0] = 40; }, nullptr, "past the"},
        {"bank shorter than it claims", nullptr, [&](std::vector<uint8_t> &b) { put32(b, 20, uint32_t(b.size()) + 64); },
         "more bytes"},
    };
    for (const Refusal &c : cases)
    {
        // A new bank for each case keeps one case's damage out of the next. It carries samples, so
        // that a sample bank left behind would show below.
        AbkWriter w = PlayerBank(true);
        if (c.damage)
            c.damage(w);
        std::vector<uint8_t> b = w.Bytes();
        if (c.damageBytes)
            c.damageBytes(b);
        ModuleBank *bank = Keep(b);
        // The sized form is told the real byte count, which lets it catch a bank that claims 64
        // bytes more than it has.
        EXPECT_EQ(SNDSORQI_addmodulebanksized(bank, b.size(), nullptr, 0, Elsewhere), SNDERR_INVDATAFORMAT) << c.name;
        EXPECT_NE(std::string(SNDSORQ_lasterror().text).find(c.reason), std::string::npos)
            << c.name << ": " << SNDSORQ_lasterror().text;
        EXPECT_EQ(sndsorq.modulebank.phead, nullptr) << c.name;
        EXPECT_FALSE(AnySampleBank()) << c.name;
        EXPECT_FALSE(TickLinked()) << c.name;
        // The game instance is a probe: a constructor left subscribed would put a module instance
        // on the timer client list.
        Create();
        EXPECT_EQ(sndsorq.timerclient.phead, nullptr) << c.name << ": no constructor was subscribed";
    }
    // The asynchronous form refuses the same way before it starts.
    AbkWriter w = PlayerBank(true);
    w.modules[0].calls[0].kind = 40;
    // No frame is stepped here: the error has to come from the call itself, with the loading flag
    // already clear.
    EXPECT_EQ(SNDSORQ_asyncloadmodulebankmem(Keep(w.Bytes()), nullptr, 0, Heap), SNDERR_INVDATAFORMAT);
    EXPECT_FALSE(sndsorq.asyncloading);
    EXPECT_FALSE(AnySampleBank());
}

TEST_F(SorqTest, BankWithoutSampleBanksLoadsAndItsPlayersFindNone)
{
    int h = Add(PlayerBank(false).Bytes());
    ASSERT_GT(h, 0);
    EXPECT_EQ(Bank(h)->sfxbhandle, -1);
    EXPECT_EQ(Bank(h)->midibhandle, -1);
    EXPECT_EQ(static_cast<int32_t>(Snd::BeRead32(Bank(h)->base + 64)), -1);
    Create();
    MODULEINSTANCE *inst = Newest(h);
    ASSERT_NE(inst, nullptr);
    // The play input is 1 on this tick, so the player does try to start and has to leave its
    // handle and state at -1.
    Tick();
    EXPECT_EQ(static_cast<int8_t>(inst->data[20 + 16]), -1) << "nothing plays";
    EXPECT_EQ(Field(inst, 20 + 8), -1);
    EXPECT_EQ(Field(inst, 20), h) << "the player knows its bank";
    for (int v = 0; v < sndgs.voicestotal; ++v)
        EXPECT_EQ(sndgs.chan[v].status, 0) << v;
}

TEST_F(SorqTest, AllocationReturningTheBankLeavesItInPlace)
{
    AbkWriter w = PlayerBank(true);
    std::vector<uint8_t> b = w.Bytes();
    ModuleBank *bank = Keep(b);
    // InPlace hands back the bank it is given, so what registration writes lands in the kept copy,
    // such as the handle at offset 60.
    int h = SNDSORQ_addmodulebank(bank, "mem:siren.str", 64, InPlace);
    ASSERT_GT(h, 0);
    SNDSORQBANK *sb = Bank(h);
    EXPECT_EQ(sb->base, bank->bytes);
    EXPECT_EQ(Snd::BeRead32(bank->bytes + 60), uint32_t(h));
    ASSERT_GE(sb->sfxbhandle, 0);
    EXPECT_EQ(SNDBANKI_valid(sb->sfxbhandle), 0);
    EXPECT_STREQ(sb->streamfilepath, "mem:siren.str");
    EXPECT_EQ(sb->streamfileoffset, 64);
    // Moved: the resident part and the sample bank's header go to the new block.
    int h2 = Add(b, Elsewhere);
    ASSERT_EQ(h2, h + 1);
    SNDSORQBANK *moved = Bank(h2);
    EXPECT_NE(moved->base, bank->bytes);
    // The sample bank's header sits directly behind the resident part, so its registered pointer
    // has to lead into the new block and not into the source copy.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(sndgs.banklist[moved->sfxbhandle].phdr), moved->base + w.ResidentSize());
    // Both banks answer this one game instance, each with a module instance of its own; the handle
    // h2 picks the moved bank's.
    Create();
    Tick();
    MODULEINSTANCE *inst = Newest(h2);
    ASSERT_NE(inst, nullptr);
    EXPECT_GE(SNDVOICEI_get(Field(inst, 20 + 8)), 0) << "its player plays the moved bank's patch";
}

TEST_F(SorqTest, HandlesCountUpAndWrapToOne)
{
    std::vector<uint8_t> b = PlayerBank(false).Bytes();
    int a = Add(b), c = Add(b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 2);
    ASSERT_EQ(SNDSORQ_removemodulebank(a), 0);
    ASSERT_EQ(SNDSORQ_removemodulebank(c), 0);
    // The counter is stepped before use, so INT32_MAX - 1 gives INT32_MAX. One more step would
    // leave the positive range, where results are read as errors. Handle 1 is free again because
    // its bank was removed above.
    sndsorq.modulebankhandle = INT32_MAX - 1;
    EXPECT_EQ(Add(b), INT32_MAX);
    EXPECT_EQ(Add(b), 1) << "the handle after the largest positive value";
}

TEST_F(SorqTest, RemovalDestroysInstancesAndTheLastStopsTheTick)
{
    EXPECT_EQ(SNDSORQ_removemodulebank(5), SNDERR_INVPARAM);
    std::vector<uint8_t> b = PlayerBank(true).Bytes();
    int a = Add(b);
    int c = Add(b);
    ASSERT_GT(c, a);
    EXPECT_TRUE(TickLinked());
    EXPECT_EQ(sndgs.sorqrestore, &SNDSORQI_restore);
    EXPECT_EQ(sndgs.sorqstopmodulebanks, &SNDSORQI_stopmodulebanks);
    Create();
    EXPECT_EQ(Bank(a)->modules[0].curinstances, 1);
    EXPECT_EQ(Bank(c)->modules[0].curinstances, 1);
    Tick();
    // Stopping every bank destroys the instances and stops their voices; the banks stay.
    EXPECT_EQ(sndgs.sorqstopmodulebanks(), 0);
    EXPECT_EQ(sndsorq.timerclient.phead, nullptr);
    for (int v = 0; v < sndgs.voicestotal; ++v)
        EXPECT_EQ(sndgs.chan[v].status, 0) << v;
    // The constructors stay subscribed through the stop, so this creation gives both banks an
    // instance again; the one of c has to survive the removal of a.
    Create();
    EXPECT_EQ(SNDSORQ_removemodulebank(a), 0);
    EXPECT_EQ(SNDSORQ_removemodulebank(a), SNDERR_INVPARAM);
    EXPECT_TRUE(TickLinked());
    EXPECT_EQ(Bank(c)->modules[0].curinstances, 1);
    EXPECT_EQ(SNDSORQ_removemodulebank(c), 0);
    EXPECT_FALSE(TickLinked());
    EXPECT_EQ(sndsorq.timerclient.phead, nullptr);
    EXPECT_FALSE(AnySampleBank());
    Create();
    EXPECT_EQ(sndsorq.timerclient.phead, nullptr) << "no constructor is left subscribed";
}

TEST_F(SorqTest, UnresolvedInterfaceLeavesItsModulesWithoutInstances)
{
    AbkWriter w = PlayerBank(false);
    // The published interface block has no class of this name, so the module cannot be bound to
    // one, while the bank as a whole still gets a handle.
    w.modules[0].klass.name = "NOSUCH";
    AbkModule siren = testsupport::AbkMinimalModule("SIREN", sndtest::kSystemCrc, sndtest::kSirenCrc);
    w.modules.push_back(siren);
    int h = Add(w.Bytes());
    ASSERT_GT(h, 0);
    Create();
    EXPECT_EQ(Bank(h)->modules[0].curinstances, 0);
    EXPECT_EQ(Bank(h)->modules[1].curinstances, 1) << "the bank's other module works";
}

// ---- asynchronous ----

class SorqAsync : public SorqTest
{
  protected:
    // Steps until the load reports something other than 0: 1 when it is done, negative when it
    // failed. The limit of 2000 steps ends a load that hangs, which then returns 0. The state is
    // asked for again after the loop, so a finished load has to go on reporting its result.
    int WaitFile(int h)
    {
        for (int i = 0; i < 2000 && h >= 0 && SNDSORQ_asyncloadmodulebankdone() == 0; ++i)
            Step();
        return SNDSORQ_asyncloadmodulebankdone();
    }
    int LoadFile(const char *name, void *(*alloc)(int) = Heap)
    {
        mLoadBuf.assign((460 + 4 * 0x1000) / 8, 0);
        return SNDSORQ_asyncloadmodulebank(name, 0, nullptr, 0, mLoadBuf.data(), 460 + 4 * 0x1000, alloc);
    }
    // Belongs to the fixture and not to LoadFile, because the load runs on over later steps after
    // that call has returned.
    std::vector<uint64_t> mLoadBuf;
};

TEST_F(SorqAsync, FromFileInStages)
{
    mem.Put("siren.abk", PlayerBank(true).Bytes());
    int h = LoadFile("mem:siren.abk");
    ASSERT_GT(h, 0);
    EXPECT_TRUE(sndsorq.asyncloading);
    EXPECT_EQ(Bank(h), nullptr) << "not resolved before its last stage";
    // The refused start has to leave the first load alone, which still finishes with 1 below.
    EXPECT_EQ(LoadFile("mem:siren.abk"), SNDERR_INUSE) << "one load at a time";
    ASSERT_EQ(WaitFile(h), 1);
    ASSERT_NE(Bank(h), nullptr);
    EXPECT_EQ(SNDBANKI_valid(Bank(h)->sfxbhandle), 0);
    Create();
    Tick();
    MODULEINSTANCE *inst = Newest(h);
    ASSERT_NE(inst, nullptr);
    EXPECT_GE(SNDVOICEI_get(Field(inst, 20 + 8)), 0);
}

TEST_F(SorqAsync, FromFileFailures)
{
    int h = LoadFile("mem:missing.abk");
    // The failure may come from the start itself or from a later step, so either is accepted as
    // long as the code is the expected one.
    EXPECT_EQ(h >= 0 ? WaitFile(h) : h, SNDERR_FILE) << "an open failure";
    EXPECT_EQ(sndsorq.modulebank.phead, nullptr);

    // A sample bank that fails its load fails the module bank, which is not left pending.
    AbkWriter w = PlayerBank(true);
    std::vector<uint8_t> b = w.Bytes();
    // The word at offset 32 gives the place of the sample bank inside the module bank.
    uint32_t sfx = Snd::BeRead32(b.data() + 32);
    b[sfx + 6] = 0x01; // a patch count past the sample bank's table
    mem.Put("badsamples.abk", b);
    h = LoadFile("mem:badsamples.abk");
    EXPECT_LT(h >= 0 ? WaitFile(h) : h, 0);
    EXPECT_FALSE(sndsorq.asyncloading);
    EXPECT_EQ(sndsorq.modulebank.phead, nullptr);
    EXPECT_FALSE(AnySampleBank());

    // A resident copy that cannot be allocated fails it too.
    mem.Put("siren.abk", PlayerBank(true).Bytes());
    h = LoadFile("mem:siren.abk", [](int) -> void * { return nullptr; });
    EXPECT_EQ(h >= 0 ? WaitFile(h) : h, SNDERR_MEM);
    EXPECT_EQ(sndsorq.modulebank.phead, nullptr);

    // A bad node program found with the fixup area at the last stage: the sample bank goes again.
    w = PlayerBank(true);
    // Call 1, the player, would take its first field from call 2, which runs after it.
    w.modules[0].calls[1].wires.push_back({20, 2});
    mem.Put("forward.abk", w.Bytes());
    h = LoadFile("mem:forward.abk");
    EXPECT_EQ(h >= 0 ? WaitFile(h) : h, SNDERR_INVDATAFORMAT);
    // The error code is shared by many refusals, so the text is what shows that the wiring was the
    // cause.
    EXPECT_NE(std::string(SNDSORQ_lasterror().text).find("earlier"), std::string::npos);
    EXPECT_EQ(sndsorq.modulebank.phead, nullptr);
    EXPECT_FALSE(AnySampleBank());
}

TEST_F(SorqAsync, FromMemory)
{
    std::vector<uint8_t> b = PlayerBank(true).Bytes();
    ModuleBank *src = Keep(b);
    int h = SNDSORQ_asyncloadmodulebankmem(src, nullptr, 0, Heap);
    ASSERT_GT(h, 0);
    // Nothing has been stepped yet, so even a load from memory has to be pending still.
    EXPECT_EQ(SNDSORQ_asyncloadmodulebankmemdone(), 0);
    for (int i = 0; i < 400 && SNDSORQ_asyncloadmodulebankmemdone() == 0; ++i)
        Step();
    ASSERT_EQ(SNDSORQ_asyncloadmodulebankmemdone(), 1);
    SNDSORQBANK *bank = Bank(h);
    ASSERT_NE(bank, nullptr);
    // The resident part was copied to a block from Heap, so the bank no longer sits at its source.
    EXPECT_NE(bank->base, src->bytes);
    EXPECT_EQ(SNDBANKI_valid(bank->sfxbhandle), 0);
    Create();
    Tick();
    MODULEINSTANCE *inst = Newest(h);
    ASSERT_NE(inst, nullptr);
    EXPECT_GE(SNDVOICEI_get(Field(inst, 20 + 8)), 0);
}
} // namespace
