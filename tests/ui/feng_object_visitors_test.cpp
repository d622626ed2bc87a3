/*
 * Loads small written packages through cFEngGameInterface and checks what its object visitors do
 * to them. PackageWasLoaded hides objects that do not belong on the platform, passes a group flag
 * down the tree and starts the movie player for the package's movies, while PackageWillUnload ends
 * that player. VisRun owns one loaded package with the engine that records its queued messages,
 * and the tests call the interface on it themselves. The player, the language and the skip setting
 * are globals shared by all runs, so the movie fixture saves and restores them.
 */
#include "ui/feng_object_visitors.h"

#include "data/file_fixture.h"
#include "main/config_item.h"
#include "menus/movie_player.h"
#include "support/fe_engine_fake.h"
#include "support/fng_writer.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/feng_game_interface.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace feng_object_visitors_test
{
using namespace testsupport;

constexpr uint32_t kVisInit = 0x001744B3;

// No name hash is set, so objects made here are told apart by guid. A parent must be the guid of
// another object in the same package; without one the object stands at the top level.
FngObject VisObject(uint32_t type, uint32_t guid, uint32_t flags, std::optional<uint32_t> parent = std::nullopt)
{
    FngObject object;
    object.type = type;
    object.guid = guid;
    object.flags = flags;
    object.parent = parent;
    object.scripts = {FngScript().Name("INIT").Header(kVisInit, 100, 0, 0)};
    return object;
}

// A package loaded through the game's own interface over an engine that records what is queued.
struct VisRun
{
    FngRecordingEngine engine;
    cFEngGameInterface game;
    FEPackage *package = nullptr;

    explicit VisRun(FngPackage fng)
    {
        // Engine and interface have to know each other before the package is loaded.
        // PackageWasLoaded is left to the tests, which first make sure that the package exists.
        engine.SetInterface(&game);
        game.SetEngine(&engine);
        std::vector<uint8_t> bytes = fng.Write();
        package = engine.LoadPackage(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    }
    // The player goes first, while the package and its movie objects still exist. Shutdown needs
    // the interface, which as a member outlives this body, and the package is owned here, so it is
    // deleted here.
    ~VisRun()
    {
        MoviePlayer_ShutDown();
        if (package)
        {
            package->Shutdown(&game);
            delete package;
        }
    }
    FEObject *Object(uint32_t guid) const { return package->FindObjectByGUID(guid); }
    int MoviesFinished() const
    {
        return static_cast<int>(std::count_if(engine.messages.begin(), engine.messages.end(), [&](const auto &m) {
            // A message counts if it has this id, comes from this run's package and is addressed
            // to the game. Messages for other targets are left out.
            return m.msgID == 0xC3960EB9 && m.package == package &&
                   FEMsgTargetValue(m.to) == FE_MSG_TARGET_GAME;
        }));
    }
};

// Three levels of groups under a flagged group, a PC-only group with a child, and a PC-only
// button.
FngPackage VisTree()
{
    FngPackage fng;
    fng.name = "VIS";
    fng.fileName = "C:VIS.FNG";
    // The arguments are type, guid, flags and parent. That gives the chain 1, 2, 3, 4 with the
    // flag on 1 alone, a free image 5, a PC-only group 6 with the unflagged child 7, and the
    // PC-only button 8.
    fng.objects = {VisObject(FE_Group, 1, FEOBJ_GROUP_PASS_DOWN),
                   VisObject(FE_Group, 2, 0, 1),
                   VisObject(FE_Group, 3, 0, 2),
                   VisObject(FE_Image, 4, 0, 3),
                   VisObject(FE_Image, 5, 0),
                   VisObject(FE_Group, 6, FEOBJ_NOT_ON_PLATFORM),
                   VisObject(FE_Image, 7, 0, 6),
                   VisObject(FE_Image, 8, uint32_t(FEOBJ_NOT_ON_PLATFORM) | uint32_t(FF_IsButton))};
    return fng;
}

TEST(VisLoad, PCObjectsAreHiddenAndNoButtonsAndTheGroupFlagReachesEveryDescendant)
{
    VisRun run(VisTree());
    ASSERT_NE(run.package, nullptr);
    run.game.PackageWasLoaded(run.package);
    // Image 4 is three levels below the flagged group, so copying the flag to direct children
    // would not be enough.
    for (uint32_t guid : {1u, 2u, 3u, 4u})
        EXPECT_TRUE(run.Object(guid)->Flags & FEOBJ_GROUP_PASS_DOWN) << guid;
    EXPECT_FALSE(run.Object(5)->Flags & FEOBJ_GROUP_PASS_DOWN) << "not under the flagged group";
    // Object 7 carries no platform flag of its own and is hidden through its parent 6.
    for (uint32_t guid : {6u, 7u, 8u})
    {
        EXPECT_TRUE(run.Object(guid)->Flags & FEOBJ_HIDDEN) << guid;
        // Comparing the masked value with both bits demands both; a plain truth test would pass
        // with one.
        EXPECT_EQ(run.Object(guid)->Flags & (FF_Dirty | FF_DirtyCode), uint32_t(FF_Dirty | FF_DirtyCode)) << guid;
    }
    EXPECT_FALSE(run.Object(8)->Flags & FF_IsButton);
    EXPECT_FALSE(run.Object(5)->Flags & FEOBJ_HIDDEN);
}

TEST(VisVisibility, ShowingLeavesPCObjectsHiddenAndHidingReachesChildren)
{
    VisRun run(VisTree());
    ASSERT_NE(run.package, nullptr);
    run.game.PackageWasLoaded(run.package);
    // The visitor is told the wanted state when it is made, and ForAllObjects applies it to each
    // object in turn.
    ObjectVisibilitySetter hide(false);
    run.package->ForAllObjects(hide);
    for (uint32_t guid = 1; guid <= 8; ++guid)
        EXPECT_TRUE(run.Object(guid)->Flags & FEOBJ_HIDDEN) << guid;
    ObjectVisibilitySetter show(true);
    run.package->ForAllObjects(show);
    // Object 7 loses its hidden flag although its parent 6 keeps it: showing looks at each
    // object's own platform flag, not at its parent's.
    for (uint32_t guid : {1u, 2u, 3u, 4u, 5u, 7u})
        EXPECT_FALSE(run.Object(guid)->Flags & FEOBJ_HIDDEN) << guid;
    for (uint32_t guid : {6u, 8u})
        EXPECT_TRUE(run.Object(guid)->Flags & FEOBJ_HIDDEN) << guid;

    // Loading and the visibility changes may have marked objects already, so the bit is cleared to
    // leave ObjectDirtySetter as its one source.
    for (uint32_t guid = 1; guid <= 8; ++guid)
        run.Object(guid)->Flags &= ~uint32_t(FF_DirtyCode);
    ObjectDirtySetter dirty;
    run.package->ForAllObjects(dirty);
    for (uint32_t guid = 1; guid <= 8; ++guid)
        EXPECT_TRUE(run.Object(guid)->Flags & FF_DirtyCode) << guid;
}

struct VisMovieNameCase
{
    // Becomes part of the test's name, so it may hold letters and digits only.
    const char *name;
    const char *movie;
    eLanguages language;
    // The expected return value. A refused name also leaves an empty string, so file is "" in
    // those rows.
    bool made;
    std::string file;
};

// A made name is MOVIES\, the movie as spelled, the language in capitals and _pal.vp6. The 46
// letters of the last row would need 7 + 46 + 8 + 8 = 69 characters and a terminator, and are
// refused instead of being shortened.
const VisMovieNameCase kVisMovieNameCases[] = {
    {"EnglishPal", "INTRO", eLANGUAGE_ENGLISH, true, "MOVIES\\INTRO_ENGLISH_pal.vp6"},
    {"French", "Story_03", eLANGUAGE_FRENCH, true, "MOVIES\\Story_03_FRENCH_pal.vp6"},
    {"ABackslashIsRefused", "..\\SAVE", eLANGUAGE_ENGLISH, false, ""},
    {"ASlashIsRefused", "A/B", eLANGUAGE_ENGLISH, false, ""},
    {"TwoDotsAreRefused", "A..B", eLANGUAGE_ENGLISH, false, ""},
    {"ANameThatWouldBeCutIsRefused", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRST", eLANGUAGE_ENGLISH, false, ""},
};

class VisMovieName : public ::testing::TestWithParam<VisMovieNameCase>
{
};

TEST_P(VisMovieName, Cases)
{
    const VisMovieNameCase &c = GetParam();
    char buffer[FE_MOVIE_FILENAME_SIZE];
    // Filled with a visible character so the buffer does not start as an empty string. On refusal
    // the expected "" can then come only from the function writing the terminator itself.
    memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(CalculateMovieFilename(buffer, sizeof(buffer), c.movie, c.language), c.made);
    EXPECT_EQ(std::string(buffer), c.file);
}

INSTANTIATE_TEST_SUITE_P(Table, VisMovieName, ::testing::ValuesIn(kVisMovieNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VisMovieName, KnownMoviesHaveTheirIdsWithoutRegardToCase)
{
    // Case is ignored but the whole name must match: INTRO is known, while the longer INTRO_LONG
    // and the shorter INTR give -1, as null does.
    EXPECT_EQ(GetMovieNameEnum("PUBLISHER_LOGO"), 0);
    EXPECT_EQ(GetMovieNameEnum("intro"), 4);
    EXPECT_EQ(GetMovieNameEnum("CREDITS"), 41);
    EXPECT_EQ(GetMovieNameEnum("INTRO_LONG"), -1);
    EXPECT_EQ(GetMovieNameEnum("INTR"), -1);
    EXPECT_EQ(GetMovieNameEnum(nullptr), -1);
}

// A package with two movie objects of the movie "INTRO" and the file system the movies come from.
class VisMovies : public FileLayerTest
{
  protected:
    // The globals are read before a test changes them, and a player left by an earlier test is
    // shut down so that gMoviePlayer starts as null.
    void SetUp() override
    {
        FileLayerTest::SetUp();
        mLanguage = CurrentLanguage;
        mSkipMovies = SkipMovies;
        MoviePlayer_ShutDown();
    }
    void TearDown() override
    {
        // The player is ended before the file layer it reads from is taken down.
        MoviePlayer_ShutDown();
        CurrentLanguage = mLanguage;
        SkipMovies = mSkipMovies;
        FileLayerTest::TearDown();
    }
    static FngPackage MoviePackage()
    {
        FngPackage fng;
        fng.name = "MOVIE";
        fng.fileName = "C:MOVIE.FNG";
        fng.resources = {{1, "MOVIES\\intro.vp6", RT_Movie, 0}};
        FngObject movie = VisObject(FE_Movie, 1, 0);
        movie.resourceIndex = 0;
        // The second movie shares resource 0 with the first and differs in guid alone. It is there
        // to show that one package starts one player and reports once.
        FngObject second = movie;
        second.guid = 2;
        fng.objects = {VisObject(FE_Image, 3, 0), movie, second};
        return fng;
    }
    // Attempts to open are recorded whether or not the file exists, so this also shows the names
    // that were looked for in vain, in order.
    std::vector<std::string> MovieOpens() const
    {
        std::vector<std::string> opens;
        for (const std::string &name : mem.opened)
            if (name.find("MOVIES") != std::string::npos)
                opens.push_back(name);
        return opens;
    }
    eLanguages mLanguage = eLANGUAGE_NONE;
    int mSkipMovies = 0;
};

TEST_F(VisMovies, AFrenchConsoleTriesTheFrenchMovieThenPlaysTheEnglishOne)
{
    // Sixteen bytes that are no movie: enough for the file to be found and opened, but not to
    // yield a first frame.
    mem.Put("MOVIES/INTRO_ENGLISH_pal.vp6", std::vector<uint8_t>(16, 1));
    CurrentLanguage = eLANGUAGE_FRENCH;
    VisRun run(MoviePackage());
    ASSERT_NE(run.package, nullptr);
    run.game.PackageWasLoaded(run.package);
    // The two looks, the player opening the English one and, as it gives no first frame, the look
    // that tells a damaged movie (said) from a missing one.
    EXPECT_EQ(MovieOpens(), (std::vector<std::string>{"MOVIES/INTRO_FRENCH_pal.vp6", "MOVIES/INTRO_ENGLISH_pal.vp6",
                                                      "MOVIES/INTRO_ENGLISH_pal.vp6", "MOVIES/INTRO_ENGLISH_pal.vp6"}));
    ASSERT_NE(gMoviePlayer, nullptr);
    const MoviePlayer::Settings &settings = gMoviePlayer->GetSettings();
    EXPECT_STREQ(settings.filename, "MOVIES\\INTRO_ENGLISH_pal.vp6");
    // The same id that GetMovieNameEnum gives for "intro".
    EXPECT_EQ(settings.movieId, 4);
    EXPECT_EQ(settings.bufferSize, 0x40000);
    EXPECT_EQ(settings.type, 0);
    EXPECT_TRUE(settings.loop);
    // The pal setting stays off even though the file name ends in _pal.
    EXPECT_FALSE(settings.pal);
    EXPECT_FALSE(settings.preload);
    EXPECT_EQ(settings.sound, IsSoundEnabled != 0);
    // The file holds no movie: no first frame, so it is over at once, once for the package.
    EXPECT_EQ(gMoviePlayer->GetStatus(), MOVIEPLAYER_STARTINGUP);
    EXPECT_EQ(run.MoviesFinished(), 1);

    // Unloading the package also ends its player.
    EXPECT_TRUE(run.game.PackageWillUnload(run.package));
    EXPECT_EQ(gMoviePlayer, nullptr);
}

TEST_F(VisMovies, TheFrenchMovieWhenItIsThere)
{
    // Both files exist, so the choice shows that the console's language is preferred and English
    // is the fallback.
    mem.Put("MOVIES/INTRO_FRENCH_pal.vp6", std::vector<uint8_t>(16, 1));
    mem.Put("MOVIES/INTRO_ENGLISH_pal.vp6", std::vector<uint8_t>(16, 1));
    CurrentLanguage = eLANGUAGE_FRENCH;
    VisRun run(MoviePackage());
    ASSERT_NE(run.package, nullptr);
    run.game.PackageWasLoaded(run.package);
    ASSERT_NE(gMoviePlayer, nullptr);
    EXPECT_STREQ(gMoviePlayer->GetSettings().filename, "MOVIES\\INTRO_FRENCH_pal.vp6");
}

TEST_F(VisMovies, NoMovieFileQueuesTheFinishedMessageAndMakesNoPlayer)
{
    // English is already the fallback language, so a single look is enough and no second name is
    // tried.
    CurrentLanguage = eLANGUAGE_ENGLISH;
    VisRun run(MoviePackage());
    ASSERT_NE(run.package, nullptr);
    run.game.PackageWasLoaded(run.package);
    EXPECT_EQ(MovieOpens(), (std::vector<std::string>{"MOVIES/INTRO_ENGLISH_pal.vp6"})) << "the first movie only";
    EXPECT_EQ(gMoviePlayer, nullptr);
    EXPECT_EQ(run.MoviesFinished(), 1);
    EXPECT_TRUE(run.game.PackageWillUnload(run.package));

    // Skipping movies tells the package at the start as well.
    mem.Put("MOVIES/INTRO_ENGLISH_pal.vp6", std::vector<uint8_t>(16, 1));
    SkipMovies = 1;
    VisRun skipped(MoviePackage());
    ASSERT_NE(skipped.package, nullptr);
    skipped.game.PackageWasLoaded(skipped.package);
    EXPECT_NE(gMoviePlayer, nullptr);
    // One message comes from skipping, at the start, and one from the file that gives no first
    // frame. The player is still made, so skipping alone does not prevent it. The first run has
    // its own engine, so its message is not counted here.
    EXPECT_EQ(skipped.MoviesFinished(), 2);
}
TEST(VisStartup, TheThemeColoursAreSetBeforeAnyScreen)
{
    // Nothing is loaded or set up in this test, so the colours must already hold their values from
    // program start.
    EXPECT_EQ(static_cast<uint32_t>(gNormal), 0xFFE6E6C8u);
    EXPECT_EQ(static_cast<uint32_t>(gTint), 0xFFFFAF41u);
    EXPECT_EQ(static_cast<uint32_t>(gRapsheet), 0xFFAAE646u);
}
} // namespace feng_object_visitors_test
