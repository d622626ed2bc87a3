#include "audio/world_data_streaming.h"

bool IsWorldDataStreaming(unsigned)
{
    // TODO: the game audio framework completes this: false for a non-zero address outside the
    // audio memory pool, otherwise whether the car loader has loading in progress or the track
    // streamer is in a loading phase other than 0. Until those exist nothing streams world data.
    return false;
}
