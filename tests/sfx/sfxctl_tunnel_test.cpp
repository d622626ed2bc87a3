#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/snd_camera.h"
#include "audio/sound_framework.h"
#include "audio/sound_framework_fixture.h"
#include "base/chunk.h"
#include "base/message.h"
#include "base/message_system.h"
#include "data/resource_file.h"
#include "gameplay/gmessages.h"
#include "sfx/sfxctl_tunnel.h"
#include "support/param_map_writer.h"
#include "support/track_writer.h"
#include "track/parameter_map.h"
#include "track/track_chunk_loaders.h"
#include "track/track_path.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
using testsupport::ParamMapLayerDesc;
using testsupport::ParamRecord;

// One covered zone as a box over render x0..x1, y0..y1, with its roof height (0: none) and its
// run-time visit mark.
struct ZoneBox
{
    eTrackPathZoneType type;
    float x0, y0, x1, y1;
    float elevation = 0.0f;
    short visitInfo = 0;
};

// The track's path zones while the test runs. Elevation and VisitInfo are set on the loaded zones
// in place, as the track data and the game leave them.
class LoadedZones
{
  public:
    explicit LoadedZones(const std::vector<ZoneBox> &boxes)
    {
        std::vector<testsupport::ZoneSpec> specs;
        for (const ZoneBox &b : boxes)
            specs.push_back({b.type, {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}});
        mBytes = testsupport::WriteTrackPath(specs);
        LoadChunks(Chunk(), static_cast<int>(mBytes.size()), "test");
        std::map<int, TrackPathZone *> last;
        for (const ZoneBox &b : boxes)
        {
            TrackPathZone *zone = TheTrackPathManager.FindZone(nullptr, b.type, last[b.type]);
            EXPECT_NE(zone, nullptr);
            if (zone == nullptr)
                return;
            zone->Elevation = b.elevation;
            zone->VisitInfo = b.visitInfo;
            last[b.type] = zone;
            mZones.push_back(zone);
        }
    }
    ~LoadedZones() { UnloadChunks(Chunk(), static_cast<int>(mBytes.size()), "test"); }
    TrackPathZone *Zone(size_t i) const { return mZones[i]; }

  private:
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data()); }
    std::vector<uint8_t> mBytes;
    std::vector<TrackPathZone *> mZones;
};

// A "Reverb" map over 0..100 x 0..100 in four quarters, each its own record {zone, 0, offset}:
// quarter 0 lower x lower y, 1 lower x higher y, 2 higher x lower y, 3 higher x higher y.
class LoadedReverbMap
{
  public:
    struct Quarter
    {
        int zone;
        int offset;
    };
    explicit LoadedReverbMap(const Quarter (&quarters)[4])
    {
        ParamMapLayerDesc l;
        l.name = "Reverb";
        l.types = {PARAMETER_SET_TYPE_INT, PARAMETER_SET_TYPE_INT, PARAMETER_SET_TYPE_INT};
        l.offsets = {0, 4, 8};
        l.setSize = 12;
        for (const Quarter &q : quarters)
            l.sets.push_back(ParamRecord(12).Int(0, q.zone).Int(8, q.offset).Bytes());
        l.quad = {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}};
        const std::vector<uint8_t> bytes = testsupport::ParameterMapChunk({l});
        mBytes.reset(new unsigned char[bytes.size()]);
        memcpy(mBytes.get(), bytes.data(), bytes.size());
        EXPECT_EQ(LoaderParameterMaps(Chunk()), 1);
        EXPECT_NE(ReverbAccessor.GetLayer(), nullptr);
    }
    ~LoadedReverbMap() { UnloaderParameterMaps(Chunk()); }

  private:
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.get()); }
    std::unique_ptr<unsigned char[]> mBytes;
};

// A car's audio state on a car sound state of its manager kind and instance, with its tunnel
// controller (object id of that kind) and the controller's output block.
struct TunnelCar
{
    TunnelCar(Sound::Context context, eMAINMAPSTATES kind, int instance = 0) : car(context)
    {
        state = new ("test: car state") JVXCar;
        state->m_eStateType = kind;
        state->m_InstNum = instance;
        state->m_pCar = &car;
        ctl.reset(new ("test: tunnel controller") SFXCTL_Tunnel);
        ctl->SetObjectID(SndID::Make(kind, instance, SFXCTL_TUNNEL));
        ctl->SetupSFX(state);
        ctl->SetOutputsPtr(block);
        ctl->InitSFX();
    }
    ~TunnelCar()
    {
        ctl.reset();
        delete state;
    }
    // Heading along +x at speed m/s.
    void At(float x, float y, float z, float speed = 0.0f)
    {
        car.mMatrix.v3 = bVector4(x, y, z, 1.0f);
        car.mVel0 = bVector3(speed, 0.0f, 0.0f);
        car.mFWSpeed = speed;
    }
    void Update(float dt)
    {
        ctl->UpdateParams(dt);
        ctl->UpdateMixerOutputs();
    }
    void Run(float seconds, float dt = 0.05f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            Update(dt);
    }

