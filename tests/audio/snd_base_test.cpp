/*
 * Checks how sound objects are described, chosen, created, numbered and found again. Type records
 * sit in a list built at boot; a manager's kind and an index choose one record, its factory makes
 * the object, and the object's ID packs kind, state instance and index. The mixer adds kind bits
 * to that ID to look the object up, and the object reads its outputs from a block the mixer fills.
 * The last test covers the other end of an object's life, when its queued loads must go with it.
 */
#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/sound_players.h"
#include "sound_framework_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using sndfwtest::FrameworkTest;

// Turns a missing record into "none", so that a choice that finds nothing can be compared as text
// like the others.
std::string NameOf(const SndBase::TypeInfo *record)
{
    return record != nullptr ? record->typeName : "none";
}

// Needs a record; one without a base type gives an empty string.
std::string BaseOf(const SndBase::TypeInfo *record)
{
    return record->baseTypeInfo != nullptr ? record->baseTypeInfo->typeName : "";
}

// The sound object records in registration order: name, group, index, hint, base.
struct RecordRow
{
    const char *name;
    int group;
    int index;
    int hint;
    const char *base;
};

TEST_F(FrameworkTest, TheBootLoadRegistersTheThirtyFourSoundObjectTypesInOrder)
{
    // The list is walked in step with these rows, so one record added, dropped or moved fails
    // every row from that place on.
    const RecordRow rows[] = {
        {"CARSFX_SingleMandoloEng", 2, 1, 0, "SndBase"},
        {"CARSFX_DualMandoloEng", 2, 2, 0, "SndBase"},
        {"CARSFX_SORQEngine", 2, 0, 0, "SndBase"},
        {"SFXObj_TruckFX", 2, 19, 0, "SndBase"},
        {"CARSFX_TruckWoosh", 12, 14, 0, "CARSFX_TrafficWoosh"},
        {"CARSFX_PreColWoosh", 2, 18, 0, "SndBase"},
        {"CARSFX_Skids", 2, 7, 0, "SndBase"},
        {"CARSFX_RoadNoise", 2, 8, 0, "SndBase"},
        {"CARSFX_Shift", 2, 3, 0, "SndBase"},
        {"CARSFX_Turbo", 2, 4, 0, "SndBase"},
        {"CARSFX_Nitrous", 2, 5, 0, "SndBase"},
        {"CARSFX_SparkChatter", 2, 6, 0, "SndBase"},
        {"CARSFX_WindNoise", 2, 9, 0, "SndBase"},
        {"CARSFX_WindWeather", 2, 12, 0, "SndBase"},
        {"CARSFX_BottomOut", 2, 13, 0, "SndBase"},
        {"CARSFX_Rain", 2, 11, 0, "SndBase"},
        {"SFXObj_Ambience", 0, 2, 0, "SndBase"},
        {"SFXObj_Collision", 7, 0, 0, "SndBase"},
        {"SFX_Common", 0, 4, 0, "SndBase"},
        {"SFXObj_Woosh", 8, 0, 0, "SndBase"},
        {"SFXObj_Speech", 0, 1, 0, "SndBase"},
        {"SFXObj_FEHUD", 0, 7, 0, "SndBase"},
        {"CARSFX_Siren", 4, 17, 0, "SndBase"},
        {"SFXObj_WLMelvix", 1, 1, 1, "SFXObj_Wayloom"},
        {"CARSFX_TrafficEngine", 5, 0, 0, "SndBase"},
        {"CARSFX_TrafficHorn", 5, 2, 0, "SndBase"},
        {"CARSFX_TrafficWoosh", 5, 1, 0, "SndBase"},
        {"CARSFX_TrafficSkids", 5, 3, 0, "CARSFX_Skids"},
        {"SFXObj_Helicopter", 11, 0, 0, "SndBase"},
        {"SFXObj_NISStream", 0, 5, 0, "SndBase"},
        {"SFXObj_MomentStrm", 0, 6, 0, "SndBase"},
        {"SFXObj_Reverb", 2, 16, 0, "SndBase"},
        {"SFXObj_WorldObject", 6, 0, 0, "SndBase"},
        {"CARSFX_TruckHorn", 12, 20, 0, "CARSFX_TrafficHorn"},
    };
    const bPList<SndBase::TypeInfo> &list = CSTATEMGR_Base::m_SFXClassList;
    bPNode *node = list.GetHead();
    for (const RecordRow &row : rows)
    {
        SCOPED_TRACE(row.name);
        // Stops before reading an object from the end of the list, should fewer types be
        // registered than there are rows.
        ASSERT_FALSE(list.EndOfList(node));
        const auto *record = static_cast<const SndBase::TypeInfo *>(node->GetObject());
        EXPECT_EQ(NameOf(record), row.name);
        // The hint starts at bit 24, the group at bit 16 and the index at bit 4. CARSFX_TruckWoosh
        // gives 0x000C00E0, and SFXObj_WLMelvix, with hint 1, gives 0x01010010.
        EXPECT_EQ(record->ObjectID, (row.hint << 24) | (row.group << 16) | (row.index << 4));
        EXPECT_EQ(BaseOf(record), row.base);
        ASSERT_NE(record->createObject, nullptr);
        // The factory hands over ownership, so each object is deleted at the end of its turn in
        // the loop.
        std::unique_ptr<SndBase> made(record->createObject(0));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTypeInfo(), record) << "the factory makes the record's own class";
        EXPECT_STREQ(made->GetTypeName(), row.name);
        node = node->GetNext();
    }
    // Catches records registered beyond the last row, which the loop alone would miss.
    EXPECT_TRUE(list.EndOfList(node));
    // Known but never registered: index 0 of the music group.
    EXPECT_EQ(SFXObj_Wayloom::s_TypeInfo.ObjectID, 0x01010000);
}

