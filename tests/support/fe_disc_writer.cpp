#include "support/fe_disc_writer.h"

#include "base/string_hash.h"
#include "gameplay/g_racer_info.h"
#include "profile/fe_database_entry.h"
#include "support/boot_disc_writer.h"
#include "support/bundle_writer.h"
#include "support/car_pack_writer.h"
#include "support/career_disc_writer.h"
#include "support/game_won_disc_writer.h"
#include "support/chunk_writer.h"
#include "support/city_cars.h"
#include "support/city_race_kinds.h"
#include "support/customize_disc_writer.h"
#include "support/dialog_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/garage_rooms_disc_writer.h"
#include "support/glyph_icon_writer.h"
#include "support/font_chunk_writer.h"
#include "support/hud_disc_writer.h"
#include "support/language_writer.h"
#include "support/loading_disc_writer.h"
#include "support/memcard_disc_writer.h"
#include "support/mesh_writer.h"
#include "support/milestone_bounty_disc_writer.h"
#include "support/rap_sheet_disc_writer.h"
#include "support/quad_mesh.h"
#include "support/options_disc_writer.h"
#include "support/post_race_disc_writer.h"
#include "support/pursuit_screens_disc_writer.h"
#include "support/quick_race_menu_disc.h"
#include "support/render_writer.h"
#include "support/safehouse_disc_writer.h"
#include "support/track_map_writer.h"
#include "support/typeface_writer.h"
#include "support/vault_writer.h"
#include "support/world_map_disc_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"
#include "ui/language.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
namespace
{
using namespace fedisc;

constexpr uint32_t kInit = 0x001744B3; // "INIT"
constexpr uint32_t FE_MSG_LEAVE_SCREEN_HASH = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t FE_MSG_EXIT_COMPLETE_HASH = 0xE1FDE1D1; // "EXIT_COMPLETE"
constexpr uint32_t kHeaderString = 0xB71B576D;
constexpr uint32_t kHeaderLabel = 0xB24AAE58;
constexpr uint32_t kProfileNameString = 0xB514E2D8;
constexpr uint32_t kPadLeft = 0x9120409E;    // "PAD_LEFT"
constexpr uint32_t kPadRight = 0xB5971BF1;   // "PAD_RIGHT"
constexpr uint32_t kPadButton5 = 0xC519BFC4; // "PAD_BUTTON5"
// The six options' name labels, in the main menu's order with the memory card on.
constexpr uint32_t kOptionLabels[kNumOptions] = {0x5815A2B5, 0xCC8CB746, 0x54020A7A,
                                                 0x1AFD5BE6, 0xBCB18F38, 0x19A8C0AF};
constexpr const char *kOptionNames[kNumOptions] = {"CAREER", "CHALLENGE", "QUICK RACE", "MY CARS", "PROFILES",
                                                   "OPTIONS"};
constexpr const char *kFontName = "FE_TITLE";

bool Put(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}

std::vector<uint8_t> Solid(const uint8_t (&rgb)[3])
{
    return {rgb[0], rgb[1], rgb[2], 255};
}
std::vector<uint8_t> BackgroundTexel(int, int)
{
    return Solid(kBackground);
}
std::vector<uint8_t> WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

// The main menu's option glyphs, in the carousel's order. Each keeps to |y| < 0.5 of its disc, so
// that the disc's own colour shows in a band across its foot.
bool CareerGlyph(float x, float y) // a chequered flag on its pole: the races of a career
{
    const bool pole = GlyphSegment(x, y, -0.36f, -0.5f, -0.36f, 0.45f, 0.06f);
    if (!GlyphBox(x, y, -0.3f, -0.48f, 0.48f, -0.02f))
        return pole;
    const int column = static_cast<int>((x + 0.3f) / 0.195f), row = static_cast<int>((y + 0.48f) / 0.23f);
    return (column + row) % 2 == 0;
}
bool ChallengeGlyph(float x, float y) // a trophy: its cup, stem and foot
{
    const bool cup = GlyphBox(x, y, -0.36f, -0.45f, 0.36f, -0.15f) || (y > -0.15f && std::hypot(x, y + 0.15f) < 0.36f);
    return cup || GlyphBox(x, y, -0.07f, 0.15f, 0.07f, 0.32f) || GlyphBox(x, y, -0.3f, 0.32f, 0.3f, 0.44f);
}
bool QuickRaceGlyph(float x, float y) // a stopwatch: its face, hand and crown
{
    return GlyphRing(x, y, 0.0f, 0.05f, 0.27f, 0.4f) || GlyphSegment(x, y, 0.0f, 0.05f, 0.15f, -0.13f, 0.06f) ||
           GlyphBox(x, y, -0.08f, -0.48f, 0.08f, -0.36f);
}
bool MyCarsGlyph(float x, float y) // a car from the side: body, cabin and wheels
{
    return GlyphBox(x, y, -0.6f, -0.05f, 0.6f, 0.2f) || GlyphBox(x, y, -0.3f, -0.32f, 0.25f, -0.05f) ||
           std::hypot(x + 0.32f, y - 0.24f) < 0.16f || std::hypot(x - 0.32f, y - 0.24f) < 0.16f;
}
bool ProfilesGlyph(float x, float y) // a player: head and shoulders
{
    return std::hypot(x, y + 0.22f) < 0.18f || (y < 0.44f && std::hypot(x, y - 0.44f) < 0.4f);
}
constexpr IconGlyph kOptionGlyphs[kNumOptions] = {&CareerGlyph, &ChallengeGlyph, &QuickRaceGlyph,
                                                  &MyCarsGlyph, &ProfilesGlyph,  &GearGlyph};
// RGB5A3 at 64 texels: the carousel's icon at full size is 64 pixels wide.
constexpr int kOptionIconTexels = 64;
constexpr uint32_t kOptionIconFormat = 0x5;

// The shared record: colour (b, g, r, a), pivot 0, position from the centre, no turn, size.
// Depth z: the larger lies further back.
std::vector<uint32_t> ObjWords(const uint8_t (&rgb)[3], float x, float y, float w, float h, float z = 1.0f)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    for (float f : {0.0f, 0.0f, 0.0f, x, y, z, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(f));
    return words;
}

FngObject Object(uint32_t type, uint32_t guid, std::vector<uint32_t> data)
{
    FngObject object;
    object.type = type;
    object.guid = guid;
    object.data = std::move(data);
    object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    return object;
}

FngObject Image(uint32_t guid, uint16_t resource, std::vector<uint32_t> data)
{
    FngObject image = Object(FE_Image, guid, std::move(data));
    image.resourceIndex = resource;
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
        image.data.push_back(FngFloatBits(f));
    return image;
}

FngObject NamedString(uint32_t guid, uint32_t nameHash, const uint8_t (&rgb)[3], float x, float y, uint32_t label)
{
    FngObject text = Object(FE_String, guid, ObjWords(rgb, x, y, 1, 1));
    text.nameHash = nameHash;
    text.resourceIndex = 2;
    text.tags = {fng::StringBufferLength(32), fng::StringLabelHash(label), fng::StringFormat(0x01)};
    return text;
}


// A string with no label of its own: the menu prints into it. Left-justified, from its top-left.
FngObject PrintString(uint32_t guid, uint32_t nameHash, float x, float y, std::optional<uint32_t> parent = {})
{
    FngObject text = Object(FE_String, guid, ObjWords(kOptionText, x - 320, y - 240, 1, 1));
    text.nameHash = nameHash;
    text.resourceIndex = 2;
    text.parent = parent;
    text.tags = {fng::StringBufferLength(32), fng::StringText(u""), fng::StringFormat(0)};
    return text;
}

// The profile panel's captions, one a row of figures, right of them.
constexpr int kPanelCaptionX = kPanelX + 150;
const struct
{
    const char *label, *text;
} kPanelCaptions[] = {{"MAIN_GAME_COMPLETED", "GAME COMPLETED"},
                      {"MAIN_CAREER_COMPLETED", "CAREER"},
                      {"MAIN_RAP_SHEET_RANKINGS", "RAP SHEET"},
                      {"MAIN_CHALLENGE_SERIES", "CHALLENGE SERIES"}};

// The main menu over the garage: no background of its own, a title, the icon carousel along the
// bottom (the master, the scroll region and ten numbered images: two book-ends at each end and the
// six options, each option image its own colour, all hidden until the carousel places them), the
// highlighted option's name above the row, and the profile panel (name and completion figures in
// their groups) on the left. "LEAVE_SCREEN" answers "EXIT_COMPLETE" at once. The master's start
// also tells the menu its screen is up ("INIT_COMPLETE"), on which the menu loads the card's
// profile once after start-up, cues the garage's camera (the push in from the garage's entry view,
// after which the camera follows each screen's own view) and sounds the main menu's coming
// ("SOUND_MAIN_MENU").
FngPackage MainMenu()
{
    FngPackage package;
    package.name = "MainMenu.fng";
    package.fileName = "MainMenu.fng";
    package.resources = {{1, "FE_BACKGROUND", 1, 0}, {2, "FE_WHITE", 1, 0}, {3, kFontName, 2, 0}};
    for (int i = 0; i < kNumOptions; ++i)
        package.resources.push_back({static_cast<uint32_t>(4 + i), "FE_OPTION_" + std::to_string(i + 1), 1, 0});
    package.buttonCount = kOptionImages;
    uint32_t guid = 1;
    const float cx = static_cast<float>(kCarouselX - 320), cy = static_cast<float>(kCarouselY - 240);
    // The master: its start turns the package's pad input on.
    FngObject master = Image(guid++, 1, ObjWords({0, 0, 0}, -318, -238, 1, 1));
    master.nameHash = FEHashUpper("OPTION_MASTER");
    master.data[3] = 0; // transparent
    const std::vector<std::vector<uint32_t>> started = {
        {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0},
        {FE_MSG_INIT_COMPLETE, static_cast<uint32_t>(FE_MSG_TARGET_GAME), 0},
        {FE_MSG_GARAGE_CAMERA_CUE, static_cast<uint32_t>(FE_MSG_TARGET_GAME), 0},
        {FngSoundMessage("SOUND_MAIN_MENU"), static_cast<uint32_t>(FE_MSG_TARGET_SOUND), 0}};
    master.scripts[0] = FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events(started);
    package.objects.push_back(master);
    package.objects.push_back(
        NamedString(guid++, kHeaderString, kTitle, static_cast<float>(kTitleX - 320), static_cast<float>(kTitleRow - 240),
                    kHeaderLabel));
    FngObject region = Image(guid++, 1, ObjWords({255, 255, 255}, cx, cy, 350, kIconSize));
    region.nameHash = FEHashUpper("ICON_SCROLL_REGION");
    package.objects.push_back(region);
    for (int k = 1; k <= kOptionImages; ++k)
    {
        const bool bookEnd = k <= 2 || k > 2 + kNumOptions;
        FngObject icon = Image(guid++, static_cast<uint16_t>(bookEnd ? 1 : 3 + (k - 3)),
                               ObjWords({255, 255, 255}, cx, cy, kIconSize, kIconSize, 2.0f));
        icon.nameHash = FEHashUpper(("option_" + std::to_string(k)).c_str());
        // The carousel moves the current button itself: the engine's own navigation stays out.
        icon.flags = static_cast<uint32_t>(FF_IsButton) | static_cast<uint32_t>(FF_DontNavigate) |
                     static_cast<uint32_t>(FEOBJ_HIDDEN);
        icon.responses = {FngMessage::ToGameWithSound(FE_MSG_BUTTON_PRESSED)};
        package.objects.push_back(icon);
    }
    package.objects.push_back(PrintString(guid++, FEHashUpper("ICON_TITLE"), kIconTitleX, kIconTitleY));
    // The profile panel, hidden by the menu while no profile is loaded.
    FngObject nameGroup = Object(FE_Group, guid++, ObjWords({255, 255, 255}, 0, 0, 1, 1));
    nameGroup.nameHash = FEHashUpper("NAME_GROUP");
    package.objects.push_back(nameGroup);
    package.objects.push_back(PrintString(guid++, kProfileNameString, kPanelX, kProfileNameY, nameGroup.guid));
    FngObject statsGroup = Object(FE_Group, guid++, ObjWords({255, 255, 255}, 0, 0, 1, 1));
    statsGroup.nameHash = FEHashUpper("GAME STATS GROUP");
    package.objects.push_back(statsGroup);
    const struct
    {
        const char *name;
        int x, y;
    } figures[] = {{"GAME_COMPLETED_DATA", kPanelX, kPanelFiguresY},
                   {"CAREER_COMPLETED_DATA", kPanelX, kPanelFiguresY + kPanelRow},
                   {"RAP_SHEET_ITEMS_DATA_1", kPanelX + 100, kPanelFiguresY + 2 * kPanelRow},
                   {"RAP_SHEET_ITEMS_DATA_2", kPanelX, kPanelFiguresY + 2 * kPanelRow},
                   {"CHALLENGE_SERIES_DATA_1", kPanelX, kPanelFiguresY + 3 * kPanelRow},
                   {"CHALLENGE_SERIES_DATA_2", kPanelX + 100, kPanelFiguresY + 3 * kPanelRow}};
    for (const auto &f : figures)
        package.objects.push_back(PrintString(guid++, FEHashUpper(f.name), static_cast<float>(f.x),
                                              static_cast<float>(f.y), statsGroup.guid));
    for (size_t row = 0; row < std::size(kPanelCaptions); ++row)
    {
        FngObject caption =
            PrintString(guid++, FEHashUpper(kPanelCaptions[row].label), kPanelCaptionX,
                        static_cast<float>(kPanelFiguresY + kPanelRow * static_cast<int>(row)), statsGroup.guid);
        caption.tags[1] = fng::StringLabelHash(bStringHash(kPanelCaptions[row].label));
        package.objects.push_back(caption);
    }
    FngMessage leave{FE_MSG_LEAVE_SCREEN_HASH, {}, {}};
    leave.Command(MR_PostMessageToGame).Param(FE_MSG_EXIT_COMPLETE_HASH);
    package.packageResponses.push_back(leave);
    // The pad's moves and the statistics button go on to the menu.
    for (uint32_t pad : {kPadLeft, kPadRight, kPadButton5})
        package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    return package;
}

// A package with nothing to show.
FngPackage EmptyPackage(const char *name)
{
    FngPackage package;
    package.name = name;
    package.fileName = name;
    package.resources = {{1, "FE_WHITE", 1, 0}};
    FngObject dot = Image(1, 0, ObjWords({0, 0, 0}, -318, -238, 1, 1));
    dot.data[3] = 0;
    package.objects.push_back(dot);
    return package;
}

// The garage's screen: nothing of its own but the shown car's name, low in the middle of the
// picture, which the garage sets to the car's label.
constexpr uint32_t kGarageCarName = 0xDB8CCEF6;
constexpr float kGarageCarNameX = 250, kGarageCarNameY = 440;
FngPackage GarageMain()
{
    FngPackage package = EmptyPackage("GarageMain.fng");
    package.resources.push_back({2, kFontName, 2, 0});
    FngObject name = PrintString(2, kGarageCarName, kGarageCarNameX, kGarageCarNameY);
    name.resourceIndex = 1;
    package.objects.push_back(name);
    return package;
}

FngPackage Loading()
{
    FngPackage package;
    package.name = "Loading.fng";
    package.fileName = "Loading.fng";
    package.resources = {{1, "FE_BACKGROUND", 1, 0}};
    package.objects.push_back(Image(1, 0, ObjWords({255, 255, 255}, 0, 0, 640, 480)));
    return package;
}

// The texture pack first (its data counts 128-byte alignment from the bundle's start), the font
// with its glyphs on 16 bytes, then the two packages.
std::vector<uint8_t> FrontEndBundle()
{
    TexturePackDesc pack;
    pack.name = "FRONTEND";
    pack.filename = "FRONTEND\\FRONTB.BUN";
    pack.textures = {PictureTexture("FE_BACKGROUND", 32, 32, BackgroundTexel),
                     PictureTexture("FE_WHITE", 32, 32, WhiteTexel),
                     TypefaceTexture("FE_TITLE_FONT", BodyTypeface())};
    // The screens' panels and strips take their see-through from their colour's alpha.
    pack.textures[1].alphaBlend = 1;
    for (int i = 0; i < kNumOptions; ++i)
        pack.textures.push_back(GlyphIconTexture("FE_OPTION_" + std::to_string(i + 1), kOptionColour[i],
                                                 kOptionGlyphs[i], kOptionIconTexels, kOptionIconFormat));
    for (TextureDesc &icon : CareerIconTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : OptionsIconTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : ProfileMenuIconTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : MilestoneBountySheetTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : DialogIconTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : QuickRaceMenuIconTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : MyCarsIconTextures())
        pack.textures.push_back(icon);
    for (TextureDesc &icon : CustomizeIconTextures())
        pack.textures.push_back(icon);
    // The reward markers' cards: the rivals' pack streams in only the beaten rival's pictures.
    for (TextureDesc &icon : CareerMarkerIcons())
        pack.textures.push_back(icon);
    ChunkWriter w;
    const std::vector<uint8_t> textures = TexturePackChunk(pack);
    w.Bytes(textures.data(), textures.size());
    FontChunkWriter font = TypefaceFontChunk(kFontName, "FE_TITLE_FONT", BodyTypeface());
    w.Align(16);
    const std::vector<uint8_t> fontChunk = font.Chunk();
    w.Bytes(fontChunk.data(), fontChunk.size());
    // The dialogs measure their text in the body font: the same glyphs under its name.
    const std::vector<uint8_t> bodyFontChunk =
        TypefaceFontChunk(dialogdisc::kDialogBodyFontName, "FE_TITLE_FONT", BodyTypeface()).Chunk();
    w.Align(16);
    w.Bytes(bodyFontChunk.data(), bodyFontChunk.size());
    w.Align(4);
    const std::vector<uint8_t> menu = FECompressedPackageChunk("MainMenu.fng", MainMenu().Write());
    w.Bytes(menu.data(), menu.size());
    w.Align(4);
    const std::vector<uint8_t> loading = FEPlainPackageChunk(Loading().Write());
    w.Bytes(loading.data(), loading.size());
    w.Align(4);
    const std::vector<uint8_t> garage = FEPlainPackageChunk(GarageMain().Write());
    w.Bytes(garage.data(), garage.size());
    AppendOptionsPackages(w, kFontName);
    for (const std::vector<uint8_t> &sheet : MilestoneBountySheetPackages(kFontName, "FE_WHITE", false))
    {
        w.Align(4);
        w.Bytes(sheet.data(), sheet.size());
    }
    for (const auto &page : RapSheetPackages(kFontName, "FE_WHITE"))
    {
        w.Align(4);
        w.Bytes(page.second.data(), page.second.size());
    }
    w.Align(4);
    const std::vector<uint8_t> bill = FEPlainPackageChunk(InfractionsPackage(kFontName).Write());
    w.Bytes(bill.data(), bill.size());
    // The quick-race screens, "MainMenu_Sub.fng" among them.
    for (const auto &package : QuickRaceMenuPackages())
    {
        w.Align(4);
        w.Bytes(package.second.data(), package.second.size());
    }
    return w.Bytes();
}
// --- The garage: two backdrop solids in render axes (z up) about the turntable, each quad one
// strip (the renderer culls no faces: it shows from both sides).
SolidDesc BackdropSolid(const std::string &name, const std::string &texture,
                        std::initializer_list<std::array<UMath::Vector3, 4>> quads)
{
    QuadMesh mesh;
    for (const auto &quad : quads)
        mesh.Quad(quad.data(), 0);
    SolidDesc solid;
    solid.name = name;
    solid.textures = {texture};
    solid.geometry = mesh.Desc();
    return solid;
}

// The track maps: the city's, each race's outside the career and the world map's region-unlock maps.
std::vector<TextureDesc> TrackMapTextures()
{
    std::vector<TextureDesc> textures = {CityMapTexture("TRACK_MAP")};
    for (const TrackMapRoute &route : CityTrackMapRoutes())
        textures.push_back(RaceMapTexture(route));
    for (TextureDesc &texture : WorldMapTextures())
        textures.push_back(std::move(texture));
    return textures;
}

// The texture-map pack, the rival portrait pack and the language texture pack (the bill's and the
// rival sheets' stamps),
// streamed as the screens stream them.
std::vector<uint8_t> StreamedPack(const char *name, const char *file, std::vector<TextureDesc> textures)
{
    TexturePackDesc pack;
    pack.name = name;
    pack.filename = file;
    pack.textures = std::move(textures);
    return StreamingTexturePackFile(pack);
}

// The names a race outside the career draws for its AI racers: "RACERNAME_000" to
// "RACERNAME_149", each a word of the first list and one of the second, all different.
void AddRacerNames(LanguageChunkWriter &labels)
{
    static const char *const kFirst[] = {"NEON",  "IRON", "SILVER", "NIGHT", "RED",   "STORM", "GHOST", "RAPID",
                                         "STEEL", "COLD", "WILD",   "DARK",  "LUCKY", "ROGUE", "SLICK"};
    static const char *const kSecond[] = {"FOX",   "HAWK",  "VIPER", "WOLF",  "COBRA",
                                          "RAVEN", "TIGER", "SHARK", "BLADE", "COMET"};
    static_assert(std::size(kFirst) * std::size(kSecond) == size_t(GRacerInfo::kNumRandomNames));
    int n = 0;
    for (const char *second : kSecond)
        for (const char *first : kFirst)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "RACERNAME_%03d", n++);
            labels.Add(bStringHash(label), std::string(first) + " " + second);
        }
}
} // namespace

