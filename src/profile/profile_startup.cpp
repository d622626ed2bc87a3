#include "profile/profile_startup.h"

#include "profile/fe_database_entry.h"
#include "profile/memory_card_helper.h"
#include "profile/ternmc_gc_driver.h"

namespace
{
Ternmc::SystemInterface sMemcardSystem{};
Ternmc::GCDriver *sCardDriver = nullptr;
} // namespace

void InitMemoryCard()
{
    // Once per run: the services and the driver live for the whole program.
    if (sCardDriver != nullptr)
        return;
    // TODO: the memory-card service's GetLocaleString becomes the text callback once its message
    // table loads.
    sMemcardSystem = MakeMemcardSystemInterface(nullptr);
    // TODO: the card library's worker thread object creates the driver over these services; until
    // it exists start-up makes it, so that the card folder is read (slot A's image made) at start.
    sCardDriver = new Ternmc::GCDriver(sMemcardSystem);
}

void InitFrontendDatabase()
{
    // Once per run: the database lives for the whole program (ordinary game memory here).
    if (FEDatabase != nullptr)
        return;
    FEDatabase = new cFrontendDatabase();
    FEDatabase->Default();
}
