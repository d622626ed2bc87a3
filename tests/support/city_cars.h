#pragma once
// The cars of the synthesised city: the player's "qr_player" and three rival types, test and demo
// data in the game's own formats. Each type has
//   - its vehicle record in "db" (CityCars): a racing car with its drawing ("DrawRaceCar"), sound
//     ("SoundRacer") and effects ("EffectsCar") kept, its own engine, gearing and tyre grip, and
//     the name of its engine sound record; its "ecar" record (AddCityCarAttributes): the chase
//     cameras, the tyre places and, for the skinned type, "IsSkinned";
//   - its car type, parts and stock preset in the global bundle (WriteCityCarChunks), with the
//     cars' collision bounds; the slot types let every slot take the type's own parts and the
//     shared "WHEELS" ones;
//   - its files (CityCarFiles): "CARS\<type>\TEXTURES.BIN" with a body colour of its own
//     (CityCarSpec::colour), "CARS\<type>\GEOMETRY.BIN", a streaming solid pack holding at each
//     level of detail A to E the body with its cabin, head and brake lamps and the six light
//     markers, and the front and rear glass; the skinned type's "VINYLS.BIN" and "PREVINYL.BIN".
// The shared files start-up opens: "CARS\TEXTURES.BIN" (the composite targets "DUMMY_SKIN1" to
// "DUMMY_SKIN4"), "CARS\WHEELS\" with the stock wheel "CITY_WHEEL" of all cars and the
// aftermarket rims, "CARS\BRAKES\" (resident: the brake disc, and the glass and shadow textures),
// and the spoiler and roof packs.
//
//   std::vector<CarDesc> cars = CityCars();
//   ChunkWriter bundle;  WriteCityCarChunks(bundle, cars);     // types of these cars first
//   for (const DiscFile &file : CityCarFiles()) ...           // paths below the disc's root
#include "cars/car_part_names.h"
#include "support/car_writer.h"
#include "support/quick_race_pack.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
constexpr const char *kCityPlayerCar = "qr_player";
// The player car's second body "qr_player_BODY_KIT01" (a tall wing over the tail) and what the
// disc's price list asks for it.
constexpr const char *kCityBodyKit = "qr_player_BODY_KIT01";
constexpr int kCityBodyKitCost = 2500;
// The names the customisation shows for the player car's two bodies: their labels and texts.
constexpr const char *kCityBodyLabel = "PART_QR_PLAYER_BODY", *kCityBodyText = "STOCK BODY";
constexpr const char *kCityBodyKitLabel = "PART_QR_PLAYER_BODY_KIT01", *kCityBodyKitText = "STREET KIT";
// The player car's unique parts, of the unique part level: the front room lists them only once the
// career is beaten, the back room once the career has opened their kind to its top level (a body
// kit, rim or vinyl marker each). The unique body kit: the stock body with a scoop on its bonnet.
constexpr int kCityUniqueLevel = 7;
constexpr const char *kCityUniqueBodyKit = "qr_player_BODY_KIT02";
// Its model, named so that it lies last in the car's geometry pack (the pack's models go in
// falling name-hash order), after every model the stock car reads, whose places stay as they were.
constexpr const char *kCityUniqueBodyKitModel = "qr_player_BODY_KIT02_0";
constexpr const char *kCityUniqueBodyKitLabel = "PART_QR_PLAYER_BODY_KIT02", *kCityUniqueBodyKitText = "SCOOP KIT";
// The unique vinyl, of the unique vinyl group (6): its texture "qr_player_BOLT" (kCityVinylSize
// square, in the car's own textures) shows kCityUniqueVinylColour where its mask lets it through,
// a band kCityUniqueVinylBand texels either side of the texture's diagonal.
constexpr const char *kCityUniqueVinyl = "qr_player_BOLT", *kCityUniqueVinylTexture = "BOLT";
constexpr const char *kCityUniqueVinylLabel = "PART_QR_PLAYER_BOLT", *kCityUniqueVinylText = "LIGHTNING BOLT";
constexpr int kCityUniqueVinylGroup = 6, kCityUniqueVinylBand = 3;
constexpr uint8_t kCityUniqueVinylColour[3] = {250, 210, 30};
constexpr const char *kCityRivalCars[3] = {"city_rival_1", "city_rival_2", "city_rival_3"};
// The rival whose skin is composited from its paint with the vinyl "STRIPES" through a mask. The
// player's car is skinned too (its paint is the one the player fits), without a vinyl.
constexpr const char *kCitySkinnedCar = "city_rival_2";

