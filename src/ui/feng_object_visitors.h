#pragma once
// Walks that the game interface, the package queue and the object helpers run over a package's
// objects: starting and stopping its movie, hiding objects meant for the PC only, passing a group
// flag down to every descendant, dropping cached renders, marking objects dirty and showing or
// hiding them; and the movie names and file names the movie objects play. Main thread only.
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/language.h"

#include <cstdint>

class cFEngRender;
struct FEPackageRenderInfo;

constexpr int FE_MOVIE_FILENAME_SIZE = 64;

// The id of a known movie (its per-movie settings in the movie player), by its base name without
// regard to case; -1 for a name the game does not know.
int GetMovieNameEnum(const char *name);
// "MOVIES\<name>_<LANGUAGE>_<ntsc|pal>.vp6" into at most size bytes. A name that reaches out of
// the movie folder (a path separator or "..") is refused: false and an empty buffer.
bool CalculateMovieFilename(char *buffer, int size, const char *name, eLanguages language);
// Queues the movie-finished message to the game for the package (nothing for null).
void FEngQueueMovieFinished(FEPackage *pPackage);

// Plays the package's first movie object: the movie of the current language, else the English
// one. Without either file (or a movie name the disc cannot hold) the package hears at once that
// the movie finished, and no player is made.
class FEngMovieStarter : public FEObjectCallback
{
  public:
    explicit FEngMovieStarter(FEPackage *pPackage) : pPackage(pPackage) {}
    bool Callback(FEObject *pObj) override;

    FEPackage *pPackage;
};

// Stops and shuts the movie player down when the package has a movie object.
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

// Frees the cached render of every object, with the render information of the object's package.
class RenderObjectDisconnect : public FEObjectCallback
{
  public:
    explicit RenderObjectDisconnect(FEPackageRenderInfo *info = nullptr);
    bool Callback(FEObject *pObj) override;

    FEPackageRenderInfo *PkgRenderInfo;
    cFEngRender *pFEngRenderer;
};

// Marks every object changed by code and drops its cached render, so the next frame rebuilds it.
class ObjectDirtySetter : public FEObjectCallback
{
  public:
    explicit ObjectDirtySetter(FEPackageRenderInfo *info = nullptr) : pRenderInfo(info) {}
    bool Callback(FEObject *pObj) override;

    FEPackageRenderInfo *pRenderInfo;
};

// Shows or hides every object; a PC-only object (flag 0x8) is never shown.
class ObjectVisibilitySetter : public FEObjectCallback
{
  public:
    explicit ObjectVisibilitySetter(bool visible) : Visible(visible) {}
    bool Callback(FEObject *pObj) override;

    bool Visible;
};
