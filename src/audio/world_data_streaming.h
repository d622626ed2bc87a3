#pragma once
// The game sound manager's answer to the streaming layer: whether world data (the car loader or
// the track streamer) is loading, asked about an address of the audio memory pool. A non-zero
// address outside the audio pool always answers false. No side effects.

bool IsWorldDataStreaming(unsigned address);
