/*
 * Checks which sound banks and data files the car sound objects and the common sounds request from
 * the bank loader, and in what order. The fixture builds a small attribute database and a
 * player-car state; Choose then takes one object through SetupSFX, SetInputsPtr and SetupLoadData
 * and turns gSORQMgr's waiting queue into a list that the tests compare whole. The objects share
 * the state, the input block and several globals, so Choose empties the loader and the block on
 * entry, and SetUp and TearDown reset the rest. An object with nothing to wait for starts before
 * Choose returns, which shows in the input block's connected word or in the engine's control
 * pointer.
 */
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/sorq_manager.h"
#include "carsfx_fixture.h"
#include "sfx/sfx_objects.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;

// One queued request as the bank loader holds it.
struct Queued
{
    std::string name;
    eSNDDATAPATH path;
    eSNDDATATYPE type;
    // Compares all three members, so the right name on the wrong path or with the wrong data type
    // still fails a test.
    bool operator==(const Queued &) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Queued; without it a failed comparison prints raw bytes.
void PrintTo(const Queued &q, std::ostream *os)
{
    *os << "{" << q.name << ", path " << q.path << ", type " << q.type << "}";
}

// The order of the names matters, since the objects pick entries by position: at SORQ_LEVEL2 the
// nitrous takes the second name of its array.
std::vector<AttribValue> Keys(std::initializer_list<const char *> names)
{
    std::vector<AttribValue> keys;
    for (const char *name : names)
        keys.push_back(AttribValue::Key(name));
    return keys;
}

// The lookup goes by key, and the collections exist only once the pack is loaded, so SetUp calls
// this after Load.
Attrib::Collection *Find(const char *cls, const char *name)
{
    return Attrib::FindCollection(Attrib::StringToKey(cls), Attrib::StringToKey(name));
}

// A player-car state on a car whose engine is "v8" (further banks "eng_sweet" and "eng_chatter",
// main-memory bank "v8_main" with an auxiliary one, synthesiser files "v8_acl" and "v8_dcl"),
// shift pattern "manual" and turbo "big"; the audio system lists the nitrous, skid and front-end
// banks. Each object is made on its own, set up on the state and asked for its banks.
class BankChoiceTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        // These two pointers are global and win over the state's own shift and turbo attributes,
        // so one left over from another test would change the names chosen here.
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("audiosystem")
            .LayoutSize(Attrib::Gen::audiosystem::GetLayoutSize())
            .Array("SORQ_NOSBanks", "Attrib::StringKey")
            .Array("SORQ_SkidBanks", "Attrib::StringKey")
            .Array("Sorq_FEBanks", "Attrib::StringKey");
        schema.Class("shiftpattern")
            .LayoutSize(Attrib::Gen::shiftpattern::GetLayoutSize())
            .Field("BankName", "Attrib::StringKey");
        schema.Class("turbosfx")
            .Field("Vol_Spool", "int")
            .Field("ChargeTime", "float")
            .Field("TurboBank", "Attrib::StringKey");
        carsfxtest::DescribeEngineAudio(schema);
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        for (const char *cls : {"audiosystem", "shiftpattern", "turbosfx", "engineaudio"})
            db.ExportClass(cls);
        db.Collection("audiosystem", "audio")
            .SetArray("SORQ_NOSBanks", Keys({"nos_small", "nos_big"}))
            .SetArray("SORQ_SkidBanks", Keys({"skid_street", "skid_race"}))
            .SetArray("Sorq_FEBanks", Keys({"fe_banks", "global_banks"}));
        // Sets none of the three arrays; the test of missing names switches to it.
        db.Collection("audiosystem", "empty");
        db.Collection("shiftpattern", "manual").Set("BankName", AttribValue::Key("shift_manual"));
        db.Collection("shiftpattern", "sequential").Set("BankName", AttribValue::Key("shift_seq"));
        db.Collection("turbosfx", "big")
            .Set("Vol_Spool", 5)
            .Set("ChargeTime", 1.5f)
            .Set("TurboBank", AttribValue::Key("turbo_big"));
        db.Collection("turbosfx", "small").Set("TurboBank", AttribValue::Key("turbo_small"));
        // The complete engine. "bare" below sets the main-memory bank alone, so whatever depends
        // on the auxiliary bank, the recordings or the bank array finds nothing there.
        db.Collection("engineaudio", "v8")
            .Set("BankName_auxRAM", AttribValue::Key("v8_aux"))
            .Set("BankName_mainRAM", AttribValue::Key("v8_main"))
            .Set("Filename_MandoloAccel", AttribValue::Key("v8_acl"))
            .Set("Filename_MandoloDecel", AttribValue::Key("v8_dcl"))
            .SetArray("#EE501C6A", Keys({"eng_sweet", "eng_chatter"}));
        db.Collection("engineaudio", "bare").Set("BankName_mainRAM", AttribValue::Key("bare_main"));
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        // A failed load ends SetUp here, because the lookups below need the pack's collections.
        ASSERT_NE(mLoader->Load("db"), nullptr);
        // Owned by the fixture: TearDown deletes it, and a test that puts another in its place has
        // to delete this one first.
        mSound->mAttributes = new Attrib::Gen::audiosystem(Find("audiosystem", "audio"));

        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        // A plain pointer into mCar, so a later change to mCar's context is seen through the state
        // without setting it again.
        mState->m_pCar = &*mCar;
        UseEngine("v8");
        mState->mShiftInfo = Attrib::Gen::shiftpattern(Find("shiftpattern", "manual"));
        mState->mTurboInfo = Attrib::Gen::turbosfx(Find("turbosfx", "big"));
        gSORQMgr.mWaitForResolve.Clear();
    }
    void TearDown() override
    {
        gSORQMgr.ClearAssetList();
        gSORQMgr.mWaitForResolve.Clear();
        // The car belongs to mCar and not to the state, so the link is cut before the state is
        // destroyed.
        mState->m_pCar = nullptr;
        mState.reset();
        delete mSound->mAttributes;
        mSound->mAttributes = nullptr;
        // The pack goes after the state and the audio-system attributes, which were built from its
        // collections. The two global pointers are cleared as well, since a test may have left
        // them pointing into it.
        mLoader.reset();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        CarSfxTest::TearDown();
    }
    // May be called in mid-test; an object takes the new engine at its next Choose, which runs
    // SetupSFX again.
    void UseEngine(const char *name) { mState->mEngineInfo = Attrib::Gen::engineaudio(Find("engineaudio", name)); }

    // The object's requests, each checked to go to the top of the audio pool for the object.
    template <typename T>
    std::vector<Queued> Choose(T &object)
    {
        // Starting from an empty loader means the result holds this object's requests alone, even
        // when the same object or bank was chosen just before.
        gSORQMgr.ClearAssetList();
        gSORQMgr.mWaitForResolve.Clear();
        object.SetupSFX(mState.get());
        // Wipes the connected word left by an earlier Choose, which StartedAtOnce would otherwise
        // read as this object's start.
        std::fill(std::begin(mIn), std::end(mIn), 0);
        object.SetInputsPtr(mIn);
        object.SetupLoadData();
        std::vector<Queued> queued;
        // Reads the queue from its front, so the expected lists fix the order of the requests as
        // well as their content.
        for (int i = 0; i < gSORQMgr.mWaitForResolve.Count(); ++i)
        {
            const stSndAssetQueue &q = *gSORQMgr.mWaitForResolve.Get(i);
            EXPECT_TRUE(q.Asset.bLoadToTop);
            EXPECT_EQ(q.pThis, &object);
            queued.push_back({q.Asset.FileName.GetString(), q.Asset.DataPath, q.Asset.eDataType});
        }
        return queued;
    }
    // The object started at once: it had nothing to wait for.
    bool StartedAtOnce() const { return mIn[SndBase::kConnectedWord] == 1; }

    template <typename T>
    std::unique_ptr<T> Make()
    {
        // The string is an argument of operator new and not of T's constructor, so T needs a
        // default constructor.
        return std::unique_ptr<T>(new ("test: object") T);
    }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    int mIn[SndBase::kBlockWords] = {};
};

