// The city's mix map over the dynamic mixer: its channels route the player's synthesised engine at
// full volume, the skid at the level of the slip the skid object publishes, and every impact kind
// of each collision state; the categories the game-state controller reports suppressed fade out
// and back in, the menu sounds never; each of the options' volumes, as the master-volume
// controller publishes it, turns its own sounds down.
#include "audio/mix_map.h"
#include "audio/snd_base.h"
#include "audio/sound_control.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_siren.h"
#include "sfx/carsfx_skids.h"
#include "sfx/sfxctl.h"
#include "sfx/sfxctl_mastervol.h"
#include "sfx/sfxobj_collision.h"
#include "sfx/sfxobj_nisstream.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "speech/speech_module.h"
#include "support/city_sound.h"

#include "mixer_fixture.h"

#include <tuple>

namespace
{
using audiotest::FakeMixObject;
using audiotest::gMixStateCounts;
using testsupport::SfxCtlID;
using testsupport::SfxID;

// The number of collision instances, used both for the mixer's state count and for the objects
// created, which have to match.
constexpr int kCollisionStates = 3;
// An ID combines the kind of state, the kind of object and an instance number. These name instance
// 0, and MixID::WithInstance makes the others from them.
const int kEngine = SfxID(eMM_PLAYERCAR, eCARSFX_SINGLE_MANDOLO, 0);
const int kSkids = SfxID(eMM_PLAYERCAR, eCARSFX_SKIDS, 0);
const int kCollision = SfxID(eMM_COLLISION, eCOLSFX_COLLISION, 0);
constexpr int kSlipWord = 3; // the skid object's larger slip, Q15

// Holds only the player's engine and skids and the collision objects, for checks of single routes
// through the map.
class CityMixMap : public audiotest::MixerTest
{
  protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        // The counts and all objects must be in place before Build, which connects the map's
        // channels to what exists at that moment.
        gMixStateCounts[eMM_PLAYERCAR] = 1;
        gMixStateCounts[eMM_COLLISION] = kCollisionStates;
        Object(kEngine);
        Object(kSkids);
        for (int k = 0; k < kCollisionStates; ++k)
            Object(MixID::WithInstance(kCollision, k));
        // If the map cannot be built the test body is skipped, so no test reads unconnected
        // inputs.
        ASSERT_TRUE(Build(testsupport::CityMixMap()));
    }
};

// Feeds one output word and checks a band of volumes for each slip, as the value passes through
// the mixer's conversion and need not return exactly. The bands describe a linear response: 8192
// of 32767 is a quarter and must read between 8000 and 8400.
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
        // An object publishes in out and reads its levels from in. The new slip reaches the
        // volumes only when the next frame is mixed.
        skid.out[kSlipWord] = row.slip;
        Frame();
        // The input block is a pointer, so it is checked before Half reads through it.
        ASSERT_NE(skid.in, nullptr);
        // Forward, backward and sideways skids all follow the one slip word.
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

// Nothing is published here, so these levels are what the map gives by itself. Full is 0x7FFF, the
// largest Q15 value, and is compared exactly because no slip or fade scales it.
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
        // Walks all volume halfwords from the first impact kind to the scrape. This relies on
        // those enumerators being consecutive, with nothing but volumes between them.
        for (int h = eVOL_COLLISION_CAR_FRONT; h <= eVOL_COLLISION_SCRAPE; ++h)
            EXPECT_EQ(Half(collision.in, h), 0x7FFF) << "state " << k << ", halfword " << h;
        EXPECT_EQ(Half(collision.in, ePCH_COLLISION_COL_PITCH), 0);
    }
}

// The main state with its game-state controller and menu sounds, two rivals, two cops, the player's
// car and its collisions.
class CityMixMapCategories : public audiotest::MixerTest
{
  protected:
    static constexpr int kRivals = 2, kCops = 2;
    const int kGameState = SfxCtlID(eMM_MAIN, SFXCTL_GAME_STATE, 0);
    const int kMenuSounds = SfxID(eMM_MAIN, SFXOBJ_FEHUD, 0);
    const int kRivalEngine = SfxID(eMM_AIRACECAR, eCARSFX_SORQ_ENGINE, 0);
    const int kCopEngine = SfxID(eMM_COPCAR, eCARSFX_SORQ_ENGINE, 0);
    const int kSiren = SfxID(eMM_COPCAR, eCARSFX_SIREN, 0);
    const int kMasterVol = SfxCtlID(eMM_MAIN, SFXCTL_MASTER_VOLUME, 0);
    const int kMusic = SfxID(eMM_MUSIC, 1, 0);
    const int kSpeech = SfxID(eMM_MAIN, SFXOBJ_SPEECH, 0);
    const int kCutScene = SfxID(eMM_MAIN, SFXOBJ_NISPROJ_STRMS, 0);
    const int kCameraShot = SfxID(eMM_MAIN, SFXOBJ_COMMON, 0);

