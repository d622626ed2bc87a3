// A memory-card image as the host card finds it in the --card folder: the header, both directory
// copies and the block table are read at start-up, then the card is mounted, every directory
// entry is asked for and each of this game's files read whole, and a file is made, written and
// deleted where the card takes one. A refused image must answer broken to every file call and
// stay byte for byte as it was; a read one must keep its counts within the card.
#include "card_folder.h"
#include "fuzz_check.h"
#include "host/card.h"
#include "host/host_options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr size_t kMaxImageBytes = (5 + 64) * CARD_SECTOR_SIZE;
alignas(32) unsigned char sWorkArea[CARD_WORKAREA_SIZE];
std::string sImage;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "card_image", what);
}

std::vector<uint8_t> ReadBack()
{
    std::vector<uint8_t> bytes(kMaxImageBytes + 1);
    FILE *in = fopen(sImage.c_str(), "rb");
    size_t n = in ? fread(bytes.data(), 1, bytes.size(), in) : 0;
    if (in)
        fclose(in);
    bytes.resize(n);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartOnTemporaryCardFolder(4);
    sImage = HostCardImagePath(CARD_SLOT_A);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxImageBytes)
        return 0;
    FILE *out = fopen(sImage.c_str(), "wb");
    if (out == nullptr)
        abort();
    fwrite(data, 1, size, out);
    fclose(out);
    CARDInit();
    s32 mounted = CARDMount(CARD_SLOT_A, sWorkArea, nullptr);
    s32 bytes = -1;
    s32 files = -1;
    s32 free = CARDFreeBlocks(CARD_SLOT_A, &bytes, &files);
    if (mounted != CARD_RESULT_READY)
    {
        Check(mounted == CARD_RESULT_BROKEN, "an image that does not mount is not a broken card");
        Check(free == CARD_RESULT_BROKEN, "a broken card answered a file call");
        Check(CARDCreate(CARD_SLOT_A, "new", CARD_SECTOR_SIZE, nullptr) == CARD_RESULT_BROKEN,
              "a broken card took a file");
        CARDUnmount(CARD_SLOT_A);
        std::vector<uint8_t> after = ReadBack();
        Check(after.size() == size && std::equal(after.begin(), after.end(), data), "a broken image was written");
        return 0;
    }
    Check(free == CARD_RESULT_READY && bytes >= 0 && files >= 0 && files <= CARD_MAX_FILE, "free space out of range");
    Check(size_t(bytes) + 5 * CARD_SECTOR_SIZE <= size, "more free bytes than the image holds");
    std::vector<uint8_t> file;
    for (s32 i = 0; i < CARD_MAX_FILE; ++i)
    {
        CARDStat stat;
        s32 r = CARDGetStatus(CARD_SLOT_A, i, &stat);
        if (r != CARD_RESULT_READY)
        {
            Check(r == CARD_RESULT_NOFILE, "an entry neither used nor free");
            continue;
        }
        Check(stat.length > 0 && stat.length <= size, "a file longer than the image");
        CARDFileInfo info;
        if (CARDFastOpen(CARD_SLOT_A, i, &info) != CARD_RESULT_READY)
            continue;
        file.resize(size_t(info.length));
        Check(CARDRead(&info, file.data(), info.length, 0) == CARD_RESULT_READY, "a file of the card did not read");
        CARDClose(&info);
    }
    CARDFileInfo made;
    if (CARDCreate(CARD_SLOT_A, "citydrive fuzz", CARD_SECTOR_SIZE, &made) == CARD_RESULT_READY)
    {
        std::vector<uint8_t> sector(CARD_SECTOR_SIZE, 0xA5);
        Check(CARDWrite(&made, sector.data(), s32(sector.size()), 0) == CARD_RESULT_READY, "a new file did not write");
        CARDClose(&made);
        Check(CARDDelete(CARD_SLOT_A, "citydrive fuzz") == CARD_RESULT_READY, "a new file did not delete");
        s32 bytesAfter = -1;
        CARDFreeBlocks(CARD_SLOT_A, &bytesAfter, nullptr);
        Check(bytesAfter == bytes, "a file made and deleted changed the free space");
    }
    CARDUnmount(CARD_SLOT_A);
    return 0;
}
