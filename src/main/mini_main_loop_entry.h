#pragma once
// The frame loop's reduced frame, as the loading chains run it while they wait.
// TODO: the start-up and frame loop complete this (the reduced frame: input, front end, sound,
// streaming, the display); until then a reduced frame services the file and resource layers.
#include "data/resource_file.h"

inline void MiniMainLoop()
{
    ServiceResourceLoading();
}
