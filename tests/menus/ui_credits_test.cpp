// The credits screen on a written "Credits.fng" over the front-end rig, with its text file on a
// memory device: the file's name per language and region, the wrapped lines rolled in a loop, a
// finished line deleted on the next tick, files without lines or cut short, and the exits.
#include "menus/ui_credits.h"

#include "hud/game_won_screen.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include "data/file_fixture.h"
#include "support/credits_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_credits_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "Credits.fng";
// The message the screen posts when it starts to leave. The tests count its deliveries in the rig,
// so a count means something only after mFE.Service() has run the queue.
constexpr uint32_t kLeave = 0x587C018B;

// BuildFileName is called without a screen, so this test needs no fixture. The region flags matter
// for English alone: America gives NA_ENGLISH, while French with the same flag stays plain FRENCH.
TEST(CreditsFileName, ThePrefixIsTheRegionsForEnglishOnly)
{
    const struct
    {
        eLanguages language;
        bool america, europe;
        const char *name;
    } cases[] = {
        {eLANGUAGE_ENGLISH, true, false, "CREDITS\\NA_ENGLISH.TXT"},
        {eLANGUAGE_ENGLISH, false, true, "CREDITS\\UK_ENGLISH.TXT"},
        // Neither region: the English credits, not another language's.
        {eLANGUAGE_ENGLISH, false, false, "CREDITS\\ENGLISH.TXT"},
        {eLANGUAGE_FRENCH, true, false, "CREDITS\\FRENCH.TXT"},
        {eLANGUAGE_GERMAN, false, true, "CREDITS\\GERMAN.TXT"},
    };
    for (const auto &c : cases)
    {
        // The longest name expected here, "CREDITS\NA_ENGLISH.TXT", takes 22 characters and its
        // terminator, well inside the 64.
        char name[64];
        uiCredits::BuildFileName(name, sizeof(name), c.language, c.america, c.europe);
        EXPECT_STREQ(name, c.name);
    }
}

// "CreditsArea" with both roll scripts, and the two objects the two modes hide.
std::vector<uint8_t> CreditsPackage()
{
    FngPackage p;
    p.name = kPkg;
    p.fileName = std::string("C:") + kPkg;
    const auto add = [&](uint32_t type, uint32_t hash, std::vector<uint32_t> data)
    {
        FngObject object;
        object.type = type;
        // Taken before the push, so the three objects get the guids 1, 2 and 3 and none is shared.
        object.guid = static_cast<uint32_t>(p.objects.size() + 1);
        object.nameHash = hash;
        object.data = std::move(data);
        // Type 2 is the text object, found later through FEngFindString. It alone needs a buffer
        // length for its string.
        if (type == 2)
            object.tags = {fng::StringBufferLength(256)};
        object.scripts.push_back(FngScript().Name("INIT").Header(FE_SCRIPT_INIT, 0, 0, 0));
        // Both roll scripts go on every object, so the screen can start either one. A test tells
        // which was started by comparing the current script's ID with the hash of its name.
        for (const char *script : {"RollCredit", "RollCredit_ENDGAME"})
            object.scripts.push_back(FngScript().Header(FEHashUpper(script), 1000, 0, 0));
        p.objects.push_back(object);
    };
    add(2, FEHashUpper("CreditsArea"), Block(-200, 200, 1, 1, false));
    // These two objects are told apart by hash only. The ordinary credits hide 0xEB4CF244 and show
    // 0x0BF41045; after the beaten game 0x0BF41045 is the hidden one.
    add(1, 0x0BF41045, Block(0, 0, 4, 4, true));
    add(1, 0xEB4CF244, Block(0, 0, 4, 4, true));
    return p.Write();
}

