/*
 * Answers the UI engine's calls for package data, resources, messages and drawing, mostly by
 * handing them on. PackageWasLoaded brings a package's objects to their first state and samples
 * the game mode, which RenderObject later turns into a theme colour. Drawing is bracketed per
 * package: BeginPackageRendering sets RenderThisPackage, RenderObject obeys it for each object,
 * and EndPackageRendering closes the package in the back end. PackageWillUnload detaches movies
 * and render objects before the package manager hears of the unload.
 */
#include "ui/feng_game_interface.h"

#include "base/string_hash.h"
#include "core/platform.h"
#include "gameplay/g_race_status.h"
#include "host/os_report.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_package_data.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/feng_object_visitors.h"
#include "ui/feng_render.h"
#include "ui/fengine.h"
#include "ui/fe_package_manager.h"

FEColor gNormal(0xFFE6E6C8u);
FEColor gTint(0xFFFFAF41u);
FEColor gRapsheet(0xFFAAE646u);
const char *FEngPleaseRenderSinglePackage = nullptr;
cFEngGameInterface *cFEngGameInterface::pInstance = nullptr;

// Keeps the start of the last path part and the last dot seen, in one pass. "pics/car.red.tga"
// gives "car.red"; in "ui/v1.2/logo" the last dot lies before "logo", so the second scan moves the
// stop to the end and "logo" is kept whole. dst must have room for FE_BASE_NAME_SIZE bytes.
void GetBaseName(char *dst, const char *src)
{
    // Terminated first, so a null src leaves an empty name.
    dst[0] = '\0';
    if (!src)
        return;
    const char *start = src;
    const char *stop = nullptr;
    for (const char *c = src; *c; ++c)
    {
        if (*c == '\\' || *c == '/')
            start = c + 1;
        else if (*c == '.' && c != src)
            stop = c;
    }
    // A stop before the last separator belongs to a directory: the name has no extension.
    if (!stop || stop < start)
        for (stop = start; *stop; ++stop)
        {
        }
    int n = 0;
    for (const char *c = start; c < stop && n < FE_BASE_NAME_SIZE - 1; ++c)
        dst[n++] = *c;
    dst[n] = '\0';
}

namespace
{
// The render information of the package manager's record the package is bound to.
FEPackageRenderInfo *PackageRenderInfo(FEPackage *pkg)
{
    // UserParam carries the address of the manager's record as an integer; a null package or an
    // unbound one gives null.
    auto *data = pkg ? reinterpret_cast<FEPackageData *>(pkg->UserParam) : nullptr;
    return data ? data->GetRenderInfo() : nullptr;
}
} // namespace

// Runs the same disconnect step as PackageWillUnload, but without stopping movies or telling the
// package manager, so the package stays loaded. A null package is accepted.
void cFEngGameInterface::HackClearCache(FEPackage *pkg)
{
    RenderObjectDisconnect disconnect(PackageRenderInfo(pkg));
    if (pkg)
        pkg->ForAllObjects(disconnect);
}

unsigned char *cFEngGameInterface::GetPackageData(const char *pPackageName, unsigned char **pBlockStart,
                                                  bool &bDeleteBlock)
{
    uint32_t size = 0;
    return GetPackageDataWithSize(pPackageName, pBlockStart, bDeleteBlock, size);
}

unsigned char *cFEngGameInterface::GetPackageDataWithSize(const char *pPackageName, unsigned char **pBlockStart,
                                                          bool &bDeleteBlock, uint32_t &size)
{
    bDeleteBlock = false;
    unsigned int length = 0;
    unsigned char *data = FEPackageManager::GetPackageData(pPackageName, length);
    size = length;
    // The engine reads the data through the block pointer; the package manager keeps it.
    *pBlockStart = data;
    return data;
}

// Messages of level FEng_NonWarning and null strings are dropped.
void cFEngGameInterface::OutputWarning(const char *pString, FEng_WarningLevel level)
{
    if (level != FEng_NonWarning && pString)
        OSReport("citydrive front end: %s\n", pString);
}

