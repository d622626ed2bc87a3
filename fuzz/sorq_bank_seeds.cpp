// Seeds: a minimal siren module, a player module over an embedded sample bank, an oscillator
// chain with wiring and static data, and a module with every subscription kind and a class
// controller.
#include "seeds.h"
#include "support/abk_writer.h"
#include "support/bank_writer.h"

namespace sorq_bank_seeds
{
using testsupport::AbkModule;
using testsupport::AbkWriter;
using testsupport::BeBlock;

// The name and both numbers equal those of the class the sorq_bank target publishes and creates an
// instance of, so they must change together.
AbkModule Siren()
{
    return testsupport::AbkMinimalModule("SIREN", 0x1234, 0x0362);
}

std::vector<uint8_t> SampleBank()
{
    testsupport::BankWriter w;
    testsupport::SndSample s;
    s.channels.push_back(std::vector<int16_t>(600, 1200));
    s.sustainstart = 0;
    // The last index of the 600 samples, so the sustained part is the whole sample.
    s.sustainend = 599;
    testsupport::SndPatch p;
    p.timbres.push_back(testsupport::SndTimbre().Sample(w.AddSample(s)));
    w.AddPatch(p);
    return w.Bytes();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    AbkWriter minimal;
    minimal.modules.push_back(Siren());
    seeds.push_back(minimal.Bytes());

    AbkWriter player;
    player.sfxbank = SampleBank();
    BeBlock g;
    g.I32(0, 1).I32(8, 0).Size(16);
    int group = player.AddStatic(g.Bytes());
    AbkModule m = Siren();
    m.templ.I32(28, -1).U8(34, 1).U8(36, 0xFF).I32(44, 1).U8(48, 0).I32(56, 4096).Size(60);
    m.statics.push_back({24, group});
    m.players.push_back(20);
    // Goes in right after the module's first call, which needs a call list that is not empty. Its
    // offset, 20, is the one entered in players above.
    m.calls.insert(m.calls.begin() + 1, {27, 20, {}});
    player.modules.push_back(m);
    seeds.push_back(player.Bytes());

    // create, counter, oscillator, table, envelope, player pitch, with a weighted-random table
    AbkWriter chain = player;
    // The four bytes from offset 16 are weights of 25 each, 100 in all, so the entries are equally
    // likely.
    BeBlock table;
    table.U8(0, 1).U16(2, 4).I32(4, 0).I32(8, 3).F32(12, 1.0f).U8(16, 25).U8(17, 25).U8(18, 25).U8(19, 25);
    int t = chain.AddStatic(table.Bytes());
    AbkModule &c = chain.modules[0];
    c.templ.Size(60);
    c.templ.I32(60, 0).I32(64, 3).I32(68, 0).U8(72, 1).I32(76, 1).I32(80, -1);       // counter at 60
    c.templ.U8(84, 3).I32(92, 160).I32(96, 1000);                                     // oscillator at 84
    c.statics.push_back({100, t});                                                    // table at 100
    c.templ.I32(104, -999).Size(116);
    c.templ.U16(116, 40).U8(132, 2).Put(134, 1, 2).F32(140 - 4, 0.0f);              // envelope at 116
    c.templ.F32(140, 100).F32(144, 500).F32(148, 100).F32(152, 0).I32(156, 1).Size(160);
    // Replaces the whole list, so the player's call (27 at 20) is given again, after the calls for
    // the blocks at 60, 84, 100 and 116. The second number of a call is its block's offset in the
    // template, and the inner pairs start with an offset inside that block, as 112 does for the
    // table at 100.
    c.calls = {{3, 0, {}},
               {6, 60, {}},
               {28, 84, {{96, 1}}},
               {15, 100, {{112, 1}}},
               {14, 116, {{156, 0}}},
               {27, 20, {{56, 2}}},
               {4, 4, {}}};
    seeds.push_back(chain.Bytes());

    AbkWriter subs;
    AbkModule s = Siren();
    s.classDestructor = s.classData = true;
    s.numGlobals = s.numFunctions = 1;
    s.templ.Size(0);
    s.templ.U8(64, 2).U8(100, 1).U8(117, 1).I32(120, 1).Size(144);
    // Must match the offset of the closing call 4 below, which the other modules here have at 4.
    s.destroyoffset = 128;
    // Names and numbers are those the sorq_bank target publishes. The last number goes with the
    // kind: 0 for the global SPEED, 2 for the function HORN and, in the next module, 1 for the
    // class ENGINE.
    s.handles = {{20, {"SPEED", 0x1234, 0x33, 0}}, {76, {"HORN", 0x1234, 0x11, 2}}, {108, {"HORN", 0x1234, 0x11, 2}}};
    s.calls = {{0, 0, {}}, {1, 48, {}}, {5, 108, {{124, 1}}}, {4, 128, {{140, 0}}}};
    subs.modules.push_back(s);
    AbkModule k = Siren();
    k.templ.U8(32, 1).U8(33, 1).I32(40, 10).I32(52, 50).Size(56);
    // The controller, the ENGINE handle and call 38 share offset 20, so moving the block means
    // changing all three.
    k.controllers.push_back(20);
    k.handles.push_back({20, {"ENGINE", 0x1234, 0x22, 1}});
    k.calls = {{3, 0, {}}, {38, 20, {{44, 0}}}, {4, 4, {}}};
    subs.modules.push_back(k);
    seeds.push_back(subs.Bytes());
}

// The sorq_bank_file target takes its seeds by this name, so a change here has to be made there
// too.
fuzz::SeedRegistration reg("sorq_bank", &WriteSeeds);
} // namespace sorq_bank_seeds
