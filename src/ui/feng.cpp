#include "ui/feng.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/string_hash.h"

#include <cstdarg>

cFEng *cFEng::mInstance = nullptr;

bool cFEng::IsPackagePushed(const char *package) const
{
    for (int i = 0; i < mNumErrorPackages; ++i)
        if (bStrICmp(mErrorPackages[i], package) == 0)
            return true;
    return Find(package) >= 0;
}

int cFEng::Find(const char *package) const
{
    for (int i = 0; package && i < mNumPackages; ++i)
        if (bStrICmp(mPackages[i], package) == 0)
            return i;
    return -1;
}

bool cFEng::IsPackageInControl(const char *package) const
{
    return mNumPackages > 0 && package && bStrICmp(mPackages[mNumPackages - 1], package) == 0;
}

void cFEng::QueuePackageSwitch(const char *package, int arg, unsigned long mask, bool)
{
    if (mNumPackages > 0)
        --mNumPackages;
    QueuePackagePush(package, arg, mask, false);
}

void cFEng::RemoveAt(int index)
{
    for (int i = index; i + 1 < mNumPackages; ++i)
    {
        mPackages[i] = mPackages[i + 1];
        mPackageArgs[i] = mPackageArgs[i + 1];
        mPackageMasks[i] = mPackageMasks[i + 1];
        mPackagePriorities[i] = mPackagePriorities[i + 1];
    }
    --mNumPackages;
}

void cFEng::PopNoControlPackage(const char *package)
{
    int at = Find(package);
    if (at >= 0)
        RemoveAt(at);
}

void cFEng::QueuePackagePop(int count)
{
    int popped = 0;
    for (int i = mNumPackages - 1; i >= 0 && (count == 0 || popped < count); --i)
        if (mPackagePriorities[i] < kPersistentPriority)
        {
            RemoveAt(i);
            ++popped;
        }
}

void cFEng::QueuePackagePush(const char *package, intptr_t arg, unsigned long mask, bool, int priority)
{
    if (mNumPackages == kMaxPackages)
        return;
    mPackages[mNumPackages] = package;
    mPackageArgs[mNumPackages] = arg;
    mPackageMasks[mNumPackages] = mask;
    mPackagePriorities[mNumPackages] = priority;
    ++mNumPackages;
}

void cFEng::Push(const char *package)
{
    QueuePackagePush(package, 0, 0, false);
}

void cFEng::SetObjectScript(const char *package, unsigned objectHash, unsigned scriptHash)
{
    const unsigned packageHash = bStringHash(package);
    int i = 0;
    while (i < mNumScripts && !(mScripts[i].packageHash == packageHash && mScripts[i].objectHash == objectHash))
        ++i;
    if (i == kMaxObjectScripts)
        return;
    if (i == mNumScripts)
        ++mNumScripts;
    mScripts[i] = ObjectScript{packageHash, objectHash, scriptHash};
    ++mNumScriptsStarted;
}

bool cFEng::IsObjectScriptSet(const char *package, unsigned objectHash, unsigned scriptHash) const
{
    const unsigned packageHash = bStringHash(package);
    for (int i = 0; i < mNumScripts; ++i)
        if (mScripts[i].packageHash == packageHash && mScripts[i].objectHash == objectHash)
            return mScripts[i].scriptHash == scriptHash;
    return false;
}

void FEngSetScript(const char *package, unsigned objectHash, unsigned scriptHash, bool)
{
    if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(package))
        cFEng::mInstance->SetObjectScript(package, objectHash, scriptHash);
}

bool FEngIsScriptSet(const char *package, unsigned objectHash, unsigned scriptHash)
{
    return cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(package) &&
           cFEng::mInstance->IsObjectScriptSet(package, objectHash, scriptHash);
}



void cFEng::PushErrorPackage(const char *package, int, unsigned long)
{
    if (mNumErrorPackages < kMaxErrorPackages)
        mErrorPackages[mNumErrorPackages++] = package;
}

void cFEng::PopErrorPackage()
{
    if (mNumErrorPackages > 0)
        --mNumErrorPackages;
}

void cFEng::QueueGameMessage(unsigned message, const char *package, unsigned mask)
{
    if (mNumQueuedMessages < kMaxQueuedMessages)
        mQueuedMessages[mNumQueuedMessages++] = QueuedMessage{message, package, mask, nullptr, true};
}

void cFEng::QueuePackageMessage(unsigned message, const char *package, FEObject *object)
{
    if (mNumQueuedMessages < kMaxQueuedMessages)
        mQueuedMessages[mNumQueuedMessages++] = QueuedMessage{message, package, 0, object, false};
}

const char *cFEng::GetObjectText(const char *package, unsigned objectHash) const
{
    unsigned packageHash = bStringHash(package);
    for (int i = 0; i < mNumTexts; ++i)
        if (mTexts[i].packageHash == packageHash && mTexts[i].objectHash == objectHash)
            return mTexts[i].text;
    return nullptr;
}

void cFEng::SetObjectText(const char *package, unsigned objectHash, const char *text)
{
    unsigned packageHash = bStringHash(package);
    int i = 0;
    while (i < mNumTexts && !(mTexts[i].packageHash == packageHash && mTexts[i].objectHash == objectHash))
        ++i;
    if (i == kMaxPrintedTexts)
        return;
    if (i == mNumTexts)
        ++mNumTexts;
    mTexts[i].packageHash = packageHash;
    mTexts[i].objectHash = objectHash;
    bSafeStrCpy(mTexts[i].text, text, kMaxTextLength);
}

long cFEng::GetLastTick(const char *package) const
{
    return bStringHash(package) == mTickedPackageHash ? mLastTick : -1;
}

void cFEng::SetLastTick(const char *package, unsigned pass)
{
    mTickedPackageHash = bStringHash(package);
    mLastTick = static_cast<long>(pass);
}

namespace
{
char gLoadingScreenPackage[64] = {};
} // namespace

void SetLoadingScreenPackageName(const char *package)
{
    bSafeStrCpy(gLoadingScreenPackage, package ? package : "", sizeof(gLoadingScreenPackage));
}

const char *GetLoadingScreenPackageName()
{
    return gLoadingScreenPackage;
}

void FEPrintf(const char *package, int objectHash, const char *format, ...)
{
    if (!cFEng::mInstance)
        return;
    char text[cFEng::kMaxTextLength];
    va_list args;
    va_start(args, format);
    bVSNPrintf(text, sizeof(text), format, args);
    va_end(args);
    cFEng::mInstance->SetObjectText(package, static_cast<unsigned>(objectHash), text);
}

void FEngTickSinglePackage(const char *package, unsigned pass)
{
    if (cFEng::mInstance)
        cFEng::mInstance->SetLastTick(package, pass);
}
