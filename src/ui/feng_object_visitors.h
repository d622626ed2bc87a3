#pragma once
// Walks that the game interface runs over a package's objects when it is loaded and unloaded:
// starting and stopping its movie, hiding objects meant for the PC only, passing a group flag down
// to every descendant, and dropping cached renders. Main thread only.
#include "ui/fe_package.h"

#include <cstdint>

// Starts the package's first movie object.
// TODO: the movie work completes this (file by language, the movie player, the finished message);
// until then no movie plays.
class FEngMovieStarter : public FEObjectCallback
{
  public:
    explicit FEngMovieStarter(FEPackage *pPackage) : pPackage(pPackage) {}
    bool Callback(FEObject *pObj) override;

    FEPackage *pPackage;
};

// Stops and shuts the movie player down when the package has a movie object.
// TODO: the movie work completes this; until then there is no player to stop.
class FEngMovieStopper : public FEObjectCallback
{
  public:
    bool Callback(FEObject *pObj) override;
};

// An object marked for the PC only (flag 0x8) is hidden, can never be selected and is dirty.
class FEngHidePCObjects : public FEObjectCallback
{
  public:
    bool Callback(FEObject *pObj) override;
};

// A group with the flag sets it on each child and so on down, so every descendant has it.
class FEngTransferFlagsToChildren : public FEObjectCallback
{
  public:
    explicit FEngTransferFlagsToChildren(uint32_t flag) : FlagToTransfer(flag) {}
    bool Callback(FEObject *pObj) override;

    uint32_t FlagToTransfer;
};

// Frees the cached render of every object.
class RenderObjectDisconnect : public FEObjectCallback
{
  public:
    bool Callback(FEObject *pObj) override;
};
