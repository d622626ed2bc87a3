#pragma once
// The front-end engine's entry points as start-up and the frame loop call them.
// TODO: the front-end engine completes these (packages, the screen manager, its input, the
// screens' checksum, the skip-front-end race start); until then the manager has no screens and
// the checksum is 0.

class FEPackageManager
{
  public:
    static void Init();
};

class FEManager
{
  public:
    static void Init();
    static void InitInput();
    static FEManager *Get();
    void Update();
};

unsigned int FEngGetActiveScreensChecksum();

namespace RaceStarter
{
void StartSkipFERace();
}
