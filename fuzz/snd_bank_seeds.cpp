// Seeds: a PCM bank, a looping stereo ADPCM bank, a two-timbre patch beside an empty slot, and
// a bank with a further data part and user data.
#include "seeds.h"
#include "support/bank_writer.h"

namespace snd_bank_seeds
{
using testsupport::BankWriter;
using testsupport::SndPatch;
using testsupport::SndSample;
using testsupport::SndTimbre;

// A sawtooth in steps of 911, wrapped at 16000 and shifted to -8000..7999, which fits int16_t.
// Index 17 gives 15487 - 8000 = 7487, and index 18 wraps to 398 - 8000 = -7602.
std::vector<int16_t> Wave(int n)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>((i * 911) % 16000 - 8000);
    return s;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    BankWriter pcm;
    SndSample a;
    a.channels.push_back(Wave(300));
    SndPatch p;
    p.timbres.push_back(SndTimbre().Sample(pcm.AddSample(a)).Int(7, 62).Int(14, 100));
    pcm.AddPatch(p);
    seeds.push_back(pcm.Bytes());

    BankWriter adpcm;
    SndSample b;
    b.channels = {Wave(280), Wave(280)};
    b.adpcm = true;
    b.sustainstart = 14;
    // 279 is the last index of the 280-value waves.
    b.sustainend = 279;
    SndPatch q;
    q.timbres.push_back(SndTimbre().Sample(adpcm.AddSample(b)).Int(6, 40));
    adpcm.AddPatch(q);
    seeds.push_back(adpcm.Bytes());

    BankWriter layered;
    // Sample numbers come from the writer they were added to, so the wave is added again here.
    int s0 = layered.AddSample(a);
    SndPatch r;
    r.timbres.push_back(SndTimbre().Sample(s0).Int(3, 0).Int(4, 59));
    r.timbres.push_back(SndTimbre().Sample(s0).Filler().Int(3, 60).Int(4, 127).Int(16, -50, 2));
    // The empty slot goes in first, so a reader must step over it to reach the timbres.
    layered.AddPatch(SndPatch{}, false);
    layered.AddPatch(r);
    seeds.push_back(layered.Bytes());

    BankWriter extra;
    extra.iopcpusize = 64;
    SndPatch u;
    // Two byte blocks under the same number 20, of five bytes and one, give one timbre more than
    // one block.
    u.timbres.push_back(SndTimbre().Sample(extra.AddSample(a)).Bytes(20, {1, 2, 3, 4, 5}).Bytes(20, {9}, true));
    extra.AddPatch(u);
    seeds.push_back(extra.Bytes());
}

fuzz::SeedRegistration reg("snd_bank", &WriteSeeds);
} // namespace snd_bank_seeds