// Gives each request its handle from the base name in upper case, so "ui/Logo.tga" and
// "UI/LOGO.TGA" both hash as "LOGO". A null file name becomes the empty name and still gets a
// handle; the result is true in every case.
bool cFEngGameInterface::LoadResources(FEPackage *, long Count, FEResourceRequest *pList)
{
    for (long i = 0; i < Count; ++i)
    {
        FEResourceRequest &request = pList[i];
        char name[FE_BASE_NAME_SIZE];
        GetBaseName(name, request.pFilename);
        // The cast to unsigned char keeps bytes above 0x7F from turning negative where char is
        // signed.
        for (char *c = name; *c; ++c)
            *c = static_cast<char>(FEUpperCase(static_cast<unsigned char>(*c)));
        if (request.Type == RT_Movie)
        {
            // The whole 256 bytes are allocated however short the name is, because
            // FEngSetMovieName may later write a longer name into a buffer of that size.
            auto *copy = static_cast<char *>(FEngMalloc(FE_BASE_NAME_SIZE, __FILE__, __LINE__));
            FEngMemSet(copy, 0, FE_BASE_NAME_SIZE);
            FEngStrCpy(copy, name); // name is terminated within the 256 bytes
            request.Handle = reinterpret_cast<uintptr_t>(copy);
        }
        else
            request.Handle = bStringHash(name);
        request.UserParam = 0;
    }
    return true;
}

bool cFEngGameInterface::UnloadResources(FEPackage *, long Count, FEResourceRequest *pList)
{
    // The type is tested first because other handles are hashes, not addresses to free. Clearing
    // the handle makes a second call on the same list harmless.
    for (long i = 0; i < Count; ++i)
        if (pList[i].Type == RT_Movie && pList[i].Handle)
        {
            bFree(reinterpret_cast<void *>(pList[i].Handle));
            pList[i].Handle = 0;
        }
    return true;
}

void cFEngGameInterface::NotifyPackageManagerLoaded(FEPackage *pPackage)
{
    FEPackageManager::PackageWasLoaded(pPackage);
}

void cFEngGameInterface::NotifyPackageManagerUnloading(FEPackage *pPackage)
{
    FEPackageManager::PackageWillBeUnloaded(pPackage);
}

// The step's name is not used here; an override receives it together with the visitor.
void cFEngGameInterface::RunVisitor(const char *, FEObjectCallback &visitor, FEPackage *pPackage)
{
    pPackage->ForAllObjects(visitor);
}

// The order matters: the package is initialised and marked executing before the zero-tick update,
// and the visitors run on objects that update has already set.
void cFEngGameInterface::PackageWasLoaded(FEPackage *pPackage)
{
    pPackage->InitializePackage();
    pPackage->bExecuting = true;
    // Every object takes the values of its initial script before the first draw.
    if (!pPackage->bIsLibrary)
        pPackage->Update(mEngine, 0);
    NotifyPackageManagerLoaded(pPackage);
    FEngMovieStarter movies(pPackage);
    RunVisitor("FEngMovieStarter", movies, pPackage);
    FEngHidePCObjects hide;
    RunVisitor("FEngHidePCObjects", hide, pPackage);
    FEngTransferFlagsToChildren transfer(FEOBJ_GROUP_PASS_DOWN);
    RunVisitor("FEngTransferFlagsToChildren", transfer, pPackage);
    // A race status wins over the rap sheet bit, and a missing FEDatabase counts as normal. The
    // mode is sampled only here, so it holds for all packages until the next one is loaded.
    if (GRaceStatus::Exists())
        iGameMode = 1;
    else if (FEDatabase && (FEDatabase->FEGameMode & eFE_GAME_MODE_RAP_SHEET))
        iGameMode = 2;
    else
        iGameMode = 0;
}

bool cFEngGameInterface::PackageWillUnload(FEPackage *pPackage)
{
    FEngMovieStopper movies;
    RunVisitor("FEngMovieStopper", movies, pPackage);
    // The render information is reached through the manager's record, so it is fetched and the
    // objects are disconnected before the manager is told of the unload.
    RenderObjectDisconnect disconnect(PackageRenderInfo(pPackage));
    RunVisitor("RenderObjectDisconnect", disconnect, pPackage);
    NotifyPackageManagerUnloading(pPackage);
    return true;
}

