/*
 * Builds and frees the description attached to a save request, and tells the card screen how the
 * boot check went. ConstructSaveInfo fills the description from the global text buffers here and
 * from the card object, if there is one.
 */
#include "core/memory_card_imp.h"

#include "base/bstring.h"
#include "ui/feng.h"
#include "ui/menu_screen.h"

const char gComment1[] = "Ortavel\x99 Kestrune";
char16_t gContentName[kSaveContentNameUnits] = u"RORORURSD";
char16_t gSaveType0[kSaveTypeNameUnits[0]] = {};
char16_t gSaveType1[kSaveTypeNameUnits[1]] = {};
char16_t gSaveType2[kSaveTypeNameUnits[2]] = {};
// ConstructSaveInfo indexes this with the save type, so the order must follow
// MemoryCard::SaveType.
const char16_t *const gEntryType[3] = {gSaveType0, gSaveType1, gSaveType2};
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
    // Freeing the earlier description first keeps repeated calls from leaking it.
    DestructSaveInfo();
    auto *info = new TernmcIface::SaveInfo;
    TernmcIface::GcSaveInfo &gc = info->mGcSaveInfo;
    gc.mComment1 = gComment1;
    gc.mComment1Size = uint32_t(bStrLen(gComment1));
    // A profile name longer than the buffer is cut, never written past it.
    if (type == MemoryCard::ST_PROFILE)
        bSafeStrCpy(gDisplayName, name, kSaveDisplayNameSize);
    gc.mComment2 = gDisplayName;
    gc.mComment2Size = uint32_t(bStrLen(gDisplayName));
    if (MemoryCard *card = GetMemcard())
    {
        gc.mIconDataInfo = card->m_pRMIcon;
        gc.mBannerDataInfo = card->m_pRMBanner;
    }
    info->mHeaderSize = kSaveHeaderSize;
    info->mBodySize = uint32_t(size);
    // The range test keeps the index inside gEntryType; a type outside it gets a null name.
    info->mTypeName = type >= MemoryCard::ST_PROFILE && type <= MemoryCard::ST_IMAGE ? gEntryType[type] : nullptr;
    info->mContentName = gContentName;
    m_SaveReq.mSaveInfo = info;
}

void MemoryCardImp::DestructSaveInfo()
{
    delete m_SaveReq.mSaveInfo;
    // Clearing the pointer makes a second call, or the destructor after an explicit one, delete
    // null, which does nothing.
    m_SaveReq.mSaveInfo = nullptr;
}

void MemoryCardImp::BootupCheckDone(TernmcIface::CardStatus status, TernmcIface::BootupCheckResults *)
{
    MemoryCard *card = GetMemcard();
    // The result is dropped unless a card object exists, has its retry flag set and the front end
    // is running.
    if (!card || !card->m_bRetryBootCheck || !cFEng::mInstance)
        return;
    const bool cardProblem = status == TernmcIface::STATUS_NO_CARD || status == TernmcIface::STATUS_CARD_UNFORMATTED ||
                             status == TernmcIface::STATUS_CARD_DAMAGED || status == TernmcIface::STATUS_WRONG_DEVICE;
    // Every status outside the four above, success included, sends the other message.
    unsigned message = cardProblem ? kBootCheckCardProblemMessage : kBootCheckOtherMessage;
    const char *package = card->m_pFEScreen ? card->m_pFEScreen->GetPackageName() : nullptr;
    cFEng::mInstance->QueuePackageMessage(message, package, nullptr);
}

MemoryCard *MemoryCardImp::GetMemcard()
{
    return MemoryCard::s_pThis;
}