    JVX_CarState car;
    JVXCar *state = nullptr;
    std::unique_ptr<SFXCTL_Tunnel> ctl;
    int block[SndBase::kBlockWords] = {};
};

std::vector<int> gTunnelUpdates;
void OnTunnelUpdate(const MMiscSound &m)
{
    gTunnelUpdates.push_back(m.GetSoundID());
}

// The sound manager with its drive-by manager (six whoosh states), the game in free roam, the
// mixer's curves, and the "TunnelUpdate" port listened to.
class TunnelControllerTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        KRZMixShape::InitTables();
        g_pJVXSound = &mSound;
        mSound.m_eSndGameMode = SND_FREEROAM;
        mDriveBys = new ("test: manager") CSTATEMGR_DriveBy;
        mDriveBys->Initialize(eMM_DRIVEBY);
        mDriveBys->EnterWorld(SND_FREEROAM);
        mSound.m_pStateMgr[eMM_DRIVEBY] = mDriveBys;
        SFXCTL_Tunnel::m_PlayerZoneType = TRACK_PATH_ZONE_RESET;
        gTunnelUpdates.clear();
        Vexil::System::Init();
        mHandler = Vexil::Handler(&OnTunnelUpdate)._AddToPort(UCrc32("TunnelUpdate"));
    }
    void TearDown() override
    {
        Vexil::Handler::Destroy(mHandler);
        gTunnelUpdates.clear();
        SFXCTL_Tunnel::m_PlayerZoneType = TRACK_PATH_ZONE_RESET;
        mDriveBys->ExitWorld();
        delete mDriveBys;
        mSound.m_pStateMgr[eMM_DRIVEBY] = nullptr;
        g_pJVXSound = nullptr;
        FrameworkTest::TearDown();
    }
    // The records of the whooshes played so far, in the drive-by states' order.
    std::vector<stDriveByInfo> Whooshes() const
    {
        std::vector<stDriveByInfo> played;
        for (int i = 0; i < mDriveBys->GetStateObjCount(); ++i)
            if (mDriveBys->GetStateObj(i)->IsAttached())
                played.push_back(static_cast<CSTATE_DriveBy *>(mDriveBys->GetStateObj(i))->m_DriveByInfo);
        return played;
    }
    // The Q15 level published for a gain of that many hundredths of a dB.
    static int Published(int hundredths)
    {
        return static_cast<int>(32767.0f * KRZMixShape::GetFloatFromHundredthsdB(hundredths));
    }

    JVXSound mSound;
    CSTATEMGR_DriveBy *mDriveBys = nullptr;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
};

// ---- covered zones ----

