/*
 * Checks a UI package chunk, plain or compressed, and turns it into a record that serves the
 * package's bytes and holds its screen. ReadChunk comes first and its result feeds the
 * constructor, so later calls rely on sizes checked there. A push runs GetDataChunk, then Activate
 * binds the loaded package and creates the screen that messages are forwarded to. Close or
 * UnActivate reverses this and leaves the record ready for another push. DataChunk points into a
 * plain chunk but to an owned buffer for a compressed one.
 */
#include "ui/fe_package_data.h"

#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/resource_file.h"
#include "ui/fe_hash.h"
#include "ui/fe_package.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_game_interface.h"
#include "ui/feng_object_visitors.h"
#include "ui/feng_render.h"
#include "ui/fengine.h"
#include "ui/menu_screen.h"
#include "ui/screen_factory.h"

#include <cstring>

namespace
{
// The package file's header: "FEn\xE7", then "PkHd" at 8, its version at 16, its name at 40.
constexpr int kPackageTagOffset = 8;
constexpr int kPackageVersionOffset = 16;
constexpr int kPackageNameOffset = 40;
constexpr uint32_t kMinPackageVersion = 0x20000;

uint32_t ReadLE32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// FEHashUpper of the package name in a plain package's header; 0 for data that is no package of
// version 0x20000 or later, or whose name runs past the chunk.
uint32_t PlainPackageNameHash(const unsigned char *data, int size)
{
    static const unsigned char kFileTag[4] = {'F', 'E', 'n', 0xE7};
    // The size test comes first because it covers the fixed offsets read after it. A size of 41 is
    // the least that passes, leaving one byte for the name.
    if (size <= kPackageNameOffset || memcmp(data, kFileTag, 4) != 0 ||
        memcmp(data + kPackageTagOffset, "PkHd", 4) != 0 || ReadLE32(data + kPackageVersionOffset) < kMinPackageVersion)
        return 0;
    const unsigned char *name = data + kPackageNameOffset;
    // The search stops at the chunk's end, so a name is hashed only if its terminator lies inside
    // the data.
    const void *end = memchr(name, 0, static_cast<size_t>(size - kPackageNameOffset));
    return end ? FEHashUpper(reinterpret_cast<const char *>(name)) : 0;
}
} // namespace

bool FEPackageData::ReadChunk(const bChunk *chunk, FEPackageChunkInfo *info, const char **reason)
{
    *info = FEPackageChunkInfo{};
    const int size = chunk->GetSize();
    const auto *data = reinterpret_cast<const unsigned char *>(chunk->GetData());
    if (chunk->GetID() == BCHUNK_FENG_PACKAGE)
    {
        info->NameHash = PlainPackageNameHash(data, size);
        return true;
    }
    if (chunk->GetID() != BCHUNK_FENG_PACKAGE_COMPRESSED)
    {
        *reason = "not a package chunk";
        return false;
    }
    // The hash and the whole container header must be present before either is read; this also
    // keeps the subtraction below from going negative.
    if (size < kCompressedHeaderOffset + LZ_HEADER_SIZE)
    {
        *reason = "too short for the name hash and the container header";
        return false;
    }
    info->NameHash = ReadLE32(data);
    const unsigned containerSize = static_cast<unsigned>(size - kCompressedHeaderOffset);
    LZReadHeader(data + kCompressedHeaderOffset, containerSize, &info->Header);
    const LZHeader &h = info->Header;
    if (!LZValidHeader(&h))
    {
        *reason = "no compressed container";
        return false;
    }
    // HUFF and RAWW count the bytes after the header, JDLZ and COMP the whole container.
    const uint64_t claimed = (h.ID == LZ_ID_HUFF || h.ID == LZ_ID_RAWW) ? uint64_t(h.CompressedSize) + LZ_HEADER_SIZE
                                                                         : uint64_t(h.CompressedSize);
    // Compared in 64 bits, so a HUFF size near 2^32 plus the header cannot wrap to a small number
    // and pass. Bytes left over after the container are accepted.
    if (claimed > containerSize)
    {
        *reason = "the container claims more bytes than the chunk holds";
        return false;
    }
    // The upper bound, 4 << 20 = 4194304 bytes and itself accepted, also keeps the later casts of
    // this size to int in range.
    if (h.UncompressedSize == 0 || h.UncompressedSize > kMaxPackageSize)
    {
        *reason = "the decompressed size is out of range";
        return false;
    }
    return true;
}

FEPackageData::FEPackageData(bChunk *chunk, const FEPackageChunkInfo &info) : MyChunk(chunk), mInfo(info)
{
    if (chunk->GetID() == BCHUNK_FENG_PACKAGE)
        DataChunk = reinterpret_cast<unsigned char *>(chunk->GetData());
    CreateData = FindScreenCreateData(GetNameHash());
}