// Every city car's "VerbalType": one bit of the cop speech's car types, not the exotic one, so
// that the cops speak of the player's car and call to it through the bullhorn.
constexpr uint32_t kCityVerbalType = 0x1;

// The paints the player's car may be given beyond its own, by finish ("GLOSS", "METAL", "PEARL").
struct CityPaint
{
    const char *name;
    const char *finish;
    uint8_t rgb[3];
};
constexpr CityPaint kCityPlayerPaints[] = {
    {"WHITE", "GLOSS", {235, 235, 235}}, {"BLUE", "GLOSS", {40, 90, 220}},     {"YELLOW", "GLOSS", {240, 200, 40}},
    {"BLACK", "GLOSS", {30, 30, 30}},    {"SILVER", "METAL", {170, 175, 185}}, {"GREEN", "PEARL", {40, 160, 90}},
};

// The spoilers the player's car may be given: the part's name, its style group (0 sport, 1 tuner,
// 2 and 3 their carbon kinds), whether it is carbon fibre, and the label and text of its shown name.
// They have no models: the garage's car shows none of them. The first, of the stock level and
// listed under every style (group 4), is the stock car's.
struct CitySpoiler
{
    const char *name;
    int group;
    bool carbon;
    const char *label;
    const char *text;
};
constexpr CitySpoiler kCitySpoilers[] = {
    {"qr_player_SPOILER_STOCK", 4, false, "PART_QR_PLAYER_SPOILER_STOCK", "NO SPOILER"},
    {"qr_player_SPOILER_SPORT", 0, false, "PART_QR_PLAYER_SPOILER_SPORT", "SPORT WING"},
    {"qr_player_SPOILER_DUCKTAIL", 0, false, "PART_QR_PLAYER_SPOILER_DUCKTAIL", "DUCKTAIL"},
    {"qr_player_SPOILER_TUNER", 1, false, "PART_QR_PLAYER_SPOILER_TUNER", "TUNER WING"},
    {"qr_player_SPOILER_CARBON", 2, true, "PART_QR_PLAYER_SPOILER_CARBON", "CARBON WING"},
};

// The rims every city car may be given, all of the first rim maker ("RIMBRAND01"), shared with the
// stock wheel "CITY_WHEEL" (kCityStockRimSize inches): the name ends in the size ("_17_IN"); each
// is a wheel model of its own name, drawn in the texture "<texture>_WHEEL" of the shared wheels'
// pack, in rgb. The city cars take rims of kCityRimSizeMin to kCityRimSizeMax inches.
struct CityRim
{
    const char *name;
    int size;
    const char *texture;
    uint8_t rgb[3];
};
constexpr CityRim kCityRims[] = {
    {"SPOKE_17_IN", 17, "SPOKERIM", {230, 190, 40}},
    {"MESH_17_IN", 17, "MESHRIM", {225, 225, 235}},
    {"SPOKE_18_IN", 18, "SPOKERIM", {230, 190, 40}},
};
// The player car's unique rim, of the same maker: a part of the car's own type, its model and
// texture in the car's own files, so that no other car draws it at random.
constexpr CityRim kCityUniqueRim = {"BLADE_17_IN", 17, "BLADERIM", {40, 200, 210}};
constexpr int kCityStockRimSize = 17, kCityRimSizeMin = 17, kCityRimSizeMax = 18;
constexpr uint32_t kRimSizeAttribute = 0xeb0101e2; // the rim's size in inches
constexpr const char *kCityRimBrand = "RIMBRAND01";
// The windshield decals the player's car may be given, each in a black variant (its "NAME" its
// brand) and a white one (its "NAME" the brand continued over "_WHITE"): part names, brands and
// the words both variants are shown by ("LANGUAGEHASH" label and text). The player's car wears
// them on a sun strip across the top of its windshield, kCityWindshieldDecalArea ("SIZE"
// "MEDIUM", "SHAPE" "WIDE"), its one place "DUMMY_DECAL1" drawn from the texture "<NAME>_WIDE"
// of the shared car textures: the decal's shape in its variant's colour on a clear ground.
struct CityDecal
{
    const char *black, *white, *brand, *label, *text;
};
constexpr CityDecal kCityWindshieldDecals[] = {{"FLAME", "FLAME_WHITE", "FLAME", "DECAL_FLAME", "FLAMES"},
                                               {"STAR", "STAR_WHITE", "STAR", "DECAL_STAR", "STARS"}};
