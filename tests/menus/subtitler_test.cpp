/*
 * Checks subtitles from the bytes of a subtitle file up to the text and box on the movie's
 * package. The record reader is tested alone first; the later tests put a written file in the
 * memory file system, let BeginningMovie load it and then step Update under a test clock. Start
 * times are in tenths of a second and count from NotifyFirstFrame, so that call has to come before
 * the first line can appear. The clock is enabled only after loading and has to be switched off
 * again at the end.
 */
#include "menus/subtitler.h"

#include "base/string_hash.h"
#include "data/file_fixture.h"
#include "host/os_time.h"
#include "support/feng_queue_rig.h"
#include "support/hud_package_builder.h"
#include "support/subtitle_writer.h"
#include "ui/fe_screen_fixture.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <string>

namespace subtitler_test
{
using testsupport::SubtitleFileWriter;

// The message the tests pass to Update for an ordinary tick; another message, used at the end of
// the timing test, makes the subtitler unload.
constexpr unsigned int kFrame = 0xC98356BA;

// Two things end the list, whichever comes first: the terminator, which hides the line at 2
// written after it, or the file's size. Five bytes are too few for a record, so the cut one is
// dropped and the line before it kept.
TEST(SubtitleRecords, ReadToTheTerminatorOrTheFileSize)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> file;
        std::vector<uint16_t> times;
    } cases[] = {
        {"terminated", SubtitleFileWriter().Line(1, 0xA).Line(300, 0xB).End().Line(2, 0xC).Data(), {1, 300}},
        {"no terminator", SubtitleFileWriter().Line(1, 0xA).Line(2, 0xB).Data(), {1, 2}},
        {"cut record", SubtitleFileWriter().Line(1, 0xA).Bytes({5, 0, 0, 0, 1}).Data(), {1}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases)
    {
        std::vector<uint16_t> times;
        for (const SubtitleInfo &r : ReadSubtitleRecords(c.file.data(), static_cast<int>(c.file.size())))
            times.push_back(r.startTime);
        EXPECT_EQ(times, c.times) << c.name;
    }
    // The two bytes of 0x0102 differ, so a reader with the wrong byte order would give 0x0201 and
    // fail.
    const std::vector<uint8_t> one = SubtitleFileWriter().Line(0x0102, 0x11223344).Data();
    const std::vector<SubtitleInfo> r = ReadSubtitleRecords(one.data(), static_cast<int>(one.size()));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].startTime, 0x0102) << "little-endian";
    EXPECT_EQ(r[0].stringHash, 0x11223344u);
}

class Subtitles : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        mLanguage = CurrentLanguage;
        // Story movies get no subtitles in English, so another language is needed for them to
        // load; the test about languages switches back to English itself.
        CurrentLanguage = eLANGUAGE_FRENCH;
    }
    void TearDown() override
    {
        // The test clock is shared by the whole process, and if it stayed on, later waits would
        // depend on somebody advancing it.
        HostTestClockEnable(false);
        CurrentLanguage = mLanguage;
        FileLayerTest::TearDown();
    }
    static void AdvanceMs(int ms) { HostTestClockAdvance(OSMillisecondsToTicks(ms)); }
    eLanguages mLanguage = eLANGUAGE_NONE;
};

