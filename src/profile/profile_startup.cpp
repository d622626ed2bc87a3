#include "profile/profile_startup.h"

#include "core/memory_card_imp.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "profile/memory_card_helper.h"

namespace
{
constexpr const char *kStartContentName = "RORORURSD";
} // namespace

void InitMemoryCard()
{
    // Once per run: the service, its system interface and its library live for the whole program.
    if (MemoryCard::s_pThis != nullptr)
        return;
    static Ternmc::SystemInterface sMemcardSystem = MakeMemcardSystemInterface(&MemoryCard::GetLocaleString);
    for (char16_t *typeName : {gSaveType0, gSaveType1, gSaveType2})
        typeName[0] = 0;
    MemoryCard::SetContentName(kStartContentName);
    MemoryCard::s_pThis = new MemoryCard;
    MemoryCard::s_pThis->Init(sMemcardSystem);
    // The language is chosen before the card starts; later changes load their own table.
    MemoryCard::LoadLocale(GetCurrentLanguage() != eLANGUAGE_NONE ? GetCurrentLanguage() : eLANGUAGE_ENGLISH);
}

void InitFrontendDatabase()
{
    // Once per run: the database lives for the whole program (ordinary game memory here).
    if (FEDatabase != nullptr)
        return;
    FEDatabase = new cFrontendDatabase();
    FEDatabase->Default();
}