// The data type expected of the sampled banks. The synthesised engines ask for their bank as
// SDT_SORQ_AUDIOMEM instead.
constexpr eSNDDATATYPE kBank = SDT_SORQ_ASYNCSPUMEM;

TEST_F(BankChoiceTest, NitrousAndSkidsChooseTheirBankByUpgradeLevel)
{
    // Each array holds two names and the levels split them at different points: the nitrous moves
    // to its second bank at SORQ_LEVEL2, the skids already at SORQ_LEVEL1. SORQ_NO_LEVEL counts as
    // the lowest level for both.
    const struct
    {
        eSorqUpgradeLevel level;
        const char *nitrous;
        const char *skids;
    } rows[] = {
        {SORQ_LEVEL0, "nos_small", "skid_street"},   {SORQ_LEVEL1, "nos_small", "skid_race"},
        {SORQ_LEVEL2, "nos_big", "skid_race"},       {SORQ_LEVEL3, "nos_big", "skid_race"},
        {SORQ_NO_LEVEL, "nos_small", "skid_street"},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.level);
        auto nitrous = Make<CARSFX_Nitrous>();
        mState->m_NOSUGL = row.level; // the nitrous takes the car's level as it is set up
        EXPECT_EQ(Choose(*nitrous), (std::vector<Queued>{{row.nitrous, SNDPATH_NOS, kBank}}));
        EXPECT_FALSE(StartedAtOnce());
        auto skids = Make<CARSFX_Skids>();
        // The skids' level is a member of the object itself, written before Choose, and it must
        // survive SetupSFX for these rows to hold.
        skids->m_UGL = row.level;
        EXPECT_EQ(Choose(*skids), (std::vector<Queued>{{row.skids, SNDPATH_SKIDS, kBank}}));
    }
}