std::vector<uint8_t> GarageBackdropFile()
{
    GarageBackdropDesc desc;
    desc.pack = "PLATFORMCRIB";
    desc.file = kGarageBackdropFile;
    desc.floorSolid = "BACKDROP_FLOOR";
    desc.wallSolid = "BACKDROP_WALLS";
    desc.floorTexture = "BACKDROP_FLOOR_TEX";
    desc.wallTexture = "BACKDROP_WALL_TEX";
    std::copy(std::begin(kBackdropFloor), std::end(kBackdropFloor), desc.floor);
    std::copy(std::begin(kBackdropWall), std::end(kBackdropWall), desc.wall);
    return GarageBackdropFile(desc);
}

std::vector<uint8_t> GarageBackdropFile(const GarageBackdropDesc &desc)
{
    TexturePackDesc pack;
    pack.name = desc.pack;
    pack.filename = desc.file;
    pack.textures = {SolidTexture(desc.floorTexture, 32, desc.floor[0], desc.floor[1], desc.floor[2]),
                     SolidTexture(desc.wallTexture, 32, desc.wall[0], desc.wall[1], desc.wall[2])};
    SolidListDesc list;
    list.filename = desc.file;
    const float f = desc.halfWidth;
    const float h = desc.height;
    using V = UMath::Vector3;
    list.solids = {BackdropSolid(desc.floorSolid, desc.floorTexture,
                                 {{V{-f, -f, 0}, V{f, -f, 0}, V{f, f, 0}, V{-f, f, 0}}}),
                   BackdropSolid(desc.wallSolid, desc.wallTexture,
                                 {{V{-f, -f, 0}, V{-f, f, 0}, V{-f, f, h}, V{-f, -f, h}},
                                  {V{-f, f, 0}, V{f, f, 0}, V{f, f, h}, V{-f, f, h}},
                                  {V{f, f, 0}, V{f, -f, 0}, V{f, -f, h}, V{f, f, h}},
                                  {V{f, -f, 0}, V{-f, -f, 0}, V{-f, -f, h}, V{f, -f, h}}})};
    std::vector<uint8_t> bytes = TexturePackChunk(pack);
    // The solid list's data keeps its 128-byte alignment from the file's start: an empty chunk
    // fills up to it.
    size_t pad = 128 - bytes.size() % 128;
    while (pad < 8)
        pad += 128;
    ChunkWriter filler;
    filler.Word(0).Word(static_cast<uint32_t>(pad - 8));
    bytes.insert(bytes.end(), filler.Bytes().begin(), filler.Bytes().end());
    bytes.resize(bytes.size() + pad - 8, 0);
    const std::vector<uint8_t> solids = SolidListChunk(list);
    bytes.insert(bytes.end(), solids.begin(), solids.end());
    return bytes;
}

