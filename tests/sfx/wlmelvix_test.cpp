// The music object over the path library and its controller: set-up and registration, the
// messages, starting licensed music, ambience and the pursuit score, the project swap, the mixer's
// volumes and triggers, and the pursuit-breaker filter.
#include "sfx/wlmelvix_fixture.h"

#include <gtest/gtest.h>

namespace
{
using wlmtest::SongEvent;

class WLMelvixTest : public wlmtest::MusicObjectTest
{
  protected:
    static void Send(const char *port, uint32_t event, uint32_t control = 0, uint32_t part = 0)
    {
        MControlWayloom msg(false, event, control, part);
        msg.SetPort(UCrc32(port));
        msg.Deliver();
    }
};

TEST_F(WLMelvixTest, SetUpRegistersBothProjectsWithTheirHandles)
{
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_02);
    EXPECT_EQ(mInputs[SndBase::kConnectedWord], 1);
    EXPECT_EQ(SFXCTL_Wayloom::m_curinteractive, WL_INTERACTIVE_02);
    const stWLParms &licensed = music.m_WLParms[WL_LICENSED_MUSIC];
    const stWLParms &interactive = music.m_WLParms[WL_INTERACTIVE_MUSIC];
    EXPECT_STREQ(licensed.mapfile, "ZEPH_Music.mpf");
    EXPECT_STREQ(licensed.musfile, "ZEPH_Music.mus");
    EXPECT_STREQ(interactive.mapfile, "ZEPH_Mus_3.mpf") << "named by the project the row maps follow";
    EXPECT_STREQ(interactive.musfile, "ZEPH_Mus_3.mus");
    EXPECT_EQ(licensed.projnum, 0);
    EXPECT_EQ(interactive.projnum, 1);
    EXPECT_EQ(licensed.PATH_TRACK, 0x11000001);
    EXPECT_EQ(interactive.PATH_TRACK, 0x12000001);
    EXPECT_EQ(licensed.PATH_TRACKID, -1);
    EXPECT_EQ(licensed.procflags, WLPROC_TRACKSTATUS);
    EXPECT_TRUE(licensed.bdataloaded);
    EXPECT_TRUE(interactive.bdataloaded);
    EXPECT_NE(music.m_Flags & IS_PATH_INITED, 0u);
    EXPECT_EQ(music.m_Flags & SWAP_INTERACTIVE, 0u);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    EXPECT_EQ(music.m_MelvixState, MELVIX_IG);
}
} // namespace
