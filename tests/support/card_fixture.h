#pragma once
// The memory card for tests: a card folder of its own, and library-format saves built as the game
// builds them (two comments, a banner, icon frames and user data that opens with the "MC02"
// record), written and read back through the card driver.
#include "host/host_options.h"
#include "profile/ternmc_gc_driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
// A fresh temporary folder set as the options' card folder (slot A made with the given blocks)
// and the host card reopened on it. On destruction the options come back, the card is reopened
// on them and the folder goes.
class CardFolder
{
  public:
    explicit CardFolder(int blocks = 32, bool openNow = true);
    ~CardFolder();
    CardFolder(const CardFolder &) = delete;
    CardFolder &operator=(const CardFolder &) = delete;

    const std::string &Path() const { return mPath; }
    std::string ImagePath(int slot) const;
    std::vector<uint8_t> ReadImage(int slot) const;
    void WriteImage(int slot, const std::vector<uint8_t> &bytes) const;

  private:
    std::string mPath;
    HostOptions mSaved;
};

// The system services a test driver needs: the game's allocator, no thread object (the driver
// then sleeps the calling thread).
Ternmc::SystemInterface CardTestSystem();

// A save's pieces, owned here; Info() points into them.
struct CardSave
{
    std::string comment1;
    std::string comment2;
    Ternmc::GCBannerDataInfo banner{};
    Ternmc::GCIconDataInfo icon{};
    bool hasBanner = true;
    bool hasIcon = true;
    std::vector<char> bannerBytes;
    std::vector<char> iconBytes;
    std::vector<uint8_t> userData; // the record, the save header and the body

    Ternmc::FileInfo Info(const char *name) const;
};

// A profile save as the game makes one: comments "KRZ Kestrune" and the profile name, an RGB5A3
// banner and one RGB5A3 icon frame, the record, an 8-byte header and a body of bodySize bytes
// whose pattern follows fill.
CardSave MakeProfileSave(uint8_t fill, int bodySize = 62653);
// The record and parts for a body, sized for the allocated length the driver will give the file.
void FrameUserData(CardSave *save, const std::vector<uint8_t> &header, const std::vector<uint8_t> &body);
// The record again, after the comments, banner or icons changed the file's allocated length.
void Reframe(CardSave *save, size_t headerSize = 8);

// Creates name through the driver and writes the user data in writes of chunk bytes.
Ternmc::ICardResult WriteCardSave(Ternmc::GCDriver &driver, Ternmc::CardID card, const CardSave &save, const char *name,
                                  int chunk = 4096);
// Opens name, reads its record and parts and checks them; the body's first byte goes to *fill.
// CR_CORRUPT when the record or a part does not verify.
Ternmc::ICardResult ReadCardSave(Ternmc::GCDriver &driver, Ternmc::CardID card, const char *name,
                                 std::vector<uint8_t> *body = nullptr);
} // namespace testsupport
