// Seeds: a pack of the core vault alone, one with two bins and a race, each with its class pack and
// its twin (RAWW and JDLZ), and the disc's career: its bins with their boss races and requirements,
// the engage triggers, the safehouse and the milestones (its handlers without their scripts).
#include "seeds.h"
#include "support/career_disc_writer.h"
#include "support/gameplay_pack_writer.h"
#include "support/race_writer.h"

namespace gameplay_pack_seeds
{
using testsupport::GameplayPackWriter;

void Append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Seed(const GameplayPackWriter &pack, bool jdlz)
{
    const std::vector<uint8_t> classes = pack.ClassPack();
    const std::vector<uint8_t> bin = pack.Pack();
    const std::vector<uint8_t> lzc = GameplayPackWriter::Lzc(bin, jdlz);
    std::vector<uint8_t> out;
    for (size_t n : {classes.size(), lzc.size(), bin.size()})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    Append(out, classes);
    Append(out, lzc);
    Append(out, bin);
    return out;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    GameplayPackWriter core;
    core.Collection("gpcore", "world/auto", "activity").Set("AutoStart", 1);
    seeds.push_back(Seed(core, false));

    GameplayPackWriter streamed;
    streamed.Schema().Class("gameplay").Field("TargetActivity", "GCollectionKey");
    streamed.Collection("gpcore", "world/auto", "activity").Set("AutoStart", 1).Set("FreeRoamOnly", 1);
    streamed.Bin("bin_1", "bin1");
    streamed.Bin("bin_2", "bin2");
    streamed.Collection("bin1", "bin1/act", "activity");
    streamed.Collection("bin1", "bin1/trigger", "trigger")
        .Set("TargetActivity", testsupport::CollectionKey("bin1/act"));
    streamed.Race("bin1", "race_a", "race_a");
    streamed.Collection("bin2", "bin2/state", "state")
        .SetArray("Children", std::vector<testsupport::AttribValue>{testsupport::CollectionKey("world/auto")});
    streamed.Collection("race_a", "race_a/handler", "messagehandler");
    seeds.push_back(Seed(streamed, false));
    seeds.push_back(Seed(streamed, true));

    GameplayPackWriter career;
    career.DeclareScriptFields();
    testsupport::DeclareRaceFields(career);
    career.Schema().Class("gameplay").Field("CarType", "const char*");
    testsupport::RaceBinDesc quickRaceBin;
    testsupport::CityCareer({"car_a", "car_b"}, false)(career, quickRaceBin);
    seeds.push_back(Seed(career, false));
}

fuzz::SeedRegistration reg("gameplay_pack", &WriteSeeds);
} // namespace gameplay_pack_seeds
