#pragma once
// The console platform layer's start-up and per-frame entry points as start-up calls them.
// TODO: the console platform layer completes these (the disc-error task, the paired-single
// registers, the display system's video mode); until then InitPlatform brings up only the memory
// pools, threads, the 100-Hz timer, the disc and the file system, and the rest do nothing.

// Base library, memory pools, threads, timer, disc and file system, in that order. Once.
void InitPlatform();
// Stops the timer thread and the file system again (host only: the console never shuts down).
void ShutdownPlatform();
void InitDisplaySystem();
void ServicePlatform();
void EnableInterrupts();

// On this console the demo-disc manager does nothing with the start-up arguments.
class DemoDiscManager
{
  public:
    void Init(int argc, char **argv);
};
extern DemoDiscManager TheDemoDiscManager;