TEST_F(BankChoiceTest, ShiftsTakeTheFirstCarsPatternThenTheEnginesBanks)
{
    // The same object is chosen twice. With g_ShiftInfo null the name comes from the state's
    // pattern, "shift_manual"; once the pointer is set it wins and gives "shift_seq". The engine's
    // banks follow unchanged both times.
    auto shift = Make<CARSFX_Shift>();
    const std::vector<Queued> engineBanks = {{"eng_sweet", SNDPATH_ENGINE, kBank},
                                             {"eng_chatter", SNDPATH_ENGINE, kBank}};
    std::vector<Queued> expected = {{"shift_manual", SNDPATH_SHIFT, kBank}};
    expected.insert(expected.end(), engineBanks.begin(), engineBanks.end());
    EXPECT_EQ(Choose(*shift), expected);
    JVXCar::g_ShiftInfo = Find("shiftpattern", "sequential");
    expected[0].name = "shift_seq";
    EXPECT_EQ(Choose(*shift), expected);

    // The chatter takes just the first entry of the engine's bank array, where the shift sound
    // takes the whole array.
    auto chatter = Make<CARSFX_SparkChatter>();
    EXPECT_EQ(Choose(*chatter), (std::vector<Queued>{{"eng_sweet", SNDPATH_ENGINE, kBank}}));
}

TEST_F(BankChoiceTest, TurboTakesTheBankOfTheFirstCarsTurbo)
{
    // The same rule as for shifts: the state's turbo serves while g_TurboInfo is null, and the
    // global one replaces it when set.
    auto turbo = Make<CARSFX_Turbo>();
    EXPECT_EQ(Choose(*turbo), (std::vector<Queued>{{"turbo_big", SNDPATH_TURBO, kBank}}));
    JVXCar::g_TurboInfo = Find("turbosfx", "small");
    EXPECT_EQ(Choose(*turbo), (std::vector<Queued>{{"turbo_small", SNDPATH_TURBO, kBank}}));
}

TEST_F(BankChoiceTest, TheSampledEngineLoadsItsBankOnlyWithAnAuxiliaryOne)
{
    // The engine queues the name in BankName_mainRAM, but whether it does so depends on
    // BankName_auxRAM being set; SPU_or_EE records which case was taken.
    auto engine = Make<CARSFX_SORQEngine>();
    EXPECT_EQ(Choose(*engine), (std::vector<Queued>{{"v8_main", SNDPATH_ENGINE, kBank}}));
    EXPECT_EQ(engine->SPU_or_EE, 1);
    EXPECT_EQ(engine->m_pplexoCarCtrl, nullptr) << "it waits for its bank";
    // The bank was entered in the loader's list as well as in the waiting queue; a result of -1
    // below means that it is not in the list.
    EXPECT_EQ(gSORQMgr.IsAssetInList(Attrib::StringKey("v8_main")), 0);
    // An AI racer's or cop's engine asks for one of the racers' slots: with none free the loader
    // refuses it, and it waits for nothing.
    for (Sound::Context context : {Sound::CONTEXT_AIRACER, Sound::CONTEXT_COP})
    {
        mCar->mContext = context;
        EXPECT_EQ(Choose(*engine), std::vector<Queued>{});
        EXPECT_EQ(gSORQMgr.IsAssetInList(Attrib::StringKey("v8_main")), -1);
    }
    // Traffic gets the bank as the player does, so the refusal above belongs to the racer and cop
    // contexts and not to every car but the player's.
    mCar->mContext = Sound::CONTEXT_TRAFFIC;
    EXPECT_EQ(Choose(*engine), (std::vector<Queued>{{"v8_main", SNDPATH_ENGINE, kBank}}));

    auto bare = Make<CARSFX_SORQEngine>();
    // "bare" does name a main-memory bank, "bare_main", yet nothing is queued because it has no
    // auxiliary one.
    UseEngine("bare");
    EXPECT_EQ(Choose(*bare), std::vector<Queued>{});
    EXPECT_EQ(bare->SPU_or_EE, 0);
    EXPECT_NE(bare->m_pplexoCarCtrl, nullptr) << "nothing to wait for: it starts at once";
}

