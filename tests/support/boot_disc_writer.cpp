/*
 * Assembles the boot flow's front-end packages and movie files in memory, then puts them on disc.
 * Both kinds of screen start from BootPackage, which supplies the first object and the input
 * handling; SplashPackage and MovieScreenPackage add their own objects and wrap the result with
 * FEPlainPackageChunk. QuadrantMovie encodes the boot movies and the tutorial movies alike.
 * WriteBootDiscFiles appends the packages to the bundle before it writes any movie, and both
 * writing functions stop at the first failure, leaving files already written in place.
 */
#include "support/boot_disc_writer.h"

#include "menus/boot_screens.h"
#include "support/customize_disc_writer.h"
#include "support/fe_disc_writer.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "support/movie_writer.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_package.h"
#include "ui/fe_string.h"
#include "ui/fe_types.h"
#include "ui/fengine.h"

#include <cstdio>
#include <filesystem>

namespace testsupport
{
namespace
{
using namespace bootdisc;

constexpr uint32_t kInitScript = 0x001744B3; // "INIT"
constexpr uint32_t kToGame = 0xFFFFFFFF;
constexpr uint32_t kPadAccept = 0x406415E3;
constexpr uint32_t kPadStart = 0xB5AF2461;
// At 25 frames a second this is 65536000 / 25 = 2621440, which is 40 ms.
constexpr uint32_t kMovieFramePeriod = (1000u << 16) / kMovieRate; // ms in 16.16

// The shared record: colour (b, g, r, a), pivot 0, position from the screen's centre, no turn,
// size.
std::vector<uint32_t> ObjectWords(const uint8_t (&rgb)[3], float x, float y, float w, float h)
{
    std::vector<uint32_t> words = {rgb[2], rgb[1], rgb[0], 255};
    // Thirteen floats follow the four integer colour words: pivot at words 4 to 6, position at 7
    // to 9, a unit quaternion at 10 to 13 and size at 14 to 16. SplashPackage overwrites word 9 by
    // index, so this order must hold.
    for (float f : {0.0f, 0.0f, 0.0f, x, y, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, w, h, 1.0f})
        words.push_back(FngFloatBits(f));
    return words;
}

// A package whose first object's start turns the input on (and sends the extra events), and
// whose accept and start reach the screen.
FngPackage BootPackage(const char *name, std::vector<std::vector<uint32_t>> startEvents = {})
{
    FngPackage p;
    p.name = name;
    p.fileName = name;
    p.resources = {{1, "FE_WHITE", RT_Image, 0}};
    for (uint32_t pad : {kPadAccept, kPadStart})
        p.packageResponses.push_back(FngMessage::ToGameWithSound(pad));
    FngObject master;
    master.type = FE_Image;
    master.guid = 1;
    master.resourceIndex = 0;
    const uint8_t black[3] = {0, 0, 0};
    // A black 1 by 1 square near the top left corner, hardly visible: what matters about this
    // object is the start script it carries.
    master.data = ObjectWords(black, -319, -239, 1, 1);
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
        master.data.push_back(FngFloatBits(f));
    // Added after the caller's events, so the splash lists its continue message ahead of the input
    // switch.
    startEvents.push_back({FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0});
    master.scripts.push_back(FngScript().Name("INIT").Header(kInitScript, 1, 0, 0).Events(startEvents));
    p.objects.push_back(master);
    return p;
}

std::vector<uint8_t> MoviePackage(const MovieScreenData &row)
{
    return MovieScreenPackage(row.PackageName, row.MovieToPlay, row.ObjectHash);
}

std::vector<uint8_t> SplashPackage()
{
    FngPackage p = BootPackage("CITY_LS_Splash.fng", {{kSplashAllowContinue, kToGame, 0}});
    FngObject band;
    band.type = FE_Image;
    band.guid = 2;
    band.resourceIndex = 0;
    // Positions give an object's centre relative to the screen's, so the band lands at 200 + 80 /
    // 2 - 240 = 0, the middle of the 480 rows.
    band.data = ObjectWords(kSplashBand, 0, static_cast<float>(kSplashBandTop + kSplashBandHeight / 2 - 240), 640,
                            static_cast<float>(kSplashBandHeight));
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
        band.data.push_back(FngFloatBits(f));
    band.scripts.push_back(FngScript().Name("INIT").Header(kInitScript, 0, 0, 0));
    p.objects.push_back(band);
    // The game's name across the band, large, and the prompt the screen labels under it, both in
    // the front end's font.
    p.resources.push_back({2, "FE_TITLE", RT_Font, 0});
    // Adds one horizontally centred line of text. The guid must differ from those already in the
    // package (1 and 2 are taken), and for a string the size words hold the font scale instead of
    // pixels.
    const auto text = [&p](uint32_t guid, uint32_t hash, uint32_t label, const uint8_t(&rgb)[3], int top, float scale)
    {
        FngObject string;
        string.type = FE_String;
        string.guid = guid;
        string.nameHash = hash;
        // A position in p.resources counted from 0, so 1 picks the font, whose own id is 2.
        string.resourceIndex = 1;
        string.data = ObjectWords(rgb, 0, static_cast<float>(top - 240), scale, scale);
        // Word 9 is the depth, which ObjectWords sets to 1.0 and the band keeps.
        string.data[9] = FngFloatBits(0.5f); // in front of the band
        string.tags = {fng::StringBufferLength(64), fng::StringLabelHash(label),
                       fng::StringFormat(_FESTRING_JUSTIFY_HCENTER)};
        string.scripts.push_back(FngScript().Name("INIT").Header(kInitScript, 0, 0, 0));
        p.objects.push_back(string);
    };
    text(3, 0, fedisc::kTitleLabel, kSplashTitle, kSplashTitleTop, kSplashTitleScale);
    text(4, kSplashPromptObject, kSplashPromptLabel, kSplashPrompt, kSplashPromptTop, 1.0f);
    return FEPlainPackageChunk(p.Write());
}

bool Put(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    // A failure here is not reported by itself: the error_code form does not throw for it, and the
    // fopen below then fails and sets the error.
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what is still buffered, so a write error such as a full disc may show up only
    // here.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

std::vector<uint8_t> MovieScreenPackage(const char *package, const char *movieName, uint32_t objectHash)
{
    FngPackage p = BootPackage(package);
    p.resources.push_back({2, movieName, RT_Movie, 0});
    FngObject movie;
    movie.type = FE_Movie;
    movie.guid = 2;
    movie.nameHash = objectHash;
    // Index 1 is the movie resource just added; index 0 stays the image that BootPackage's first
    // object uses.
    movie.resourceIndex = 1;
    const uint8_t white[3] = {255, 255, 255};
    movie.data = ObjectWords(white, 0, 0, 640, 480);
    movie.scripts.push_back(FngScript().Name("INIT").Header(kInitScript, 0, 0, 0));
    p.objects.push_back(movie);
    return FEPlainPackageChunk(p.Write());
}

namespace
{
// Seconds of the test picture at kMovieRate frames a second; second s has its quadrants turned
// s places (TutorialQuadrant), or none when turn is false.
std::vector<uint8_t> QuadrantMovie(int seconds, bool turn)
{
    MovieFileWriter movie;
    for (int frame = 0; frame < seconds * kMovieRate; ++frame)
    {
        // Macroblocks in reading order, one a quadrant: four luma blocks, then Cb and Cr, each
        // flat at its DC (the picture's value less 128).
        MadBitstreamWriter bits;
        // The 32 by 32 picture is 2 by 2 macroblocks of 16 pixels, so one macroblock fills one
        // quadrant. A different kMovieSize would need a different loop.
        for (int quadrant = 0; quadrant < 4; ++quadrant)
        {
            // Integer division turns the frame into its second: 0 to 24 give 0, 25 to 49 give 1.
            // At second 1 the top left quadrant uses TutorialQuadrant(0, 1) = 2, the colours that
            // started at the bottom left.
            const uint8_t(&ycc)[3] = kQuadrantYcc[turn ? TutorialQuadrant(quadrant, frame / kMovieRate) : quadrant];
            // Blocks 0 to 3 take Y, block 4 takes Cb and block 5 Cr. A luma of 200 is coded as 72.
            for (int block = 0; block < 6; ++block)
                bits.Block(int(ycc[block < 4 ? 0 : block - 3]) - 128);
        }
        movie.Chunk("MADk", MadPayload(kMovieSize, kMovieSize, kMovieFramePeriod, 1, bits.Finish()));
    }
    return movie.Data();
}
} // namespace

std::vector<uint8_t> BootMovieFile()
{
    // QuadrantMovie counts in seconds, so the file has kMovieFrames frames only while that equals
    // kMovieRate; changing one alone stops the build here.
    static_assert(kMovieFrames == kMovieRate, "the boot movies last one second");
    return QuadrantMovie(1, false);
}

std::vector<uint8_t> TutorialMovieFile()
{
    return QuadrantMovie(kTutorialSeconds, true);
}

bool WriteTutorialMovies(const std::string &dir, std::string *error)
{
    // Encoded once, since every tutorial file gets the same bytes.
    const std::vector<uint8_t> movie = TutorialMovieFile();
    for (const char *name : kTutorialMovieNames)
        if (!Put(std::filesystem::path(dir) / "MOVIES" / (std::string(name) + "_ENGLISH_pal.vp6"), movie, error))
            return false;
    return true;
}

bool WriteBootDiscFiles(const std::string &dir, std::string *error)
{
    std::vector<std::vector<uint8_t>> packages = {SplashPackage()};
    // Each name must be one FindBootMovie knows, because its result is dereferenced directly.
    for (const char *package : {"LS_Logo.fng", "LS_PSA.fng", "CITY_LS_AttractFMV.fng"})
        packages.push_back(MoviePackage(*FindBootMovie(package)));
    if (!AppendFrontEndPackages(dir, packages, error))
        return false;
    const std::vector<uint8_t> movie = BootMovieFile();
    for (const char *name : kMovieNames)
        if (!Put(std::filesystem::path(dir) / "MOVIES" / (std::string(name) + "_ENGLISH_pal.vp6"), movie, error))
            return false;
    return true;
}
} // namespace testsupport