// A car is covered by the first zone of the types 3, 4, 5, 7, 10 holding it whose roof is above
// it; the words say which kind of roof, and the player's reverb follows the roof.
TEST_F(TunnelControllerTest, CoverComesFromZonesWhoseRoofIsAboveTheCar)
{
    const struct
    {
        const char *what;
        std::vector<ZoneBox> zones;
        float z;
        eTrackPathZoneType cover; // 0: not covered
        int word;
        eREVERBFX reverb;
    } rows[] = {
        {"tunnel", {{TRACK_PATH_ZONE_TUNNEL, 0, -10, 20, 10}}, 0.0f, TRACK_PATH_ZONE_TUNNEL, 0, RVRB_SIMPLE_TUNNEL},
        {"under an overpass",
         {{TRACK_PATH_ZONE_OVERPASS, 0, -10, 20, 10, 5.0f}},
         2.0f,
         TRACK_PATH_ZONE_OVERPASS,
         1,
         RVRB_SIMPLE_TUNNEL_SML},
        {"on top of an overpass",
         {{TRACK_PATH_ZONE_OVERPASS, 0, -10, 20, 10, 5.0f}},
         8.0f,
         TRACK_PATH_ZONE_RESET,
         -1,
         RVRB_CITYOPEN},
        {"level with a small overpass's roof",
         {{TRACK_PATH_ZONE_OVERPASS_SMALL, 0, -10, 20, 10, 5.0f}},
         5.0f,
         TRACK_PATH_ZONE_OVERPASS_SMALL,
         1,
         RVRB_SIMPLE_TUNNEL_SML},
        {"over one overpass and under another",
         {{TRACK_PATH_ZONE_OVERPASS, 0, -10, 20, 10, 2.0f}, {TRACK_PATH_ZONE_OVERPASS, 5, -5, 15, 5, 12.0f}},
         5.0f,
         TRACK_PATH_ZONE_OVERPASS,
         1,
         RVRB_SIMPLE_TUNNEL_SML},
        {"garage", {{TRACK_PATH_ZONE_GARAGE, 0, -10, 20, 10}}, 0.0f, TRACK_PATH_ZONE_GARAGE, 2, RVRB_GARAGE},
        {"dynamic roof", {{TRACK_PATH_ZONE_DYNAMIC, 0, -10, 20, 10}}, 0.0f, TRACK_PATH_ZONE_DYNAMIC, 0, RVRB_GARAGE},
        {"dynamic roof switched off",
         {{TRACK_PATH_ZONE_DYNAMIC, 0, -10, 20, 10, 0.0f, 1}},
         0.0f,
         TRACK_PATH_ZONE_RESET,
         -1,
         RVRB_CITYOPEN},
        {"hiding spot", {{TRACK_PATH_ZONE_HIDDEN, 0, -10, 20, 10}}, 0.0f, TRACK_PATH_ZONE_RESET, -1, RVRB_CITYOPEN},
        {"tunnel beside the car",
         {{TRACK_PATH_ZONE_TUNNEL, 30, -10, 50, 10}},
         0.0f,
         TRACK_PATH_ZONE_RESET,
         -1,
         RVRB_CITYOPEN},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        LoadedZones zones(row.zones);
        TunnelCar player(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR);
        player.At(10.0f, 0.0f, row.z);
        player.Update(0.05f);
        const bool covered = row.cover != TRACK_PATH_ZONE_RESET;
        EXPECT_EQ(player.ctl->IsInTunnel(), covered);
        EXPECT_EQ(player.ctl->WasInTunnel(), covered);
        EXPECT_EQ(player.ctl->CurZoneType, row.cover);
        EXPECT_EQ(SFXCTL_Tunnel::m_PlayerZoneType, row.cover);
        for (int word = 0; word < 3; ++word)
            EXPECT_EQ(player.block[word], word == row.word ? 32767 : 0) << word;
        EXPECT_EQ(player.block[eCTLOUT_TUNNEL_IN_UNDER_ANY], covered ? 32767 : 0);
        EXPECT_EQ(player.ctl->m_TargetType, row.reverb);
    }
}

// The player's car announces entering and leaving cover once each; other cars say nothing. A
// car too slow for a whoosh is still covered.
TEST_F(TunnelControllerTest, PlayerAnnouncesTunnelEntryAndExitOnce)
{
    LoadedZones zones({{TRACK_PATH_ZONE_TUNNEL, 0, -10, 20, 10}});
    TunnelCar player(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR);
    TunnelCar racer(Sound::CONTEXT_AIRACER, eMM_AIRACECAR);
    // 15 m/s: the tunnel is 6 m ahead, too slow for a whoosh.
    player.At(-5.0f, 0.0f, 0.0f, 15.0f);
    racer.At(-5.0f, 0.0f, 0.0f, 15.0f);
    player.Update(0.05f);
    racer.Update(0.05f);
    EXPECT_EQ(player.ctl->FutureZoneType, TRACK_PATH_ZONE_TUNNEL);
    EXPECT_TRUE(gTunnelUpdates.empty());
    for (int i = 0; i < 3; ++i)
    {
        player.At(10.0f, 0.0f, 0.0f, 15.0f);
        racer.At(10.0f, 0.0f, 0.0f, 15.0f);
        player.Update(0.05f);
        racer.Update(0.05f);
    }
    EXPECT_TRUE(player.ctl->IsInTunnel());
    EXPECT_TRUE(racer.ctl->IsInTunnel());
    EXPECT_EQ(gTunnelUpdates, std::vector<int>({1}));
    EXPECT_TRUE(Whooshes().empty());
    player.At(30.0f, 0.0f, 0.0f);
    racer.At(30.0f, 0.0f, 0.0f);
    player.Update(0.05f);
    racer.Update(0.05f);
    player.Update(0.05f);
    EXPECT_FALSE(player.ctl->IsInTunnel());
    EXPECT_EQ(gTunnelUpdates, std::vector<int>({1, 0}));
}

// ---- whooshes ----

