#include "support/hud_disc_writer.h"

#include "support/bundle_writer.h"
#include "support/car_pack_writer.h"
#include "support/chunk_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/font_chunk_writer.h"
#include "ui/fe_hash.h"

#include <cstdio>

namespace testsupport
{
namespace
{
constexpr uint32_t kInit = 0x001744B3;

std::vector<uint8_t> OpaqueWhite(int, int)
{
    return {255, 255, 255, 255};
}

uint32_t Bits(float v)
{
    return FngFloatBits(v);
}

// The shared record's words: colour (b, g, r, a), pivot 0, position, no turn, size.
std::vector<uint32_t> Words(const uint8_t rgb[3], float x, float y, float w, float h)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    for (float f : {0.0f, 0.0f, 0.0f, x, y, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(Bits(f));
    return words;
}

struct Builder
{
    FngPackage package;
    uint32_t guid = 1;

    FngObject &Add(uint32_t type, const std::string &name, std::vector<uint32_t> data, uint32_t parent,
                   std::vector<const char *> scripts = {}, std::vector<uint32_t> hashed = {})
    {
        FngObject object;
        object.type = type;
        object.guid = guid++;
        object.name = name;
        object.nameHash = FEHashUpper(name.c_str());
        if (parent != 0)
            object.parent = parent;
        object.data = std::move(data);
        object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
        for (const char *script : scripts)
            object.scripts.push_back(FngScript().Name(script).Header(FEHashUpper(script), 600, 0, 0));
        for (uint32_t script : hashed)
            object.scripts.push_back(FngScript().Header(script, 600, 0, 0));
        package.objects.push_back(object);
        return package.objects.back();
    }
    uint32_t Group(const std::string &name, uint32_t parent = 0, std::vector<const char *> scripts = {})
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        return Add(5, name, Words(kWhite, 0, 0, 1, 1), parent, scripts).guid;
    }
    void Image(const std::string &name, uint16_t resource, const uint8_t rgb[3], float x, float y, float w, float h,
               uint32_t parent, uint32_t type = 1, std::vector<const char *> scripts = {},
               std::vector<uint32_t> hashed = {})
    {
        FngObject &image = Add(type, name, Words(rgb, x, y, w, h), parent, scripts, hashed);
        image.resourceIndex = resource;
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            image.data.push_back(Bits(f));
        if (type == 12) // a multi-image: its texture layers' corners and its own turn
            for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f})
                image.data.push_back(Bits(f));
    }
    void Text(const std::string &name, float x, float y, uint32_t parent, std::vector<const char *> scripts = {})
    {
        static const uint8_t kWhite[3] = {255, 255, 255};
        FngObject &text = Add(2, name, Words(kWhite, x, y, 1, 1), parent, scripts);
        text.resourceIndex = 0;
        text.tags = {fng::StringBufferLength(64), fng::StringText(u""), fng::StringFormat(0x01)};
    }
};
} // namespace

FngPackage HudSingleRacePackage()
{
    using L = HudLayout;
    Builder b;
    b.package.name = L::kPackage;
    b.package.fileName = std::string("C:") + L::kPackage;
    // Resource 0 the font; the images take the textures the HUD's resources give them.
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, "TACH_NEEDLE_00", 1, 0}, {3, "8000_LINES_00", 1, 0}};
    static const uint8_t kWhite[3] = {255, 255, 255};
    const uint32_t speedo = b.Group("SpeedometerGroup");
    b.Text("SPEED_DIGIT_1", L::kOnesX, L::kDigitsY, speedo);
    b.Text("SPEED_DIGIT_2", L::kOnesX - L::kDigitAdvance, L::kDigitsY, speedo);
    b.Text("SPEED_DIGIT_3", L::kOnesX - 2 * L::kDigitAdvance, L::kDigitsY, speedo);
    b.Text("3rdPersonSpeedUnits", L::kOnesX - L::kDigitAdvance, L::kDigitsY + 40.0f, speedo);
    const uint32_t cluster = b.Group("GaugeCluster");
    b.Image("3rdPersonNeedle", 1, L::kNeedleRGB, L::kTachX, L::kTachY, L::kNeedleLength, L::kNeedleWidth, cluster);
    b.Image("TAC_LINES_7500", 2, L::kScaleRGB, L::kTachX, L::kTachY, L::kTachSize, L::kTachSize, cluster);
    b.Image("RPM_REDLINE", 2, kWhite, L::kTachX + L::kTachSize * 0.5f, L::kTachY - L::kTachSize * 0.5f, 4, 4, cluster,
            12);
    b.Text("3rdPersonGear", L::kTachX, L::kTachY + L::kTachSize * 0.5f + 20.0f, cluster);
    const uint32_t countdown = b.Group("321_GO_GROUP", 0, {"THREE", "TWO", "ONE", "GO", "HIDE"});
    b.Text("321_GO", 0, -60, countdown);
    b.Text("321_GO_SHADOW", 2, -58, countdown);
    const uint32_t message = b.Group("GENERICMESSAGE", 0, {"ZOOMIN", "HIDE"});
    b.Text("GENERICMESSAGE_TEXT", 0, -120, message);
    // The leaderboard's first two rows, their names leaving and appearing by script.
    const uint32_t board = b.Group("LeaderBoardGroup", 0, {"HIDE"});
    for (const char *row : {"LBData_1", "LBData_2"})
        b.Text(row, -250, -200, board, {"LEAVE", "APPEAR"});
    b.Image("WRONGWAYIMAGE", 1, kWhite, 0, -180, 40, 20, 0, 1, {"HIDE"}, {0x47510B1E, 0x908E787E});
    return b.package;
}