// The base supplies the memory device behind the file layer. This fixture adds a front-end rig and
// swaps the global database and language for its own while a test runs.
class CreditsTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        mSaved = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedLanguage = CurrentLanguage;
        // The screen's file name depends on the language, while Make stores the text under one
        // fixed name, so the language must not be left to whatever ran before.
        CurrentLanguage = eLANGUAGE_ENGLISH;
    }
    void TearDown() override
    {
        // The screen goes first, because it holds pointers to objects in the package that
        // mFE.Clear() drops. The globals are put back only when nothing built on the test database
        // is left.
        screen.reset();
        mFE.Clear();
        FEDatabase = mSaved;
        CurrentLanguage = mSavedLanguage;
        FileLayerTest::TearDown();
    }
    // Builds the screen as far as its finished init animation. With a null file the device keeps
    // what the test put there itself, which is how the empty file is tried.
    void Make(const std::vector<uint8_t> *file = nullptr)
    {
        if (file != nullptr)
            mem.Put(DeviceName(), *file);
        bFileFlushCachedFiles(); // a file written again is read again

        mFE.rig.AddPackage(kOpener, ScreenPackageBuilder(kOpener).Write());
        mFE.rig.AddPackage(kPkg, CreditsPackage());
        mFE.feng.QueuePackagePush(kOpener, 0, 0xFF, false);
        mFE.feng.QueuePackagePush(kPkg, 0, 0xFF, false);
        // The two pushes only wait in the queue until this call. Before it, FindPackage could not
        // return the credits package that the screen's data needs.
        mFE.Service();
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        ASSERT_NE(data.pPackage, nullptr);
        screen = std::make_unique<uiCredits>(&data);
        // The constructor alone is not enough: the tests expect initComplete_ to be set once this
        // message has been handled, and cue lines only after it.
        Send(FE_MSG_INIT_COMPLETE);
    }
    // The memory device names files with forward slashes.
    static std::string DeviceName()
    {
        std::string name = testsupport::kCreditsFileName;
        for (char &c : name)
            if (c == '\\')
                c = '/';
        return name;
    }
    // Calls the screen directly and skips the queue. What the screen posts in answer does go
    // through the queue, so checks on deliveries or on the top package need mFE.Service() first.
    void Send(uint32_t msg, FEObject *object = nullptr) { screen->NotificationMessage(msg, object, 0, 0); }
    // The rolled lines in the package, oldest first.
    std::vector<FEString *> Lines()
    {
        std::vector<FEString *> lines;
        // The model line is a string object too, so it is left out by its address. The result is
        // in list order, which is the order of rolling because new lines come after older ones.
        for (FEObject *o = data.pPackage->GetFirstObject(); o; o = o->GetNext())
            if (o->Type == FE_String && o != screen->prototypeStr_)
                lines.push_back(static_cast<FEString *>(o));
        return lines;
    }
    std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> texts;
        // The strings are read as UTF-16 units, so that they compare directly with the u""
        // literals on any platform, whatever the engine's own character type.
        for (FEString *line : Lines())
            texts.emplace_back(reinterpret_cast<const char16_t *>(line->GetString()));
        return texts;
    }
    // One cue rolls one line, so n cues add n lines as long as the file has text.
    void Roll(int n)
    {
        for (int i = 0; i < n; ++i)
            Send(uiCredits::kNextLineCue);
    }

    // The factory and the font are declared before the rig. Members are destroyed in reverse
    // order, so both outlive the rig.
    HeldScreenFactory mFactory;
    HeldFont mFont;
    FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSaved = nullptr;
    eLanguages mSavedLanguage = eLANGUAGE_NONE;
    ScreenConstructorData data;
    std::unique_ptr<uiCredits> screen;
};

TEST_F(CreditsTest, LinesRollWrappedAt45AndLoop)
{
    const std::vector<uint8_t> file = testsupport::CreditsFile();
    Make(&file);
    ASSERT_TRUE(screen->initComplete_);
    ASSERT_NE(screen->prototypeStr_, nullptr);
    // The file gives five lines once the long one is split in two. Seven cues therefore show all
    // five and then the first two again, which proves the loop.
    Roll(7);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"CITY DRIVE", u"PRODUCED BY THE CITY TEAM",
                                                     testsupport::kCreditsLongFirst, testsupport::kCreditsLongSecond,
                                                     u"THANK YOU FOR PLAYING", u"CITY DRIVE",
                                                     u"PRODUCED BY THE CITY TEAM"}));
    for (FEString *line : Lines())
    {
        ASSERT_NE(line->pCurrentScript, nullptr);
        EXPECT_EQ(line->pCurrentScript->ID, FEHashUpper("RollCredit"));
        EXPECT_NE(line->Flags & FF_DirtyCode, 0u);
        float x = 0, y = 0, px = 0, py = 0;
        FEngGetTopLeft(line, x, y);
        FEngGetTopLeft(screen->prototypeStr_, px, py);
        // Only x is compared, although y is read as well: the check is about the column, not the
        // height.
        EXPECT_EQ(x, px) << "placed as the model line";
    }
}