    // One volume to watch: the object that reads it and the halfword within its input block.
    struct Level
    {
        int id, halfword;
    };

    void SetUp() override
    {
        MixerTest::SetUp();
        // Every kind of state used below needs its count here, and the loops that follow create
        // exactly that many instances.
        gMixStateCounts[eMM_MAIN] = 1;
        gMixStateCounts[eMM_MUSIC] = 1;
        gMixStateCounts[eMM_PLAYERCAR] = 1;
        gMixStateCounts[eMM_AIRACECAR] = kRivals;
        gMixStateCounts[eMM_COPCAR] = kCops;
        gMixStateCounts[eMM_COLLISION] = kCollisionStates;
        for (int id : {kGameState, kMasterVol, kMenuSounds, kMusic, kSpeech, kCutScene, kCameraShot, kEngine, kSkids})
            Object(id);
        for (int k = 0; k < kRivals; ++k)
            Object(MixID::WithInstance(kRivalEngine, k));
        for (int k = 0; k < kCops; ++k)
            for (int id : {kCopEngine, kSiren})
                Object(MixID::WithInstance(id, k));
        for (int k = 0; k < kCollisionStates; ++k)
            Object(MixID::WithInstance(kCollision, k));
        ASSERT_TRUE(Build(testsupport::CityMixMap()));
        // The skid volume follows the slip and would be silent at zero. A full slip brings it to
        // full level, so that a fade or an option volume has something to turn down.
        Obj(kSkids).out[kSlipWord] = 32767;
    }
    // The category number is also the index of the controller's output word. 0x7FFF asks for
    // silence and 0 releases it, and the change takes effect over the following frames.
    void Suppress(int category, bool on) { Obj(kGameState).out[category] = on ? 0x7FFF : 0; }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    int Read(const Level &l)
    {
        const FakeMixObject &o = Obj(l.id);
        // An object without an input block gives -1, which is below any real level, so a check for
        // a minimum fails with a message instead of reading through null.
        return o.in != nullptr ? Half(o.in, l.halfword) : -1;
    }

  public:
    // The levels of each group of sounds, named in the tables below.
    std::vector<Level> PlayerCar() const
    {
        return {{kEngine, eENGINE_IN_ENGINE_VOL}, {kEngine, eENGINE_IN_SYNTH_VOL}, {kEngine, eENGINE_IN_TRANNY_VOL},
                {kSkids, eVOL_SKIDS_LEFT_FWD}};
    }
    // The engine of each rival and the engine and siren of each cop: 2 + 2 * 2 = 6 levels that one
    // category has to silence together.
    std::vector<Level> OtherCars() const
    {
        std::vector<Level> levels;
        for (int k = 0; k < kRivals; ++k)
            levels.push_back({MixID::WithInstance(kRivalEngine, k), eENGINE_IN_ENGINE_VOL});
        for (int k = 0; k < kCops; ++k)
        {
            levels.push_back({MixID::WithInstance(kCopEngine, k), eENGINE_IN_ENGINE_VOL});
            levels.push_back({MixID::WithInstance(kSiren, k), eVOL_SIREN_MAIN});
        }
        return levels;
    }
    // One impact kind stands for each collision state, as the test of CityMixMap above already
    // goes through all the kinds.
    std::vector<Level> Collisions() const
    {
        std::vector<Level> levels;
        for (int k = 0; k < kCollisionStates; ++k)
            levels.push_back({MixID::WithInstance(kCollision, k), eVOL_COLLISION_CAR_FRONT});
        return levels;
    }
    std::vector<Level> MenuSounds() const { return {{kMenuSounds, 1}, {kMenuSounds, 2}, {kMenuSounds, 3}}; }
    // The sounds of each volume of the options.
    std::vector<Level> FrontEndMusic() const { return {{kMusic, eVOL_FE_LICENSED}, {kMusic, eVOL_FE_AMBIENCE}}; }
    std::vector<Level> RaceMusic() const
    {
        return {{kMusic, eVOL_IG_LICENSED}, {kMusic, eVOL_IG_COMPOSED}, {kMusic, eVOL_IG_AMBIENCE}};
    }
    // The cut-scene's intro and end streams count as speech here, so one option controls both
    // objects.
    std::vector<Level> Speech() const
    {
        return {{kSpeech, Speech::GameSpeech::eMAIN_COP_1},
                {kSpeech, Speech::GameSpeech::eVOL_DISPATCH},
                {kCutScene, SFXObj_NISStream::eVOL_NIS_INTRO},
                {kCutScene, SFXObj_NISStream::eVOL_NIS_END}};
    }
    // The groups for the options are cut differently from those of the categories: the sirens
    // belong to the effects here but to the other cars when a category is suppressed.
    std::vector<Level> Effects() const
    {
        std::vector<Level> levels = Collisions();
        for (int k = 0; k < kCops; ++k)
            levels.push_back({MixID::WithInstance(kSiren, k), eVOL_SIREN_MAIN});
        levels.push_back({kCameraShot, 0});
        return levels;
    }
    std::vector<Level> Skids() const { return {{kSkids, eVOL_SKIDS_LEFT_FWD}, {kSkids, eVOL_SKIDS_LEFT_SIDE}}; }
    // Takes the engines of the player, the rivals and the cops together under one option. The
    // player's transmission level, part of PlayerCar, is left out.
    std::vector<Level> Engines() const
    {
        std::vector<Level> levels = {{kEngine, eENGINE_IN_ENGINE_VOL}, {kEngine, eENGINE_IN_SYNTH_VOL}};
        for (int k = 0; k < kRivals; ++k)
            levels.push_back({MixID::WithInstance(kRivalEngine, k), eENGINE_IN_ENGINE_VOL});
        for (int k = 0; k < kCops; ++k)
            levels.push_back({MixID::WithInstance(kCopEngine, k), eENGINE_IN_ENGINE_VOL});
        return levels;
    }
};

