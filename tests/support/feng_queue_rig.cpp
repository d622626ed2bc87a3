/*
 * Runs the package command queue against the rig with made-up packages, and puts the global state
 * back afterwards. The constructor saves the singletons, pause count and pads, points the
 * singletons at its own members and loads one argument record per screen name; the destructor
 * undoes this. The indexed readers go through At or NumPackages, which service the queue first, so
 * asking a question can itself carry out pending pushes and pops. Text and the fade screen helpers
 * do not service it.
 */
#include "support/feng_queue_rig.h"

#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_string.h"
#include "ui/fe_wide_string.h"
#include "ui/fengine.h"
#include "base/chunk.h"
#include "support/fe_package_chunk_writer.h"
#include "ui/fe_package_manager.h"
#include "ui/screen_factory.h"

namespace testsupport
{
FngPackage ScreenPackage(const std::string &name)
{
    constexpr uint32_t kInit = 0x001744B3;
    FngPackage package;
    package.name = name;
    package.fileName = "C:" + name;
    FngObject black;
    black.type = 1;
    black.guid = 1;
    black.nameHash = kScreenBlack;
    black.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    // These scripts have a length but no tracks, so they can be set and timed without animating
    // anything.
    for (uint32_t script : kScreenBlackScripts)
        black.scripts.push_back(FngScript().Header(script, kScreenScriptLength, 0, 0));
    package.objects.push_back(black);
    FngObject text;
    text.type = 2;
    text.guid = 2;
    text.nameHash = kScreenText;
    text.tags = {fng::StringBufferLength(256)};
    text.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    package.objects.push_back(text);
    return package;
}

// rig is declared before feng, so it is already built when its address is passed here, and it is
// destroyed after feng.
FEngQueueRig::FEngQueueRig()
    : feng(&rig), mSavedFEng(cFEng::mInstance), mSavedJoyInput(cFEngJoyInput::mInstance),
      mSavedPauseRequests(FEManager::Get()->mPauseRequests)
{
    for (int port = 0; port < cFEngJoyInput::kPortAll; ++port)
        mSavedPads[port] = cFEngJoyInput::IsJoyEnabled(port);
    // feng has an engine of its own; without this the rig's tables would go on reading the rig's
    // engine.
    rig.Serve(feng.mFEng);
    rig.packageMaker = [](const std::string &name) { return ScreenPackage(name).Write(); };
    feng.mFEng->DebugMessages(true);
    cFEng::mInstance = &feng;
    cFEngJoyInput::mInstance = &joyInput;
    // The packages come from the rig, but their screens' arguments live in the package manager's
    // records: one record (a stored one-byte container under the package's name) per screen name.
    FEPackageManager::Init();
    std::vector<std::string> names = {cFEng::kInGameBackground, "Marketing1.fng"};
    for (const ScreenFactoryDatum &row : ScreenFactoryData)
        names.push_back(row.FEngPackageFilename);
    for (const std::string &name : names)
    {
        std::vector<uint8_t> body;
        FEChunkPut32(body, FEHashUpper(name.c_str()));
        const std::vector<uint8_t> container = FEPackageContainer({0});
        body.insert(body.end(), container.begin(), container.end());
        // The loader gets a pointer into this record's own buffer. Growing mArgRecords moves the
        // inner vectors but not their buffers, so earlier pointers stay good.
        mArgRecords.push_back(FEChunkOf(0x00030210, body));
        FEPackageManager::Loader(reinterpret_cast<bChunk *>(mArgRecords.back().data()), false);
    }
}

FEngQueueRig::~FEngQueueRig()
{
    // The records are unloaded while mArgRecords still holds their bytes.
    for (std::vector<uint8_t> &chunk : mArgRecords)
        FEPackageManager::UnLoader(reinterpret_cast<bChunk *>(chunk.data()), false);
    cFEng::mInstance = mSavedFEng;
    cFEngJoyInput::mInstance = mSavedJoyInput;
    FEManager::Get()->mPauseRequests = mSavedPauseRequests;
    for (int port = 0; port < cFEngJoyInput::kPortAll; ++port)
    {
        if (mSavedPads[port])
            cFEngJoyInput::JoyEnable(port, false);
        else
            cFEngJoyInput::JoyDisable(port, false);
    }
}

// Steps up from the lowest package and runs off the end to null. With three packages At(3) is
// null; At(-1) skips the loop, so the last line has to turn it into null.
FEPackage *FEngQueueRig::At(int index)
{
    Service();
    FEPackage *package = feng.mFEng->GetPackageList().GetFirstPackage();
    for (int i = 0; package && i < index; ++i)
        package = package->GetNext();
    return index >= 0 ? package : nullptr;
}

int FEngQueueRig::NumPackages()
{
    Service();
    return static_cast<int>(feng.mFEng->GetPackageList().GetNumPackages());
}

std::string FEngQueueRig::PackageName(int index)
{
    const FEPackage *package = At(index);
    return package && package->GetName() ? package->GetName() : "";
}

// Goes from the lowest priority up and overwrites its answer, so the last package below the
// persistent priority wins.
std::string FEngQueueRig::Top()
{
    std::string top;
    for (int i = 0; i < NumPackages(); ++i)
        if (Priority(i) < cFEng::kPersistentPriority)
            top = PackageName(i);
    return top;
}

// Calling this while the screen is up pushes nothing and sets the script again.
void FEngQueueRig::ShowFadeScreen()
{
    if (!feng.IsPackagePushed("FadeScreen.fng"))
        feng.PushNoControlPackage("FadeScreen.fng", FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    FEngSetScript("FadeScreen.fng", kScreenBlack, kScreenBlackScripts[0], true);
}

void FEngQueueRig::HideFadeScreen()
{
    if (feng.IsPackagePushed("FadeScreen.fng"))
        feng.PopNoControlPackage("FadeScreen.fng");
}

int FEngQueueRig::Count(const std::string &name)
{
    int count = 0;
    for (int i = 0; i < NumPackages(); ++i)
        count += PackageName(i) == name ? 1 : 0;
    return count;
}

int FEngQueueRig::IndexOf(const std::string &name)
{
    for (int i = 0; i < NumPackages(); ++i)
        if (PackageName(i) == name)
            return i;
    return -1;
}

int FEngQueueRig::Priority(int index)
{
    const FEPackage *package = At(index);
    return package ? package->Priority : -1;
}

// OldControllers is used only when the package has no pads now and a package above names it as
// parent. With Controllers 0 and OldControllers 1 the answer is 1 if there is such a child,
// otherwise 0.
unsigned long FEngQueueRig::Mask(int index)
{
    const FEPackage *package = At(index);
    if (!package || package->Controllers != 0)
        return package ? package->Controllers : 0;
    for (const FEPackage *child = package->GetNext(); child; child = child->GetNext())
        if (child->pParentPackage == package)
            return package->OldControllers;
    return 0;
}

intptr_t FEngQueueRig::Arg(int index)
{
    const FEPackage *package = At(index);
    return package ? FEPackageManager::GetPackageDataArg(package->GetName()) : 0;
}

std::string FEngQueueRig::Text(const char *package, uint32_t objectHash)
{
    FEString *string = FEngFindString(package, objectHash);
    if (!string || !string->GetString())
        return "";
    char narrow[1024];
    WideToCharString(narrow, sizeof(narrow), string->GetString());
    return narrow;
}

void FEngQueueRig::Clear()
{
    // Pending pushes are carried out first, so that their packages are in the list to be unloaded.
    Service();
    FEngine &engine = *feng.mFEng;
    for (FEPackage *package = engine.GetPackageList().GetFirstPackage(); package;)
    {
        // The next link is read before the unload, after which the package may no longer be used.
        FEPackage *next = package->GetNext();
        if (!package->bErrorScreen)
            engine.UnloadPackage(package);
        package = next;
    }
}
} // namespace testsupport