void AddGarageCameraAttributes(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &frontend = schema.Class("frontend");
    frontend.Field("cam_angle", "Attrib::RefSpec").Field("cam_user_rotate", "bool").Field("cam_periods", "int");
    for (const char *name : {"cam_damping", "cam_anim_speed", "cam_fov", "cam_blur", "cam_lookat_x", "cam_lookat_y",
                             "cam_lookat_z", "cam_orbit_vertical", "cam_roll_angle", "cam_orbit_radius",
                             "cam_orbit_horizontal"})
        frontend.Field(name, "float");
    const auto view = [&db](const char *name, float vertical, float horizontal, float radius, float lookAtX = 0.0f,
                            float lookAtY = 0.0f, float lookAtZ = kGarageCameraLookAtZ)
    {
        auto &collection = db.Collection("frontend", name)
                               .Set("cam_orbit_vertical", vertical)
                               .Set("cam_orbit_horizontal", horizontal)
                               .Set("cam_orbit_radius", radius)
                               .Set("cam_fov", kGarageCameraFov)
                               .Set("cam_lookat_z", lookAtZ)
                               .Set("cam_anim_speed", 0.5f)
                               .Set("cam_damping", 0.0f)
                               .Set("cam_periods", 0);
        if (lookAtX != 0.0f || lookAtY != 0.0f)
            collection.Set("cam_lookat_x", lookAtX).Set("cam_lookat_y", lookAtY);
    };
    view("angle_entry_main_fe", kGarageCameraVertical, kGarageCameraHorizontal + 40.0f, kGarageCameraRadius + 4.0f);
    view("angle_final_main_fe", kGarageCameraVertical, kGarageCameraHorizontal, kGarageCameraRadius);
    view("cam_mainmenu", kGarageCameraVertical, kGarageCameraHorizontal, kGarageCameraRadius);
    db.Collection("frontend", "mainmenu")
        .Set("cam_angle", AttribValue::Ref("frontend", "cam_mainmenu"))
        .Set("cam_user_rotate", 0);
    // Quick play's brief lists its draw down the left: its car stands back, low on the right,
    // so that a drawn spoiler stays clear of the list.
    view("cam_qr_brief", kGarageCameraVertical, kGarageCameraHorizontal, kQuickPlayBriefCameraRadius,
         kQuickPlayBriefLookAt[0], kQuickPlayBriefLookAt[1], kQuickPlayBriefLookAt[2]);
    db.Collection("frontend", "quickracemain_quick_race_brief")
        .Set("cam_angle", AttribValue::Ref("frontend", "cam_qr_brief"))
        .Set("cam_user_rotate", 0);
    // The views every screen without one of its own falls back to (menu 0x3B5AEA62, camera
    // 0xF907E767): the main menu's, so that such a screen keeps the garage in sight.
    view("#F907E767", kGarageCameraVertical, kGarageCameraHorizontal, kGarageCameraRadius);
    db.Collection("frontend", "#3B5AEA62")
        .Set("cam_angle", AttribValue::Ref("frontend", "#F907E767"))
        .Set("cam_user_rotate", 0);
}

