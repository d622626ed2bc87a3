#pragma once
// The script hooks: the game functions that the bindery (gameplay/lua_bindery.h) binds into the
// scripts' global tables, one declaration per bound function, with the Lua names in the comments.
// Every hook takes its arguments already converted from Lua: null for a nil, destroyed or foreign
// object; racers are numbered from 1 as scripts number them. A hook that finds no target does
// nothing and gives its default result (false, 0, -1 for a racer number, null). Main thread only.

class GRuntimeInstance;
class ISimable;

// Race set-up and start ("Activity" and "Game"; gameplay/lua_hooks_race.cpp).
void Activity_Run(GRuntimeInstance *activityInstance);
void Activity_Suspend(GRuntimeInstance *activityInstance);
void Game_InitRacers(GRuntimeInstance *startMarker);
void Game_WarpPlayerToTrigger(GRuntimeInstance *startMarker);
void Game_SetPlayerStartPosition(GRuntimeInstance *startMarker);
void Game_SetRacerLapsLeft(int racerLuaIndex, int lapsLeft);
void Game_SetRaceActivity(GRuntimeInstance *raceActivity);
void Game_StartRace(GRuntimeInstance *raceActivity);
void Game_StartRaceTimers();
void Game_SaveStartPositions();
void Game_RestoreStartPositions();
void Game_SetAllStaging(bool staging);
void Game_NotifyCountdownDone();

// Race progress, finish and rewards ("Game"; gameplay/lua_hooks_race.cpp).
void Game_NotifyCheckpointReached(ISimable *simable, int checkIndex);
void Game_NotifyLapFinished(ISimable *simable, int lapIndexOneBased);
void Game_NotifyRaceFinished(ISimable *simable);
void Game_KnockoutRacer(ISimable *simable); // also "TotalRacer"
void Game_NotifyRacePlacement(GRuntimeInstance *raceActivity, ISimable *simable, int placing);
void Game_NotifySpeedTrapTriggered(GRuntimeInstance *trapActivity, GRuntimeInstance *trapTrigger, ISimable *simable,
                                   float speedKmh);
int Game_CalculateRanking(ISimable *racer, int rankingAtFinishLine);
bool Game_AllRacersDone();
bool Game_AllHumanPlayersDone();
void Game_NotifyFinished(GRuntimeInstance *activityInstance); // "NotifyActivityFinsihed"
void Game_ChallengeComplete(ISimable *simable);
void Game_ChallengeCompleted();
void Game_AwardPoints(ISimable *simable, float points);
void Game_AwardCash(ISimable *simable, float cashAmount);

// Leaving a race and post-race screens ("Game"; gameplay/lua_hooks_later.cpp).
void Game_AbandonRace();
void Game_EnterPostRaceFlow();
void FE_ShowWinningPostRaceScreen(); // "ShowWinningPostRaceScreen"
void FE_ShowLosingPostRaceScreen();  // "ShowLosingPostRaceScreen"
bool FE_ShowOnlinePostRaceScreen();  // "ShowOnlinePostRaceScreen"
void Game_ShowRaceOverSummary();
void Game_HideRaceOverSummary();
// Not bound: the screens that follow a race and a speed-trap pass (speed km/h).
void FE_ShowPostRaceScreen(bool won);
void FE_ShowSpeedTrapScreen(float speedKmh, int bounty);

// Racer, player and game queries ("Game", "Math", "Platform"; gameplay/lua_hooks_queries.cpp).
int Game_GetRacerIndex(ISimable *simable);
ISimable *Game_GetRacerElement(int racerLuaIndex);
ISimable *Game_GetPlayerElement(int index);
GRuntimeInstance *Game_GetRacerCharacter(int racerLuaIndex);
int Game_GetNumRacers();
bool Game_RacerIsHuman(int racerLuaIndex);
bool Game_PlayerIsLocal(ISimable *simable);
float Game_GetSimableSpeedKmh(ISimable *simable);                        // km/h
float Game_SimableDistance(ISimable *simable, GRuntimeInstance *target); // m
float Game_SimableAngle(ISimable *simable, GRuntimeInstance *target);    // a dot product, -1 .. 1
float Game_GetSimTime();                                                 // s
bool Game_IsActiveSpeedTrap(GRuntimeInstance *trapTrigger);
bool Game_IsActiveMenuGate(GRuntimeInstance *triggerInstance);
bool Game_IsOnlineGame();
bool Game_IsLANGame();
bool Game_IsSplitScreen();
bool Game_IsCareerMode(); // defined beside the race status (gameplay/g_race_status.cpp)
bool Game_AllowEngageEvents();
bool Game_AllowMenuGates();
bool Game_AllowEngageSafehouse();
int Math_RandomInt(int range);
bool Platform_IsNextGen();

