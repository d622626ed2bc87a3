#pragma once
// The prop spawners as start-up calls them (SmokeableSpawner::Init).
#include "physics/smokeable_spawner.h"