TEST_F(BankChoiceTest, TheSynthesisedEnginesLoadTheirBankThenTheirRecordings)
{
    // The bank comes first, then the acceleration recording, then the deceleration one, which the
    // dual engine alone requests. The recordings are plain data files and so have a type of their
    // own.
    const Queued bank = {"v8_main", SNDPATH_ENGINE, SDT_SORQ_AUDIOMEM};
    const Queued accel = {"v8_acl", SNDPATH_ENGINE, SDT_GENERIC_DATA};
    const Queued decel = {"v8_dcl", SNDPATH_ENGINE, SDT_GENERIC_DATA};
    auto single = Make<CARSFX_SingleMandoloEng>();
    EXPECT_EQ(Choose(*single), (std::vector<Queued>{bank, accel}));
    EXPECT_EQ(single->SPU_or_EE, 1);
    auto dual = Make<CARSFX_DualMandoloEng>();
    EXPECT_EQ(Choose(*dual), (std::vector<Queued>{bank, accel, decel}));
    EXPECT_EQ(dual->SPU_or_EE, 1);
    EXPECT_FALSE(StartedAtOnce());
}

TEST_F(BankChoiceTest, TheCommonSoundsLoadTheGlobalBanksAndInTheFrontEndItsOwn)
{
    // The array lists "fe_banks" first and "global_banks" second, but the requests run the other
    // way: the global bank is queued in both modes, and the front end adds its own after it.
    auto common = Make<SFX_Common>();
    mSound->m_eSndGameMode = SND_STREETRACE;
    EXPECT_EQ(Choose(*common), (std::vector<Queued>{{"global_banks", SNDPATH_GLOBAL, kBank}}));
    mSound->m_eSndGameMode = SND_FRONTEND;
    EXPECT_EQ(Choose(*common),
              (std::vector<Queued>{{"global_banks", SNDPATH_GLOBAL, kBank}, {"fe_banks", SNDPATH_FE, kBank}}));
}

// Missing names queue nothing, and an object with nothing to wait for starts at once.
TEST_F(BankChoiceTest, MissingNamesQueueNothingAndTheObjectStartsAtOnce)
{
    delete mSound->mAttributes;
    // Allocated afresh because TearDown deletes whatever mAttributes points to.
    mSound->mAttributes = new Attrib::Gen::audiosystem(Find("audiosystem", "empty"));
    UseEngine("bare");
    // Default-made attributes refer to no collection, so the shift pattern and the turbo have no
    // bank name to offer; both global pointers are still null from SetUp.
    mState->mShiftInfo = Attrib::Gen::shiftpattern();
    mState->mTurboInfo = Attrib::Gen::turbosfx();
    auto nitrous = Make<CARSFX_Nitrous>();
    auto skids = Make<CARSFX_Skids>();
    auto shift = Make<CARSFX_Shift>();
    auto chatter = Make<CARSFX_SparkChatter>();
    auto turbo = Make<CARSFX_Turbo>();
    auto common = Make<SFX_Common>();
    // The common sounds are left out of this table because they do not mark the input block, so
    // StartedAtOnce would be false for them.
    const std::vector<std::pair<const char *, SndBase *>> objects = {{"nitrous", nitrous.get()},
                                                                     {"skids", skids.get()},
                                                                     {"shift", shift.get()},
                                                                     {"chatter", chatter.get()},
                                                                     {"turbo", turbo.get()}};
    for (const auto &[name, object] : objects)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Choose(*object), std::vector<Queued>{});
        EXPECT_TRUE(StartedAtOnce());
    }
    // The common sounds keep their input block unmarked (their start does nothing).
    EXPECT_EQ(Choose(*common), std::vector<Queued>{});
    // No sound manager: no audio-system attributes either.
    g_pJVXSound = nullptr;
    EXPECT_EQ(Choose(*nitrous), std::vector<Queued>{});
    EXPECT_TRUE(StartedAtOnce());
    // Put back by hand because the pointer is global and TearDown here does not restore it.
    g_pJVXSound = mSound;
}
} // namespace
