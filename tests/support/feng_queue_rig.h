#pragma once
// The real package command queue (cFEng) over the front-end test rig, for the tests of code that
// pushes, pops, switches and messages packages. While it lives cFEng::mInstance and
// cFEngJoyInput::mInstance point at it (the ones before come back after, with the front-end
// manager's count of pause requests and the ports the front end reads). Every package name
// pushed loads a ScreenPackage of that name unless the rig was given one. Reads carry out the
// queued commands first, as the next frame's update would, and index the active packages from the
// lowest priority up. Main thread only.
#include "support/fe_rig.h"
#include "support/fng_writer.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
// The object hashes and scripts a ScreenPackage holds: the fade screen's black image with its
// scripts (each 1000 ticks long) and a string of 256 characters' room under the disc-error
// screen's text hash.
constexpr uint32_t kScreenBlack = 0x027FF2DCu;
constexpr uint32_t kScreenBlackScripts[] = {0x5079C8F8u, 0xD42290DDu, 0x0016A259u,
                                            0x014035FBu, 0x0161A918u, 0x01767F7Eu};
constexpr uint32_t kScreenText = 0xEEFFD04Fu;
constexpr int kScreenScriptLength = 1000;
FngPackage ScreenPackage(const std::string &name);

class FEngQueueRig
{
  public:
    FEngQueueRig();
    ~FEngQueueRig();
    FEngQueueRig(const FEngQueueRig &) = delete;
    FEngQueueRig &operator=(const FEngQueueRig &) = delete;

    // One update of zero time: the queued messages and commands carried out.
    void Service() { feng.ServiceFengOnly(); }
    int NumPackages();
    // "" past the end.
    std::string PackageName(int index);
    // The highest-priority screen (a package below cFEng::kPersistentPriority), "" for none.
    std::string Top();
    int Count(const std::string &name);
    // The index of the lowest package of that name, -1 for none.
    int IndexOf(const std::string &name);
    int Priority(int index);
    // The pads the package has, or, for one that gave them to a package above it, had.
    unsigned long Mask(int index);
    // The argument kept for the package's screen.
    intptr_t Arg(int index);
    // The string object's own text, narrowed; "" when it is not found. Carries out nothing.
    std::string Text(const char *package, uint32_t objectHash);
    // The queued commands carried out, then every package but the error packages unloaded.
    void Clear();
    // "FadeScreen.fng" pushed as the fade events push it, its black showing "APPEAR"; and taken down.
    void ShowFadeScreen();
    void HideFadeScreen();

    FERig rig;
    cFEng feng;
    cFEngJoyInput joyInput;

  private:
    FEPackage *At(int index);
    cFEng *mSavedFEng;
    cFEngJoyInput *mSavedJoyInput;
    int mSavedPauseRequests;
    std::vector<std::vector<uint8_t>> mArgRecords;
    bool mSavedPads[cFEngJoyInput::kPortAll];
};
} // namespace testsupport
