// Seeds: card images the host card writes: a freshly formatted one of two blocks, and one of
// twelve blocks holding a profile save made by the card driver, another game's file and a
// deleted file's leftovers.
#include "seeds.h"

#include "base/memory_pool.h"
#include "host/card.h"
#include "profile/ternmc_gc_driver.h"
#include "support/card_fixture.h"

namespace card_image_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    bMemoryInit();
    {
        testsupport::CardFolder folder(2);
        seeds.push_back(folder.ReadImage(CARD_SLOT_A));
    }
    testsupport::CardFolder folder(12);
    {
        Ternmc::GCDriver driver(testsupport::CardTestSystem());
        const Ternmc::CardID card{0, Ternmc::NGCSD_LIBRARY};
        driver.Mount(card);
        testsupport::WriteCardSave(driver, card, testsupport::MakeProfileSave(1, 20000), "RORORUR Gone");
        testsupport::WriteCardSave(driver, card, testsupport::MakeProfileSave(2, 30000), "RORORUR Profile");
        HostCardAddForeignFile(CARD_SLOT_A, "RORORUR Other", "GOTH", "77", 1);
        CARDDelete(CARD_SLOT_A, "RORORUR Gone");
        driver.Unmount(card);
    }
    seeds.push_back(folder.ReadImage(CARD_SLOT_A));
}

fuzz::SeedRegistration reg("card_image", &WriteSeeds);
} // namespace card_image_seeds