// Each row runs a whole cycle: full, part of the way down, silent, silent for long, part of the
// way up, full. It ends with everything released, so the next row starts from the same state.
TEST_F(CityMixMapCategories, EachSuppressedCategoryFadesOutAndBackInAlone)
{
    struct Row
    {
        int category;
        // A pointer to a member function lets the tables name a group and have it called on the
        // running fixture. The group functions are public because C++ does not let a derived test
        // form such a pointer to a protected member through the base class name.
        std::vector<Level> (CityMixMapCategories::*faded)() const;
    };
    const Row rows[] = {
        {SFX_STATE_PLAYER_CAR, &CityMixMapCategories::PlayerCar},
        {SFX_STATE_AI_CAR, &CityMixMapCategories::OtherCars},
        {SFX_STATE_SFX, &CityMixMapCategories::Collisions},
    };
    using Group = std::vector<Level> (CityMixMapCategories::*)() const;
    const Group groups[] = {&CityMixMapCategories::PlayerCar, &CityMixMapCategories::OtherCars,
                            &CityMixMapCategories::Collisions, &CityMixMapCategories::MenuSounds};
    // Every level of the group at least (or at most) the value.
    auto expectAll = [this](Group g, bool atLeast, int value, const char *when)
    {
        for (const Level &l : (this->*g)())
        {
            if (atLeast)
                EXPECT_GE(Read(l), value) << when << ": object " << std::hex << l.id << std::dec << " halfword "
                                          << l.halfword;
            else
                EXPECT_LE(Read(l), value) << when << ": object " << std::hex << l.id << std::dec << " halfword "
                                          << l.halfword;
        }
    };
    // Part of the way through a fade: neither full nor silent.
    const auto expectPartway = [&](Group g, const char *when)
    {
        for (const Level &l : (this->*g)())
        {
            // Both limits are strict, so this fails for a level that jumps at once as well as for
            // one that has not moved.
            EXPECT_LT(Read(l), 32000) << when << ": halfword " << l.halfword;
            EXPECT_GT(Read(l), 0) << when << ": halfword " << l.halfword;
        }
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.category);
        Frames(30);
        for (Group g : groups)
            expectAll(g, true, 32600, "before");
        Suppress(row.category, true);
        // The frame counts bracket the fade. Two frames after the change the level is on its way,
        // and after six more, eight in all, it must be exactly silent.
        Frames(2);
        expectPartway(row.faded, "fading out");
        Frames(6);
        expectAll(row.faded, false, 0, "suppressed");
        // Member pointers can be compared, so the suppressed group is skipped and the rest must be
        // untouched. The menu sounds belong to no row and are therefore checked every time.
        for (Group g : groups)
            if (g != row.faded)
                expectAll(g, true, 32600, "another category suppressed");
        // At 60 frames a second this is the 10 s of the message below. It shows that the silence
        // lasts as long as the request and does not wear off.
        Frames(600);
        expectAll(row.faded, false, 0, "suppressed for 10 s");
        Suppress(row.category, false);
        // Coming back takes longer than going: still part of the way after 12 frames, full after
        // 18, against at most 8 for the fade-out.
        Frames(12);
        expectPartway(row.faded, "fading in");
        Frames(6);
        expectAll(row.faded, true, 32600, "released");
    }
}

