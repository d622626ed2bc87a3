#include "attrib/attrib_key.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "support/quick_race_pack.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using testsupport::QuickRaceLayout;

class QuickRaceDiscTest : public testsupport::GameplayTest
{
  protected:
    void TearDown() override
    {
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        mAttributes.reset();
        GameplayTest::TearDown();
    }
    std::unique_ptr<testsupport::PackLoader> mAttributes;
};

// The disc's one database carries the gameplay classes its gameplay pack is compiled against: the
// race, its gates and its field come back from start-up as written.
TEST_F(QuickRaceDiscTest, StartUpFindsTheRaceWithItsGatesAndField)
{
    for (const testsupport::DiscFile &file : testsupport::QuickRaceDiscFiles())
    {
        if (file.first == "GLOBAL/ATTRIBUTES.BIN")
        {
            mAttributes = std::make_unique<testsupport::PackLoader>(file.second);
            ASSERT_NE(mAttributes->Load("db"), nullptr);
        }
        else
            mem.Put(file.first, file.second);
    }
    ASSERT_NE(mAttributes, nullptr);
    StartUp();
    GRaceParameters *race = GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(QuickRaceLayout::kEventID));
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->GetRaceType(), GRace::kRaceType_P2P);
    EXPECT_EQ(race->GetNumOpponents(), static_cast<unsigned int>(QuickRaceLayout::kOpponents));
    UMath::Vector3 start;
    race->GetStartPosition(start);
    EXPECT_FLOAT_EQ(start.z, QuickRaceLayout::kStartZ);
    EXPECT_FLOAT_EQ(start.x, 0.0f);
    ASSERT_EQ(race->GetNumCheckpoints(), static_cast<unsigned int>(QuickRaceLayout::kCheckpoints));
    for (unsigned int i = 0; i < race->GetNumCheckpoints(); ++i)
    {
        UMath::Vector3 gate;
        race->GetCheckpointPosition(i, gate);
        EXPECT_FLOAT_EQ(gate.z, QuickRaceLayout::kCheckpointZ[i]) << i;
    }
}
} // namespace
