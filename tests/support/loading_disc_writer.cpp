#include "support/loading_disc_writer.h"

#include "base/string_hash.h"
#include "support/boot_disc_writer.h"
#include "support/chunk_writer.h"
#include "support/customize_disc_writer.h"
#include "support/dialog_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/gx_writer.h"
#include "support/hud_disc_writer.h"
#include "support/hud_package_builder.h"
#include "support/memcard_disc_writer.h"
#include "support/render_writer.h"
#include "support/typeface_writer.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/fe_message_response.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/fe_types.h"
#include "ui/fengine.h"

#include <cmath>

namespace testsupport
{
namespace
{
using namespace loadingdisc;
using hudpkg::Bits;
using hudpkg::Builder;
using hudpkg::Words;

constexpr uint32_t kInit = 0x001744B3;         // "INIT"
constexpr uint32_t kInitComplete = 0x35F8620B; // "INIT_COMPLETE"
constexpr uint32_t kTipPanel = 0x3248E720;     // the tip's and the layout's panel
constexpr uint32_t kTipAppear = 0x5079C8F8;    // the tip's panel appears
constexpr uint32_t kTipHeader = 0x0D555245;
constexpr uint32_t kTipDescription = 0xC5FBC710;
constexpr uint32_t kShowAcceptPrompt = 0x9938A38F; // the tip has been read long enough
constexpr const char *kAcceptPromptLabel = "LOADING_TIPS_PRESS_ACCEPT";
constexpr uint32_t kMovieObject = 0x0348FF9F; // "MOVIE"
constexpr uint32_t kTutorialTitles[] = {0x5A0EE0D9, 0xF414BF3E, 0x5A0EE0D8, 0x07D2EA5D};
constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint32_t kTipTextWidth = 560;
constexpr uint32_t kLayoutImage = 0x922A39C4; // the controller layout's picture
constexpr uint32_t kTipImage = 0xC9D77CB6;    // the tip's picture

// Each tip's header and description, by the tip's name (two rows of the tip table share a name,
// and so its texts).
struct GameTipText
{
    const char *name, *header, *description;
};
const GameTipText kTipTexts[] = {
    {"TIP_STRIKEOUT", "STRIKEOUT",
     "EVERY BUST IS A STRIKE ON YOUR CAR. AT THREE STRIKES THE POLICE IMPOUND IT FOR GOOD"},
    {"TIP_ENGAGE_MECHANIC", "ENTERING EVENTS",
     "STOP IN A RACE'S START MARKER AND PRESS UP ON THE D-PAD TO ENTER THE RACE"},
    {"TIP_WORLDMAP", "WORLD MAP", "OPEN THE WORLD MAP TO FIND RACES, SHOPS AND THE SAFEHOUSE, AND SET YOUR GPS ROUTE"},
    {"TIP_CUSTOMIZATION_SHOPS", "CUSTOMIZATION SHOPS",
     "DRIVE INTO A CUSTOMIZATION SHOP TO BUY NEW PARTS, PAINT AND PERFORMANCE UPGRADES"},
    {"TIP_CARLOTS", "CAR LOTS", "A CAR LOT SELLS NEW CARS TO ANYONE WITH THE CASH"},
    {"TIP_SMS", "TEXT MESSAGES", "TEXT MESSAGES BRING NEWS, TIPS AND OFFERS. OPEN YOUR PHONE'S MAILBOX TO READ THEM"},
    {"TIP_UNLOCKS", "UNLOCKS", "WIN RACES AND BEAT RIVALS TO UNLOCK NEW CARS, PARTS AND PARTS OF THE CITY"},
    {"TIP_SPEEDBREAKER", "SPEEDBREAKER", "SPEEDBREAKER SLOWS TIME SO YOU CAN THREAD THROUGH TRAFFIC AND ROAD BLOCKS"},
    {"TIP_ROADBLOCKS", "ROAD BLOCKS", "A ROAD BLOCK HAS A WEAK SPOT: AIM FOR THE GAP OR THE LIGHTEST CAR"},
    {"TIP_SUVRAM", "HEAVY UNITS", "THE POLICE'S HEAVY UNITS TRY TO RAM YOU OFF THE ROAD. KEEP CLEAR OF THEM"},
    {"TIP_CROSS", "CROSS", "CROSS AND HIS UNIT WILL STOP AT NOTHING TO TAKE YOU DOWN"},
    {"TIP_HELICOPTER", "HELICOPTER", "DUCK UNDER BRIDGES AND INTO TUNNELS TO LOSE THE HELICOPTER"},
    {"TIP_ROLLING_ROADBLOCK", "ROLLING ROAD BLOCKS",
     "POLICE CARS SIDE BY SIDE AHEAD SLOW YOU DOWN: FIND THE GAP BEFORE THEY CLOSE IT"},
    {"TIP_BOX_FORMATION", "BOX FORMATION", "BREAK OUT OF A BOX OF POLICE CARS BEFORE IT BRINGS YOU TO A STOP"},
    {"TIP_PURSUIT_BREAKERS", "PURSUIT BREAKERS", "KNOCK A PURSUIT BREAKER DOWN ONTO THE COPS BEHIND YOU"},
    {"TIP_HIDING_SPOTS", "HIDING SPOTS", "PARK IN A HIDING SPOT OUT OF SIGHT AND THE POLICE LOSE YOU SOONER"},
    {"TIP_BUSTED", "BUSTED", "STOPPED AND SURROUNDED BY THE POLICE, YOU ARE BUSTED: KEEP MOVING"},
    {"TIP_RIVAL_CHALLENGES", "RIVAL CHALLENGES",
     "WIN THE RACES, MILESTONES AND BOUNTY OF A RIVAL'S BIN TO CHALLENGE THE RIVAL"},
    {"TIP_MARKER_REWARDS", "MARKERS", "BEAT A RIVAL TO PICK REWARD MARKERS: CASH, PARTS AND GET OUT OF JAIL CARDS"},
    {"TIP_BLACKLIST", "THE BLACKLIST", "CLIMB THE BLACKLIST BY BEATING ITS RIVALS ONE BY ONE"},
    {"TIP_BOUNTY", "BOUNTY", "LONGER PURSUITS AND WRECKED POLICE CARS EARN YOU MORE BOUNTY"},
    {"TIP_CHALLENGE_SERIES", "CHALLENGE SERIES",
     "THE CHALLENGE SERIES ON THE MAIN MENU TESTS YOUR DRIVING GOAL BY GOAL"},
    {"TIP_RAP_SHEET", "RAP SHEET", "YOUR RAP SHEET RECORDS EVERY PURSUIT, BUST AND FINE"},
    {"TIP_SAFEHOUSE", "SAFEHOUSE", "DRIVE INTO THE SAFEHOUSE TO SAVE, CHANGE CARS AND CHECK YOUR NEXT RIVAL"},
};

// The movie packages' text font, the front end's bundle's.
constexpr const char *kFrontEndFont = "FE_TITLE";
// The loading screens show while the front end's bundles are away: their plain texture and their
// font (the front end's typeface, its glyphs on a texture of the global bundle) are their own.
constexpr const char *kLoadingWhite = "LOADING_WHITE";
constexpr const char *kLoadingFont = "LOADING_TEXT";
constexpr const char *kLoadingFontTexture = "LOADING_TEXT_FONT";

float CentreX(int left, int width)
{
    return static_cast<float>(left) + static_cast<float>(width) * 0.5f - 320.0f;
}
float CentreY(int top, int height)
{
    return static_cast<float>(top) + static_cast<float>(height) * 0.5f - 240.0f;
}

// The controller layout's pictures, drawn from simple shapes on clear: the pad (its body, the
// main stick and the C-stick, the d-pad, A, B, X, Y and start), with the main stick ringed when
// the player drives with it; and the wheel (its rim, spokes and hub).
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry)
{
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}
GXRgbaImage PadPicture(bool analog)
{
    GXRgbaImage picture{kLayoutTexWidth, kLayoutTexHeight, {}};
    const float w = kLayoutTexWidth, h = kLayoutTexHeight;
    for (int row = 0; row < kLayoutTexHeight; ++row)
        for (int column = 0; column < kLayoutTexWidth; ++column)
        {
            const float x = (static_cast<float>(column) + 0.5f) / w, y = (static_cast<float>(row) + 0.5f) / h;
            const uint8_t *rgb = nullptr;
            const bool body = InEllipse(x, y, 0.27f, 0.55f, 0.25f, 0.42f) ||
                              InEllipse(x, y, 0.73f, 0.55f, 0.25f, 0.42f) ||
                              (x > 0.27f && x < 0.73f && y > 0.2f && y < 0.75f);
            if (body)
                rgb = kPadBody;
            if (InEllipse(x, y, 0.22f, 0.42f, 0.09f, 0.14f))
                rgb = analog ? kPadHighlight : kPadStick; // the main stick
            if (InEllipse(x, y, 0.22f, 0.42f, 0.055f, 0.085f))
                rgb = kPadStick;
            if ((std::fabs(x - 0.36f) < 0.02f && std::fabs(y - 0.66f) < 0.09f) ||
                (std::fabs(x - 0.36f) < 0.06f && std::fabs(y - 0.66f) < 0.03f))
                rgb = kPadStick; // the d-pad
            if (InEllipse(x, y, 0.64f, 0.66f, 0.05f, 0.08f))
                rgb = kPadCStick;
            if (InEllipse(x, y, 0.5f, 0.42f, 0.025f, 0.04f))
                rgb = kPadStick; // start
            if (InEllipse(x, y, 0.78f, 0.42f, 0.06f, 0.1f))
                rgb = kPadA;
            if (InEllipse(x, y, 0.69f, 0.5f, 0.035f, 0.055f))
                rgb = kPadB;
            if (InEllipse(x, y, 0.87f, 0.36f, 0.03f, 0.09f) || InEllipse(x, y, 0.76f, 0.25f, 0.07f, 0.05f))
                rgb = kPadStick; // X and Y
            const uint8_t clear[4] = {0, 0, 0, 0};
            const uint8_t texel[4] = {rgb ? rgb[0] : clear[0], rgb ? rgb[1] : clear[1], rgb ? rgb[2] : clear[2],
                                      static_cast<uint8_t>(rgb ? 255 : 0)};
            picture.pixels.insert(picture.pixels.end(), texel, texel + 4);
        }
    return picture;
}
GXRgbaImage WheelPicture()
{
    GXRgbaImage picture{kLayoutTexWidth, kLayoutTexHeight, {}};
    for (int row = 0; row < kLayoutTexHeight; ++row)
        for (int column = 0; column < kLayoutTexWidth; ++column)
        {
            // In the picture's height: the wheel round its middle.
            const float x = (static_cast<float>(column) + 0.5f - kLayoutTexWidth / 2.0f) / (kLayoutTexHeight / 2.0f);
            const float y = (static_cast<float>(row) + 0.5f - kLayoutTexHeight / 2.0f) / (kLayoutTexHeight / 2.0f);
            const float r = std::hypot(x, y);
            const bool rim = r > 0.75f && r < 0.95f;
            const bool spokes = r < 0.8f && ((std::fabs(y) < 0.08f) || (y > 0.0f && std::fabs(x) < 0.08f));
            const bool hub = r < 0.25f;
            const bool on = rim || spokes || hub;
            const uint8_t *rgb = hub ? kPadA : kPadBody;
            const uint8_t texel[4] = {on ? rgb[0] : uint8_t(0), on ? rgb[1] : uint8_t(0), on ? rgb[2] : uint8_t(0),
                                      static_cast<uint8_t>(on ? 255 : 0)};
            picture.pixels.insert(picture.pixels.end(), texel, texel + 4);
        }
    return picture;
}
// A tip's picture, by the tip's name: a dusk sky over the city's skyline and a road, the player's
// car on it in a colour of the tip's own, so that each tip's picture differs from the next.
GXRgbaImage TipPicture(const char *name)
{
    const uint32_t hash = bStringHash(name);
    const uint8_t car[3] = {static_cast<uint8_t>(120 + (hash & 0x7F)), static_cast<uint8_t>(40 + ((hash >> 8) & 0x7F)),
                            static_cast<uint8_t>(40 + ((hash >> 16) & 0x7F))};
    const uint8_t *sky = kTipSky;
    constexpr uint8_t skyline[3] = {50, 40, 70}, road[3] = {70, 70, 78},
                      line[3] = {240, 220, 90};
    GXRgbaImage picture{kTipTexWidth, kTipTexHeight, {}};
    const float w = kTipTexWidth, h = kTipTexHeight;
    for (int row = 0; row < kTipTexHeight; ++row)
        for (int column = 0; column < kTipTexWidth; ++column)
        {
            const float x = (static_cast<float>(column) + 0.5f) / w, y = (static_cast<float>(row) + 0.5f) / h;
            // Blocks of towers of three heights along the skyline.
            const float tower = 0.25f + 0.1f * static_cast<float>((column / 6 + (hash >> 24)) % 3);
            const uint8_t *rgb = sky;
            if (y > tower && y < 0.6f)
                rgb = skyline;
            if (y >= 0.6f)
                rgb = road;
            if (std::fabs(y - 0.8f) < 0.02f && (column / 4) % 2 == 0)
                rgb = line;
            if (InEllipse(x, y, 0.5f, 0.7f, 0.2f, 0.08f) || (std::fabs(x - 0.5f) < 0.1f && std::fabs(y - 0.62f) < 0.05f))
                rgb = car;
            picture.pixels.insert(picture.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    return picture;
}
std::vector<TextureDesc> TipTextures()
{
    std::vector<TextureDesc> textures;
    for (const GameTipText &tip : kTipTexts)
        textures.push_back(ImageTexture(tip.name, TipPicture(tip.name)));
    return textures;
}
std::vector<TextureDesc> ControllerLayoutTextures()
{
    // The pictures the screen asks for: the pad driven with the stick, with the d-pad, the wheel.
    const std::pair<uint32_t, GXRgbaImage> pictures[] = {
        {0xED543BAB, PadPicture(true)}, {0xED543BAC, PadPicture(false)}, {0xB511476B, WheelPicture()}};
    std::vector<TextureDesc> textures;
    for (const auto &[hash, picture] : pictures)
    {
        TextureDesc texture = ImageTexture("CONTROLLER_LAYOUT", picture);
        texture.nameHash = hash;
        texture.alphaBlend = 1; // the panel shows round the controller
        textures.push_back(std::move(texture));
    }
    return textures;
}

// The package's first object turns its input on and tells the screen that it is up; accept and
// start reach the screen.
Builder Started(const char *name, std::vector<FngResource> resources)
{
    Builder b;
    b.package.name = name;
    b.package.fileName = name;
    b.package.resources = std::move(resources);
    b.Group("MASTER");
    b.package.objects.back().scripts[0] =
        FngScript()
            .Name("INIT")
            .Header(kInit, 1, 0, 0)
            .Events({{FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0},
                     {kInitComplete, static_cast<uint32_t>(FE_MSG_TARGET_GAME), 0}});
    for (uint32_t pad : {FE_MSG_PAD_ACCEPT, FE_MSG_PAD_START})
        b.package.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    return b;
}

// A backdrop over the whole frame in the package's first resource (the plain texture), added
// last: the first object of a package is drawn on top.
void Backdrop(Builder &b, const uint8_t (&rgb)[3])
{
    b.Image("BACKDROP", 0, rgb, 0, 0, kFngWholeFrameWidth, kFngWholeFrameHeight, 0);
}

// "HIDE" moves the last object (at x, y) off the screen, "SHOW" and the tip's appearance bring it
// back (a position key adds to the track's base, the place).
void MovedByShowAndHide(Builder &b, float x, float y)
{
    FngObject &object = b.package.objects.back();
    const std::vector<uint32_t> at = {Bits(x), Bits(y), Bits(1.0f)};
    const auto moved = [&](uint32_t id, float dy)
    {
        return FngScript()
            .Header(id, 1, 0, 0)
            .TrackIndex(FETrack_Position)
            .Keys({{0, at}, {0, {0, Bits(dy), 0}}, {1, {0, Bits(dy), 0}}});
    };
    object.scripts.push_back(moved(FE_SCRIPT_HIDE, 1000.0f));
    object.scripts.push_back(moved(FE_SCRIPT_SHOW, 0.0f));
    object.scripts.push_back(moved(kTipAppear, 0.0f));
}

// The panel at its place, moved by "HIDE" and "SHOW".
void Panel(Builder &b, const uint8_t (&rgb)[3])
{
    const float x = CentreX(kPanelLeft, kPanelWidth), y = CentreY(kPanelTop, kPanelHeight);
    b.Image("PANEL", 0, rgb, x, y, kPanelWidth, kPanelHeight, 0);
    b.Hash(kTipPanel);
    MovedByShowAndHide(b, x, y);
}

void TextAt(Builder &b, uint32_t hash, float x, float y)
{
    b.Text("TEXT", x, y, 0);
    b.Hash(hash);
}

std::vector<uint8_t> LoadingController()
{
    Builder b = Started("Loading_Controller.fng", {{1, kLoadingWhite, RT_Image, 0}, {2, kLoadingFont, RT_Font, 0}});
    // The layout's picture lies on the panel and goes with it: the screen gives it the picture of
    // the player's controller.
    const float x = CentreX(kPanelLeft, kPanelWidth), y = CentreY(kPanelTop, kPanelHeight);
    b.Image("LAYOUT_PICTURE", 0, kWhite, x, y, kLayoutWidth, kLayoutHeight, 0);
    b.Hash(kLayoutImage);
    MovedByShowAndHide(b, x, y);
    Panel(b, kControllerPanel);
    Backdrop(b, kControllerBackground);
    return FEPlainPackageChunk(b.package.Write());
}

// A tip's text, centred on the screen's middle, its words broken onto further lines short of the
// screen's edges.
void TipText(Builder &b, uint32_t hash, float y)
{
    TextAt(b, hash, 0, y);
    b.package.objects.back().tags = {fng::StringBufferLength(256), fng::StringText(u""),
                                     fng::StringFormat(_FESTRING_JUSTIFY_HCENTER | _FESTRING_FORMAT_WORDWRAP),
                                     fng::StringMaxWidth(kTipTextWidth)};
}

// The accept prompt: hidden until the screen lets the player go on.
void AcceptPrompt(Builder &b)
{
    b.Text("PRESS_ACCEPT", 0, 190, 0);
    b.package.objects.back().tags = {fng::StringBufferLength(64), fng::StringLabelHash(bStringHash(kAcceptPromptLabel)),
                                     fng::StringFormat(_FESTRING_JUSTIFY_HCENTER)};
    b.ShowsBy({"SHOW"}, {}, true);
    FngObject &prompt = b.package.objects.back();
    FngMessage shown{kShowAcceptPrompt, {}, {}};
    shown.Command(MR_SetScript).Param(FEHashUpper("SHOW"));
    prompt.responses.push_back(shown);
    b.package.targets.push_back({kShowAcceptPrompt, {prompt.guid}});
}

std::vector<uint8_t> LoadingTipsPackage()
{
    Builder b = Started("Loading_Tips.fng", {{1, kLoadingWhite, RT_Image, 0}, {2, kLoadingFont, RT_Font, 0}});
    AcceptPrompt(b);
    TipText(b, kTipHeader, -200);
    TipText(b, kTipDescription, 130);
    // The tip's picture lies on the panel and goes with it: the screen gives it the tip's texture.
    const float x = CentreX(kPanelLeft, kPanelWidth), y = CentreY(kPanelTop, kPanelHeight);
    b.Image("TIP_PICTURE", 0, kWhite, x, y, kTipPictureWidth, kTipPictureHeight, 0);
    b.Hash(kTipImage);
    MovedByShowAndHide(b, x, y);
    Panel(b, kTipsPanel);
    Backdrop(b, kTipsBackground);
    for (FngObject &o : b.package.objects)
        if (o.type == FE_String)
            o.resourceIndex = 1;
    return FEPlainPackageChunk(b.package.Write());
}

// A movie screen's package: the movie object the screen names, over black; a tutorial's holds the
// title strings too, in the font of resource 1.
FngPackage MoviePackage(const char *name, const char *font, bool tutorial)
{
    Builder b = Started(name, {{1, "MOVIE", RT_Movie, 0}, {2, font, RT_Font, 0}});
    b.Add(FE_Movie, "Movie", Words(kWhite, 0, 0, 640, 480), 0);
    b.Hash(kMovieObject);
    b.package.objects.back().resourceIndex = 0;
    if (tutorial)
        for (int i = 0; i < 4; ++i)
        {
            TextAt(b, kTutorialTitles[i], -280, -220 + 24.0f * static_cast<float>(i));
            b.package.objects.back().resourceIndex = 1;
        }
    return b.package;
}

// "TUTORIAL_DRAG" gives "DRAG".
std::string TutorialTitle(const char *name)
{
    std::string title = name;
    title = title.substr(title.find('_') + 1);
    for (char &c : title)
        if (c == '_')
            c = ' ';
    return title;
}
} // namespace

FngPackage FadeScreenPackage()
{
    using L = FadeScreenLayout;
    static const uint8_t kBlackRGB[3] = {0, 0, 0};
    Builder b;
    b.package.name = L::kPackage;
    b.package.fileName = L::kPackage;
    b.package.resources = {{1, L::kTexture, RT_Image, 0}};
    b.Image("BLACK", 0, kBlackRGB, 0, 0, L::kWidth, L::kHeight, 0);
    FngObject &black = b.package.objects.back();
    black.data[3] = 0;
    const auto allowErrorsAt = [](FngScript script, uint32_t ticks)
    {
        constexpr uint32_t kToGame = static_cast<uint32_t>(FE_MSG_TARGET_GAME);
        return script.Events({{L::kAllowControllerError, kToGame, ticks}});
    };
    black.scripts = {Builder::Alpha(FngScript().Name("INIT"), kInit, 0, 1, kBlackRGB),
                     Builder::Alpha(FngScript().Name("APPEAR"), L::kAppear, 255, 1, kBlackRGB),
                     Builder::Alpha(FngScript(), L::kAppearLoadingBar, 0, 1, kBlackRGB),
                     allowErrorsAt(Builder::Alpha(FngScript().Name("HIDE"), L::kHide, 0, 1, kBlackRGB), 1)};
    for (int i = 0; i < 3; ++i)
    {
        // From the black, linearly: a key adds to the track's base.
        const uint32_t ticks = L::kFadeOutTicks[i];
        black.scripts.push_back(allowErrorsAt(FngScript()
                                                  .Header(L::kFadeOuts[i], ticks, 0, 1)
                                                  .TrackInfo(6, 16, 1, 0, ticks)
                                                  .Keys({{0, {0, 0, 0, 255}},
                                                         {0, {0, 0, 0, 0}},
                                                         {static_cast<int32_t>(ticks), {0, 0, 0, static_cast<uint32_t>(-255)}}}),
                                              ticks));
    }
    return b.package;
}

bool WriteLoadingDiscFiles(const std::string &dir, std::string *error)
{
    return AppendFrontEndPackages(dir,
                                  {FEPlainPackageChunk(MoviePackage("FEAnyMovie.fng", kFrontEndFont, false).Write()),
                                   FEPlainPackageChunk(MoviePackage("FEAnyTutorial.fng", kFrontEndFont, true).Write())},
                                  error) &&
           WriteTutorialMovies(dir, error);
}

void WriteLoadingScreenChunks(ChunkWriter &w)
{
    TexturePackDesc pack;
    pack.name = "LOADINGSCREENS";
    pack.filename = "GLOBAL\\GLOBALB.BUN";
    pack.textures = {SolidTexture(kLoadingWhite, 32, 255, 255, 255),
                     TypefaceTexture(kLoadingFontTexture, BodyTypeface()),
                     SolidTexture(FadeScreenLayout::kTexture, 8, 255, 255, 255)};
    pack.textures.back().alphaBlend = 1; // the fade's black blends by its alpha
    pack.textures.push_back(AutosaveIconTexture());
    for (TextureDesc &picture : ControllerLayoutTextures())
        pack.textures.push_back(std::move(picture));
    for (TextureDesc &picture : TipTextures())
        pack.textures.push_back(std::move(picture));
    // The pack's data is laid out on 128 bytes from its chunk's start: the chunk starts on 128.
    size_t pad = (128 - w.Bytes().size() % 128) % 128;
    if (pad != 0)
    {
        while (pad < 8)
            pad += 128;
        const std::vector<uint8_t> zeros(pad - 8, 0);
        w.Word(0).Word(static_cast<uint32_t>(pad - 8)).Bytes(zeros.data(), zeros.size());
    }
    const std::vector<uint8_t> textures = TexturePackChunk(pack);
    w.Bytes(textures.data(), textures.size());
    // The font's glyphs on 16 bytes.
    w.Align(16);
    const std::vector<uint8_t> font = TypefaceFontChunk(kLoadingFont, kLoadingFontTexture, BodyTypeface()).Chunk();
    w.Bytes(font.data(), font.size());
    // The missing pad's screen, the fade and the autosave icon stay loaded with these, in the front
    // end and in a race, on the loading font and textures, which are resident in both.
    for (const std::vector<uint8_t> &package :
         {LoadingTipsPackage(), LoadingController(), ControllerUnpluggedPackageChunk(kLoadingFont, kLoadingWhite),
          FEPlainPackageChunk(FadeScreenPackage().Write()), FEPlainPackageChunk(AutosaveOverlayPackage().Write())})
    {
        w.Align(4);
        w.Bytes(package.data(), package.size());
    }
}

std::vector<FngPackage> InGameMoviePackages()
{
    return {MoviePackage("InGameAnyMovie.fng", HudLayout::kFontName, false),
            MoviePackage("InGameAnyTutorial.fng", HudLayout::kFontName, true)};
}

std::vector<std::pair<uint32_t, std::string>> LoadingLabels()
{
    std::vector<std::pair<uint32_t, std::string>> labels;
    for (const GameTipText &tip : kTipTexts)
    {
        labels.emplace_back(bStringHash((std::string(tip.name) + "_HEADER").c_str()), tip.header);
        labels.emplace_back(bStringHash((std::string(tip.name) + "_DESC").c_str()), tip.description);
    }
    for (const char *key :
         {"TUTORIAL_DRAG", "TUTORIAL_SPEEDTRAPRACE", "TUTORIAL_TOLLBOOTH", "TUTORIAL_PURSUIT", "TUTORIAL_BOUNTY"})
        labels.emplace_back(bStringHash((std::string(key) + "_LABEL").c_str()), TutorialTitle(key));
    labels.emplace_back(bStringHash(kAcceptPromptLabel), kAcceptPromptText);
    return labels;
}
} // namespace testsupport
