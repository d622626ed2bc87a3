// A card file as the card driver opens it: the input is the file's bytes on the card (its
// allocated length, up to 16 blocks). The driver reads the 16-byte header, checks the comments,
// banner and icons against the header's signed sum, then the user data is read whole and its
// "MC02" record and both parts checked, the file is sought through and listed. Whatever opens
// must keep its header within the file; a record that checks must keep its parts in the data.
#include "card_folder.h"
#include "fuzz_check.h"
#include "host/card.h"
#include "host/host_options.h"
#include "profile/ternmc_gc_driver.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kMaxBlocks = 16;
constexpr const char *kName = "RORORUR Fuzz";
const Ternmc::CardID kCard{0, Ternmc::NGCSD_LIBRARY};
Ternmc::GCDriver *sDriver = nullptr;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "card_file", what);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartOnTemporaryCardFolder(kMaxBlocks + 2);
    Ternmc::SystemInterface system;
    system.Clear();
    system.mAllocator = gMemoryAllocator;
    sDriver = new Ternmc::GCDriver(system);
    if (sDriver->Mount(kCard) != Ternmc::CR_SUCCESS)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > size_t(kMaxBlocks) * CARD_SECTOR_SIZE)
        return 0;
    const u32 blocks = u32((size + CARD_SECTOR_SIZE - 1) / CARD_SECTOR_SIZE);
    std::vector<uint8_t> padded(blocks * CARD_SECTOR_SIZE, 0);
    memcpy(padded.data(), data, size);
    CARDFileInfo raw;
    Check(CARDCreate(CARD_SLOT_A, kName, blocks * CARD_SECTOR_SIZE, &raw) == CARD_RESULT_READY, "no room for the file");
    Check(CARDWrite(&raw, padded.data(), s32(padded.size()), 0) == CARD_RESULT_READY, "the file did not write");
    CARDClose(&raw);

    Ternmc::FileInfo info{};
    info.fileName = kName;
    Ternmc::OpenFileDescriptor *handle = nullptr;
    if (sDriver->OpenFile(kCard, info, Ternmc::FOM_READ, &handle) == Ternmc::CR_SUCCESS)
    {
        Ternmc::GcFileDescriptor *d = sDriver->ConvertFileHandleToDescriptor(handle);
        const Ternmc::GcFileHeader header = d->mFileHeader;
        Check(uint64_t(header.mFileSize) <= padded.size(), "an open file's header runs past the file");
        std::vector<uint8_t> user(header.mUserDataSize);
        int read = -1;
        Ternmc::ICardResult r = sDriver->ReadFile(handle, user.data(), int(user.size()), &read);
        Check(r == Ternmc::CR_SUCCESS && read == int(user.size()), "the user data of an open file did not read");
        Ternmc::SaveRecordHeader record;
        const unsigned char *part = nullptr;
        const unsigned char *body = nullptr;
        if (Ternmc::CheckSaveRecord(user.data(), int(user.size()), u32(d->mGcFileInfo.length), &record, &part, &body))
            Check(body + record.mUserBodySize <= user.data() + user.size() && part >= user.data(),
                  "a record's parts lie outside the data");
        Check(sDriver->Seek(handle, long(padded.size()), Ternmc::SF_SET) == Ternmc::CR_RANGE_ERROR,
              "a seek past the file was taken");
        if (sDriver->Seek(handle, 0, Ternmc::SF_END) == Ternmc::CR_SUCCESS)
            sDriver->ReadFile(handle, nullptr, 1, &read);
        Check(sDriver->CloseFile(handle) == Ternmc::CR_SUCCESS, "a read file did not close");
    }
    Check(handle == nullptr || sDriver->FindFreeFileDescriptor() != nullptr, "a descriptor stayed taken");
    Ternmc::FindInfoStruct find;
    int listed = 0;
    for (Ternmc::ICardResult r = sDriver->FindFirst(kCard, &find); r == Ternmc::CR_SUCCESS; r = sDriver->FindNext())
        listed += strcmp(find.fileName, kName) == 0 && sDriver->IsOurFile(find.gameName, find.company);
    Check(listed == 1, "the file was not listed as ours");
    Check(CARDDelete(CARD_SLOT_A, kName) == CARD_RESULT_READY, "the file did not delete");
    return 0;
}
