#pragma once
// The camera movers as the renderer's frame display calls them.
#include "camera/camera_mover.h"
