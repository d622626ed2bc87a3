/*
 * Points the host options at a temporary card folder and builds saves that travel through the
 * driver to that card and back. MakeProfileSave fills a CardSave, and FrameUserData puts a record
 * in front of its header and body. WriteCardSave stores the result, and ReadCardSave checks the
 * record against the file's length on the card. That length enters the record, so a changed banner
 * or icon calls for Reframe before writing.
 */
#include "support/card_fixture.h"

#include "base/memory_pool.h"
#include "host/card.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace testsupport
{
// mSaved is taken before any option changes, so the destructor can put the same values back. With
// openNow false, CARDInit is left to the caller, who can place an image in the folder first.
CardFolder::CardFolder(int blocks, bool openNow) : mSaved(HostGetOptions())
{
    char pattern[] = "/tmp/citydrive-card-XXXXXX";
    const char *made = mkdtemp(pattern);
    mPath = made ? made : "";
    HostOptions options = mSaved;
    options.cardDir = mPath;
    options.cardBlocks = blocks;
    HostSetOptions(options);
    if (openNow)
        CARDInit();
}

CardFolder::~CardFolder()
{
    // The card is reopened on the old options before the images are unlinked, and rmdir comes last
    // because it removes only an empty folder.
    HostSetOptions(mSaved);
    CARDInit();
    for (const char *name : kCardImageName)
        unlink((mPath + "/" + name).c_str());
    rmdir(mPath.c_str());
}

std::string CardFolder::ImagePath(int slot) const
{
    return mPath + "/" + kCardImageName[slot];
}

std::vector<uint8_t> CardFolder::ReadImage(int slot) const
{
    // Opening at the end makes tellg return the file size; a missing image gives an empty vector.
    std::ifstream in(ImagePath(slot), std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

void CardFolder::WriteImage(int slot, const std::vector<uint8_t> &bytes) const
{
    std::ofstream out(ImagePath(slot), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Ternmc::SystemInterface CardTestSystem()
{
    Ternmc::SystemInterface system;
    system.Clear();
    system.mAllocator = gMemoryAllocator;
    return system;
}

// The result holds bare pointers to this save and to name, so both must outlive it.
Ternmc::FileInfo CardSave::Info(const char *name) const
{
    Ternmc::FileInfo info{};
    info.fileName = name;
    info.fileByteSize = int(userData.size());
    info.comment1 = comment1.c_str();
    info.sizeofcomment1 = int(comment1.size());
    info.comment2 = comment2.c_str();
    info.sizeofcomment2 = int(comment2.size());
    info.gcIconDataInfo = hasIcon ? &icon : nullptr;
    info.gcBannerDataInfo = hasBanner ? &banner : nullptr;
    return info;
}

void FrameUserData(CardSave *save, const std::vector<uint8_t> &header, const std::vector<uint8_t> &body)
{
    // Space for the record is set aside first, so fileByteSize already counts it when the length
    // is worked out below. header and body must not refer to save->userData, which is overwritten
    // here.
    save->userData.assign(size_t(Ternmc::kFileHeaderRecordSize), 0);
    save->userData.insert(save->userData.end(), header.begin(), header.end());
    save->userData.insert(save->userData.end(), body.begin(), body.end());
    Ternmc::FileInfo info = save->Info("x");
    int ipl =
        Ternmc::kGcFileHeaderSize + 64 + Ternmc::GCDriver::GetBannerSize(info) + Ternmc::GCDriver::GetIconSize(info);
    // Rounds up to whole sectors: a total one byte over two sectors takes three.
    uint32_t blocks =
        uint32_t((ipl + info.fileByteSize + Ternmc::MEMCARD_SECTOR_SIZE - 1) / Ternmc::MEMCARD_SECTOR_SIZE);
    Ternmc::WriteSaveRecord(save->userData.data(), blocks * Ternmc::MEMCARD_SECTOR_SIZE, header.data(),
                            int(header.size()), body.data(), int(body.size()));
}

// Copies both parts out before FrameUserData overwrites userData, which must hold at least the
// record and headerSize bytes.
void Reframe(CardSave *save, size_t headerSize)
{
    auto at = save->userData.begin() + Ternmc::kFileHeaderRecordSize;
    std::vector<uint8_t> header(at, at + std::ptrdiff_t(headerSize));
    std::vector<uint8_t> body(at + std::ptrdiff_t(headerSize), save->userData.end());
    FrameUserData(save, header, body);
}

CardSave MakeProfileSave(uint8_t fill, int bodySize)
{
    CardSave save;
    save.comment1 = "KRZ Kestrune";
    save.comment2 = "PLAYER ONE";
    save.banner.imageFormat = Ternmc::GCIF_RGB5A3;
    save.bannerBytes.resize(Ternmc::kBannerSizeRGB5A3);
    for (size_t i = 0; i < save.bannerBytes.size(); ++i)
        save.bannerBytes[i] = char(i * 7 + 3);
    // Points into the save's own vector. Moving the save keeps this valid, but a copy would still
    // point at the original's bytes.
    save.banner.imageData = save.bannerBytes.data();
    save.icon.numIconFrames = 1;
    save.icon.imageFormat = Ternmc::GCIF_RGB5A3;
    save.icon.animationLoop = Ternmc::GCIL_NONE;
    save.icon.animationPause[0] = Ternmc::GCIS_8FRAMES;
    save.iconBytes.resize(Ternmc::kIconFrameSizeRGB5A3);
    for (size_t i = 0; i < save.iconBytes.size(); ++i)
        save.iconBytes[i] = char(i * 13 + 1);
    save.icon.imageData = save.iconBytes.data();
    std::vector<uint8_t> header = {0, 0, 0, 1, 0, 0, 0, fill};
    std::vector<uint8_t> body(static_cast<size_t>(bodySize));
    // Steps by 31 and wraps at 256: fill 5 gives 5, 36, 67, and 28 at index 9.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = uint8_t(fill + i * 31);
    FrameUserData(&save, header, body);
    return save;
}

Ternmc::ICardResult WriteCardSave(Ternmc::GCDriver &driver, Ternmc::CardID card, const CardSave &save, const char *name,
                                  int chunk)
{
    Ternmc::FileInfo info = save.Info(name);
    Ternmc::OpenFileDescriptor *handle = nullptr;
    Ternmc::ICardResult r =
        driver.OpenFile(card, info, Ternmc::FileOpenMode(Ternmc::FOM_CREATE | Ternmc::FOM_WRITE), &handle);
    if (r != Ternmc::CR_SUCCESS)
        return r;
    // chunk must be positive. 10000 bytes in chunks of 4096 go out as 4096, 4096 and 1808, and a
    // failed write ends the loop.
    for (size_t at = 0; at < save.userData.size() && r == Ternmc::CR_SUCCESS; at += size_t(chunk))
    {
        int n = int(std::min(save.userData.size() - at, size_t(chunk)));
        r = driver.WriteFile(handle, save.userData.data() + at, n);
    }
    // The file is closed after a failed write too, and the write's error is returned ahead of the
    // close result.
    Ternmc::ICardResult closed = driver.CloseFile(handle);
    return r != Ternmc::CR_SUCCESS ? r : closed;
}

Ternmc::ICardResult ReadCardSave(Ternmc::GCDriver &driver, Ternmc::CardID card, const char *name,
                                 std::vector<uint8_t> *body)
{
    Ternmc::FileInfo info{};
    info.fileName = name;
    Ternmc::OpenFileDescriptor *handle = nullptr;
    Ternmc::ICardResult r = driver.OpenFile(card, info, Ternmc::FOM_READ, &handle);
    if (r != Ternmc::CR_SUCCESS)
        return r;
    Ternmc::GcFileDescriptor *d = driver.ConvertFileHandleToDescriptor(handle);
    std::vector<uint8_t> data(d->mFileHeader.mUserDataSize);
    int read = 0;
    r = driver.ReadFile(handle, data.data(), int(data.size()), &read);
    Ternmc::ICardResult closed = driver.CloseFile(handle);
    if (r != Ternmc::CR_SUCCESS)
        return r;
    if (closed != Ternmc::CR_SUCCESS)
        return closed;
    const unsigned char *part = nullptr;
    const unsigned char *bodyAt = nullptr;
    Ternmc::SaveRecordHeader record;
    if (!Ternmc::CheckSaveRecord(data.data(), int(data.size()), uint32_t(d->mGcFileInfo.length), &record, &part,
                                 &bodyAt))
        return Ternmc::CR_CORRUPT;
    // Reached only when the read, the close and the record check have all succeeded, so a failure
    // leaves *body as it was.
    if (body)
        body->assign(bodyAt, bodyAt + record.mUserBodySize);
    return Ternmc::CR_SUCCESS;
}
} // namespace testsupport
