// Seeds: a plain bank, a cycle bank with a recent-play queue and a template bank.
#include "seeds.h"
#include "support/speech_writer.h"

namespace speech_bank_seeds
{
using testsupport::SpeechBankWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    SpeechBankWriter plain;
    plain.numParms = 2;
    plain.Samples(5, [](int i, int j) { return i + j; });
    seeds.push_back(plain.Write());

    SpeechBankWriter cycle = plain;
    cycle.cycle = true;
    cycle.cycleCount = 3;
    cycle.repeat = 2;
    cycle.Samples(10, [](int i, int) { return i; });
    seeds.push_back(cycle.Write());

    SpeechBankWriter templ = plain;
    templ.numSubBanks = 3;
    templ.templateBits.assign(15, true);
    seeds.push_back(templ.Write());
}

fuzz::SeedRegistration reg("speech_bank", &WriteSeeds);
} // namespace speech_bank_seeds
