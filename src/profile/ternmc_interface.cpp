/*
 * Expands packed option codes into message options, totals the card blocks of a set of files, and
 * manages the lifetime of the interface's shared base. The base takes its references in the
 * constructor and gives them back in the destructor, which the last Release reaches through
 * delete. The remaining code reads version numbers out of the game's texts.
 */
#include "profile/ternmc_interface.h"

#include "base/memory_pool.h"
#include "profile/ternmc_locale.h"

namespace Ternmc
{
Interface *gInterface = nullptr;

namespace
{
constexpr int kCompatibilityTextFirst = 1;
constexpr int kCompatibilityTextLast = 2;
constexpr int kVersionParts = 3;
} // namespace

void GCMessage::_SetMsgOptions(uint32_t packed)
{
    // 0x0201 gives two options, id 1 and then id 2. The loop ends when the remaining bits are
    // zero, so 0x0200 also gives two: id 0 and then id 2.
    info.trc.mNumOptions = 0;
    while (packed != 0 && info.trc.mNumOptions < kMaxMessageOptions)
    {
        DetailInfo::TrcOption &option = info.trc.mOptions[info.trc.mNumOptions];
        option.mMsgId = packed & 0xFF;
        // Each text sits in one of Locale's five rotating buffers, so a full set of four options
        // leaves room for one earlier text.
        option.mMsg = Locale::GetString(int(option.mMsgId), nullptr);
        ++info.trc.mNumOptions;
        packed >>= 8;
    }
}

const char16_t *GCMessage::_LcGetSlotString(int slot)
{
    return slot == 1 ? u"B" : u"A";
}

void BlockCalculatorImp::Init(GCDriver *driver, uint32_t blockSize)
{
    Clear();
    mBlockSize = blockSize;
    mDriver = driver;
}

void BlockCalculatorImp::Clear()
{
    mBlockCount = 0;
    mFileCount = 0;
    mFileInfoSet = false;
}

void BlockCalculatorImp::SetFileInfo(CardID card, const FileInfo &fileInfo)
{
    if (mDriver != nullptr)
        mBlockCount += uint32_t(mDriver->GetFileBlocks(card, fileInfo));
    ++mFileCount;
    mFileInfoSet = true;
}

InterfaceImp::InterfaceImp(const SystemInterface &system) : mSystem(system)
{
    // The structure was copied member by member, which takes no references by itself.
    if (mSystem.mAllocator != nullptr)
        mSystem.mAllocator->AddRef();
    if (mSystem.mMutex != nullptr)
        mSystem.mMutex->AddRef();
    if (mSystem.mThread != nullptr)
        mSystem.mThread->AddRef();
    Locale::SetLocaleGetStrCallback(mSystem.mGetStrCallback);
    if (mSystem.mMutex != nullptr)
        mMutex = mSystem.mMutex->CreateInstance();
}

InterfaceImp::~InterfaceImp()
{
    if (mMutex != nullptr)
        mMutex->Release();
    if (mSystem.mThread != nullptr)
        mSystem.mThread->Release();
    if (mSystem.mMutex != nullptr)
        mSystem.mMutex->Release();
    if (mSystem.mAllocator != nullptr)
        mSystem.mAllocator->Release();
}

void InterfaceImp::operator delete(void *pointer, std::size_t size)
{
    // The destructor is virtual, so size is that of the most derived object.
    FreeMemSize(pointer, static_cast<unsigned int>(size));
}

int InterfaceImp::AddRef()
{
    return ++mRefcount;
}

int InterfaceImp::Release()
{
    // Runs on each release, not just the last. It can't move to the destructor, where the virtual
    // call would no longer reach the derived class.
    ClearTask();
    // Kept in a local because mRefcount is gone after the delete.
    int count = --mRefcount;
    if (count == 0)
    {
        if (gInterface == this)
            gInterface = nullptr;
        delete this;
    }
    return count;
}

void InterfaceImp::CheckMessageCompatibility()
{
    if (mSystem.mGetStrCallback == nullptr)
        return;
    for (int id = kCompatibilityTextFirst; id <= kCompatibilityTextLast; ++id)
    {
        const char16_t *cursor = mSystem.mGetStrCallback(id);
        if (cursor == nullptr)
            continue;
        // Read and not compared, as the library always did: nothing depends on the versions.
        for (int part = 0; part < kVersionParts; ++part)
            (void)GetVersionNumber(cursor);
    }
}

// Successive calls walk one text: "2.10" gives 2, then 10, then 0 at the terminator, where the
// cursor stays.
int GetVersionNumber(const char16_t *&cursor)
{
    while (*cursor == u' ' || *cursor == u'.')
        ++cursor;
    int number = 0;
    while (*cursor >= u'0' && *cursor <= u'9')
    {
        number = number * 10 + (*cursor - u'0');
        ++cursor;
    }
    return number;
}
} // namespace Ternmc