// The record a manager of a kind gets for an index: its own group's most derived record, else
// the player car's for the car kinds.
TEST_F(FrameworkTest, TheChoiceRuleFallsBackOnThePlayerCarAndTakesTheMostDerived)
{
    // A truck has no engine of its own and gets the player car's, but its own horn wins over any
    // fall-back. The fall-back runs one way: a player car asking for a siren gets nothing, though
    // cop cars have one. The second column picks the list, controllers or sound objects, since the
    // same index means different things in each.
    const struct
    {
        eMAINMAPSTATES kind;
        bool controller;
        int index;
        const char *expected;
    } rows[] = {
        {eMM_AIRACECAR, false, eCARSFX_SORQ_ENGINE, "CARSFX_SORQEngine"},
        {eMM_TRUCK, false, eCARSFX_HORN, "CARSFX_TruckHorn"},
        {eMM_TRUCK, false, eCARSFX_DRIVEBY, "CARSFX_TruckWoosh"},
        {eMM_TRUCK, false, eCARSFX_SORQ_ENGINE, "CARSFX_SORQEngine"},
        {eMM_TRAFFIC, false, eTRAFFICSFX_SKIDS, "CARSFX_TrafficSkids"},
        {eMM_TRAFFIC, false, eCARSFX_SKIDS, "CARSFX_Skids"},
        {eMM_COPCAR, false, eCARSFX_SIREN, "CARSFX_Siren"},
        {eMM_PLAYERCAR, false, eCARSFX_SIREN, "none"},
        {eMM_MUSIC, false, SFXOBJ_WAYLOOM, "none"},
        {eMM_MUSIC, false, SFXOBJ_WLMELVIX, "SFXObj_WLMelvix"},
        {eMM_MAIN, false, SFXOBJ_MUSIC, "none"},
        {eMM_MAIN, false, SFXOBJ_FEHUD, "SFXObj_FEHUD"},
        {eMM_COLLISION, false, eCARSFX_SKIDS, "none"}, // not a car kind: no fall-back
        {eMM_AIRACECAR, true, SFXCTL_PHYSICS, "SFXCTL_Physics"},
        {eMM_COPCAR, true, SFXCTL_PHYSICS, "SFXCTL_Physics"},
        {eMM_TRUCK, true, SFXCTL_PHYSICS, "SFXCTL_TruckPhysics"},
        {eMM_TRUCK, true, SFXCTL_3DTRAILERPOS, "SFXCTL_3DTrailerPos"},
        {eMM_AIRACECAR, true, SFXCTL_3DTRAILERPOS, "none"},
        {eMM_PLAYERCAR, true, SFXCTL_3DOBJPOS, "none"},
        {eMM_TRAFFIC, true, SFXCTL_3DTRAFFIC_POS, "SFXCTL_3DTrafficPos"},
        {eMM_TRAFFIC, true, SFXCTL_3DCARPOS, "SFXCTL_3DCarPos"},
        {eMM_HELICOPTER, true, SFXCTL_3DHELIPOS, "SFXCTL_3DHeliPos"},
    };
    for (const auto &row : rows)
    {
        // Names the row by its numbers, because several rows expect the same text.
        SCOPED_TRACE(std::to_string(row.kind) + (row.controller ? " controller " : " object ") +
                     std::to_string(row.index));
        const SndBase::TypeInfo *record = row.controller ? CSTATEMGR_Base::ChooseSFXCTLType(row.kind, row.index)
                                                         : CSTATEMGR_Base::ChooseSFXType(row.kind, row.index);
        EXPECT_EQ(NameOf(record), row.expected);
    }
}