namespace
{
// The portrait pack: the first rival's portrait and the career rivals'.
std::vector<TextureDesc> RivalPortraits()
{
    std::vector<TextureDesc> textures = {SolidTexture("RIVAL_01", 64, 200, 60, 60)};
    for (TextureDesc &portrait : CareerRivalPortraits())
        textures.push_back(portrait);
    return textures;
}
} // namespace

bool WriteFrontEndDisc(const std::string &dir, std::string *error)
{
    const std::filesystem::path root(dir);
    const LZBytes bundle = LZCFile(FrontEndBundle());
    LanguageChunkWriter labels;
    // The stand-in for a label the language lacks: empty, so such a text shows nothing, as a string
    // object whose label is missing does.
    labels.Add(kMissingStringLabel, "");
    labels.Add(kTitleLabel, kTitleText).Add(kHeaderLabel, kTitleText);
    labels.Add(bootdisc::kSplashPromptLabel, bootdisc::kSplashPromptText); // the title splash's prompt
    labels.Add(kDefaultPlayer1NameLabel, "PLAYER 1").Add(kDefaultPlayer2NameLabel, "PLAYER 2");
    for (int i = 0; i < kNumOptions; ++i)
        labels.Add(kOptionLabels[i], kOptionNames[i]);
    AddOptionsLabels(labels);
    AddCareerLabels(labels);
    AddMemcardLabels(labels);
    AddRacerNames(labels);
    for (const auto &[hash, text] : QuickRaceMenuLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : LoadingLabels())
        labels.Add(hash, text);
    for (const auto &caption : kPanelCaptions)
        labels.Add(bStringHash(caption.label), caption.text);
    for (const auto &[hash, text] : HudLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : PostRaceLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : RaceKindLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : InGameScreenLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : MilestoneBountySheetLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : RapSheetLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : DialogLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : EngageEventLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : CustomizeLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : CareerRecordLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : GameWonLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : WorldMapLabels())
        labels.Add(hash, text);
    for (const auto &[hash, text] : CityCarNameLabels())
        labels.Add(hash, text);
    uint32_t repeated = 0;
    if (labels.RepeatedHash(&repeated))
    {
        char text[80];
        std::snprintf(text, sizeof(text), "the front end's label 0x%08X is written twice", repeated);
        *error = text;
        return false;
    }
    const std::vector<uint8_t> english = FEChunkOf(LanguageChunkWriter::kLanguageChunkId, labels.Data());
    for (const auto &[path, bytes] : GarageRoomBackdropFiles())
        if (!Put(root / path, bytes, error))
            return false;
    return Put(root / "FRONTEND" / "FRONTB.LZC", std::vector<uint8_t>(bundle.begin(), bundle.end()), error) &&
           Put(root / "LANGUAGES" / "ENGLISH.BIN", english, error) &&
           Put(root / "FRONTEND" / "PLATFORMS" / "PLATFORMCRIB.BIN", GarageBackdropFile(), error) &&
           Put(root / "FRONTEND" / "PLATFORMS" / "CAREER_SAFEHOUSE.BIN", SafehouseBackdropFile(), error) &&
           Put(root / "TRACKS" / "L2RA" / "TrackMaps.bin",
               StreamedPack("TRACKMAPS", "TRACKS\\L2RA\\TrackMaps.bin", TrackMapTextures()),
               error) &&
           Put(root / "Global" / "Rivals.bin",
               StreamedPack("RIVALS", "Global\\Rivals.bin", RivalPortraits()), error) &&
           Put(root / "LANGUAGES" / "LANGUAGETEXTURES.BIN",
               StreamedPack("LANGUAGETEXTURES", "LANGUAGES\\LANGUAGETEXTURES.BIN", {BustedStampTexture(), DefeatedStampTexture()}), error);
}
} // namespace testsupport