TEST_F(Subtitles, OneDueLineATickFromTheFirstFrameAndNonePastTheFileEnd)
{
    // No terminator: the file's size ends it.
    mem.Put("SUBTITLES/storyfmv_bus12", SubtitleFileWriter().Line(0, 0xA).Line(0, 0xB).Line(20, 0xC).Data());
    SubTitler subs;
    subs.BeginningMovie("storyfmv_bus12", "FEAnyMovie.fng");
    ASSERT_TRUE(subs.IsLoaded());
    HostTestClockEnable(true); // after the read, which waits on the file system by the clock
    EXPECT_EQ(subs.NumRecords(), 3u);
    // Both first lines have start time 0, yet this tick shows neither, because the movie has not
    // reported its first frame.
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 0u) << "not before the first frame";
    SubTitler::NotifyFirstFrame();
    AdvanceMs(20);
    // Each Update moves on by one line at most. Two lines are due at 20 ms, and the record index
    // goes to 1 here and to 2 only on the next tick, with no time passing between them.
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 1u);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 2u) << "the same start time on the next tick";
    // The third line's start time of 20 means 2000 ms. 20 + 1900 = 1920 ms is still too early, and
    // another 100 ms gives 2020 ms, which is late enough.
    AdvanceMs(1900);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 2u) << "1.92 s: the 2.0-s line not yet due";
    AdvanceMs(100);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 3u);
    // All three records are used up, so however much time passes the index must stay at 3.
    AdvanceMs(100000);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 3u) << "no read past the records";
    subs.Update(0xC3960EB9);
    EXPECT_FALSE(subs.IsLoaded()) << "unloaded when the movie is over";
}

TEST_F(Subtitles, StoryMoviesInLanguageZeroAreNotSubtitledTutorialsAlways)
{
    mem.Put("SUBTITLES/storyfmv_bus12", SubtitleFileWriter().Line(0, 0xA).End().Data());
    mem.Put("SUBTITLES/drag_tutorial", SubtitleFileWriter().Line(0, 0xA).End().Data());
    // The story and the tutorial use the same kind of file and the same language, so only the
    // movie's name can explain why one loads and the other doesn't.
    CurrentLanguage = eLANGUAGE_ENGLISH;
    SubTitler story;
    story.BeginningMovie("storyfmv_bus12", "FEAnyMovie.fng");
    EXPECT_FALSE(story.IsLoaded());
    SubTitler tutorial;
    tutorial.BeginningMovie("drag_tutorial", "FEAnyTutorial.fng");
    EXPECT_TRUE(tutorial.IsTutorial());
    EXPECT_TRUE(tutorial.IsLoaded());
    SubTitler caseMatters;
    caseMatters.SetIsTutorialMovie("DRAG_TUTORIAL");
    EXPECT_FALSE(caseMatters.IsTutorial());
    EXPECT_EQ(SubTitler::gCurrentSubtitler_, &caseMatters) << "the newest";
}
// The movie package's two texts and background box, the box away from the texts' height.
class SubtitledPackage : public Subtitles
{
  protected:
    static constexpr const char *kPackage = "FEAnyMovie.fng";
    static constexpr uint32_t kFirstText = 0x599B8442, kSecondText = 0x2E8DA933, kBackground = 0x8BD49BCC;
    static constexpr uint32_t kShowTutorialLine = 0xBCBF0306, kTutorialLinesDone = 0xDBDF2888;
    // The box is built at y -100, so it can only reach this height if the subtitler moves it.
    static constexpr float kTextY = 150.0f;
    void SetUp() override
    {
        Subtitles::SetUp();
        testsupport::hudpkg::Builder b;
        b.package.name = kPackage;
        b.package.fileName = std::string("C:") + kPackage;
        const uint8_t grey[3] = {60, 60, 60};
        b.Image("BOX", 0, grey, -200.0f, -100.0f, 400.0f, 60.0f, 0);
        b.Hash(kBackground);
        // The two texts are identical but for name and hash. Hash applies to the object added
        // last, as does the script pushed onto objects.back(), so both have to follow their own
        // Text call.
        for (uint32_t hash : {kFirstText, kSecondText})
        {
            b.Text(hash == kFirstText ? "LINE1" : "LINE2", -180.0f, kTextY, 0, {"SHOWSUBS", "HIDE"});
            b.package.objects.back().scripts.push_back(testsupport::FngScript().Header(kShowTutorialLine, 600, 0, 0));
            b.Hash(hash);
        }
        mFE.rig.AddPackage(kPackage, b.package.Write());
        mFE.feng.QueuePackagePush(kPackage, 0, 0xFF, false);
        mFE.Service();
    }
    void TearDown() override
    {
        mFE.Clear();
        Subtitles::TearDown();
    }
    FEObject *Object(uint32_t hash) { return FEngFindObject(kPackage, hash); }
    float Top(uint32_t hash)
    {
        float x = 0.0f, y = 0.0f;
        FEngGetTopLeft(Object(hash), x, y);
        return y;
    }
    // Plays the file's lines, one a tick.
    void Play(SubTitler &subs, int lines)
    {
        // One step of 100 ms is one unit of start time. A line with time 1 is therefore due after
        // a single step, even when Play is called a second time and reports the first frame again.
        HostTestClockEnable(true);
        SubTitler::NotifyFirstFrame();
        for (int i = 0; i < lines; ++i)
        {
            AdvanceMs(100);
            subs.Update(kFrame);
        }
    }
    testsupport::FEngQueueRig mFE;
};