// The object a manager creates carries the manager's kind as its group, whatever the record's.
TEST_F(FrameworkTest, CreatedObjectsCarryTheManagersKindAndTheStateInstance)
{
    CSTATEMGR_AICar ai;
    ai.Initialize(eMM_AIRACECAR);
    std::unique_ptr<SndBase> engine(ai.CreateSFX(2, eCARSFX_SORQ_ENGINE));
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->GetTypeName(), "CARSFX_SORQEngine");
    // Kind 3 in bit 16 and up, instance 2 shifted by 11 (0x1000) and index 0 make 0x00031000. The
    // record itself has group 2, so the 3 can come only from the manager.
    EXPECT_EQ(engine->objectID, 0x00031000);
    EXPECT_EQ(engine->GetGroupID(), eMM_AIRACECAR);
    EXPECT_EQ(engine->GetInstanceID(), 2);

    CSTATEMGR_Music music;
    music.Initialize(eMM_MUSIC);
    // The base type is known but not registered, so asking for its index makes no object.
    EXPECT_EQ(music.CreateSFX(0, SFXOBJ_WAYLOOM), nullptr);
    std::unique_ptr<SndBase> melvix(music.CreateSFX(0, SFXOBJ_WLMELVIX));
    ASSERT_NE(dynamic_cast<SFXObj_WLMelvix *>(melvix.get()), nullptr);
    // The class constant carries the mixer's kind bits, so they are added to the object's ID
    // before the two are compared.
    EXPECT_EQ(melvix->objectID | SndID::kKindSFXObject, SFXObj_WLMelvix::kObjectID);
    // Hint 1: from the pool's top end, which the pools keep at their lowest free block: below an
    // object made just before and one made after it.
    CSTATEMGR_Main main;
    main.Initialize(eMM_MAIN);
    // Made after the music object, while the engine was made before it, so the address checks
    // below cover both orders.
    std::unique_ptr<SndBase> common(main.CreateSFX(0, SFXOBJ_COMMON));
    ASSERT_NE(common, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(melvix.get()), reinterpret_cast<uintptr_t>(common.get()));
    EXPECT_LT(reinterpret_cast<uintptr_t>(melvix.get()), reinterpret_cast<uintptr_t>(engine.get()));
}

