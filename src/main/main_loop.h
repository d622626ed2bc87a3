#pragma once
// The program's spine: InitializeEverything brings every layer up once in a fixed order; the
// outer loop paces frames by the tick counter (a frame once more than 0.25 ms have passed, cut to
// 32 s) and runs the full frame MainLoop; MiniMainLoop is the reduced frame that blocking loads
// and full-screen movies run while they wait. All of it runs on the main thread and owns the
// loop's globals below.

// SkipFE (main/config_item.h), the development switch: start a race directly instead of loading
// the front end.
// The outer loop ends when this is non-zero; nothing in the program sets it.
extern int ExitTheGameFlag;
// Full speed: the scheduler runs a fixed 4 steps a frame and the frame is not displayed.
extern int Tweak_FullSpeedMode;
extern int gFramesToSkip; // coming frames whose display is skipped
extern int TweakerPauseCamera;
extern float camera_dt; // camera seconds gathered since the cameras last updated
extern int last_sim_tick_animated;
extern int last_render_frame_animated;
extern unsigned int loop_ticker; // tick at which the last frame started
// A frame starts only once more than this has passed since the last one began.
constexpr float kMainLoopMinFrameMilliseconds = 0.25f;

void InitializeEverything(int argc, char **argv);
// The small-object allocator's settings (base/fastmem.h), asked for when it first sets up, which
// may be before InitializeEverything: first block, name, expansion block (0: never grow) and
// tracking capacity.
void FastMemEmergencyInitialization(unsigned &bytes, const char *&name, unsigned &expansionSize, unsigned &trackMax);
// One full frame; elapsedMilliseconds is the real time since the previous one.
void MainLoop(float elapsedMilliseconds);
void MiniMainLoop();
// Lets the presentation pull the new simulation state and moves the cameras; returns the
// simulated seconds the presentation consumed (0 when it pulled none).
float Main_AnimateFrame(float schedulerSeconds);
void Main_DisplayFrame();
void Main_SkipFrame(int frames);

void SeedRandomNumber();
void InitBigFiles();
void VerifyJoylogChecksum();
void Main_MyAssert(const char *format, ...);

void WriteHobbinBaseAddressBeacon();
void DisplayDebugScreenPrints();
void CheckTweakerTriggers();
void MainLoopCheckForFatalDiscError();

// The outer loop's start (after InitializeEverything): the front end (or a race) is asked for,
// the ticker is taken and the scheduler synchronised with the real timer.
void MainLoopStart();
// One pass of the outer loop at tick now: runs MainLoop when a frame is due and answers whether
// it ran one.
bool MainLoopPass(unsigned int now);

// Receives each call of InitializeEverything, MainLoop and MiniMainLoop as it is made, by its
// name (with the seconds where the call takes a time); null (the default) records nothing.
typedef void (*MainCallLogHook)(const char *call, float seconds);
void MainSetCallLog(MainCallLogHook hook);
