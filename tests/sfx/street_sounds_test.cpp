#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_framework.h"
#include "carsfx_probe_log.h"
#include "support/audio_scenario.h"
#include "support/mix_map_writer.h"
#include "support/plexo_writer.h"
#include "support/sound_class_block.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

// The words of every member data the probe logged for the class, in order.
std::vector<std::vector<int>> AllSent(const SoundProbe &probe, const std::string &name)
{
    const std::string prefix = "member data " + name + " #";
    std::vector<std::vector<int>> all;
    for (const SoundCall &call : probe.Calls())
    {
        if (call.text.rfind(prefix, 0) != 0)
            continue;
        std::istringstream words(call.text.substr(call.text.find(':') + 1));
        std::vector<int> data;
        for (int w; words >> w;)
            data.push_back(w);
        all.push_back(data);
    }
    return all;
}

// A street in the free roam, through the whole sound update: the player catching up with a
// traffic car (TrafficEngType 9, HornType 60) from 100 m behind at 15 m/s more, a cop beside the
// player yelping, and the helicopter above; the banks' classes of these sounds published and
// watched.
TEST(StreetSoundsTest, TrafficCopsAndTheHelicopterSoundThroughTheSoundUpdate)
{
    // The published blocks outlive the scene, whose instances use their classes to the end.
    std::vector<uint8_t> main, enviro, siren;
    {
        AudioCarDesc player("player", Sound::CONTEXT_PLAYER);
        player.script = {{.speed = 25.0f}};
        AudioCarDesc traffic("sedan", Sound::CONTEXT_TRAFFIC);
        traffic.car.Set("pvehicle", "TrafficEngType", AttribValue::Of<unsigned char>(9))
            .Set("pvehicle", "HornType", AttribValue::Of<unsigned char>(60));
        traffic.position = bVector3(100.0f, 0.0f, 0.0f);
        traffic.script = {{.speed = 10.0f}};
        AudioCarDesc cop("cop", Sound::CONTEXT_COP);
        cop.position = bVector3(0.0f, 8.0f, 0.0f);
        AudioCarFrame yelping{.speed = 25.0f};
        yelping.siren = SIREN_YELP;
        cop.script = {yelping};
        AudioScenario scene({player, traffic, cop});
        ASSERT_TRUE(scene.IsReady());

        PublishSoundClasses(main, "MAIN", {"FX_TRAFFIC", "FX_Helicopter"});
        PublishSoundClasses(enviro, "ENVIRO", {"ENV_STATIC"});
        PlexoBlockWriter sirenBlock;
        sirenBlock.systemCrc = static_cast<uint16_t>(Plexo::SIRENId.systemCrc);
        sirenBlock.classes.push_back({"SIREN", static_cast<uint16_t>(Plexo::SIRENId.interfaceCrc)});
        siren = sirenBlock.Write();
        ASSERT_EQ(Plexo::System::Subscribe(siren.data(), static_cast<unsigned>(siren.size())), Plexo::RESULT_OK);
        SoundProbe &probe = scene.Probe();
        ASSERT_TRUE(probe.WatchClass(Plexo::FX_TRAFFICId, 9));
        ASSERT_TRUE(probe.WatchClass(Plexo::ENV_STATICId, 9));
        ASSERT_TRUE(probe.WatchClass(Plexo::SIRENId, 9));
        ASSERT_TRUE(probe.WatchClass(Plexo::FX_HelicopterId, 12));

        scene.Step(3);
        scene.EnterWorld(SND_FREEROAM);
        MixMapWriter map;
        map.State(eMM_MAIN).mixCtls.push_back({SfxCtlID(eMM_MAIN, 0, 0), -600, {}});
        ASSERT_TRUE(scene.UseMixMap(map.Bytes()));
        ASSERT_TRUE(scene.AddHelicopter(bVector3(0.0f, 40.0f, 30.0f)));
        ASSERT_NE(scene.Heli(), nullptr);
        probe.ClearCalls();

        int firstHonk = -1;
        int firstYelp = -1;
        for (int frame = 0; frame < 9 * 60; ++frame)
        {
            const bVector4 &p = scene.Body(0).v3;
            scene.PlaceCamera(0, bVector3(p.x - 6.0f, p.y, p.z + 2.0f), bVector3(p.x, p.y, p.z + 1.0f));
            scene.Step();
            if (firstHonk < 0 && carsfxtest::CountCalls(probe, "create ENV_STATIC #") > 0)
                firstHonk = frame;
            const std::vector<int> sirenData = carsfxtest::LastMemberData(probe, "SIREN");
            if (firstYelp < 0 && sirenData.size() == 9 && sirenData[4] == 1)
                firstYelp = frame;
        }

        const std::vector<std::vector<int>> engine = AllSent(probe, "FX_TRAFFIC");
        ASSERT_FALSE(engine.empty()) << "the traffic car's engine plays";
        EXPECT_EQ(engine.front()[0], 9);
        EXPECT_GT(engine.back()[4], 0) << "the range follows the traffic car's speed";

        // The player closes in from behind at 15 m/s: the horn sounds once it is within 10 m, with the
        // horn type clamped.
        ASSERT_GE(firstHonk, 0) << "the traffic car honks at the player";
        EXPECT_GE(firstHonk, 5 * 60);
        EXPECT_EQ(carsfxtest::LastMemberData(probe, "ENV_STATIC")[0], 50);

        // The cop's siren: made at once, yelping after its first dwell of 6 to 8 s.
        EXPECT_EQ(carsfxtest::CountCalls(probe, "create SIREN #"), 1);
        ASSERT_GE(firstYelp, 0);
        EXPECT_GE(firstYelp, 6 * 60 - 5);
        EXPECT_LE(firstYelp, 8 * 60 + 5);

        // The helicopter hovers: committed every frame, in front of the listener's car at most 100 away.
        const std::vector<std::vector<int>> rotor = AllSent(probe, "FX_Helicopter");
        EXPECT_GE(rotor.size(), static_cast<size_t>(9 * 60));
        ASSERT_FALSE(rotor.empty());
        EXPECT_LE(std::abs(rotor.back()[6]), 100);

        WithdrawSoundClasses(main);
        WithdrawSoundClasses(enviro);
        WithdrawSoundClasses(siren);
    }
    // The registry went with the scene's probe: no handle may stay bound into it.
    for (Plexo::ClassHandle *h :
         {&Plexo::gFX_TRAFFICHandle, &Plexo::gENV_STATICHandle, &Plexo::gSIRENHandle, &Plexo::gFX_HelicopterHandle})
        *h = Plexo::ClassHandle{};
}
} // namespace