FngPackage HudDragPackage()
{
    using L = HudLayout;
    Builder b;
    b.package.name = "HUD_Drag.fng";
    b.package.fileName = "C:HUD_Drag.fng";
    b.package.resources = {{1, L::kFontName, 2, 0}, {2, "TACH_NEEDLE_00", 1, 0}};
    static const uint8_t kWhite[3] = {255, 255, 255};
    b.Image("Shift_light", 1, kWhite, 0, 100, 10, 10, 0, 1, {"PulseBlue", "PulseGreen", "PulseRed"});
    b.Group("ENGINE_HEAT_SHIFTLIGHT_GROUP", 0, {"OVERHEAT_PULSE"});
    const uint32_t shift = b.Group("SHIFT_GROUP", 0, {"EARLY", "GOOD", "PERFECT", "OVERREV"});
    b.Text("ShiftMessage", 0, 60, shift);
    b.Text("ShiftMessage_Shadow", 2, 62, shift);
    b.Image("ENGINE_HEAT_ICON_GROUP", 1, kWhite, 100, 100, 10, 10, 0, 1, {"ACTIVATE", "OVERHEAT_PULSE"});
    b.Image("ENGINE_METER", 1, kWhite, 100, 120, 10, 10, 0, 12, {"OVERHEAT_PULSE"});
    b.Image("NOS_ICON", 1, kWhite, -100, 100, 10, 10, 0, 1, {"PULSE", "ACTIVATE"});
    b.package.objects.back().name.clear(); // known only by its hash
    b.package.objects.back().nameHash = 0x27DDF583;
    return b.package;
}

std::vector<uint8_t> HudFontChunk()
{
    FontChunkWriter font;
    font.fontName = HudLayout::kFontName;
    font.textureName = HudLayout::kFontTexture;
    font.font.lineHeight = HudLayout::kGlyphHeight;
    font.font.glyphs = BoxGlyphs(32, 'Z', HudLayout::kGlyphWidth, HudLayout::kGlyphHeight, HudLayout::kGlyphWidth + 4);
    return font.Chunk();
}

TexturePackDesc HudRaceTexturePack()
{
    TexturePackDesc pack;
    pack.name = "HUDTEXRACE";
    pack.filename = "GLOBAL\\HUDTEXRACE.BIN";
    pack.textures = {PictureTexture(HudLayout::kFontTexture, 1024, 32, &OpaqueWhite)};
    return pack;
}

TexturePackDesc HudCustomTexturePack(int index)
{
    char name[32];
    TexturePackDesc pack;
    std::snprintf(name, sizeof(name), "HUDS_CUSTOM_%02d", index);
    pack.name = name;
    std::snprintf(name, sizeof(name), "GLOBAL\\HUDS_Custom_%02d.bin", index);
    pack.filename = name;
    for (int scale : {7000, 8000, 9000, 10000})
    {
        std::snprintf(name, sizeof(name), "%d_LINES_%02d", scale, index);
        pack.textures.push_back(SolidTexture(name, 32, 255, 255, 255));
    }
    for (const char *base : {"TACH_FILL", "TURBO_LINES", "TACH_NEEDLE", "TURBO_NEEDLE"})
    {
        std::snprintf(name, sizeof(name), "%s_%02d", base, index);
        pack.textures.push_back(SolidTexture(name, 32, 255, 255, 255));
    }
    return pack;
}

bool WriteHudDiscFiles(const std::filesystem::path &root, std::string *error)
{
    std::vector<uint8_t> bundle = HudFontChunk();
    const std::vector<uint8_t> package = FEPlainPackageChunk(HudSingleRacePackage().Write());
    bundle.insert(bundle.end(), package.begin(), package.end());
    const LZBytes ingame = LZCFile(bundle);
    const std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files = {
        {root / "GLOBAL" / "INGAMEB.LZC", std::vector<uint8_t>(ingame.begin(), ingame.end())},
        {root / "GLOBAL" / "HUDTEXRACE.BIN", TexturePackChunk(HudRaceTexturePack())},
        {root / "GLOBAL" / "HUDS_Custom_00.bin", StreamingTexturePackFile(HudCustomTexturePack(0))},
    };
    for (const auto &file : files)
    {
        std::error_code ec;
        std::filesystem::create_directories(file.first.parent_path(), ec);
        FILE *f = std::fopen(file.first.c_str(), "wb");
        bool ok = f != nullptr && std::fwrite(file.second.data(), 1, file.second.size(), f) == file.second.size();
        if (f != nullptr && std::fclose(f) != 0)
            ok = false;
        if (!ok)
        {
            *error = "cannot write " + file.first.string();
            return false;
        }
    }
    return true;
}
} // namespace testsupport
