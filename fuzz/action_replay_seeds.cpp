// Seeds: recorded frames of actions for the three queues (ids 0, 1 and 2), with plug, unplug and
// flush actions among them, and a recording cut inside a frame.
#include "seeds.h"
#include "support/joylog_writer.h"

namespace action_replay_seeds
{
using testsupport::JoylogWriter;

constexpr int kJoyEvents = 2;

void Action(JoylogWriter &w, uint32_t queue, uint32_t action, float value)
{
    w.Value(kJoyEvents, queue, 8).Value(kJoyEvents, action, 8).Float(kJoyEvents, value);
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    JoylogWriter frames;
    for (int frame = 0; frame < 40; ++frame)
    {
        if (frame == 0)
        {
            Action(frames, 0, 135, 0.0f); // plugged
            Action(frames, 1, 135, 0.0f);
        }
        Action(frames, 0, 1, static_cast<float>(frame) / 40.0f); // steer left
        if (frame % 7 == 3)
            Action(frames, 1, 33, 1.0f); // accept
        if (frame == 20)
            Action(frames, 0, 136, 0.0f); // unplugged
        if (frame == 30)
            Action(frames, 1, 137, 0.0f); // flush
        frames.Value(kJoyEvents, 0xFF, 8);
    }
    seeds.push_back(frames.Data());

    JoylogWriter cut;
    Action(cut, 1, 33, 1.0f);
    cut.Value(kJoyEvents, 0xFF, 8);
    Action(cut, 2, 5, 0.5f);
    cut.Value(kJoyEvents, 0, 8).Value(kJoyEvents, 6, 8);
    seeds.push_back(cut.Data());
}

fuzz::SeedRegistration reg("action_replay", &WriteSeeds);
} // namespace action_replay_seeds
