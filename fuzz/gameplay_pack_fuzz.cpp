// The gameplay vault pack as it arrives from disc: the input is a 12-byte little-endian header
// (the sizes of the attribute class pack, of the ".LZC" twin and of the pack file), then those
// three files. The class pack's vault "db" is loaded as start-up loads the attributes, the twin and
// the pack file are served from memory as "GLOBAL\GAMEPLAY.LZC" and "GLOBAL\GAMEPLAY.BIN", and
// start-up runs: GManager::Init, the race database, race streaming; then every transient vault is
// streamed in, gameplay begins and ends, and everything is shut down again. Nothing may stay: the
// attribute runtime's memory and the main pool's allocations are back where they started, and no
// file or vault is left registered.
#include "attrib/asset.h"
#include "attrib/attrib_alloc.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/message_system.h"
#include "base/shared_string.h"
#include "data/bfile.h"
#include "fuzz_check.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/gvault.h"
#include "main/event_queue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr int kTrackPool = 7;
constexpr int kTrackPoolSize = 4 << 20;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "gameplay_pack", what);
}

uint32_t Word(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutWord(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A memory-file image of the two files, laid out as on disc (little-endian words).
std::vector<uint8_t> MemoryImage(const uint8_t *lzc, uint32_t lzcSize, const uint8_t *bin, uint32_t binSize)
{
    const uint32_t header = MEMORY_FILE_HEADER_SIZE + 2 * sizeof(MemoryFileEntry);
    const uint32_t binAt = (header + lzcSize + 15) & ~15u;
    std::vector<uint8_t> image(binAt + binSize);
    PutWord(image, 12, 2);
    const struct
    {
        const char *name;
        uint32_t at, size;
    } files[2] = {{"GLOBAL\\GAMEPLAY.LZC", header, lzcSize}, {"GLOBAL\\GAMEPLAY.BIN", binAt, binSize}};
    for (int i = 0; i < 2; ++i)
    {
        const size_t e = MEMORY_FILE_HEADER_SIZE + i * sizeof(MemoryFileEntry);
        PutWord(image, e, bFileGetFilenameHash(files[i].name));
        PutWord(image, e + 4, files[i].at);
        PutWord(image, e + 8, files[i].size);
        PutWord(image, e + 12, files[i].size);
    }
    if (lzcSize)
        memcpy(&image[header], lzc, lzcSize);
    if (binSize)
        memcpy(&image[binAt], bin, binSize);
    return image;
}

void RunGameplay()
{
    GManager *m = GManager::Get();
    for (unsigned int i = 0; i < m->GetVaultCount(); ++i)
    {
        GVault *v = m->GetVault(i);
        if (v->IsTransient())
            m->LoadVaultSync(v);
    }
    m->BeginGameplay();
    m->Update(1.0f / 60.0f);
    m->EndGameplay();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    Attrib::Database::GetExportPolicies();
    bInitSharedStringPool(0x8000);
    bInitFileSystem();
    Vexil::System::Init();
    EventManager::Init();
    bInitMemoryPool(kTrackPool, bMalloc(kTrackPoolSize, MAIN_MEMORY_POOL), kTrackPoolSize, "TrackStreamer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 12 || size > 1u << 20)
        return 0;
    const uint32_t classSize = Word(data), lzcSize = Word(data + 4), binSize = Word(data + 8);
    if (uint64_t(classSize) + lzcSize + binSize != size - 12)
        return 0;
    const uint8_t *classes = data + 12;
    const uint32_t baseline = Attrib::gCurrMemory;
    const unsigned int records = CountAssetRecords();

    // The class pack as the attributes loader holds it: its own buffer, its ".bin" copied out.
    void *classFile = ::operator new(classSize ? classSize : 1, std::align_val_t(16));
    memcpy(classFile, classes, classSize);
    AttribVaultPackImage classPack;
    Attrib::Vault *db = nullptr;
    void *dbBin = nullptr;
    if (classPack.Open(classFile, classSize, "GLOBAL\\ATTRIBUTES.BIN") && classPack.FindEntry("db") >= 0)
    {
        const unsigned int bytes = classPack.GetEntry(static_cast<unsigned int>(classPack.FindEntry("db"))).mBinSize;
        dbBin = ::operator new(bytes ? bytes : 1, std::align_val_t(16));
        db = AddPackedVault(classPack, "db", dbBin);
    }
    ::operator delete(classFile, std::align_val_t(16));

    std::vector<uint8_t> files = MemoryImage(classes + classSize, lzcSize, classes + classSize + lzcSize, binSize);
    const bool served = AddMemoryFile(files.data(), static_cast<int>(files.size()));
    if (served && GManager::Init("GLOBAL\\GAMEPLAY.BIN"))
    {
        GRaceDatabase::Init();
        GManager::Get()->InitializeRaceStreaming();
        RunGameplay();
    }
    GRaceDatabase::Shutdown();
    GManager::Shutdown();
    EventManager::RunEvents();
    if (served)
        RemoveMemoryFile(files.data());
    bFileFlushCachedFiles();

    if (db)
    {
        db->Deinitialize();
        if (Attrib::Database::sThis)
            Attrib::Database::sThis->CollectGarbage();
        db->Release();
        RemoveVault("db.vlt");
        RemoveDepFile("db.bin");
    }
    ::operator delete(dbBin, std::align_val_t(16));
    Check(Attrib::Database::sThis == nullptr, "the database outlived its vault");
    Check(Attrib::gCurrMemory == baseline, "attribute memory left behind");
    // A record left behind points into freed memory, and the next input's vaults could be given it.
    Check(CountAssetRecords() == records, "a file or vault stays registered");
    return 0;
}
