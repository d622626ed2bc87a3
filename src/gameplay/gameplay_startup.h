#pragma once
// What start-up calls of the gameplay subsystem: the gameplay manager (GManager::Init with the
// pack, then GManager::InitializeRaceStreaming once the race database exists), the race database
// and the infraction manager.
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"

class GInfractionManager
{
  public:
    // TODO: the milestones, speed traps and infractions work completes this (the infraction
    // records of the player); until then there is nothing to set up.
    static void Init();
};
