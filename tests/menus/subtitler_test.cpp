#include "menus/subtitler.h"

#include "data/file_fixture.h"
#include "host/os_time.h"
#include "support/subtitle_writer.h"
#include "ui/language.h"

#include <gtest/gtest.h>

namespace subtitler_test
{
using testsupport::SubtitleFileWriter;

constexpr unsigned int kFrame = 0xC98356BA;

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
        CurrentLanguage = eLANGUAGE_FRENCH;
    }
    void TearDown() override
    {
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
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 0u) << "not before the first frame";
    SubTitler::NotifyFirstFrame();
    AdvanceMs(20);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 1u);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 2u) << "the same start time on the next tick";
    AdvanceMs(1900);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 2u) << "1.92 s: the 2.0-s line not yet due";
    AdvanceMs(100);
    subs.Update(kFrame);
    EXPECT_EQ(subs.NextRecord(), 3u);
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
} // namespace subtitler_test
