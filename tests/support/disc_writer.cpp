/*
 * Writes synthesised game discs as real files under a directory, in three levels that build on
 * each other. The smallest holds the attribute packs and a sample global bundle; the front-end
 * level calls it first, then lays the city's attributes, cars and track record over it; the quick
 * race level calls that one and adds the region, its stream, sound, pad scripts and further
 * screens. Content is built in memory as byte vectors and goes to disk through one helper or
 * through the other writers' own functions. The writers stop at the first failure, report it
 * through error and leave on disk what was already written.
 */
#include "support/disc_writer.h"

#include "support/options_disc_writer.h"

#include "support/ai_scenario.h"
#include "support/arrest_scene_writer.h"
#include "support/boot_disc_writer.h"
#include "support/bounds_writer.h"
#include "support/bundle_writer.h"
#include "support/career_disc_writer.h"
#include "support/game_won_disc_writer.h"
#include "support/car_writer.h"
#include "support/chunk_writer.h"
#include "support/city_cars.h"
#include "support/city_cops.h"
#include "support/city_police.h"
#include "support/city_race.h"
#include "support/city_race_kinds.h"
#include "support/city_sound.h"
#include "support/city_writer.h"
#include "support/customize_disc_writer.h"
#include "support/dialog_disc_writer.h"
#include "support/fe_disc_writer.h"
#include "support/gameplay_pack_writer.h"
#include "support/hud_disc_writer.h"
#include "support/input_fixture.h"
#include "support/loading_disc_writer.h"
#include "support/memcard_disc_writer.h"
#include "support/milestone_bounty_disc_writer.h"
#include "support/options_disc_writer.h"
#include "support/quick_race_pack.h"
#include "support/rap_sheet_disc_writer.h"
#include "support/race_writer.h"
#include "support/road_block_props.h"
#include "support/scripted_input_writer.h"
#include "support/track_writer.h"
#include "support/vault_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace testsupport
{
namespace
{
// One schema serves all three start-up packs, so the classes that "frontend" and "gameplay" fill
// in have the same fields as those "db" exports. A new attribute set in StartupVaultPack has to be
// declared here too.
VaultSchema DiscSchema()
{
    VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("engine").Laid("POWER", "float", 0).Field("TORQUE", "float");
    schema.Class("gameplay").Field("LAPS", "int");
    return schema;
}

// Replaces any file already at path, which the larger discs rely on to overwrite files of the
// smaller ones. error is written only on failure and must not be null then.
bool WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    // The result in ec is not looked at: if the directory could not be made, fopen fails next and
    // that is what gets reported. The overload with ec keeps a filesystem error from being thrown.
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes the buffered bytes, so a full disk may show up only here, after fwrite has
    // reported every byte as taken. The file is closed after a short write too.
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

// Knows three vault names; any other gives an empty vector, which WriteFile would store as an
// empty file without an error.
std::vector<uint8_t> StartupVaultPack(const std::string &vault)
{
    VaultSchema schema = DiscSchema();
    VaultDesc desc(vault);
    if (vault == "db")
    {
        desc.ExportDatabase().ExportClass("engine").ExportClass("gameplay");
        desc.Collection("engine", "default").Set("POWER", 100.0f);
        desc.Collection("engine", "v10", "default").Set("TORQUE", 500.0f);
    }
    else if (vault == "frontend")
    {
        // The collection below refers to "v10", which is defined in the "db" vault, hence the
        // dependency.
        desc.DependOn("db");
        desc.Collection("engine", "fe_engine", "v10").Set("POWER", 1.0f);
    }
    else if (vault == "gameplay")
    {
        desc.DependOn("db");
        desc.Collection("gameplay", "default").Set("LAPS", 3);
    }
    else
        return {};
    return BuildVaultPack(schema, {desc});
}

bool WriteStartupDisc(const std::string &dir, std::string *error)
{
    const std::filesystem::path root(dir);
    LZBytes bundle = LZCFile(SampleBundle());
    return WriteFile(root / "GLOBAL" / "ATTRIBUTES.BIN", StartupVaultPack("db"), error) &&
           WriteFile(root / "GLOBAL" / "FE_ATTRIB.BIN", StartupVaultPack("frontend"), error) &&
           WriteFile(root / "GLOBAL" / "GAMEPLAY.BIN", StartupVaultPack("gameplay"), error) &&
           WriteFile(root / "GLOBAL" / "GLOBALB.LZC", std::vector<uint8_t>(bundle.begin(), bundle.end()), error);
}

// Gathers the driving, front-end and HUD mappings into one set so that a single call adds them to
// db. A new driving or HUD collection that should also rest during a pause has to be named in the
// list at the end.
void AddPadControls(VaultSchema &schema, VaultDesc &db)
{
    ControllerCollections collections = DrivingControls();
    collections.merge(FrontEndControls());
    collections.merge(HudControls());
    // The driving and HUD mappings stand still while the game is paused, so that a press that
    // answers a screen over the game (Start resuming from the pause menu) is not acted on after.
    AddControllerCollections(schema, db, collections, {"drive", "drive_analog", "hud", "hud_analog"});
}

namespace
{
// The track the start-up race loads (SkipFETrackNumber's default) and its region's name.
constexpr int kQuickRaceTrack = 2000;
// Used both in the track's record in the global bundle and in the file names TRACKS/QR.BUN and
// TRACKS/STREAMQR.BUN, so the record and the files agree on the region.
const char kQuickRaceRegion[] = "QR";

// The city's traffic and cop car types, built as its racers are.
std::vector<CityCarSpec> CityBuiltCarSpecs()
{
    // Both the global bundle's car chunks and the car attributes are made from this list, so a car
    // type added here reaches both.
    std::vector<CityCarSpec> specs = CityTrafficCarSpecs();
    specs.insert(specs.end(), CityCopCarSpecs().begin(), CityCopCarSpecs().end());
    return specs;
}

// The global bundle B with the city's cars, the road-block props' bounds and the quick race's track.
std::vector<uint8_t> QuickRaceGlobalBundle()
{
    ChunkWriter w;
    std::vector<CarDesc> cars = CityCarsWithTraffic();
    for (const CarDesc &cop : CityCopCars())
        cars.push_back(cop);
    WriteCityCarChunks(w, cars, CityBuiltCarSpecs());
    // Placed as the cars' bounds are: an empty chunk before it brings its records to 16 bytes.
    w.Align(16);
    // These two words are the empty chunk. With the writer aligned at offset 32, say, it fills 32
    // to 39, the props chunk's own 8-byte header fills 40 to 47, and the records begin at 48.
    // Anything written between the alignment and the props would shift them off 16 bytes.
    w.Word(0).Word(0);
    const std::vector<uint8_t> props = RoadBlockPropBoundsChunk();
    w.Bytes(props.data(), props.size());
    w.Align(4);
    TrackInfoSpec track{kQuickRaceTrack, kQuickRaceRegion};
    track.mapUpperLeft = bVector2(QuickRaceMiniMap::kUpperLeftX, QuickRaceMiniMap::kUpperLeftY);
    track.mapWidthMetres = QuickRaceMiniMap::kWidth;
    const std::vector<uint8_t> tracks = WriteTrackInfo({track});
    w.Bytes(tracks.data(), tracks.size());
    WriteLoadingScreenChunks(w);
    return w.Bytes();
}

// Adds nothing: gathers the event IDs of the races in the pack and the bin (the bin's are written
// after the extras run), once each, into ids.
QuickRaceBinExtra RaceEventIDs(std::vector<std::string> &ids)
{
    // The returned function holds ids by reference, so the vector must outlive it, and it is
    // filled only once that function has run.
    return [&ids](GameplayPackWriter &pack, RaceBinDesc &bin)
    {
        const auto add = [&ids](const std::string &id)
        {
            // Races without an event are skipped, and the order of first appearance is kept: bin
            // races A and B followed by pack settings B and C give A, B, C.
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        };
        for (const RaceDesc &race : bin.races)
            add(race.eventID);
        // Only a single-valued EventID that holds a string counts; the emptiness checks come
        // before the reads of element 0.
        for (const VaultDesc &vault : pack.Vaults())
            for (const CollectionDesc &collection : vault.Collections())
                for (const CollectionDesc::Setting &setting : collection.Settings())
                    if (setting.attribute == "EventID" && !setting.array && !setting.values.empty() &&
                        !setting.values[0].strings.empty())
                        add(setting.values[0].strings[0].text);
    };
}

// The quick race's attribute and gameplay files, with the city's content and the pad's mappings
// in "db".
bool WriteCityAttributeFiles(const std::filesystem::path &root, CityPursuitEnd end, std::string *error)
{
    const auto extra = [end](VaultSchema &schema, VaultDesc &db)
    {
        AddCityAttributes(schema, db);
        AddCityCarAttributes(schema, db, CityBuiltCarSpecs());
        AddCityTraffic(schema, db);
        AddCityPolice(schema, db, end);
        // Traffic cars are no player's choice: they stay out of the front end's car lists.
        for (const CarDesc &car : CityTrafficCars())
            AddCar(schema, db, car);
        AddPadControls(schema, db);
        AddGarageCameraAttributes(schema, db);
        AddCitySoundAttributes(schema, db);
        AddRapSheetAttributes(schema, db);
        AddArrestSceneCars(db, kCityCopCar);
    };
    const QuickRaceCarSet cars = {CityCars(), {kCityRivalCars[0], kCityRivalCars[1]}};
    // Takes the first kOpponents names, so kCityRivalCars must have at least that many entries.
    const std::vector<std::string> rivals(kCityRivalCars, kCityRivalCars + CityRaceLayout::kOpponents);
    const QuickRaceBinExtra races =
        Both(CityRace(rivals), Both(CityRaceKinds(rivals), Both(ChallengeSeriesBin(), CityCareer(rivals))));
    const QuickRaceBinExtra withBounty = Both(races, CareerBountySpawnPoints());
    // Filled while QuickRaceDiscFiles builds the files, which is finished before the first of them
    // is written, so the list is complete for the minimap loop below. RaceEventIDs is combined
    // after the race extras because it can report only races that have already been added.
    std::vector<std::string> eventIDs;
    for (const DiscFile &file : QuickRaceDiscFiles(extra, cars, Both(withBounty, RaceEventIDs(eventIDs))))
        if (!WriteFile(root / file.first, file.second, error))
            return false;
    // The HUD asks each race's minimap by its event: every race on the disc has the city's map.
    for (const std::string &id : eventIDs)
    {
        // The same name goes into the file's path and into its contents, so the two have to be
        // derived together.
        const std::string map = RaceMiniMapName(id);
        if (!WriteFile(root / MiniMapFilePath(map), CityMiniMapFile(map), error))
            return false;
    }
    for (const std::vector<DiscFile> &files : {CityCarFiles(), CityTrafficCarFiles(), CityCopCarFiles()})
        for (const DiscFile &file : files)
            if (!WriteFile(root / file.first, file.second, error))
                return false;
    return true;
}
} // namespace

// WriteStartupDisc has to run first: it stores a sample GLOBALB.LZC, which the city's bundle then
// replaces. In the other order the sample would win and the cars and the track record would be
// lost.
bool WriteQuickRaceFrontEndDisc(const std::string &dir, std::string *error, CityPursuitEnd end)
{
    const std::filesystem::path root(dir);
    if (!WriteStartupDisc(dir, error) || !WriteCityAttributeFiles(root, end, error))
        return false;
    LZBytes bundle = LZCFile(QuickRaceGlobalBundle());
    return WriteFile(root / "GLOBAL" / "GLOBALB.LZC", std::vector<uint8_t>(bundle.begin(), bundle.end()), error) &&
           WriteFrontEndDisc(dir, error) && WriteMemcardDiscFiles(dir, error);
}

namespace
{
bool WriteCitySound(const std::filesystem::path &root, std::string *error)
{
    for (const DiscFile &file : CitySoundFiles())
        if (!WriteFile(root / file.first, file.second, error))
            return false;
    return true;
}
} // namespace

std::vector<uint8_t> FrontEndPadScript()
{
    // Each press is let go 4 counts later (330 to 334, 370 to 374), so the second button starts
    // from a pad with nothing held. Start is timed to follow the boot movies, so a longer boot
    // flow needs later times.
    ScriptedInputWriter pads;
    pads.Comment("the player's pad: plugged in; start on the title splash, once the boot flow's movies are over, "
                 "then accept on the main menu's card question: no to making a profile on an empty card")
        .Plug(0, 0)
        .Press(330, 0, "start")
        .Release(334, 0, "all")
        .Press(370, 0, "a")
        .Release(374, 0, "all");
    return pads.Bytes();
}

std::vector<uint8_t> PursuitPadScript()
{
    // The last two numbers are brake and throttle, and a setting holds until the next one. Nothing
    // is pressed up to 845; full throttle then lasts 390 counts, the first brake 40, the rolling
    // 650 and the second brake 80, ending at 2005.
    ScriptedInputWriter pads;
    pads.Comment("the player's pad: the crossing, flat out up the avenue, the brake, rolling on, the brake")
        .Plug(0, 0)
        .Triggers(845, 0, 0, 255)
        .Triggers(1235, 0, 255, 0)
        .Triggers(1275, 0, 0, 0)
        .Triggers(1925, 0, 255, 0)
        .Triggers(2005, 0, 0, 0);
    return pads.Bytes();
}

// The same end goes to the attribute files and to the police zones, so that both describe one way
// for the pursuit to finish.
bool WriteQuickRaceStartupDisc(const std::string &dir, std::string *error, CityPursuitEnd end)
{
    const std::filesystem::path root(dir);
    if (!WriteQuickRaceFrontEndDisc(dir, error, end))
        return false;
    std::vector<ZoneSpec> zones = CityTrafficZones();
    for (ZoneSpec &zone : CityPoliceZones(end))
        zones.push_back(zone);
    // The region, its stream and the dynamic textures all come from this one call over the traffic
    // and police zones together; they are stored as three files that belong to each other.
    const CityFiles city = WriteCity(zones);
    const std::string region(kQuickRaceRegion);
    ChunkWriter bundle;
    // The region goes in first, at offset 0, so its own offsets and alignment are kept; the
    // stitches are padded to the next multiple of 16 after it.
    bundle.Bytes(city.region.data(), city.region.size());
    // The collision stitches the sound plays come with the region.
    const std::vector<uint8_t> stitches = CityStitchContainer();
    bundle.Align(16).Bytes(stitches.data(), stitches.size());
    // The chain stops at the first writer that fails. WriteDialogDiscFiles adds to the front end's
    // bundle in dir rather than starting one, so it depends on the front-end disc written above.
    // The story movie at the end reuses the boot movie's bytes under its own name.
    return WriteFile(root / "TRACKS" / (region + ".BUN"), bundle.Bytes(), error) &&
           WriteFile(root / "TRACKS" / ("STREAM" + region + ".BUN"), city.stream, error) &&
           WriteFile(root / "GLOBAL" / "DYNTEX.BIN", city.dynamicTextures, error) && WriteHudDiscFiles(root, error) &&
           WriteFile(root / CityRaceLayout::kPadScript, CityRacePadScript(), error) &&
           WriteFile(root / kFrontEndPadScript, FrontEndPadScript(), error) &&
           WriteFile(root / kPursuitPadScript, PursuitPadScript(), error) && WriteCustomizeDiscFiles(dir, error) &&
           WriteCreditsFile(root, error) && WriteBootDiscFiles(dir, error) && WriteLoadingDiscFiles(dir, error) &&
           WriteDialogDiscFiles(dir, error) &&
           WriteCitySound(root, error) && WriteCareerDiscFiles(dir, error) &&
           WriteGameWonDiscFiles(dir, error) &&
           WriteFile(root / "MOVIES" / (std::string(RapSheetLayout::kStoryMovie) + "_ENGLISH_pal.vp6"),
                     BootMovieFile(), error);
}
} // namespace testsupport
