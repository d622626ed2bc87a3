#pragma once
// What start-up calls of the gameplay subsystem: the gameplay manager (GManager::Init with the
// pack, then GManager::InitializeRaceStreaming once the race database exists), the race database
// and the infraction manager (GInfractionManager::Init).
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