void cFEngGameInterface::NotificationMessage(uint32_t Message, FEObject *pObject, uint32_t Param1, uintptr_t Param2)
{
    // The two input switches end here and do not reach the package manager.
    if (Message == FE_MSG_DISABLE_INPUTS || Message == FE_MSG_ENABLE_INPUTS)
        return;
    FEPackageManager::NotificationMessage(Message, pObject, Param1, Param2);
}

void cFEngGameInterface::NotifySoundMessage(uint32_t Message, FEObject *pObject, uint32_t ControlMask,
                                            uintptr_t pPackagePtr)
{
    FEPackageManager::NotifySoundMessage(Message, pObject, ControlMask, pPackagePtr);
}

void cFEngGameInterface::BeginPackageRendering(FEPackage *pPackage)
{
    // Starts from true and each test can only clear it, so a package is drawn only when all three
    // agree; even the disc-error screen can be held back by the debug switch or its record.
    RenderThisPackage = true;
    const uint32_t hash = pPackage->GetNameHash();
    if (g_discErrorOccured && hash != FE_DISC_ERROR_PACKAGE_HASH)
        RenderThisPackage = false;
    if (FEngPleaseRenderSinglePackage && hash != FEHashUpper(FEngPleaseRenderSinglePackage))
        RenderThisPackage = false;
    if (!FEPackageManager::GetVisibility(pPackage))
        RenderThisPackage = false;
    // Called for a suppressed package too, so that the PackageFinished call in EndPackageRendering
    // has its counterpart.
    cFEngRender::Get()->PrepForPackage(pPackage);
}

void cFEngGameInterface::EndPackageRendering(FEPackage *pPackage)
{
    cFEngRender::Get()->PackageFinished(pPackage);
}

void cFEngGameInterface::GenerateRenderContext(uint16_t uContext, FEObject *pObject)
{
    cFEngRender::Get()->GenerateRenderContext(uContext, pObject);
}

bool cFEngGameInterface::GetContextTransform(uint16_t uContext, FEMatrix4 &Matrix)
{
    Matrix.Identify();
    // The lookup fills a temporary, so Matrix stays the identity when the back end has no matrix
    // for the context. Context 0 is the identity without a lookup.
    FEMatrix4 context;
    if (uContext != 0 && cFEngRender::Get()->GetContextMatrix(uContext, context))
        Matrix = context;
    return true;
}

void cFEngGameInterface::RenderObject(FEObject *pObject)
{
    const bool draw = !(pObject->Flags & FEOBJ_HIDDEN) && RenderThisPackage;
    // The theme colour reaches hidden objects too, so they show it when they appear.
    if (pObject->Flags & FEOBJ_THEME_COLOURED)
        if (FEObjData *data = pObject->GetObjData())
        {
            // Replaces the object's whole colour on each call, so a colour set elsewhere on a
            // theme-coloured object does not last past its next RenderObject.
            if (iGameMode == 0)
                data->Col = gNormal;
            else if (iGameMode == 1)
                data->Col = gTint;
            else if (iGameMode == 2)
                data->Col = gRapsheet;
        }
    if (draw)
        cFEngRender::Get()->AddToRenderList(pObject);
}

void cFEngGameInterface::GetViewTransformation(FEMatrix4 *pView)
{
    pView->Identify();
}

uint32_t cFEngGameInterface::GetJoyPadMask(unsigned char feng_pad_index)
{
    // Until the pad input exists the mask is 0, which reads as no pad.
    return cFEngJoyInput::mInstance ? cFEngJoyInput::mInstance->GetJoyPadMask(feng_pad_index) : 0;
}

bool cFEngGameInterface::DoesPointTouchObject(float xPos, float yPos, FEObject *pButton)
{
    return FEngTestForIntersection(xPos, yPos, pButton);
}