// A whoosh starts at the tunnel ahead (0.4 s of forward speed), 10 m above the car. A zone gets
// one whoosh per 3 s, another zone gets its own at once; a tunnel's exit whooshes as well, an
// overpass's does not.
TEST_F(TunnelControllerTest, EntryWhooshesAreSpacedPerZoneAndOnlyTunnelsWhooshOut)
{
    LoadedZones zones({{TRACK_PATH_ZONE_TUNNEL, 20, -10, 40, 10},
                       {TRACK_PATH_ZONE_TUNNEL, 80, -10, 100, 10},
                       {TRACK_PATH_ZONE_OVERPASS, 200, -10, 210, 10}});
    TunnelCar player(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR);
    const float speed = 45.0f; // full whoosh volume; 18 m ahead

    player.At(5.0f, 0.0f, 1.0f, speed);
    player.Update(0.1f);
    ASSERT_EQ(Whooshes().size(), 1u);
    stDriveByInfo first = Whooshes()[0];
    EXPECT_TRUE(player.ctl->bPlayDriveBy);
    EXPECT_EQ(first.eDriveByType, DRIVE_BY_TUNNEL_IN);
    EXPECT_EQ(first.pJVXCar, player.state);
    EXPECT_FLOAT_EQ(first.ClosingVelocity, speed);
    EXPECT_FLOAT_EQ(first.vLocation.x, 23.0f);
    EXPECT_FLOAT_EQ(first.vLocation.y, 0.0f);
    EXPECT_FLOAT_EQ(first.vLocation.z, 11.0f);
    EXPECT_NE(first.UniqueID, 0u);
    EXPECT_FLOAT_EQ(player.ctl->m_fIntensity, 1.0f);
    EXPECT_EQ(player.ctl->FutureZoneType, TRACK_PATH_ZONE_TUNNEL);

    // Backing off and coming again within 3 s: the same zone stays quiet.
    player.At(-10.0f, 0.0f, 1.0f, 0.0f);
    player.Update(0.1f);
    EXPECT_EQ(player.ctl->FutureZoneType, TRACK_PATH_ZONE_RESET);
    player.At(5.0f, 0.0f, 1.0f, speed);
    player.Update(0.1f);
    EXPECT_FALSE(player.ctl->bPlayDriveBy);
    EXPECT_EQ(Whooshes().size(), 1u);

    // Once 3 s have passed the same tunnel whooshes again, under the same id; the first whoosh has
    // ended by then (the drive-by manager refuses a repeat of one still playing).
    player.At(-10.0f, 0.0f, 1.0f, 0.0f);
    player.Run(3.0f, 0.1f);
    mDriveBys->GetStateObj(0)->Detach();
    player.At(5.0f, 0.0f, 1.0f, speed);
    player.Update(0.1f);
    ASSERT_EQ(Whooshes().size(), 1u);
    EXPECT_EQ(Whooshes()[0].UniqueID, first.UniqueID);

    // Inside with open road 18 m ahead: the exit whoosh, with no zone named.
    player.At(30.0f, 0.0f, 1.0f, speed);
    player.Update(0.1f);
    EXPECT_TRUE(player.ctl->IsInTunnel());
    ASSERT_EQ(Whooshes().size(), 2u);
    EXPECT_TRUE(player.ctl->bPlayTunnelExit);
    EXPECT_EQ(Whooshes()[1].eDriveByType, DRIVE_BY_TUNNEL_OUT);
    EXPECT_EQ(Whooshes()[1].UniqueID, 0u);
    EXPECT_FLOAT_EQ(Whooshes()[1].vLocation.x, 48.0f);
    player.Update(0.1f);
    EXPECT_FALSE(player.ctl->bPlayTunnelExit) << "one exit whoosh per 3 s";

    // The second tunnel, well within 3 s of the last whoosh: its own whoosh and its own id.
    player.At(65.0f, 0.0f, 1.0f, speed);
    player.Update(0.1f);
    ASSERT_EQ(Whooshes().size(), 3u);
    EXPECT_EQ(Whooshes()[2].eDriveByType, DRIVE_BY_TUNNEL_IN);
    EXPECT_NE(Whooshes()[2].UniqueID, 0u);
    EXPECT_NE(Whooshes()[2].UniqueID, first.UniqueID);

    // An overpass whooshes on the way in and not on the way out.
    player.At(185.0f, 0.0f, 1.0f, speed);
    player.Update(0.1f);
    ASSERT_EQ(Whooshes().size(), 4u);
    EXPECT_EQ(player.ctl->FutureZoneType, TRACK_PATH_ZONE_OVERPASS);
    player.At(205.0f, 0.0f, 1.0f, speed);
    player.Run(3.5f, 0.1f);
    EXPECT_TRUE(player.ctl->IsInTunnel());
    EXPECT_EQ(Whooshes().size(), 4u);
}

