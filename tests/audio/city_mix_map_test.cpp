// The city's mix map over the dynamic mixer: its channels route the player's synthesised engine at
// full volume, the skid at the level of the slip the skid object publishes, and every impact kind
// of each collision state.
#include "audio/mix_map.h"
#include "audio/snd_base.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_skids.h"
#include "sfx/sfxobj_collision.h"
#include "support/city_sound.h"

#include "mixer_fixture.h"

namespace
{
using audiotest::FakeMixObject;
using audiotest::gMixStateCounts;
using testsupport::SfxID;

constexpr int kCollisionStates = 3;
const int kEngine = SfxID(eMM_PLAYERCAR, eCARSFX_SINGLE_MANDOLO, 0);
const int kSkids = SfxID(eMM_PLAYERCAR, eCARSFX_SKIDS, 0);
const int kCollision = SfxID(eMM_COLLISION, eCOLSFX_COLLISION, 0);
constexpr int kSlipWord = 3; // the skid object's larger slip, Q15

class CityMixMap : public audiotest::MixerTest
{
  protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        gMixStateCounts[eMM_PLAYERCAR] = 1;
        gMixStateCounts[eMM_COLLISION] = kCollisionStates;
        Object(kEngine);
        Object(kSkids);
        for (int k = 0; k < kCollisionStates; ++k)
            Object(MixID::WithInstance(kCollision, k));
        ASSERT_TRUE(Build(testsupport::CityMixMap()));
    }
};

TEST_F(CityMixMap, TheSkidFollowsTheSlipFromSilence)
{
    struct Row
    {
        int slip;      // Q15
        int low, high; // the volume the skid reads
    };
    const Row rows[] = {
        {0, 0, 0},             // no slip: silent
        {32, 0, 60},           // a slip of 1 of 1023: next to nothing
        {8192, 8000, 8400},    // a quarter
        {32767, 32600, 32767}, // full
    };
    FakeMixObject &skid = Obj(kSkids);
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.slip);
        skid.out[kSlipWord] = row.slip;
        Frame();
        ASSERT_NE(skid.in, nullptr);
        for (int h : {eVOL_SKIDS_LEFT_FWD, eVOL_SKIDS_LEFT_BACK, eVOL_SKIDS_LEFT_SIDE})
        {
            EXPECT_GE(Half(skid.in, h), row.low) << "halfword " << h;
            EXPECT_LE(Half(skid.in, h), row.high) << "halfword " << h;
        }
        // Pitch and azimuth stay at their unchanged values.
        EXPECT_EQ(Half(skid.in, ePCH_SKIDS), 0);
        EXPECT_EQ(Half(skid.in, eAZI_SKIDS_LEFT), 0);
    }
}

TEST_F(CityMixMap, TheEngineAndEveryImpactKindPlayAtFullVolume)
{
    Frame();
    const FakeMixObject &engine = Obj(kEngine);
    ASSERT_NE(engine.in, nullptr);
    for (int h : {eENGINE_IN_ENGINE_VOL, eENGINE_IN_SYNTH_VOL, eENGINE_IN_TRANNY_VOL})
        EXPECT_EQ(Half(engine.in, h), 0x7FFF) << "halfword " << h;
    EXPECT_EQ(Half(engine.in, eENGINE_IN_PITCH), 0) << "0 cents: the pitch unchanged";
    for (int k = 0; k < kCollisionStates; ++k)
    {
        const FakeMixObject &collision = Obj(MixID::WithInstance(kCollision, k));
        ASSERT_NE(collision.in, nullptr) << "collision state " << k;
        for (int h = eVOL_COLLISION_CAR_FRONT; h <= eVOL_COLLISION_SCRAPE; ++h)
            EXPECT_EQ(Half(collision.in, h), 0x7FFF) << "state " << k << ", halfword " << h;
        EXPECT_EQ(Half(collision.in, ePCH_COLLISION_COL_PITCH), 0);
    }
}
} // namespace
