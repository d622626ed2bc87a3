/*
 * Builds, in memory, the attribute, front-end and gameplay packs of a disc holding one quick race,
 * and can write them under a directory. QuickRaceDiscFiles drives the work: it fills one schema
 * and one "db" vault through nested callbacks, and AddQuickRace, called from the innermost,
 * describes the race in a GameplayPackWriter and joins the two schemas. The packs share class
 * layouts, so fields have to be declared before the schema is laid out, and the schema laid out
 * before a pack is built from it. Callers can extend the result through two hooks, one for the
 * attribute vaults and one for the race bin.
 */
#include "support/quick_race_pack.h"

#include "gameplay/gmessages.h"
#include "profile/unlock_system.h"
#include "support/ai_scenario.h"
#include "support/gameplay_pack_writer.h"
#include "support/lua_chunks.h"
#include "support/race_writer.h"
#include "support/city_cars.h"
#include "support/sim_fixture.h"

#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>

namespace testsupport
{
namespace
{
using L = QuickRaceLayout;

const char *const kBin = "qr_bin";
const char *const kBinVault = L::kBinVault;
const char *const kFinishLine = "qr_race/finishline";
// Describe writes a character record for each entry, while Race lists the first two by index, so a
// change of L::kOpponents needs both this list and Race's changed.
const char *const kRivals[L::kOpponents] = {"qr_rival_a", "qr_rival_b"};

// A place at simulation z on the road's centre line, facing +z, in the stored axes.
RacePlace OnRoad(float z, float width = 0.0f)
{
    // Only x and width are set; the rest keeps RacePlace's defaults, which Describe copies into
    // the finish trigger's position and rotation.
    RacePlace place;
    place.x = z; // stored X is the simulation's z; stored Y is -x (0 here)
    place.width = width;
    return place;
}

RaceDesc Race()
{
    RaceDesc race(L::kRace, L::kEventID);
    race.type = "p2p";
    race.photo = kRacePhoto;
    // The places lie on one straight line along the simulation's z, so the length is a plain
    // difference; a bend in the course would need the length summed along the road.
    race.raceLength = L::kFinishZ - L::kStartZ;
    race.opponents = {kRivals[0], kRivals[1]};
    race.start = OnRoad(L::kStartZ);
    race.finish = OnRoad(L::kFinishZ);
    for (float z : L::kCheckpointZ)
        race.checkpoints.push_back(OnRoad(z, L::kGateWidth));
    // Refers by name to the trigger collection that Describe adds to the bin's vault, so the two
    // must keep the same string.
    race.children = {kFinishLine};
    race.initiallyUnlocked = true;
    return race;
}

void AddStates(GameplayPackWriter &pack)
{
    pack.State(kBinVault, L::kStateInitial, "initial", "race");
    pack.State(kBinVault, L::kStateCountdown, "countdown", "race");
    pack.State(kBinVault, L::kStateRacing, "racing", "race");
    pack.State(kBinVault, L::kStateFinished, "finished", "race");
    // A handler joins a state, an owner and a message kind to a Lua chunk, so trigger messages are
    // handled under the racing state and the countdown's end under the countdown state.
    pack.Handler(kBinVault, "qr_setup_enter", L::kStateInitial, L::kRace, MStateEnter::_GetKind().GetValue(),
                 LuaChunk("qr_setup_enter"));
    pack.Handler(kBinVault, "qr_countdown_done", L::kStateCountdown, L::kRace, MCountdownDone::_GetKind().GetValue(),
                 LuaChunk("qr_countdown_done"));
    pack.Handler(kBinVault, "qr_racing_trigger", L::kStateRacing, L::kRace, MTriggerEnter::_GetKind().GetValue(),
                 LuaChunk("qr_racing_trigger"));
    QuickRaceGridRestartHandlers(pack, L::kRace, "qr");
}

void Describe(GameplayPackWriter &pack, const std::vector<std::string> &rivalCars, const QuickRaceBinExtra &races)
{
    pack.DeclareScriptFields();
    DeclareRaceFields(pack);
    pack.Schema().Class("gameplay").Field("CarType", "const char*");
    // Rival cars pair with the characters by index. With one name given, the first rival drives it
    // and the second falls back to L::kOpponentCar; names past L::kOpponents are ignored.
    for (size_t i = 0; i < L::kOpponents; ++i)
        pack.Collection("gpcore", kRivals[i], "character")
            .Set("CarType", AttribValue::String(i < rivalCars.size() ? rivalCars[i].c_str() : L::kOpponentCar));
    pack.Vault(kBinVault);
    // The trigger takes the gate's width, unlike the race's own finish place, which Race leaves at
    // width 0.
    const RacePlace finish = OnRoad(L::kFinishZ, L::kGateWidth);
    pack.Collection(kBinVault, kFinishLine, "trigger")
        .Set("Position", AttribValue::Of(UMath::Vector3{finish.x, finish.y, finish.z}))
        .Set("Rotation", finish.rotation)
        .Set("Width", finish.width);
    RaceBinDesc bin;
    bin.name = kBin;
    bin.vault = kBinVault;
    bin.binIndex = L::kBinNumber;
    bin.races.push_back(Race());
    bin.worldRaces.push_back(L::kRace); // listed, so the front end's track lists find it
    // Runs after the standard race is in the bin and before AddRaceBin writes it out, so the hook
    // can append races or alter this one; an empty hook is skipped.
    if (races)
        races(pack, bin);
    AddRaceBin(pack, bin);
    AddStates(pack);
}

// The schema's own types and classes stay first, so the ones it already had keep their indices.
void Merge(const VaultSchema &from, VaultSchema &into)
{
    // Types are added one by one, but the two classes replace whatever `into` held under those
    // names. Both must already be declared in `from`, as FindClass's result is dereferenced
    // directly.
    for (const auto &[name, size] : from.Types())
        into.Type(name.c_str(), size);
    for (const char *cls : {"gameplay", "milestonetypes"})
        into.Class(cls) = *from.FindClass(cls);
}

bool WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    // The error code is not examined: if the directory could not be made, fopen fails below and
    // reports it.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    // A null file short-circuits before fwrite. The close is checked as well, because buffered
    // bytes may reach the disk only then, and a full disk can show up there after a complete
    // fwrite.
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0)
        ok = false;
    // `error` is written through without a test, so callers must pass a valid string; on success
    // it is left untouched.
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

std::vector<CarDesc> QuickRaceCars()
{
    // The flag is set on the opponent's car alone; AddQuickRace declares its field on "pvehicle"
    // when the schema lacks it.
    return {ScenarioCar(L::kPlayerCar), ScenarioCar(L::kOpponentCar).Set("pvehicle", "RandomOpponent", 1)};
}

void QuickRaceRestartHandlers(GameplayPackWriter &pack, const char *owner, const std::string &prefix,
                              const std::vector<uint8_t> &chunk)
{
    const std::pair<const char *, const char *> states[] = {
        {"countdown", L::kStateCountdown}, {"racing", L::kStateRacing}, {"finished", L::kStateFinished}};
    // The handler names come from the prefix: "qr" gives "qr_restart_countdown",
    // "qr_restart_racing" and "qr_restart_finished". Another owner in the same vault needs its own
    // prefix to keep them distinct. The initial state gets no restart handler.
    for (const auto &[name, state] : states)
        pack.Handler(L::kBinVault, (prefix + "_restart_" + name).c_str(), state, owner,
                     MRestartRace::_GetKind().GetValue(), chunk);
}

void QuickRaceGridRestartHandlers(GameplayPackWriter &pack, const char *owner, const std::string &prefix)
{
    QuickRaceRestartHandlers(pack, owner, prefix, LuaChunk("race_restart"));
}

QuickRaceGameplay AddQuickRace(VaultSchema &schema, VaultDesc &db, const std::vector<std::string> &rivalCars,
                               const QuickRaceBinExtra &races)
{
    // The field is added only when absent, so a caller may have declared it beforehand.
    ClassDesc &vehicle = schema.Class("pvehicle");
    if (vehicle.Find("RandomOpponent") == nullptr)
        vehicle.Field("RandomOpponent", "bool");
    GameplayPackWriter pack;
    Describe(pack, rivalCars, races);
    Merge(pack.Schema(), schema);
    // The gameplay vaults' layout blocks are sized as db's classes lay them out.
    schema.LayOutAsGenerated();
    // The writer gets the joined, laid-out schema back before Pack, so the gameplay vaults and db
    // are written against the same class definitions.
    pack.Schema() = schema;
    db.ExportClass("gameplay").ExportClass("milestonetypes");
    QuickRaceGameplay out;
    out.pack = pack.Pack();
    out.lzc = GameplayPackWriter::Lzc(out.pack);
    return out;
}

namespace
{
// What the front-end database reads at start-up: a "frontend" record for each car (region 0,
// customisable), the "default" record naming the player's car as the default car, and the
// licensed music's list of two songs.
void AddProfileAttributes(VaultSchema &schema, VaultDesc &db, const std::vector<CarDesc> &cars)
{
    schema.Class("frontend")
        .Field("default_car", "Attrib::RefSpec")
        .Field("region", "unsigned char")
        .Field("IsCustomizable", "bool")
        .Field("Cost", "int")
        .Field("manufacturer", "int")
        .Field("CollectionName", "const char*")
        .Field("UnlockedAt", "unsigned char")
        .Field("#3B874697", "int")
        .Array("#1002EA65", "FECarPartInfo");
    // The size must match the records stored below: a 4-byte level and two 4-byte floats, 12
    // bytes.
    schema.Type("FECarPartInfo", 12);
    schema.Type("SongRecord", 20);
    schema.Class("audiosystem").Field("LicensedMusic", "Attrib::RefSpec");
    schema.Class("music").Array("#737714DE", "SongRecord");
    db.ExportClass("frontend").ExportClass("audiosystem").ExportClass("music");
    db.Collection("frontend", "default").Set("default_car", AttribValue::Ref("pvehicle", QuickRaceLayout::kPlayerCar));
    for (const CarDesc &car : cars)
    {
        const std::string record = CityCarFrontendRecord(car.Name());
        db.Collection("frontend", record.c_str())
            .Set("region", AttribValue::Of<uint8_t>(0))
            // The maker and the record's own name make the label the front end's car lists show
            // (My Cars' grid); no maker, no name.
            .Set("manufacturer", CityCarMaker(car.Name()))
            .Set("CollectionName", AttribValue::String(record.c_str()))
            .Set("IsCustomizable", 1)
            .Set("Cost", QuickRaceLayout::kStockCarCost)
            .Set("UnlockedAt", AttribValue::Of<uint8_t>(CityCarUnlockedAt(car.Name())));
    }
    // The body kits' price at the stock level, which a new profile may buy: the player car's
    // second body.
    struct
    {
        int32_t level;
        float rep, cost;
    } bodyKit = {0, 1.0f, kCityBodyKitCost};
    // The parent of the "bodykits" and "perf_" records, added ahead of them.
    db.Collection("frontend", "carparts");
    db.Collection("frontend", "bodykits", "carparts")
        .Set("#3B874697", 11)
        .SetArray("#1002EA65", {AttribValue::Bytes(&bodyKit, sizeof(bodyKit))});
    // The performance packages' prices, one record a kind (named by its unlockable) with a price for
    // each nominal level.
    for (size_t k = 0; k < std::size(kCityPerformanceKinds); ++k)
    {
        const CityPerformanceKind &kind = kCityPerformanceKinds[k];
        std::vector<AttribValue> prices;
        for (int level = 1; level <= kind.levels; ++level)
        {
            // Levels count from 1 and the cost table from 0, so level 1 takes cost[0]. The body
            // kit's struct is reused because both arrays hold the same 12-byte type.
            const decltype(bodyKit) price = {level, 1.0f, static_cast<float>(kind.cost[level - 1])};
            prices.push_back(AttribValue::Bytes(&price, sizeof(price)));
        }
        // The table's index doubles as the package number given to MapPerfPkgToUnlockable, so
        // reordering kCityPerformanceKinds would attach prices to the wrong unlockable.
        db.Collection("frontend", (std::string("perf_") + kind.upgradeID).c_str(), "carparts")
            .Set("#3B874697", static_cast<int>(MapPerfPkgToUnlockable(static_cast<int>(k))))
            .SetArray("#1002EA65", prices);
    }
    db.Collection("audiosystem", "#7E4B0ED2").Set("LicensedMusic", AttribValue::Ref("music", "licensed"));
    std::vector<AttribValue> songs;
    // Each song is its licensed-music path event (project bit 24 and the song's number).
    int32_t pathEvent = kCitySongEvent;
    for (const char *name : {"Night Drive", "Overpass"})
    {
        AttribValue song;
        // The 20 bytes are four 4-byte string slots at offsets 0, 4, 8 and 12, then the path event
        // at 16. "Night Drive" gets kCitySongEvent and "Overpass" the number after it.
        song.bytes.assign(20, 0);
        memcpy(song.bytes.data() + 16, &pathEvent, 4);
        ++pathEvent;
        song.strings = {{0, name}, {4, "The Band"}, {8, "The Album"}, {12, "AL"}};
        songs.push_back(song);
    }
    db.Collection("music", "licensed").SetArray("#737714DE", songs);
}
} // namespace

std::vector<DiscFile> QuickRaceDiscFiles(const SimHarness::Extra &more, const QuickRaceCarSet &set,
                                         const QuickRaceBinExtra &races)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    AddSystemClass(schema);
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("system");
    QuickRaceGameplay gameplay;
    const std::vector<SimSurfaceDesc> surfaces = {{"null"}, {"unknown"}, {"asphalt"}};
    // Each car listed in the front end with its "frontend" record.
    std::vector<CarDesc> cars = set.cars.empty() ? QuickRaceCars() : set.cars;
    // Works on the local copy, so the caller's set is unchanged; the record name must come from
    // the same function AddProfileAttributes uses, or the reference would point at no record.
    for (CarDesc &car : cars)
        car.Set("pvehicle", "frontend", AttribValue::Ref("frontend", CityCarFrontendRecord(car.Name()).c_str()))
            .Set("pvehicle", "#F099B6AC", 1);
    // The callback captures locals by reference and is run within this statement, which also fills
    // `gameplay` for the return below.
    CarAttributes(cars, SimSurfaces(surfaces,
                                               [&](VaultSchema &s, VaultDesc &v)
                                               {
                                                   s.Class("pvehicle")
                                                       .Field("frontend", "Attrib::RefSpec")
                                                       .Field("#F099B6AC", "bool");
                                                   AddProfileAttributes(s, v, cars);
                                                   RacerAttributes(s, v);
                                                   gameplay = AddQuickRace(s, v, set.rivalCars, races);
                                                   // The hook runs once the gameplay pack is already
                                                   // bytes, so what it adds reaches the attribute
                                                   // vaults only; extra races go through `races`
                                                   // instead.
                                                   if (more)
                                                       more(s, v);
                                               }))(schema, db);
    AddSystemCollection(db, SimTaskOrder(), SimSubSystemNames());
    // Laid out again because the hook and the system collection come after AddQuickRace's own
    // layout.
    schema.LayOutAsGenerated();
    // The front end's vault, on the same schema: a child of the player's front-end record.
    VaultDesc fe("frontend");
    // The parent record "default" lives in db, hence the dependency.
    fe.DependOn("db");
    fe.Collection("frontend", "fe_attrib", "default");
    return {{"GLOBAL/ATTRIBUTES.BIN", BuildVaultPack(schema, {db})},
            {"GLOBAL/FE_ATTRIB.BIN", BuildVaultPack(schema, {fe})},
            {"GLOBAL/GAMEPLAY.BIN", gameplay.pack},
            {"GLOBAL/GAMEPLAY.LZC", gameplay.lzc}};
}

bool WriteQuickRaceDisc(const std::string &dir, std::string *error)
{
    // Stops at the first file that fails, leaving those already written in place.
    for (const DiscFile &file : QuickRaceDiscFiles({}))
    {
        if (!WriteFile(std::filesystem::path(dir) / file.first, file.second, error))
            return false;
    }
    return true;
}
} // namespace testsupport