constexpr const char *kCityWindshieldDecalArea = "qr_player_DECAL_FRONT_WINDOW_WIDE_MEDIUM";
constexpr uint8_t kCityDecalBlack[3] = {16, 16, 16}, kCityDecalWhite[3] = {250, 250, 250};
// The strip in car space: the windshield's width, from kCityDecalStripBottom up to the pane's top.
constexpr float kCityDecalStripBottom = 0.42f;
// The racing numbers' digits 0 to 9 of the player's car, for the right door's left and right
// places (brands "NUMBER_LEFT" and "NUMBER_RIGHT"; the left door's copies take the same parts),
// each named by its digit; a digit's "NAME" is "NUMBER_<digit>", drawn from the texture
// "NUMBER_<digit>_RECT" of the shared car textures: a seven-segment digit in kCityNumberColour on
// a clear ground.
constexpr int kCityNumberDigits = 10;
constexpr uint8_t kCityNumberColour[3] = {250, 250, 250};
// The player's car wears its number on both doors: its bodies (kit 0) take the decal areas
// "qr_player_KIT00_DECAL_LEFT_DOOR_RECT_MEDIUM" and "..._RIGHT_DOOR_..." ("SIZE" "MEDIUM",
// "SHAPE" "RECT"), each a model of the two places ("DUMMY_NUMBER_LEFT", "DUMMY_NUMBER_RIGHT") side
// by side on the door, the left digit on the left as one faces that side. A car without a hood
// draws no decals, so the car's stock parts include a hood of its own, kCityStockHood (no model:
// the car's bonnet is its body's); no other car has a hood, so the rivals' random looks are drawn
// as before.
constexpr const char *kCityStockHood = "qr_player_HOOD_STOCK";
constexpr const char *kCityStockHoodLabel = "PART_QR_PLAYER_HOOD_STOCK", *kCityStockHoodText = "STOCK HOOD";
// The number places in car space (x forward, y to the left, z up; m about the body's centre):
// from kCityNumberRear to kCityNumberFront along the door, kCityNumberBottom to kCityNumberTop up.
constexpr float kCityNumberRear = -0.9f, kCityNumberFront = 0.5f;
constexpr float kCityNumberBottom = -0.32f, kCityNumberTop = 0.17f;

// The custom HUD looks the player's car may be given (slot CARSLOTID_CUSTOM_HUD), in list order:
// the "HUDINDEX" of each is its place, its texture pack "GLOBAL\HUDS_Custom_%2.2d.bin" (the HUD
// writer's HudCustomTexturePack); the first is the stock look. Part names and their words.
struct CityHud
{
    const char *name, *label, *text;
};
constexpr CityHud kCityHuds[] = {{"qr_player_HUD_STOCK", "PART_QR_PLAYER_HUD_STOCK", "STOCK GAUGES"},
                                 {"qr_player_HUD_NEON", "PART_QR_PLAYER_HUD_NEON", "NEON GAUGES"},
                                 {"qr_player_HUD_CHROME", "PART_QR_PLAYER_HUD_CHROME", "CHROME GAUGES"}};
constexpr int kCityHudLooks = 3;
// The custom HUD's colours, one list that every layer (backing, needle, characters and lines) draws
// on, in this order; the stock colours are ORANGE for the backing and the needle and WHITE for the
// characters.
struct CityHudColour
{
    const char *name;
    uint8_t rgb[3];
};
constexpr CityHudColour kCityHudColours[] = {
    {"ORANGE", {255, 174, 64}}, {"WHITE", {255, 255, 255}}, {"RED", {230, 40, 40}}, {"GREEN", {60, 210, 80}}};

// The performance levels the player's car may be fitted with, of every kind.
constexpr int kCityPlayerUpgradeLevels = 3;
// The performance package kinds in the order of their types (tires, brakes, chassis, transmission,
// engine, induction, nitrous): the name a career award gives the kind, its number of nominal levels
// (a car's top level is priced and unlocked as the top one, so the player car's three engine levels
// are nominal levels 2 to 4) and the disc's price of each nominal level.
struct CityPerformanceKind
{
    const char *upgradeID;
    int levels;
    int cost[4];
};
constexpr CityPerformanceKind kCityPerformanceKinds[] = {
    {"tires", 3, {1500, 3000, 4500}},          {"brakes", 4, {1000, 2000, 3000, 4000}},
    {"chassis", 3, {2000, 4000, 6000}},        {"transmission", 4, {1500, 3000, 4500, 6000}},
    {"engine", 4, {2500, 5000, 7500, 10000}}, {"induction", 3, {3000, 6000, 9000}},
    {"nos", 3, {2000, 4000, 6000}}};
