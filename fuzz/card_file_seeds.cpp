// Seeds: card files the card driver writes, each its whole allocated length as it lies on the
// card: a profile save, a small save without a banner and with eight CI8 icon frames, and a save
// whose banner's bytes are all 0xFF (a negative sum).
#include "seeds.h"

#include "base/memory_pool.h"
#include "host/card.h"
#include "profile/ternmc_gc_driver.h"
#include "support/card_fixture.h"

namespace card_file_seeds
{
std::vector<uint8_t> FileBytes(const char *name)
{
    CARDFileInfo file;
    if (CARDOpen(CARD_SLOT_A, name, &file) != CARD_RESULT_READY)
        return {};
    std::vector<uint8_t> bytes(size_t(file.length));
    CARDRead(&file, bytes.data(), file.length, 0);
    CARDClose(&file);
    return bytes;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    bMemoryInit();
    testsupport::CardFolder folder(40);
    Ternmc::GCDriver driver(testsupport::CardTestSystem());
    const Ternmc::CardID card{0, Ternmc::NGCSD_LIBRARY};
    driver.Mount(card);

    testsupport::CardSave profile = testsupport::MakeProfileSave(1);
    testsupport::WriteCardSave(driver, card, profile, "RORORUR Profile");
    seeds.push_back(FileBytes("RORORUR Profile"));

    testsupport::CardSave small = testsupport::MakeProfileSave(2, 300);
    small.hasBanner = false;
    small.icon.numIconFrames = 8;
    small.icon.imageFormat = Ternmc::GCIF_CI8;
    small.icon.animationLoop = Ternmc::GCIL_BACK_AND_FORTH;
    small.iconBytes.assign(8 * Ternmc::kIconFrameSizeCI8, 0x11);
    small.icon.imageData = small.iconBytes.data();
    testsupport::Reframe(&small);
    testsupport::WriteCardSave(driver, card, small, "RORORUR Small");
    seeds.push_back(FileBytes("RORORUR Small"));

    testsupport::CardSave dark = testsupport::MakeProfileSave(3, 1000);
    dark.bannerBytes.assign(Ternmc::kBannerSizeRGB5A3, char(0xFF));
    dark.banner.imageData = dark.bannerBytes.data();
    testsupport::WriteCardSave(driver, card, dark, "RORORUR Dark");
    seeds.push_back(FileBytes("RORORUR Dark"));
    driver.Unmount(card);
}

fuzz::SeedRegistration reg("card_file", &WriteSeeds);
} // namespace card_file_seeds
