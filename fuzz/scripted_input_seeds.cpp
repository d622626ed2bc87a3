// Seeds: a session with every pad command, a wheel session, and one-frame errors on two ports.
#include "seeds.h"
#include "support/scripted_input_writer.h"

namespace scripted_input_seeds
{
using testsupport::ScriptedInputWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    // Calls give the frame first and the port second. Frames may repeat but must not go back,
    // because the target checks that parsed commands are in frame order.
    ScriptedInputWriter all;
    all.Comment("every command").Plug(0, 0).Plug(0, 1, "wireless").Plug(0, 2, "wheel");
    all.Press(2, 0, "a b x y start z").Stick(2, 0, -72, 72).CStick(3, 0, 59, -59).Triggers(3, 0, 75, 150);
    all.Release(5, 0, "a b").Release(6, 0, "all").Unplug(9, 0).Press(9, 1, "left right up down l r");
    seeds.push_back(all.Bytes());

    ScriptedInputWriter wheel;
    wheel.Plug(0, 1, "wheel").Steer(1, 1, -128).Pedals(1, 1, 255, 0).Paddles(2, 1, 10, 200).Press(2, 1, "a up");
    wheel.Steer(3, 1, 127).Unplug(4, 1);
    seeds.push_back(wheel.Bytes());

    ScriptedInputWriter errors;
    // Three commands share frame 4, so playback samples frame 5 only after the last of them, when
    // the next named frame, 2147483647, is later.
    errors.Plug(0, 3).Error(4, 3, "transfer").Error(4, 0, "notready").Stick(4, 3, 127, -128).Unplug(2147483647, 3);
    seeds.push_back(errors.Bytes());
}

fuzz::SeedRegistration reg("scripted_input", &WriteSeeds);
} // namespace scripted_input_seeds
