// The song caption: its texts and its one package.
#include "hud/chyron.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ChyronTest : public testing::Test
{
  protected:
    int Captions()
    {
        int n = 0;
        for (int i = 0; i < mFE.NumPackages(); ++i)
            n += mFE.PackageName(i) == kChyronPackage;
        return n;
    }
    testsupport::FEngQueueRig mFE;
};

TEST_F(ChyronTest, ASecondCaptionReplacesTheFirstAndMissingTextsKeepTheLast)
{
    SummonChyron("one", "band", "record");
    SummonChyron("two", "group", "album");
    EXPECT_EQ(Captions(), 1);
    EXPECT_EQ(mFE.Priority(0), FE_PACKAGE_PRIORITY_CLOSEST) << "above the screens, never one of them";
    EXPECT_STREQ(GetChyronTexts().Song, "two");
    EXPECT_STREQ(GetChyronTexts().Artist, "group");
    EXPECT_STREQ(GetChyronTexts().Album, "album");

    SummonChyron("three", nullptr, "album");
    EXPECT_EQ(Captions(), 1);
    EXPECT_STREQ(GetChyronTexts().Song, "two") << "the three texts are kept together or not at all";

    const std::string longName(200, 's');
    SummonChyron(longName.c_str(), "a", "b");
    EXPECT_EQ(std::string(GetChyronTexts().Song), longName.substr(0, ChyronTexts::kMaxText - 1));
    DismissChyron();
    EXPECT_EQ(Captions(), 0);
}
} // namespace