// Below 18 m/s the whoosh has no volume and none is started; a garage is not looked ahead for.
TEST_F(TunnelControllerTest, NoWhooshWhenSlowOrForAGarage)
{
    LoadedZones zones({{TRACK_PATH_ZONE_TUNNEL, 20, -10, 40, 10}, {TRACK_PATH_ZONE_GARAGE, 120, -10, 140, 10}});
    TunnelCar player(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR);
    player.At(15.0f, 0.0f, 0.0f, 18.0f); // 7.2 m ahead: in the tunnel
    player.Update(0.1f);
    EXPECT_EQ(player.ctl->FutureZoneType, TRACK_PATH_ZONE_TUNNEL);
    player.At(110.0f, 0.0f, 0.0f, 45.0f);
    player.Update(0.1f);
    EXPECT_EQ(player.ctl->FutureZoneType, TRACK_PATH_ZONE_RESET);
    EXPECT_TRUE(Whooshes().empty());
}

// ---- reverb ----

// The city map's zone picks the environment outside cover: numbers outside 0 … 11, and a missing
// map, give the open city in the game and the small car show in the front end; the map's offset
// shifts the wet level. Only a player car's controller reads the map.
TEST_F(TunnelControllerTest, CityZonesPickTheReverbWithOpenCityOrCarShowOutsideTheTable)
{
    const LoadedReverbMap::Quarter quarters[4] = {{10, 0}, {12, 0}, {-3, 0}, {2, -200}};
    const struct
    {
        const char *what;
        bool map;
        bool frontEnd;
        float x, y;
        eMAINMAPSTATES kind;
        eREVERBFX type;
    } rows[] = {
        {"dense city", true, false, 25, 25, eMM_PLAYERCAR, RVRB_CITYDENSE},
        {"zone 12 in game", true, false, 25, 75, eMM_PLAYERCAR, RVRB_CITYOPEN},
        {"zone 12 in the front end", true, true, 25, 75, eMM_PLAYERCAR, RVRB_CARSHOW_SML},
        {"negative zone in game", true, false, 75, 25, eMM_PLAYERCAR, RVRB_CITYOPEN},
        {"negative zone in the front end", true, true, 75, 25, eMM_PLAYERCAR, RVRB_CARSHOW_SML},
        {"zone 2 with an offset", true, false, 75, 75, eMM_PLAYERCAR, RVRB_CARSHOW_BASS_2},
        {"no map in game", false, false, 25, 25, eMM_PLAYERCAR, RVRB_CITYOPEN},
        {"no map in the front end", false, true, 25, 25, eMM_PLAYERCAR, RVRB_CARSHOW_SML},
        {"an AI racer's controller", true, false, 25, 25, eMM_AIRACECAR, RVRB_CITYOPEN},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<LoadedReverbMap> map;
        if (row.map)
            map = std::make_unique<LoadedReverbMap>(quarters);
        mSound.m_eSndGameMode = row.frontEnd ? SND_FRONTEND : SND_FREEROAM;
        TunnelCar car(Sound::CONTEXT_PLAYER, row.kind);
        car.At(row.x, row.y, 0.0f);
        car.Run(1.0f);
        EXPECT_EQ(car.ctl->m_ReverbType, row.type);
        EXPECT_FALSE(car.ctl->bFadingOut || car.ctl->bFadingIn);
        const stREVERB_PARAMS &module = g_REVERBFXMODULES[row.type];
        const int offset = row.type == RVRB_CARSHOW_BASS_2 ? -200 : 0;
        EXPECT_FLOAT_EQ(car.ctl->m_CurWetSorqTarget, KRZMixShape::GetFloatFromHundredthsdB(module.SorqWet + offset));
        EXPECT_FLOAT_EQ(car.ctl->m_CurWetMandoloTarget,
                        KRZMixShape::GetFloatFromHundredthsdB(module.MandoloWet + offset));
    }
}

