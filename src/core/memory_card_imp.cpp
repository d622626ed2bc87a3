#include "core/memory_card_imp.h"

#include "base/bstring.h"
#include "ui/feng.h"

const char gComment1[] = "Ortavel\x99 Kestrune";
const char gContentName[] = "Ortavel Kestrune";
const unsigned gEntryType[3] = {MemoryCard::ST_PROFILE, MemoryCard::ST_THUMBNAIL, MemoryCard::ST_IMAGE};
char gDisplayName[kSaveDisplayNameSize] = {};

namespace
{
constexpr int kSaveHeaderSize = 8;
} // namespace

const char *MemoryCardImp::GetPrefix()
{
    return "RORORUR";
}

void MemoryCardImp::ConstructSaveInfo(MemoryCard::SaveType type, const char *name, int size)
{
    DestructSaveInfo();
    auto *info = new TernmcIface::SaveInfo;
    TernmcIface::GcSaveInfo &gc = info->mGcSaveInfo;
    gc.mComment1 = gComment1;
    gc.mComment1Size = bStrLen(gComment1);
    // A profile name longer than the buffer is cut, never written past it.
    if (type == MemoryCard::ST_PROFILE)
        bSafeStrCpy(gDisplayName, name, kSaveDisplayNameSize);
    gc.mComment2 = gDisplayName;
    gc.mComment2Size = bStrLen(gDisplayName);
    if (MemoryCard *card = GetMemcard())
    {
        gc.mIconDataInfo = card->m_pRMIcon;
        gc.mBannerDataInfo = card->m_pRMBanner;
    }
    info->mHeaderSize = kSaveHeaderSize;
    info->mBodySize = size;
    info->mTypeName = type >= MemoryCard::ST_PROFILE && type <= MemoryCard::ST_IMAGE ? gEntryType[type] : 0;
    info->mContentName = gContentName;
    m_SaveReq.mSaveInfo = info;
}

void MemoryCardImp::DestructSaveInfo()
{
    delete m_SaveReq.mSaveInfo;
    m_SaveReq.mSaveInfo = nullptr;
}

void MemoryCardImp::BootupCheckDone(TernmcIface::CardStatus status, TernmcIface::BootupCheckResults *)
{
    MemoryCard *card = GetMemcard();
    if (!card || !card->m_bRetryBootCheck || !cFEng::mInstance)
        return;
    int value = status;
    unsigned message = value == 1 || (value >= 4 && value <= 6) ? kBootCheckCardProblemMessage : kBootCheckOtherMessage;
    const char *package = card->m_pFEScreen ? card->m_pFEScreen->GetPackageName() : nullptr;
    cFEng::mInstance->QueuePackageMessage(message, package, nullptr);
}

MemoryCard *MemoryCardImp::GetMemcard()
{
    return MemoryCard::s_pThis;
}
