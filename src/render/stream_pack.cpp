#include "render/stream_pack.h"

void InitStreamingPacks()
{
    // TODO: the streaming-pack loaders complete this (the load tables and the pack slot pool).
}
