#pragma once
// The cop camera as the game mode asks it whether the simulation must idle.
#include "camera/track_cop_camera_mover.h"
