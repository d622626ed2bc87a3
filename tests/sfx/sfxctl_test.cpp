/*
 * Checks the controller type records and the objects made from them against class lists that are
 * rebuilt for each test. The fixture empties the static lists, registers states and controllers,
 * and empties the lists again afterwards, so no test depends on another's registrations. The tests
 * then reach the records in different ways: walking the list, choosing by car kind and type
 * number, or asking a cop state that its manager has set up.
 */
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfx_registry.h"
#include "sfx/sfxctl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class SoundControllerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The lists are static and outlive a test, so records left from earlier would shift the
        // ordered walk and its check for the end of the list.
        CSTATEMGR_Base::ClearClassLists();
        RegisterStates();
        RegisterSFX();
    }
    void TearDown() override { CSTATEMGR_Base::ClearClassLists(); }
};

// The 27 controller records in registration order, with the ids and bases they must carry.
TEST_F(SoundControllerTest, TheBootLoadRegistersTheTwentySevenControllersInOrder)
{
    const struct
    {
        const char *name;
        int id;
        const char *base;
    } rows[] = {
        {"SFXCTL_Wayloom", 0x01010000, "SFXCTL"},
        {"SFXCTL_AccelTrans", 0x00020030, "SFXCTL"},
        {"SFXCTL_Engine", 0x00020040, "SFXCTL"},
        {"SFXCTL_HybridMotor", 0x00020050, "SFXCTL"},
        {"SFXCTL_Physics", 0x00020000, "SFXCTL"},
        {"SFXCTL_TruckPhysics", 0x000C0000, "SFXCTL_AIPhysics"},
        {"SFXCTL_Shifting", 0x00020020, "SFXCTL"},
        {"SFXCTL_Wheel", 0x00020010, "SFXCTL"},
        {"SFXCTL_Tunnel", 0x00020060, "SFXCTL"},
        {"SFXCTL_MasterVol", 0x00000000, "SFXCTL"},
        {"SFXCTL_GameState", 0x00000010, "SFXCTL"},
        {"SFXCTL_3DMomentPos", 0x00000020, "SFXCTL_3DObjPos"},
        {"SFXCTL_Helicopter", 0x000B0000, "SFXCTL"},
        {"SFXCTL_3DCarPos", 0x00020070, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DRearPos", 0x00020080, "SFXCTL_3DCarPos"},
        {"SFXCTL_3DColPos", 0x00070000, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DScrapePos", 0x00070010, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DTrafficPos", 0x00050000, "SFXCTL_3DCarPos"},
        {"SFXCTL_3DFountainPos", 0x00060000, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DWooshPos", 0x00080000, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DRightWheelPos", 0x000200B0, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DLeftWheelPos", 0x000200C0, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DRightWindPos", 0x000200E0, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DLeftWindPos", 0x000200D0, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DTrailerPos", 0x000C00F0, "SFXCTL_3DCarPos"},
        {"SFXCTL_3DHeliPos", 0x000B0010, "SFXCTL_3DObjPos"},
        {"SFXCTL_3DVoiceActorPos", 0x00000030, "SFXCTL_3DObjPos"},
    };
    const bPList<SndBase::TypeInfo> &list = CSTATEMGR_Base::m_SFXCTRLClassList;
    bPNode *node = list.GetHead();
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.name);
        // Fatal, because a list shorter than the table has no object to read at this node.
        ASSERT_FALSE(list.EndOfList(node));
        const auto *record = static_cast<const SndBase::TypeInfo *>(node->GetObject());
        EXPECT_STREQ(record->typeName, row.name);
        EXPECT_EQ(record->ObjectID, row.id);
        ASSERT_NE(record->baseTypeInfo, nullptr);
        EXPECT_STREQ(record->baseTypeInfo->typeName, row.base);
        // The caller owns what createObject returns; the unique_ptr frees it before the next row.
        std::unique_ptr<SndBase> made(record->createObject(0));
        ASSERT_NE(dynamic_cast<SFXCTL *>(made.get()), nullptr);
        // Compared by address, so a class that merely inherits its base's GetTypeInfo fails here:
        // a rear position controller must not report the car position record.
        EXPECT_EQ(made->GetTypeInfo(), record);
        node = node->GetNext();
    }
    // The loop proves only that the expected rows are present; this catches an extra record after
    // them.
    EXPECT_TRUE(list.EndOfList(node));
}