TEST_F(SubtitledPackage, AStoryLineMovesTheBoxToItsTextAndNullMovesItOffScreen)
{
    const uint32_t line = bStringHash("STORY_LINE_1");
    fe_screen_fixture::HeldLanguage texts({{line, "Hello"}});
    mem.Put("SUBTITLES/storyfmv_bus12", SubtitleFileWriter().Line(0, line).Line(1, kSubtitleNullHash).End().Data());
    SubTitler subs;
    subs.BeginningMovie("storyfmv_bus12", kPackage);
    ASSERT_TRUE(subs.IsLoaded());
    float boxX = 0.0f, boxY = 0.0f;
    // The box's place is noted before any line plays: its y must differ from the text's for the
    // later equality to prove a move, and its x must still be the same once the box is off screen.
    FEngGetTopLeft(Object(kBackground), boxX, boxY);
    ASSERT_NE(boxY, Top(kFirstText));
    Play(subs, 1);
    EXPECT_EQ(static_cast<FEString *>(Object(kFirstText))->GetLabelHash(), line);
    EXPECT_FLOAT_EQ(Top(kBackground), Top(kFirstText)) << "the box behind the line";
    Play(subs, 1);
    float x = 0.0f, y = 0.0f;
    FEngGetTopLeft(Object(kBackground), x, y);
    EXPECT_FLOAT_EQ(y, 6000.0f) << "\"NULL\": the box off screen";
    EXPECT_FLOAT_EQ(x, boxX) << "its x kept";
}

TEST_F(SubtitledPackage, ATutorialLineShowsItsAAndBLabelsAndNullEndsTheLines)
{
    const uint32_t line = bStringHash("DRAG_TUT_1");
    // The two labels are hashed with the line's own hash as the starting value, so a single hash
    // in the file leads to both texts.
    const uint32_t a = bStringHash("_A", static_cast<int>(line)), b = bStringHash("_B", static_cast<int>(line));
    fe_screen_fixture::HeldLanguage texts({{a, "Shift"}, {b, "at the red line"}});
    mem.Put("SUBTITLES/drag_tutorial", SubtitleFileWriter().Line(0, line).Line(1, kSubtitleNullHash).End().Data());
    SubTitler subs;
    subs.BeginningMovie("drag_tutorial", kPackage);
    ASSERT_TRUE(subs.IsLoaded());
    Play(subs, 1);
    EXPECT_EQ(static_cast<FEString *>(Object(kFirstText))->GetLabelHash(), a);
    EXPECT_EQ(static_cast<FEString *>(Object(kSecondText))->GetLabelHash(), b);
    EXPECT_TRUE(FEngIsScriptSet(Object(kFirstText), kShowTutorialLine));
    EXPECT_TRUE(FEngIsScriptSet(Object(kSecondText), kShowTutorialLine));
    // Clears earlier deliveries from the log, so the message found below can only come from the
    // line with the null hash. Service is needed first, as the message is queued and not delivered
    // by Update.
    mFE.rig.ClearLogs();
    Play(subs, 1);
    mFE.Service();
    EXPECT_FALSE(mFE.rig.Deliveries(kTutorialLinesDone).empty()) << "\"NULL\" tells the screens the lines are done";
}
} // namespace subtitler_test
