#pragma once
// The front-end load and unload chains. The load starts the front end's bundles and waits for
// each completion callback in turn (bundle B, the garage background, the sound banks), then
// waits for the loading tips before the front end starts; the unload stops the front end, frees
// its bundles and vault and queues the region load. Every step runs on the main thread, from the
// game-flow manager's service or from a completion callback.

struct VMFile;

void BeginGameFlowLoadingFrontEnd(int param);
void GameFlowLoadingFrontEndPart1(int param);
void GameFlowLoadGarageScreen(void (*callback)(void *param), void *param);
void GameFlowLoadingFrontEndPart2(int param);
void GameFlowLoadingFrontEndPart3(int param);
void DelayWaitForLoadingScreen(int param);
void EndGameFlowLoadingFrontEnd(int param);
void BeginGameFlowUnloadingFrontEnd(int param);

extern VMFile *pFrontEndVirtualMemBundle;