TEST_F(SoundControllerTest, TheObjectPositionAndAIPhysicsRecordsExistUnregistered)
{
    EXPECT_EQ(SFXCTL_3DObjPos::s_TypeInfo.ObjectID, 0x00020090);
    EXPECT_EQ(SFXCTL_AIPhysics::s_TypeInfo.ObjectID, 0x00030000);
    EXPECT_EQ(SFXCTL_AIPhysics::s_TypeInfo.baseTypeInfo, &SFXCTL_Physics::s_TypeInfo);
    EXPECT_EQ(SFXCTL::s_TypeInfo.ObjectID, -1);
    // With no create function the base cannot be made through its record, although the class
    // itself can be constructed directly.
    EXPECT_EQ(SFXCTL::s_TypeInfo.createObject, nullptr);
    EXPECT_EQ(SFXCTL::s_TypeInfo.baseTypeInfo, &SndBase::s_TypeInfo);
    for (eMAINMAPSTATES kind : {eMM_PLAYERCAR, eMM_AIRACECAR, eMM_COPCAR})
        EXPECT_EQ(CSTATEMGR_Base::ChooseSFXCTLType(kind, SFXCTL_3DOBJPOS), nullptr);
    // The AI physics record is only ever made as the truck's.
    EXPECT_EQ(CSTATEMGR_Base::ChooseSFXCTLType(eMM_AIRACECAR, SFXCTL_PHYSICS), &SFXCTL_Physics::s_TypeInfo);
    // The truck gets its own registered record, whose base is SFXCTL_AIPhysics, so the cast below
    // succeeds on a derived object.
    std::unique_ptr<SndBase> truck(CSTATEMGR_Base::ChooseSFXCTLType(eMM_TRUCK, SFXCTL_PHYSICS)->createObject(0));
    EXPECT_NE(dynamic_cast<SFXCTL_AIPhysics *>(truck.get()), nullptr);
}

TEST_F(SoundControllerTest, AControllerStartsAtLevelZeroAndAsksForNothing)
{
    SFXCTL base;
    EXPECT_EQ(base.m_UGL, SORQ_LEVEL0);
    EXPECT_EQ(base.GetController(0), SFXCTL_NONE);
    // Sixteen zeroed words, so the connected flag in the last one can be nonzero only if InitSFX
    // writes it.
    int in[16] = {};
    base.SetInputsPtr(in);
    base.InitSFX();
    EXPECT_EQ(in[15], 0) << "a controller's InitSFX leaves the connected flag to the mixer";
    EXPECT_STREQ(base.GetTypeName(), "SFXCTL");
}

// A cop state's forced controllers and the player state's: by type number, the player car's
// records serving every car kind.
TEST_F(SoundControllerTest, CarStatesGetThePlayerCarControllersUnderTheirTypeNumbers)
{
    CSTATEMGR_CopCar cops;
    cops.Initialize(eMM_COPCAR);
    cops.EnterWorld(SND_FREEROAM);
    CSTATE_Base *cop = cops.GetStateObj(0);
    ASSERT_NE(cop, nullptr);
    SFXCTL *tunnel = cop->GetSFXCTLObject(SFXCTL_TUNNEL);
    ASSERT_NE(dynamic_cast<SFXCTL_Tunnel *>(tunnel), nullptr);
    // The upper half now carries the cop kind while the type number stays: the record's 0x00020060
    // becomes 0x00040060.
    EXPECT_EQ(tunnel->objectID, 0x00040060);
    EXPECT_NE(dynamic_cast<SFXCTL_3DCarPos *>(cop->GetSFXCTLObject(SFXCTL_3DCARPOS)), nullptr);
    EXPECT_EQ(cop->NewSFXCtrl(SFXCTL_PHYSICS)->GetTypeInfo(), &SFXCTL_Physics::s_TypeInfo);
    // Asking again for a type the state already holds returns the same pointer, so repeated
    // requests do not duplicate a controller.
    EXPECT_EQ(cop->NewSFXCtrl(SFXCTL_TUNNEL), tunnel) << "found, not made again";
    cops.ExitWorld();
}
} // namespace