// A zone change under a roof waits: the roof's environment holds until the car leaves, and
// leaving applies the zone it is in then.
TEST_F(TunnelControllerTest, ReverbSwitchWaitsWhileInATunnel)
{
    const LoadedReverbMap::Quarter quarters[4] = {{10, 0}, {10, 0}, {2, 0}, {2, 0}};
    LoadedReverbMap map(quarters);
    LoadedZones zones({{TRACK_PATH_ZONE_TUNNEL, 40, 0, 60, 100}});
    TunnelCar player(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR);
    player.At(30.0f, 50.0f, 0.0f);
    player.Run(1.0f);
    EXPECT_EQ(player.ctl->m_ReverbType, RVRB_CITYDENSE);
    player.At(45.0f, 50.0f, 0.0f);
    player.Run(1.0f);
    EXPECT_EQ(player.ctl->m_ReverbType, RVRB_SIMPLE_TUNNEL);
    player.At(55.0f, 50.0f, 0.0f); // another city zone, still under the roof
    player.Run(1.0f);
    EXPECT_EQ(player.ctl->m_ReverbType, RVRB_SIMPLE_TUNNEL);
    EXPECT_EQ(player.ctl->m_CurReverbZone, 2);
    player.At(70.0f, 50.0f, 0.0f);
    player.Run(1.0f);
    EXPECT_EQ(player.ctl->m_ReverbType, RVRB_CARSHOW_BASS_2);
}

// The cross-fade: the wet levels fade out over the old type's fade-out, the lead car's preset
// switch comes once at the turn while they are silent, and they fade in to the new type's levels
// over its fade-in; the published wet levels step by one every other update. Only instance 0 of
// the player cars leads, and only player cars publish the reverb words.
TEST_F(TunnelControllerTest, CrossFadeSwitchesTheLeadCarsPresetOnceWhileTheWetIsSilent)
{
    TunnelCar lead(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR, 0);
    TunnelCar second(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR, 1);
    TunnelCar racer(Sound::CONTEXT_AIRACER, eMM_AIRACECAR);
    EXPECT_TRUE(lead.ctl->m_IsLeadCar);
    EXPECT_FALSE(second.ctl->m_IsLeadCar);
    EXPECT_FALSE(racer.ctl->m_IsLeadCar);
    EXPECT_EQ(lead.ctl->m_MandoloDryVol, 127) << "as constructed";

    const float dt = 1.0f / 64.0f;
    int switches = 0, secondSwitches = 0, switchUpdate = -1;
    std::vector<int> wet;
    for (int i = 0; i < 64; ++i)
    {
        lead.Update(dt);
        second.Update(dt);
        racer.Update(dt);
        wet.push_back(lead.ctl->m_SORQWetVol);
        secondSwitches += second.ctl->IsReadyForSwitch();
        if (lead.ctl->IsReadyForSwitch())
        {
            ++switches;
            switchUpdate = i;
            EXPECT_EQ(lead.ctl->m_ReverbType, RVRB_CITYOPEN);
            EXPECT_LE(lead.ctl->m_SORQWetVol, 1) << "the wet level is silent at the switch";
        }
        else if (switchUpdate < 0)
        {
            EXPECT_EQ(lead.ctl->m_ReverbType, RVRB_SIMPLE_TUNNEL);
        }
        EXPECT_EQ(lead.block[eCTLOUT_TUNNEL_RVERB_WET], lead.ctl->m_SORQWetVol);
        EXPECT_EQ(lead.block[eCTLOUT_TUNNEL_RVERB_DRY], lead.ctl->m_SORQDryVol);
        EXPECT_EQ(racer.block[eCTLOUT_TUNNEL_RVERB_WET], 0);
        EXPECT_EQ(racer.block[eCTLOUT_TUNNEL_RVERB_DRY], 0);
    }
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(secondSwitches, 0);
    // The tunnel's 300 ms fade-out ends within the 20th update; the switch comes one update later.
    EXPECT_GE(switchUpdate, 19);
    EXPECT_LE(switchUpdate, 21);
    // After the switch the wet level rises over the open city's 120 ms to its -12 dB.
    const int full = Published(g_REVERBFXMODULES[RVRB_CITYOPEN].SorqWet);
    EXPECT_LT(wet[switchUpdate + 3], full - 1);
    EXPECT_GT(wet[switchUpdate + 3], 1);
    for (int i = switchUpdate + 12; i < 64; ++i)
        EXPECT_EQ(wet[i], i % 2 == 0 ? full : full + 1) << i;
    EXPECT_EQ(lead.ctl->m_SORQDryVol, 32767);
    EXPECT_EQ(lead.ctl->m_MandoloDryVol, 32767);
    EXPECT_GE(lead.ctl->m_MandoloWetVol, Published(g_REVERBFXMODULES[RVRB_CITYOPEN].MandoloWet));
    EXPECT_LE(lead.ctl->m_MandoloWetVol, Published(g_REVERBFXMODULES[RVRB_CITYOPEN].MandoloWet) + 1);
}