TEST(SndObjectID, FieldsRoundTripAtTheirLimits)
{
    // The index takes 7 bits from bit 4, the instance 5 bits from bit 11, and the group starts at
    // bit 16. For 255, 1 and 3 that is 0xFF0000 + 0x800 + 0x30 = 0x00FF0830. The second row fills
    // index and instance completely, so a spill into the next field would show.
    const struct
    {
        int group, instance, index, id;
    } rows[] = {
        {0, 0, 0, 0}, {12, 31, 127, 0x000CFFF0}, {1, 0, 1, 0x00010010}, {0, 0, 5, 0x00000050}, {255, 1, 3, 0x00FF0830}};
    for (const auto &row : rows)
    {
        const int id = SndID::Make(row.group, row.instance, row.index);
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(SndID::Group(id), row.group);
        EXPECT_EQ(SndID::Instance(id), row.instance);
        EXPECT_EQ(SndID::Index(id), row.index);
        // The mixer's kind bits leave the fields alone.
        EXPECT_EQ(SndID::Index(static_cast<int>(SndID::kKindController | id)), row.index);
        EXPECT_EQ(SndID::Group(static_cast<int>(SndID::kKindSFXObject | id)), row.group);
    }
}

// The sound manager resolves a mixer id by its top three bits: 010 an object, 011 a controller.
TEST_F(FrameworkTest, MixerIdsResolveByTheirKindBits)
{
    JVXSound sound;
    sndfwtest::FixtureManager *manager = new ("test: manager") sndfwtest::FixtureManager;
    // The manager is put into its slot by hand, since the lookup finds it through the kind in the
    // ID.
    sound.m_pStateMgr[sndfwtest::kFixtureKind] = manager;
    RegisterFixtures();
    // Has to be set before the states are added, as the objects and their controllers are made
    // along with a state.
    sndfwtest::gObjectAsks[2] = {9};
    // State 0 exists so that a lookup that ignored the instance would return its object instead of
    // state 1's.
    manager->AddState(0);
    CSTATE_Base *state = manager->AddState(1 << 2);
    const int object = SndID::Make(sndfwtest::kFixtureKind, 1, 2);
    const int controller = SndID::Make(sndfwtest::kFixtureKind, 1, 9);
    // Without this, a missing object would let the comparisons below pass as null against null.
    ASSERT_NE(state->GetSFXObject(2), nullptr);
    EXPECT_EQ(sound.GetSndBase_Object(static_cast<int>(0x40000000u | object)), state->GetSFXObject(2));
    // 0x5 is 0101 in binary: the top three bits are still 010, and the fourth has no say.
    EXPECT_EQ(sound.GetSndBase_Object(static_cast<int>(0x50000000u | object)), state->GetSFXObject(2));
    EXPECT_EQ(sound.GetSFXBase_Object(static_cast<int>(0x50000000u | object)), state->GetSFXObject(2));
    // The top three bits are 001, which is neither kind, so nothing is found even though the rest
    // of the ID is valid.
    EXPECT_EQ(sound.GetSndBase_Object(static_cast<int>(0x20000000u | object)), nullptr);
    EXPECT_EQ(sound.GetSndBase_Object(static_cast<int>(0x60000000u | controller)), state->GetSFXCTLObject(9));
    // This lookup answers for sound objects alone, so a valid controller ID gives null.
    EXPECT_EQ(sound.GetSFXBase_Object(static_cast<int>(0x60000000u | controller)), nullptr);
    EXPECT_EQ(sound.GetSndBase_Object(static_cast<int>(0x40000000u | SndID::Make(sndfwtest::kFixtureKind, 2, 2))),
              nullptr)
        << "no state 2";
    // The slot is cleared after the delete, so the sound manager does not go out of scope holding
    // a pointer to freed memory.
    delete manager;
    sound.m_pStateMgr[sndfwtest::kFixtureKind] = nullptr;
}

