/*
 * Combines the states of two loaders into one answer; address 0 skips the pool test and asks about
 * loading alone.
 */
#include "audio/world_data_streaming.h"

#include "audio/snd_stream_manager.h"
#include "cars/car_loader_entry.h"
#include "track/track_streamer.h"

#include <cstdint>

bool IsWorldDataStreaming(unsigned address)
{
    if (address != 0 && !IsInsideAudioStreamMemory(static_cast<uintptr_t>(address)))
        return false;
    return TheCarLoader.LoadingInProgress != 0 || TheTrackStreamer.LoadingPhase != TrackStreamer::LOADING_IDLE;
}
