/*
 * Checks cFEngGameInterface, through which the engine reaches the game: base names, resource
 * handles, the steps of loading and unloading, theme colours, the choice of packages to draw, and
 * warnings. GiPackage writes a small package as bytes, which GiRun and GiDrawn load through a real
 * FEngine joined to the interface in both directions. GiLoggingInterface records its hooks and
 * then calls the base class, so their effects still take place. The renderer, the database pointer
 * and the drawing switches are shared state, so tests clear counts first and put changed globals
 * back.
 */
#include "ui/feng_game_interface.h"

#include "base/string_hash.h"
#include "core/platform.h"
#include "profile/fe_database_entry.h"
#include "support/fng_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/feng_render.h"
#include "ui/fengine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace feng_game_interface_test
{
using namespace testsupport;

// The ID shared by the "INIT" scripts below. Loading must bring an object back to the script with
// this ID.
constexpr uint32_t kGiInit = 0x001744B3;

struct GiBaseNameCase
{
    // Also becomes the name of the generated test, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    std::string src;
    std::string expected;
};

const GiBaseNameCase kGiBaseNameCases[] = {
    {"DirectoriesAndExtensionGo", "GLOBAL\\FE\\Button.tga", "Button"},
    {"ForwardSlashesToo", "movies/intro.vp6", "intro"},
    {"TheLastFullStopEndsTheName", "name.with.two", "name.with"},
    {"AFullStopInADirectoryIsNoExtension", "dir.d\\file", "file"},
    {"APlainNameStaysWhole", "plain", "plain"},
    {"APathEndingInASeparatorIsEmpty", "dir\\", ""},
    {"ALeadingFullStopStartsNoExtension", ".hidden", ".hidden"},
    {"EmptyGivesEmpty", "", ""},
    {"ALongNameIsBounded", std::string(300, 'x') + ".tga", std::string(255, 'x')},
};

class GiBaseName : public ::testing::TestWithParam<GiBaseNameCase>
{
};

TEST_P(GiBaseName, Cases)
{
    // The 16 extra bytes are filled with "#", so a write past the allowed size changes a byte that
    // the test can read. The longest case has 300 characters before its extension and must keep
    // 255 plus the terminator.
    char dst[FE_BASE_NAME_SIZE + 16];
    memset(dst, '#', sizeof(dst));
    GetBaseName(dst, GetParam().src.c_str());
    EXPECT_EQ(std::string(dst), GetParam().expected);
    EXPECT_EQ(dst[FE_BASE_NAME_SIZE], '#'); // nothing written past the 256 bytes
}

INSTANTIATE_TEST_SUITE_P(Table, GiBaseName, ::testing::ValuesIn(kGiBaseNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GiResources, ImagesAreKeyedByTheUpperBaseNameAndMoviesCarryTheirName)
{
    cFEngGameInterface game;
    // Must outlive both calls, because the request holds only a pointer into this string.
    const std::string longMovie = "MOVIES\\" + std::string(300, 'm') + ".vp6";
    FEResourceRequest requests[3];
    requests[0].pFilename = "GLOBAL\\Button.tga";
    requests[0].Type = RT_Image;
    // A value other than 0, so that the reset made by loading can be seen.
    requests[0].UserParam = 9;
    requests[1].pFilename = "movies\\intro.vp6";
    requests[1].Type = RT_Movie;
    requests[2].pFilename = longMovie.c_str();
    requests[2].Type = RT_Movie;
    EXPECT_TRUE(game.LoadResources(nullptr, 3, requests));
    EXPECT_EQ(requests[0].Handle, bStringHash("BUTTON"));
    EXPECT_EQ(requests[0].UserParam, 0u);
    ASSERT_NE(requests[1].Handle, 0u);
    // A movie's handle is the address of its upper-case base name, not a hash. It may be read only
    // until UnloadResources sets the handle to 0. An image's handle is a plain hash and survives
    // unloading.
    EXPECT_STREQ(reinterpret_cast<const char *>(requests[1].Handle), "INTRO");
    EXPECT_EQ(strlen(reinterpret_cast<const char *>(requests[2].Handle)), 255u);
    EXPECT_TRUE(game.UnloadResources(nullptr, 3, requests));
    EXPECT_EQ(requests[1].Handle, 0u);
    EXPECT_EQ(requests[2].Handle, 0u);
    EXPECT_EQ(requests[0].Handle, bStringHash("BUTTON"));
}

// Logs the steps of the load sequence that reach other parts, with what the package looks like
// at the package manager's hook.
class GiLoggingInterface : public cFEngGameInterface
{
  public:
    std::vector<std::string> log;
    // Must be set before PackageWasLoaded runs, since the hook reads it without a check.
    FEObject *watched = nullptr;

  protected:
    void NotifyPackageManagerLoaded(FEPackage *pPackage) override
    {
        // The state is read before the base class is called, so the entry shows what the earlier
        // load steps left behind.
        const FEObjData *data = watched->GetObjData();
        log.push_back("package manager: executing " + std::to_string(pPackage->bExecuting) + ", script " +
                      std::to_string(watched->pCurrentScript->ID) + " at " +
                      std::to_string(watched->pCurrentScript->CurTime) + ", x " +
                      std::to_string(static_cast<int>(data->Pos.x)) + ", child flags " +
                      std::to_string(watched->Flags & FEOBJ_GROUP_PASS_DOWN));
        cFEngGameInterface::NotifyPackageManagerLoaded(pPackage);
    }
    void NotifyPackageManagerUnloading(FEPackage *pPackage) override
    {
        log.push_back("package manager unloading");
        cFEngGameInterface::NotifyPackageManagerUnloading(pPackage);
    }
    void RunVisitor(const char *pName, FEObjectCallback &visitor, FEPackage *pPackage) override
    {
        // Logged before the visitor runs, so the entries follow the order in which visitors start.
        log.push_back(pName);
        cFEngGameInterface::RunVisitor(pName, visitor, pPackage);
    }
};

// A group (flag 0x4) holding an image with an "INIT" script that places it at x = 5 and a second
// script "AWAY", and a PC-only button.
std::vector<uint8_t> GiPackage(const std::string &name)
{
    FngPackage package;
    package.name = name;
    package.fileName = "C:" + name;
    FngObject group;
    group.type = FE_Group;
    group.guid = 1;
    // Set on the group alone. The child gets it only when the flags are handed down during
    // loading, and the tests use that to tell before from after.
    group.flags = FEOBJ_GROUP_PASS_DOWN;
    group.scripts = {FngScript().Name("INIT").Header(kGiInit, 100, 0, 0)};
    FngObject image;
    image.type = FE_Image;
    image.guid = 2;
    image.parent = 1;
    image.flags = FEOBJ_THEME_COLOURED;
    image.scripts = {FngScript().Name("INIT").Header(kGiInit, 100, 0, 1).TrackInfo(4, 12, 0, 0, 100).TrackOffset(7).BaseKey(
                         0, {FngFloatBits(5.0f), FngFloatBits(6.0f), FngFloatBits(1.0f)}),
                     FngScript().Name("AWAY").Header(0xAAAA, 100, 0, 0)};
    FngObject pc;
    pc.type = FE_Image;
    pc.guid = 3;
    pc.flags = uint32_t(FEOBJ_NOT_ON_PLATFORM) | uint32_t(FF_IsButton);
    pc.scripts = {FngScript().Name("INIT").Header(kGiInit, 100, 0, 0)};
    package.objects = {group, image, pc};
    return package.Write();
}

struct GiRun
{
    FEngine engine;
    GiLoggingInterface game;
    FEPackage *package = nullptr;

    explicit GiRun(const std::string &name = "GI")
    {
        engine.SetInterface(&game);
        // The link is needed both ways: the engine calls the interface, and the interface is given
        // the engine it works for.
        game.SetEngine(&engine);
        std::vector<uint8_t> bytes = GiPackage(name);
        package = engine.LoadPackage(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        // The image has GUID 2. It is looked up only after loading, because the object does not
        // exist before.
        if (package)
            game.watched = package->FindObjectByGUID(2);
    }
    ~GiRun()
    {
        if (package && !engine.GetPackageList().RemovePackage(package))
            delete package;
    }
};

TEST(GiLoad, TheSequenceRunsInOrder)
{
    GiRun run;
    ASSERT_NE(run.package, nullptr);
    FEObject *image = run.game.watched;
    // Puts script, time, position and the executing flag at values that loading has to replace:
    // script 0xAAAA at 40 with x 0 must become the "INIT" script at 0 with x 5.
    image->SetScript(0xAAAA, true);
    image->pCurrentScript->CurTime = 40;
    image->GetObjData()->Pos.x = 0;
    image->GetObjData()->Col.a = 255; // tracks of invisible objects are not evaluated
    run.package->bExecuting = false;
    run.game.PackageWasLoaded(run.package);
    EXPECT_EQ(run.game.log, (std::vector<std::string>{
                                "package manager: executing 1, script " + std::to_string(kGiInit) + " at 0, x 5, child flags 0",
                                "FEngMovieStarter", "FEngHidePCObjects", "FEngTransferFlagsToChildren"}));
    // The visitors' effects: the group's flag reached its child, the PC-only button is hidden.
    EXPECT_EQ(image->Flags & FEOBJ_GROUP_PASS_DOWN, FEOBJ_GROUP_PASS_DOWN);
    FEObject *pc = run.package->FindObjectByGUID(3);
    // Both bits are masked and only the hidden one may remain, so the object must also have lost
    // its button flag.
    EXPECT_EQ(pc->Flags & (uint32_t(FEOBJ_HIDDEN) | uint32_t(FF_IsButton)), uint32_t(FEOBJ_HIDDEN));
    EXPECT_EQ(run.game.GetGameMode(), 0);

    // Without this the comparison below would still hold the load steps.
    run.game.log.clear();
    EXPECT_TRUE(run.game.PackageWillUnload(run.package));
    EXPECT_EQ(run.game.log,
              (std::vector<std::string>{"FEngMovieStopper", "RenderObjectDisconnect", "package manager unloading"}));
}

TEST(GiTheme, CodeColouredObjectsTakeTheThemeEvenWhenHidden)
{
    GiRun run;
    ASSERT_NE(run.package, nullptr);
    FEObject *image = run.game.watched;
    // The renderer is shared, so the count must start from 0 here.
    cFEngRender::Get()->ClearAddedCount();
    run.game.PackageWasLoaded(run.package);
    image->Flags |= FEOBJ_HIDDEN;
    run.game.RenderObject(image);
    // The colour is set although the object is hidden; only adding it to the renderer is skipped.
    EXPECT_EQ(static_cast<uint32_t>(image->GetObjData()->Col), 0xFFE6E6C8u);
    EXPECT_EQ(cFEngRender::Get()->GetNumAddedSinceClear(), 0);

    cFrontendDatabase database;
    database.FEGameMode = eFE_GAME_MODE_RAP_SHEET;
    FEDatabase = &database;
    run.game.PackageWasLoaded(run.package);
    // The global must not keep pointing at a local object. Clearing it before the mode is read
    // also shows that the mode was stored during loading.
    FEDatabase = nullptr;
    EXPECT_EQ(run.game.GetGameMode(), 2);
    image->Flags &= ~FEOBJ_HIDDEN;
    run.game.RenderObject(image);
    EXPECT_EQ(static_cast<uint32_t>(image->GetObjData()->Col), 0xFFAAE646u);
    // The count was not cleared in between, so 1 covers both calls: none while hidden, one when
    // visible.
    EXPECT_EQ(cFEngRender::Get()->GetNumAddedSinceClear(), 1);
}

// Two packages on the engine's stack, each with one visible image; which are drawn.
std::vector<std::string> GiDrawn(const char *single, bool discError)
{
    FEngine engine;
    cFEngGameInterface game;
    engine.SetInterface(&game);
    game.SetEngine(&engine);
    std::vector<FEPackage *> packages;
    for (const char *name : {"Main.fng", "DiscError.fng"})
    {
        std::vector<uint8_t> bytes = GiPackage(name);
        FEPackage *package = engine.LoadPackage(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        if (!package)
            return {"load failed"};
        FEObjData *data = package->FindObjectByGUID(1)->GetObjData();
        data->Col.a = 255;
        engine.GetPackageList().AddPackage(package);
        game.PackageWasLoaded(package);
        FEObjData *imageData = package->FindObjectByGUID(2)->GetObjData();
        // An object with alpha 0 counts as invisible and would never be added, whatever package is
        // chosen.
        imageData->Col.a = 255;
        packages.push_back(package);
    }
    // Saved and put back at the end, so a simulated disc error does not reach later tests.
    const bool wasError = g_discErrorOccured;
    g_discErrorOccured = discError;
    FEngPleaseRenderSinglePackage = single;
    std::vector<std::string> drawn;
    cFEngRender *render = cFEngRender::Get();
    FEPackageList &list = engine.GetPackageList();
    // One package at a time through the engine's render, to read the back end's list.
    for (FEPackage *package : packages)
        list.RemovePackage(package);
    for (FEPackage *package : packages)
    {
        list.AddPackage(package);
        engine.Render();
        // With a single package in the list, a count above 0 can come only from that package.
        if (render->GetNumAddedToPackage() > 0)
            drawn.push_back(package->GetName());
        list.RemovePackage(package);
    }
    for (FEPackage *package : packages)
        list.AddPackage(package); // for the engine to delete
    g_discErrorOccured = wasError;
    FEngPleaseRenderSinglePackage = nullptr;
    return drawn;
}

TEST(GiRendering, DuringADiscErrorOnlyTheDiscErrorScreenIsDrawn)
{
    // The error screen is recognised by the hash of its name, so the constant has to agree with
    // the file name used here.
    EXPECT_EQ(FEHashUpper("DiscError.fng"), FE_DISC_ERROR_PACKAGE_HASH);
    EXPECT_EQ(GiDrawn(nullptr, false), (std::vector<std::string>{"Main.fng", "DiscError.fng"}));
    EXPECT_EQ(GiDrawn(nullptr, true), (std::vector<std::string>{"DiscError.fng"}));
    // The single package is matched without regard to case: "main.FNG" selects "Main.fng".
    EXPECT_EQ(GiDrawn("main.FNG", false), (std::vector<std::string>{"Main.fng"}));
}

TEST(GiMessages, InputSwitchNotificationsAreIgnored)
{
    cFEngGameInterface game;
    FEMatrix4 m;
    // Differs from the identity's 1, so the test can tell that the matrix was really written. The
    // count of contexts is the first index out of range, and the call still returns true.
    m.m11 = 7.0f;
    EXPECT_TRUE(game.GetContextTransform(cFEngRender::kNumRenderContexts, m));
    EXPECT_EQ(m.m11, 1.0f); // identity for a context the back end does not have
    EXPECT_EQ(game.GetJoyPadMask(0), 0u);
}
TEST(GiMessages, TheEnginesWarningsGoToTheLogOnce)
{
    cFEngGameInterface game;
    // Capture has to start before the first warning. Only the hard warning may appear, with the
    // prefix in front and a line break behind.
    testing::internal::CaptureStderr();
    game.OutputWarning("refuses the switch to \"X.fng\"", FEng_HardWarning);
    game.OutputWarning("not a warning", FEng_NonWarning);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "citydrive front end: refuses the switch to \"X.fng\"\n");
}
} // namespace feng_game_interface_test