// Cops, heat, traffic and car control ("Game"; gameplay/lua_hooks_later.cpp).
void Game_SetCopsEnabled(bool enabled);
void Game_NoNewPursuitsOrCops();
void Game_ForcePursuitStart(int minHeatLevel);
void Game_SpawnCop(GRuntimeInstance *spawnMarker, const char *vehicleName, bool inPursuit, bool roadblock);
void Game_ResetCopsForRestart();
void Game_PreventPlayerBeingBusted();
void Game_SetWorldHeat(float heat);
void Game_AwardPlayerBounty(int amount);
int Game_GetPlayerBounty();
void Game_JackKnife(GRuntimeInstance *characterInst);
void Game_SetTrafficSpeed(GRuntimeInstance *characterInst, float speedDefault, float speedHighway);
void Game_SabotageEngine(ISimable *who, float time); // s
void Game_BlowEngine(ISimable *who);
void Game_DetachCameraFromRacer(ISimable *simable);
void Game_ForceAIControl(int index);
void Game_ClearAIControl(int index);
void Game_SetRacerGoal(int racerLuaIndex, GRuntimeInstance *goalTrigger);
void Game_NavigatePlayerTo(GRuntimeInstance *goalTrigger, GRuntimeInstance *realTarget, float maxDeviation,
                           bool showArrow);
void Game_ShowGPS(bool show);

// Career progression, tutorials and garage exits ("Game", "Bin"; gameplay/lua_hooks_career.cpp).
void Game_UnlockRace(GRuntimeInstance *activityInstance);
bool Game_IsRaceUnlocked(GRuntimeInstance *activityInstance);
bool Game_IsRaceCompleted(GRuntimeInstance *activityInstance);
int Bin_GetNumChallengesPassed(int binIndex);
int Bin_GetNumRacesWon(int binIndex);
bool Game_SkipCareerIntro();
void Game_SetHasRapSheet();
void Game_IntroduceRival();
void Game_PlayTutorial();
void Game_DoSafeHouseIntro(GRuntimeInstance *respawnMarker);
bool Game_DoSpecialSetup(GRuntimeInstance *race);
void Game_DoSpecialFinalization(GRuntimeInstance *race);
void Game_JumpToCarLot();
void Game_JumpToSafeHouse();

// Free roam, triggers, characters and world ("Game", "MiniMap"; gameplay/lua_hooks_later.cpp).
void Game_EnterEngagableTrigger(GRuntimeInstance *raceActivity);
void Game_ExitEngagableTrigger(GRuntimeInstance *raceActivity);
void Game_EnterGateZone(GRuntimeInstance *zoneTrigger, const char *zoneType);
void Game_ExitGateZone(GRuntimeInstance *zoneTrigger, const char *zoneType);
void Game_DoZoneMenuAction(GRuntimeInstance *zoneTrigger);
void Game_ResetTrigger(GRuntimeInstance *trigger);
void Game_ShowTriggerIcon(GRuntimeInstance *trigger);
void Game_HideTriggerIcon(GRuntimeInstance *trigger);
void Game_WarpToMarkerWhenRoaming(GRuntimeInstance *markerInst);
void Game_SpawnCharacter(GRuntimeInstance *characterInst, GRuntimeInstance *spawnMarker, GRuntimeInstance *targetMarker,
                         float initialSpeed); // mph
void Game_UnspawnCharacter(GRuntimeInstance *characterInst);
void Game_SendCharacterStimulus(GRuntimeInstance *characterInst, const char *stimulus);
void Game_SetTimer(const char *name, float interval); // s
void Game_KillTimer(const char *name);
void Game_SetChanceOfRain(float chance);
bool Game_SetTimeOfDay(GRuntimeInstance *race); // "SetCurrentTimeOfDay"
void Game_ReloadWorld(GRuntimeInstance *restartRace);
void MiniMap_AddEngagedRace(GRuntimeInstance *engageTriggerInstance);

// HUD, camera, cut-scenes, audio, debug and demo (gameplay/lua_hooks_hud.cpp).
void HUD_ShowMessage(const char *languageString);
void HUD_ShowTimeExtension(float seconds);
void Game_ShowPauseMenu();
void Game_DoFade(); // "Fade"
void Camera_SetGenericCamera(const char *groupName, const char *trackName);
void NIS_Play(GRuntimeInstance *startMarker, const char *animName, const char *animType, int cameraTrack,
              const char *preMovie, const char *postMovie);
void Movie_PlayHackE3FMV();
void Audio_SetFlag(const char *flagName, bool value);
bool Audio_IsCopSpeechPlaying();
void Debug_Print(const char *message);
void Debug_PrintInstance(GRuntimeInstance *inst);
void Debug_ShowScreenMessage(const char *message, float seconds);
void Debug_Assert(bool condition, const char *message);
void Demo_SetRaceCompleteForFE(GRuntimeInstance *activityInstance);
void Demo_StorePursuitRepForFE(GRuntimeInstance *activityInstance);