// The nominal level of the player car's level of a kind.
constexpr int CityPlayerNominalLevel(const CityPerformanceKind &kind, int carLevel)
{
    return kind.levels - kCityPlayerUpgradeLevels + carLevel;
}
// The top level's parts over the stock ones, as factors: more torque and nitrous, more grip and
// braking, less drag. Fully upgraded the car comes close to the fastest rival, without passing it,
// so the ratings of the other cars, measured against the best and worst of all, stay as they were:
// the engine's torque and the turbo (CityPlayerTurbo) share what little that leaves.
struct CityPlayerUpgrade
{
    static constexpr float kTorque = 1.015f;
    static constexpr float kNitrousBoost = 0.22f; // the top nitrous's TORQUE_BOOST (stock 0.2)
    static constexpr float kGrip = 1.1f;
    static constexpr float kBrakes = 1.25f;
    static constexpr float kDrag = 0.95f;
};

// The player car's forced induction: a turbocharger its induction levels fit, nothing stock (no
// boost). The stock part holds the turbo's spool point and spool times, so that every level spools
// as the top one does and only its boost and pressure grow with the level. The boost (a torque
// fraction) comes in at kSpool of the way from idle to the red line (about 3,000 rpm), kLowBoost
// there rising to kHighBoost at the red line; below it the turbo is a small vacuum loss. kPsi is
// the gauge's pressure at full boost.
struct CityPlayerTurbo
{
    static constexpr float kSpool = 0.35f;
    static constexpr float kLowBoost = 0.03f, kHighBoost = 0.04f, kVacuum = -0.02f;
    static constexpr float kPsi = 14.0f;
    static constexpr float kSpoolTimeUp = 1.2f, kSpoolTimeDown = 0.4f; // s, from 0 to full and back
};

// The player car's back-room ("junkman") parts, one per kind it can take, each paid with one reward
// marker of its kind: the value of the installed part it scales and by how much. Stock it has no
// induction system (its turbo comes with its induction levels), so it takes no induction part.
struct CityJunkmanPart
{
    const char *part;      // the part class, which is also the value's
    const char *attribute; // every element (both axles of a pair) scaled
    float scale;
};
constexpr CityJunkmanPart kCityPlayerJunkman[] = {
    {"tires", "STATIC_GRIP", 1.05f},        {"tires", "DYNAMIC_GRIP", 1.05f},           {"brakes", "BRAKES", 1.1f},
    {"chassis", "DRAG_COEFFICIENT", 0.95f}, {"transmission", "GEAR_EFFICIENCY", 1.05f}, {"engine", "TORQUE", 1.05f},
    {"nos", "NOS_CAPACITY", 1.5f},
};

struct CityCarSpec
{
    const char *name;
    uint8_t colour[3]; // the body's colour, 8 bits a channel, as its skin texture holds it
    // The stock paint's colour name, its "SPEECHCOLOUR" (the police radio's and the cart's word
    // for it); none for a car no one describes.
    const char *colourName;
    // A skinned type's body is drawn with a composited skin, its fitted paint over the whole of it;
    // any other type's with its own "_SKIN1", whatever paint it is given.
    bool skinned;
    bool striped; // a skinned type with the vinyl "STRIPES" (kCitySkinnedCar)
    float torqueScale; // of RacerCar's torque curve
    float finalGear;   // the lower, the higher the top speed
    float grip;        // static and dynamic tyre grip scale
    float drag;        // the chassis's drag coefficient
    float spring;      // both axles' spring rate, lb/in
    // The rear tyres' grip over the front's. The player's car takes 1.8: full gas in first gear
    // from a standstill then stays within its driven rear tyres' limit (tested at 1.5 times the
    // drive force, and with 85 % of the rear grip below 30 mph), so a launch after the countdown
    // neither spins them nor starts the burnout's fish-tails, which would turn the car off its
    // line. The AI judges its corners by the lesser axle's grip, the front's.
    float rearGrip = 1.0f;
    int usage = 0;                 // CarUsageType: racing
    const char *memClass = "Racing"; // the car type's memory class
};
// The player's car first, then the three rivals in kCityRivalCars order.
const std::vector<CityCarSpec> &CityCarSpecs();
const CityCarSpec *FindCityCarSpec(const std::string &name);
// A city car's maker: its front-end record's "manufacturer" code, 1 to 4 in CityCarSpecs order
// ("MAKER01" to "MAKER04"); 0 (no maker) for any other car.
int CityCarMaker(const std::string &name);
// The front-end record of a car on the disc: "fe_<type>".
std::string CityCarFrontendRecord(const std::string &name);
// The bin from which a car on the disc can be had, its front-end record's "UnlockedAt" (bins count
// down; a car is open while the career's bin is at or below it): the player's car from a new
// career's bin 16, the green roadster and the yellow hatch once the career's first rival (bin 15)
// is beaten, the blue sedan once its second (bin 14) is; any other car only late (bin 2).
int CityCarUnlockedAt(const std::string &name);
// The names the front end shows for those cars, with their texts: the garage's labels
// "CAR_NAME_<type>" and the car records' "CARNAME_<maker>_<front-end record>" (My Cars, the car
// lists).
std::vector<std::pair<uint32_t, std::string>> CityCarNameLabels();