TEST(SndMixOutput, OutputsArePackedTwoToAWordAndReadByType)
{
    KRZMixShape::InitTables(); // the sound driver's start-up computes the pitch tables
    AudioSettings settings;
    JVXSound sound;
    // Outputs depend on the audio mode, which is reached through this global pointer; the old
    // value is kept so that it can be put back before the local object goes.
    JVXSound *saved = g_pJVXSound;
    g_pJVXSound = &sound;
    sound.m_pCurAudioSettings = &settings;
    int block[16] = {};
    sndfwtest::TestObject<0> object;
    EXPECT_EQ(object.GetDMixOutput(3, DMX_VOL), 0) << "not connected";
    object.SetInputsPtr(block);
    // Output n is in word n / 2, with odd numbers in the high half: output 2 reads 0x1234 and
    // output 3 reads 0xABCD. Volume, frequency and depth drop the top bit, which makes 0x2BCD.
    block[1] = static_cast<int>(0xABCD1234u);
    block[2] = (0xFB50 << 16) | 1200; // -1200 and +1200 cents
    block[3] = 0;
    EXPECT_EQ(object.GetDMixOutput(2, DMX_VOL), 0x1234);
    EXPECT_EQ(object.GetDMixOutput(3, DMX_VOL), 0x2BCD) << "the high half of word 1, 15 bits";
    EXPECT_EQ(object.GetDMixOutput(3, DMX_FREQ), 0x2BCD);
    EXPECT_EQ(object.GetDMixOutput(3, DMX_DEPTH), 0x2BCD);
    EXPECT_EQ(object.GetDMixOutput(3, DMX_AZIM), 0xABCD) << "the whole angle";
    // Pitch comes back as a ratio with 4096 for no change: 1200 cents up is an octave and doubles
    // it to 8192, 1200 down halves it to 2048.
    EXPECT_EQ(object.GetDMixOutput(4, DMX_PITCH), 8192);
    EXPECT_EQ(object.GetDMixOutput(5, DMX_PITCH), 2048);
    EXPECT_EQ(object.GetDMixOutput(6, DMX_PITCH), 4096);
    // 5 is not a known output type and reads as 0, although the block holds a value there.
    EXPECT_EQ(object.GetDMixOutput(3, static_cast<DMX_PRESET_TYPE>(5)), 0);
    settings.AudioMode = AUDIO_MODE_MONO;
    EXPECT_EQ(object.GetDMixOutput(3, DMX_AZIM), 0) << "no direction in mono";
    sound.m_pCurAudioSettings = nullptr;
    g_pJVXSound = saved;
}

TEST_F(FrameworkTest, ADestroyedObjectLeavesNoLoadOfItsOwnQueued)
{
    // Made on the heap, because the test has to destroy it while its loads are still queued.
    auto *object = new ("test: object") sndfwtest::TestObject<0>;
    sndfwtest::TestObject<1> other;
    // Both get the same ID, so the clean-up must tell their loads apart by object, not by ID.
    object->objectID = other.objectID = SndID::Make(eMM_MAIN, 0, 0);
    sndfwtest::gLoadingObjects = {0, 1};
    object->SetupLoadData(); // "a" twice, "b" once
    other.SetupLoadData();
    // Three loads from each of the two objects.
    ASSERT_EQ(gSORQMgr.mWaitForResolve.Count(), 6);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Get(0)->pThis, object);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Get(0)->Asset.DataPath, SNDPATH_ENGINE);
    delete object;
    ASSERT_EQ(gSORQMgr.mWaitForResolve.Count(), 3);
    // The count alone would not show whose loads were removed; what remains must all belong to the
    // other object.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gSORQMgr.mWaitForResolve.Get(i)->pThis, &other);
    // A player-car object without a car queues loads tied to nothing.
    sndfwtest::TestObject<2> loose;
    loose.objectID = SndID::Make(eMM_PLAYERCAR, 0, 2);
    sndfwtest::gLoadingObjects = {2};
    loose.SetupLoadData();
    ASSERT_EQ(gSORQMgr.mWaitForResolve.Count(), 6);
    // The queue holds the other object's three loads first, so 3 to 5 are the new ones and 5 is
    // the last.
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Get(5)->pThis, nullptr);
}
} // namespace