// A new environment during a fade starts the fade-out again; an offset waits for the steady
// phase; offsets are clamped to silence … unity.
TEST_F(TunnelControllerTest, NewTypeRestartsTheFadeAndOffsetsWaitForTheSteadyPhase)
{
    TunnelCar lead(Sound::CONTEXT_PLAYER, eMM_PLAYERCAR);
    lead.Run(1.0f);
    ASSERT_EQ(lead.ctl->m_ReverbType, RVRB_CITYOPEN);
    lead.ctl->SetCurrentReverbType(RVRB_ALLEY, 0);
    lead.Update(0.05f);
    lead.ctl->SetCurrentReverbType(RVRB_GARAGE, 0);
    EXPECT_TRUE(lead.ctl->bFadingOut);
    EXPECT_EQ(lead.ctl->m_TargetType, RVRB_GARAGE);
    lead.ctl->AdjustReverbOffset(-500);
    EXPECT_FLOAT_EQ(lead.ctl->m_ReverbOffset, 0.0f) << "no offset while fading";
    lead.Run(1.0f);
    EXPECT_EQ(lead.ctl->m_ReverbType, RVRB_GARAGE);
    lead.ctl->AdjustReverbOffset(-500);
    EXPECT_FLOAT_EQ(lead.ctl->m_CurWetSorqTarget, KRZMixShape::GetFloatFromHundredthsdB(-800));
    lead.ctl->AdjustReverbOffset(900);
    EXPECT_FLOAT_EQ(lead.ctl->m_CurWetSorqTarget, 1.0f) << "clamped at unity";
    lead.ctl->AdjustReverbOffset(-20000);
    EXPECT_FLOAT_EQ(lead.ctl->m_CurWetSorqTarget, KRZMixShape::GetFloatFromHundredthsdB(-10000))
        << "clamped at silence";
    // Outside a fade the gains move by at most a quarter per update, the last step onto the target.
    const float from = lead.ctl->m_CurWetSorq;
    ASSERT_FLOAT_EQ(from, KRZMixShape::GetFloatFromHundredthsdB(-300));
    const float target = lead.ctl->m_CurWetSorqTarget;
    lead.ctl->UpdateReflectionParams(0.05f);
    EXPECT_FLOAT_EQ(lead.ctl->m_CurWetSorq, from - 0.25f);
    lead.ctl->UpdateReflectionParams(0.05f);
    EXPECT_FLOAT_EQ(lead.ctl->m_CurWetSorq, from - 0.5f);
    lead.ctl->UpdateReflectionParams(0.05f);
    EXPECT_FLOAT_EQ(lead.ctl->m_CurWetSorq, target);
    // Leaving a tunnel from a zone number the table lacks falls back to the open city.
    lead.ctl->m_CurReverbZone = -1;
    lead.ctl->EndTunnelVerb();
    EXPECT_EQ(lead.ctl->m_TargetType, RVRB_CITYOPEN);
}

// ---- occlusion ----

// A world with one two-sided wall across render x = 15 (collision z = 15) over render y -5 … 5,
// up to 6 m; a tunnel zone over render x 0 … 40. The player's car stands at the origin.
class TunnelOcclusionTest : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        testsupport::PackDesc pack(1);
        testsupport::ArticleDesc wall;
        wall.barriers = {testsupport::TwoSidedWall({-5, -1, 15}, {5, -1, 15}, 7)};
        wall.surfaces = {"asphalt"};
        testsupport::InstanceDesc at;
        at.article = pack.Article(wall);
        pack.Instance(at);
        testsupport::WorldDesc desc(-50, -50, 10, 10, 10);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
        mSavedPlayers = SndCamera::NumPlayers;
        SndCamera::NumPlayers = 1;
        SndCamera::m_v3WorldCarPos[0] = bVector3(0.0f, 0.0f, 0.0f);
        SFXCTL_Tunnel::m_PlayerZoneType = TRACK_PATH_ZONE_RESET;
    }
    void TearDown() override
    {
        SFXCTL_Tunnel::m_PlayerZoneType = TRACK_PATH_ZONE_RESET;
        SndCamera::NumPlayers = mSavedPlayers;
        WorldTest::TearDown();
    }
    int mSavedPlayers = 1;
};