// All three at once, as the pause turns them on: the menu sounds keep their full level.
TEST_F(CityMixMapCategories, ThePauseSilencesEveryCarAndCollisionButNotTheMenuSounds)
{
    // Music, speech and cut-scene are requested too, as in a real pause, though only the cars,
    // collisions and menu sounds are checked.
    for (int category : {SFX_STATE_MUSIC, SFX_STATE_SPEECH, SFX_STATE_NIS, SFX_STATE_PLAYER_CAR, SFX_STATE_AI_CAR,
                         SFX_STATE_SFX})
        Suppress(category, true);
    Frames(30);
    // After 30 frames the fades are long over, so the levels must be exactly 0, and those of the
    // menu exactly full, with no tolerance.
    for (const auto &levels : {PlayerCar(), OtherCars(), Collisions()})
        for (const Level &l : levels)
            EXPECT_EQ(Read(l), 0) << std::hex << l.id << std::dec << " halfword " << l.halfword;
    for (const Level &l : MenuSounds())
        EXPECT_EQ(Read(l), 0x7FFF) << "menu sound halfword " << l.halfword;
}

// Each volume word of the master-volume controller (0 at full, 0x7FFF silenced) turns its own
// sounds to its gain, half at the half-way word and silence at the top, and no other sound; the
// menu sounds follow none.
TEST_F(CityMixMapCategories, EachOptionVolumeTurnsItsOwnSoundsDown)
{
    using Group = std::vector<Level> (CityMixMapCategories::*)() const;
    struct Row
    {
        int word;
        Group sounds;
    };
    // No level appears in two of these groups. If one did, turning down either option would break
    // the check that the other groups stay full.
    const Row rows[] = {
        {eCTLOUT_FE_MUSIC_VOL, &CityMixMapCategories::FrontEndMusic},
        {eCTLOUT_GAME_MUSIC_VOL, &CityMixMapCategories::RaceMusic},
        {eCTLOUT_SPEECH_MOVIE_VOL, &CityMixMapCategories::Speech},
        {eCTLOUT_SFX_VOL, &CityMixMapCategories::Effects},
        {eCTLOUT_TIRE_VOL, &CityMixMapCategories::Skids},
        {eCTLOUT_ENGINE_VOL, &CityMixMapCategories::Engines},
    };
    const auto expectLevels = [this](Group g, int low, int high, const char *when)
    {
        for (const Level &l : (this->*g)())
        {
            EXPECT_GE(Read(l), low) << when << ": object " << std::hex << l.id << std::dec << " halfword "
                                    << l.halfword;
            EXPECT_LE(Read(l), high) << when << ": object " << std::hex << l.id << std::dec << " halfword "
                                     << l.halfword;
        }
    };
    std::vector<Group> all;
    for (const Row &row : rows)
        all.push_back(row.sounds);
    // The menu sounds have no row of their own and are only ever checked for staying full.
    all.push_back(&CityMixMapCategories::MenuSounds);
    int *words = Obj(kMasterVol).out;
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.word);
        // Applies the word that the previous row set back, before the starting levels are checked.
        Frame();
        for (Group g : all)
            expectLevels(g, 32600, 0x7FFF, "every volume full");
        // The word says how much to take away: 0x4000 is 16384 of 32767, which leaves about half,
        // or 16383, inside the band of 15800 to 16800. At 0x7FFF nothing is left and the level
        // must be exactly 0.
        for (const auto &[word, low, high, when] :
             {std::tuple{0x4000, 15800, 16800, "half way"}, std::tuple{0x7FFF, 0, 0, "silenced"}})
        {
            words[row.word] = word;
            // One frame is enough, because an option volume acts directly and does not fade as a
            // suppressed category does.
            Frame();
            expectLevels(row.sounds, low, high, when);
            for (Group g : all)
                if (g != row.sounds)
                    expectLevels(g, 32600, 0x7FFF, "another volume turned down");
        }
        // Zero means full volume, so this releases the option before the next one is tried.
        words[row.word] = 0;
    }
}
} // namespace