TEST_F(CreditsTest, AFinishedLineIsDeletedOnTheNextTickButNeverTheModel)
{
    const std::vector<uint8_t> file = testsupport::CreditsFile();
    Make(&file);
    Roll(2);
    std::vector<FEString *> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Finishing a line only notes it for deletion, and the next tick removes it. The line is still
    // in the package between the two, which the next check pins down.
    Send(uiCredits::kLineFinished, lines[0]);
    EXPECT_EQ(Lines().size(), 2u) << "kept until the tick";
    Send(FE_MSG_TICK);
    // lines[0] must not be used after the tick, since its object is gone. The package is read
    // afresh instead of through the old vector.
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"PRODUCED BY THE CITY TEAM"}));
    EXPECT_EQ(screen->pendingDelete_, nullptr);
    // The model can receive the same message, yet it has to survive, because new lines take their
    // place from it.
    Send(uiCredits::kLineFinished, screen->prototypeStr_);
    Send(FE_MSG_TICK);
    EXPECT_EQ(FEngFindString(kPkg, FEHashUpper("CreditsArea")), screen->prototypeStr_);
}

TEST_F(CreditsTest, FilesWithoutLinesOrCutShortEndCleanly)
{
    const struct
    {
        const char *name;
        std::vector<uint8_t> file;
        std::vector<std::u16string> rolled; // after three cues
    } cases[] = {
        {"mark alone", testsupport::UnicodeTextFile(u"", false, true), {}},
        {"blank lines", testsupport::UnicodeTextFile(u"\r\n\r\n", false, true), {}},
        {"cut in a character",
         [] {
             std::vector<uint8_t> f = testsupport::UnicodeTextFile(u"First\r\nSecond", false, true);
             // Dropping one byte leaves half of the final "d". The reader must discard the half
             // character and still give "Secon", and the third cue starts over with "First".
             f.pop_back();
             return f;
         }(),
         {u"First", u"Secon", u"First"}},
    };
    for (const auto &c : cases)
    {
        Make(&c.file);
        Roll(3);
        EXPECT_EQ(Texts(), c.rolled) << c.name;
        // Each pass ends with the screen and the rig emptied in the same order as in TearDown,
        // because the next Make adds and pushes both packages again.
        screen.reset();
        mFE.Clear();
    }
    // An empty file: the screen shows nothing and leaves as usual.
    mem.Put(DeviceName(), {});
    bFileFlushCachedFiles();
    // No file is passed, so the empty one just stored stays on the device.
    Make();
    Roll(2);
    EXPECT_TRUE(Texts().empty());
    Send(FE_MSG_PAD_BACK);
    mFE.Service();
    EXPECT_EQ(mFE.rig.Deliveries(kLeave).size(), 1u);
}

TEST_F(CreditsTest, TheExitGoesBackToTheOptionsMenu)
{
    const std::vector<uint8_t> file = testsupport::CreditsFile();
    Make(&file);
    EXPECT_NE(FEngFindObject(kPkg, 0xEB4CF244)->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(FEngFindObject(kPkg, 0x0BF41045)->Flags & FEOBJ_HIDDEN, 0u);
    // Accept is tried before back, so the empty delivery list can only mean that accept was
    // ignored.
    Send(FE_MSG_PAD_ACCEPT);
    mFE.Service();
    EXPECT_TRUE(mFE.rig.Deliveries(kLeave).empty()) << "accept leaves only after the beaten game";
    Send(FE_MSG_PAD_BACK);
    mFE.Service();
    EXPECT_EQ(mFE.rig.Deliveries(kLeave).size(), 1u);
    // The switch to the next package waits for this message. It is queued, so the options menu is
    // on top only after another Service.
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_FALSE(screen->initComplete_);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "MainMenu_Sub.fng");
}

TEST_F(CreditsTest, AfterTheBeatenGameTheEndGameRollIsUsedAndAcceptLeaves)
{
    // Set before Make, so that both the constructor and the init message see the mode.
    mDatabase.SetGameMode(eFE_GAME_MODE_BEAT_GAME);
    const std::vector<uint8_t> file = testsupport::CreditsFile();
    Make(&file);
    Roll(1);
    EXPECT_NE(FEngFindObject(kPkg, 0x0BF41045)->Flags & FEOBJ_HIDDEN, 0u);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]->pCurrentScript->ID, FEHashUpper("RollCredit_ENDGAME"));
    Send(FE_MSG_PAD_ACCEPT);
    mFE.Service();
    EXPECT_EQ(mFE.rig.Deliveries(kLeave).size(), 1u);
    // The end-of-game sequence goes on past the credits (its first step switched to them).
    FEGameWonScreen::mCurrentScreen = 1;
    // The name is fetched beforehand for the comparison below. Exit then has to move the sequence
    // from step 1 to step 2 and put this same package on top.
    const char *next = FEGameWonScreen::NextPackage(1);
    ASSERT_NE(next, nullptr);
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(FEGameWonScreen::mCurrentScreen, 2);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), next);
    // The sequence position is static and TearDown does not touch it, so the test resets it here
    // for the ones that follow.
    FEGameWonScreen::Initialize();
}
} // namespace ui_credits_test