// An AI racer or cop in a tunnel while the player is not (or the other way round) is hidden when
// the ray from 2 m above the player meets a wall more than about 3 m short of the car. Tested
// every 0.5 s; never with two players, nor when both are in the same kind of zone.
TEST_F(TunnelOcclusionTest, WallBetweenTunnelAndPlayerHidesTheCar)
{
    LoadedZones zones({{TRACK_PATH_ZONE_TUNNEL, 0, -20, 40, 20}, {TRACK_PATH_ZONE_OVERPASS, -40, -20, -20, 20}});
    const struct
    {
        const char *what;
        Sound::Context context;
        float x;
        eTrackPathZoneType playerZone;
        int players;
        bool hidden;
    } rows[] = {
        {"racer behind the wall", Sound::CONTEXT_AIRACER, 30.0f, TRACK_PATH_ZONE_RESET, 1, true},
        {"cop just behind the wall", Sound::CONTEXT_COP, 16.0f, TRACK_PATH_ZONE_RESET, 1, true},
        {"racer against the wall", Sound::CONTEXT_AIRACER, 15.2f, TRACK_PATH_ZONE_RESET, 1, false},
        {"racer before the wall", Sound::CONTEXT_AIRACER, 10.0f, TRACK_PATH_ZONE_RESET, 1, false},
        {"player in the tunnel too", Sound::CONTEXT_AIRACER, 30.0f, TRACK_PATH_ZONE_TUNNEL, 1, false},
        {"player under an overpass", Sound::CONTEXT_AIRACER, 30.0f, TRACK_PATH_ZONE_OVERPASS, 1, true},
        {"racer under an overpass, player not", Sound::CONTEXT_AIRACER, -30.0f, TRACK_PATH_ZONE_RESET, 1, false},
        {"two players", Sound::CONTEXT_AIRACER, 30.0f, TRACK_PATH_ZONE_RESET, 2, false},
        {"traffic is never tested", Sound::CONTEXT_TRAFFIC, 30.0f, TRACK_PATH_ZONE_RESET, 1, false},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        SndCamera::NumPlayers = row.players;
        SFXCTL_Tunnel::m_PlayerZoneType = row.playerZone;
        const eMAINMAPSTATES kind = row.context == Sound::CONTEXT_COP ? eMM_COPCAR : eMM_AIRACECAR;
        TunnelCar car(row.context, kind);
        car.At(row.x, 0.0f, 0.0f);
        car.ctl->m_LastOcclusionTest = 0.0f;
        car.Update(0.125f);
        EXPECT_EQ(car.ctl->IsOccluded, row.hidden);
        EXPECT_EQ(car.block[eCTLOUT_TUNNEL_OCCLUDED], row.hidden ? 32767 : 0);
    }

    // The answer stands until the next test half a second later.
    SndCamera::NumPlayers = 1;
    SFXCTL_Tunnel::m_PlayerZoneType = TRACK_PATH_ZONE_RESET;
    TunnelCar racer(Sound::CONTEXT_AIRACER, eMM_AIRACECAR);
    racer.At(30.0f, 0.0f, 0.0f);
    racer.ctl->m_LastOcclusionTest = 0.0f;
    racer.Update(0.125f);
    ASSERT_TRUE(racer.ctl->IsOccluded);
    racer.At(10.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        racer.Update(0.125f);
        EXPECT_TRUE(racer.ctl->IsOccluded) << i;
    }
    racer.Update(0.125f);
    EXPECT_FALSE(racer.ctl->IsOccluded);
    // Two players clear it at once.
    racer.At(30.0f, 0.0f, 0.0f);
    racer.Run(0.5f, 0.125f);
    ASSERT_TRUE(racer.ctl->IsOccluded);
    SndCamera::NumPlayers = 2;
    racer.Update(0.125f);
    EXPECT_FALSE(racer.ctl->IsOccluded);
}

// Each car's first occlusion test comes after its own random delay below a second.
TEST(TunnelControllerConstruction, StartsInTheTunnelPresetWithItsOwnOcclusionDelay)
{
    std::set<float> delays;
    for (int i = 0; i < 8; ++i)
    {
        std::unique_ptr<SFXCTL_Tunnel> ctl(new ("test: tunnel controller") SFXCTL_Tunnel);
        EXPECT_GE(ctl->m_LastOcclusionTest, 0.0f);
        EXPECT_LT(ctl->m_LastOcclusionTest, 1.0f);
        delays.insert(ctl->m_LastOcclusionTest);
        EXPECT_EQ(ctl->m_ReverbType, RVRB_SIMPLE_TUNNEL);
        EXPECT_EQ(ctl->m_CurReverbZone, -1);
        EXPECT_EQ(ctl->GetController(0), -1);
    }
    EXPECT_GT(delays.size(), 1u);
}
} // namespace