FEPackageData::~FEPackageData()
{
    FreeDecompressed();
}

bool FEPackageData::IsCompressedChunk() const
{
    return MyChunk->GetID() == BCHUNK_FENG_PACKAGE_COMPRESSED;
}

void FEPackageData::FreeDecompressed()
{
    // A plain chunk's pointer lies inside the chunk, so it is neither freed nor cleared and serves
    // the next push too. Clearing the compressed one makes a repeated call harmless.
    if (IsCompressedChunk() && DataChunk)
        bFree(DataChunk);
    if (IsCompressedChunk())
        DataChunk = nullptr;
}

unsigned char *FEPackageData::GetDataChunk(unsigned int &size)
{
    size = 0;
    if (!IsCompressedChunk())
    {
        size = static_cast<unsigned>(MyChunk->GetSize());
        return DataChunk;
    }
    // A copy from an earlier push that never bound (the engine refused the package) goes first.
    FreeDecompressed();
    const unsigned want = mInfo.Header.UncompressedSize;
    if (!CanAllocateChunkMemory(static_cast<int>(want), GetVirtualMemoryAllocParams()))
    {
        bReleasePrintf("UI package %08x: no memory for %u bytes\n", GetNameHash(), want);
        return nullptr;
    }
    auto *buffer = static_cast<unsigned char *>(bMalloc(static_cast<int>(want), GetVirtualMemoryAllocParams()));
    const auto *container = reinterpret_cast<const unsigned char *>(MyChunk->GetData()) + kCompressedHeaderOffset;
    const int got = LZDecompress(container, static_cast<unsigned>(MyChunk->GetSize() - kCompressedHeaderOffset),
                                 buffer, want);
    if (got != static_cast<int>(want))
    {
        bReleasePrintf("UI package %08x: damaged container (%d of %u bytes)\n", GetNameHash(), got, want);
        bFree(buffer);
        return nullptr;
    }
    // The record was found by the chunk's name: a container holding another package would be
    // loaded under that name and never bound to this record.
    const uint32_t inner = PlainPackageNameHash(buffer, static_cast<int>(want));
    if (inner != GetNameHash())
    {
        bReleasePrintf("UI package %08x: its container holds package %08x\n", GetNameHash(), inner);
        bFree(buffer);
        return nullptr;
    }
    // Stored only after both checks: a failed call leaves DataChunk null and size 0.
    DataChunk = buffer;
    size = want;
    return DataChunk;
}

bool FEPackageData::Activate(FEPackage *package, intptr_t arg)
{
    if (pPackage || pScreen)
    {
        // A second package for a bound record would lose the first one's screen and routing.
        bReleasePrintf("UI package %08x is loaded already: a second copy gets no record\n", GetNameHash());
        return false;
    }
    // Both links are set before the factory runs, so code called from a screen's constructor can
    // already get from the package to the record. pScreen is still null then, and messages
    // arriving meanwhile are dropped.
    pPackage = package;
    package->UserParam = reinterpret_cast<uintptr_t>(this);
    // A count and not a flag: if one screen's constructor causes another to run, the count is back
    // at 1, not 0, when the inner one ends.
    ++mInScreenConstructor;
    pScreen = ScreenFactory(GetNameHash(), package, arg);
    LastKnownControlMask = static_cast<int>(package->Controllers);
    --mInScreenConstructor;
    return true;
}

void FEPackageData::UnActivate()
{
    // The screen goes first, while pPackage is still set. Each pointer is cleared, so the second
    // call that Close makes after the engine's callback finds nothing left to do.
    delete pScreen;
    pScreen = nullptr;
    if (pPackage)
        pPackage->UserParam = 0;
    pPackage = nullptr;
    FreeDecompressed();
}

void FEPackageData::Close()
{
    if (pPackage)
    {
        // The cache and the render objects are dealt with first because they need pPackage and its
        // objects, which the unload takes away.
        cFEngGameInterface::HackClearCache(pPackage);
        RenderObjectDisconnect release(&RenderInfo);
        pPackage->ForAllObjects(release);
        FEngine *engine = cFEngGameInterface::pInstance ? cFEngGameInterface::pInstance->GetEngine() : nullptr;
        // The engine's unload calls back into PackageWillBeUnloaded, which unbinds the record.
        if (engine)
            engine->UnloadPackage(pPackage);
    }
    // Needed also without an engine or a package: it drops the binding and any copy left by a push
    // that never bound.
    UnActivate();
}

void FEPackageData::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (pScreen)
        pScreen->BaseNotify(msg, object, param1, param2);
}

void FEPackageData::NotifySoundMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (pScreen)
        pScreen->BaseNotifySound(msg, object, param1, param2);
}
