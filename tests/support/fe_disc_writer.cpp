#include "support/fe_disc_writer.h"

#include "base/string_hash.h"
#include "support/bundle_writer.h"
#include "support/chunk_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/font_chunk_writer.h"
#include "support/language_writer.h"
#include "support/render_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fengine.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace testsupport
{
namespace
{
using namespace fedisc;

constexpr uint32_t kInit = 0x001744B3; // "INIT"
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

// A script that sets the object's colour and stays.
FngScript ColourScript(const char *name, const uint8_t (&rgb)[3])
{
    return FngScript()
        .Name(name)
        .Header(FEHashUpper(name), 1, 0, 1)
        .TrackInfo(PT_Color, 16, 0, 0, 1)
        .BaseKey(0, {rgb[2], rgb[1], rgb[0], 255});
}

FngMessage RunScript(uint32_t msg, const char *script)
{
    FngMessage m{msg, {}, {}};
    m.Command(MR_SetScript).Param(FEHashUpper(script));
    return m;
}

FngPackage MainMenu()
{
    FngPackage package;
    package.name = "MainMenu.fng";
    package.fileName = "MainMenu.fng";
    package.resources = {{1, "FE_BACKGROUND", 1, 0}, {2, "FE_WHITE", 1, 0}, {3, kFontName, 2, 0}};
    package.buttonCount = 3;
    // The background, whose start makes the first button current and turns the package's pad
    // input on.
    FngObject background = Image(1, 0, ObjWords({255, 255, 255}, 0, 0, 640, 480, 100.0f));
    background.scripts[0] = FngScript().Name("INIT").Header(kInit, 1, 0, 0).Events(
        {{FE_MSG_SET_CURRENT_BUTTON, 3, 0}, {FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}});
    package.objects.push_back(background);
    FngObject title = Object(FE_String, 2, ObjWords(kTitle, 0, static_cast<float>(kTitleRow - 240), 1, 1));
    title.resourceIndex = 2;
    title.tags = {fng::StringBufferLength(32), fng::StringLabelHash(kTitleLabel), fng::StringFormat(0x01)};
    package.objects.push_back(title);
    for (int i = 0; i < 3; ++i)
    {
        const float centre = static_cast<float>(kButtonTop[i] + kButtonHeight / 2 - 240);
        FngObject button = Image(3 + i, 1, ObjWords(kButton, 0, centre, kButtonWidth, kButtonHeight));
        button.flags = FF_IsButton;
        button.scripts.push_back(ColourScript("HIGHLIGHT", kHighlight));
        button.scripts.push_back(ColourScript("UNHIGHLIGHT", kButton));
        button.responses = {RunScript(FE_MSG_BUTTON_HIGHLIGHT, "HIGHLIGHT"),
                            RunScript(FE_MSG_BUTTON_UNHIGHLIGHT, "UNHIGHLIGHT")};
        package.objects.push_back(button);
    }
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
                     PictureTexture("FE_TITLE_FONT", 512, 32, WhiteTexel)};
    ChunkWriter w;
    const std::vector<uint8_t> textures = TexturePackChunk(pack);
    w.Bytes(textures.data(), textures.size());
    FontChunkWriter font;
    font.fontName = kFontName;
    font.textureName = "FE_TITLE_FONT";
    font.font.lineHeight = 16;
    font.font.glyphs = BoxGlyphs(32, 'Z', 10, 16, 16);
    w.Align(16);
    const std::vector<uint8_t> fontChunk = font.Chunk();
    w.Bytes(fontChunk.data(), fontChunk.size());
    w.Align(4);
    const std::vector<uint8_t> menu = FECompressedPackageChunk("MainMenu.fng", MainMenu().Write());
    w.Bytes(menu.data(), menu.size());
    w.Align(4);
    const std::vector<uint8_t> loading = FEPlainPackageChunk(Loading().Write());
    w.Bytes(loading.data(), loading.size());
    return w.Bytes();
}
} // namespace

bool WriteFrontEndDisc(const std::string &dir, std::string *error)
{
    const std::filesystem::path root(dir);
    const LZBytes bundle = LZCFile(FrontEndBundle());
    const std::vector<uint8_t> english =
        FEChunkOf(LanguageChunkWriter::kLanguageChunkId, LanguageChunkWriter().Add(kTitleLabel, kTitleText).Data());
    return Put(root / "FRONTEND" / "FRONTB.LZC", std::vector<uint8_t>(bundle.begin(), bundle.end()), error) &&
           Put(root / "LANGUAGES" / "ENGLISH.BIN", english, error);
}
} // namespace testsupport