// The vinyl of the striped type: its texture "STRIPES" (kCityVinylSize square, 8-bit indexed)
// shows kCityVinylColour where its mask lets it through, the rows at and below kCityVinylRow.
constexpr int kCityVinylSize = 16;
constexpr int kCityVinylRow = 8;
constexpr uint8_t kCityVinylColour[3] = {248, 248, 248};

// The preset a career rival's character drives (its "PresetRide"): the car's stock parts and, on
// the striped type, its vinyl. Without one a racer's looks are drawn afresh for every car it is
// given, so a rival met again would drive another skin.
std::string CityRivalPreset(const std::string &car);

// The four vehicle records.
std::vector<CarDesc> CityCars();
// A city car's gearing, drag, springs, torque curve and grip from its spec.
void SetCityCarHandling(CarDesc &car, const CityCarSpec &spec);
// The ground contacts of a car's rigid body turn it with its own inertia, so that a car tipped
// over comes down on its wheels: the player's, the rivals', the traffic's and the cops' cars.
void SetCityGroundContacts(CarDesc &car);
// The contact tuning of the rigid bodies of the cars the player and the rivals drive: their
// ground contacts as above; a wall turns the body about its up axis only.
void SetCityCarContacts(CarDesc &car);
// The vehicle fields the city's car records hold beyond the car writer's (their engine sound,
// whether a race may draw them as an opponent, their effects on hitting the world).
void AddCityVehicleFields(VaultSchema &schema);
// Their "ecar" records, children of "ecar" "default" (which the city's attributes describe);
// `more` adds the records of further city-built types (the traffic's).
void AddCityCarAttributes(VaultSchema &schema, VaultDesc &db, const std::vector<CityCarSpec> &more = {});

// The car type numbers the game draws as a kind of its own, by number: the police cars (their
// bodies in damage parts, which the city's cars have not; the interceptor's doors and driver too)
// and the helicopter (no wheels, its own shadow). No city car takes one.
constexpr int kTypeNumbersDrawnApart[] = {CARTYPE_COPMIDSIZE,    CARTYPE_COPHELI,        CARTYPE_COPSUV,
                                          CARTYPE_COPSPORT,      CARTYPE_COPGHOST,       CARTYPE_COPSUVL,
                                          CARTYPE_COPMUSCLE,     CARTYPE_COPMUSCLEGHOST, CARTYPE_COPSPORTHENCH,
                                          CARTYPE_COPSPORTGHOST, CARTYPE_COPMIDSIZEINT};
// Whether a city car may take the type number: one of the table's, not drawn apart.
bool IsCityCarTypeNumber(int type);

// The car types (the cars given first, in order, on the type numbers a city car may take; the
// other records unused), the cars' bounds,
// the part pack, the slot types and a stock preset per city car; `more` are further specs whose
// cars are among `cars`, built alike.
void WriteCityCarChunks(ChunkWriter &w, const std::vector<CarDesc> &cars, const std::vector<CityCarSpec> &more = {});

// The files below the disc's root ("CARS/qr_player/TEXTURES.BIN").
std::vector<DiscFile> CityCarFiles();
// A type's own files: its textures, its geometry (a resident solid list for a traffic type, a
// streaming pack otherwise) and, when skinned, its vinyls.
std::vector<DiscFile> CityCarModelFiles(const CityCarSpec &spec);
} // namespace testsupport
