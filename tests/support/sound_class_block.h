#pragma once
// Publishes the named sound classes of one event system under the check values the game's ids
// carry, as a loaded event-system file would; Withdraw takes the block back.
#include "audio/plexo_handles.h"
#include "support/plexo_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace testsupport
{
inline void PublishSoundClasses(std::vector<uint8_t> &block, const char *system, const std::vector<const char *> &classes)
{
    PlexoBlockWriter writer;
    writer.systemCrc = static_cast<uint16_t>(Plexo::SoundInterfaceCrc(system));
    for (const char *name : classes)
        writer.classes.push_back({name, static_cast<uint16_t>(Plexo::SoundInterfaceCrc(name))});
    block = writer.Write();
    ASSERT_EQ(Plexo::System::Subscribe(block.data(), static_cast<unsigned>(block.size())), Plexo::RESULT_OK);
}

inline void WithdrawSoundClasses(std::vector<uint8_t> &block)
{
    if (!block.empty())
        Plexo::System::Unsubscribe(block.data());
    block.clear();
}
} // namespace testsupport
