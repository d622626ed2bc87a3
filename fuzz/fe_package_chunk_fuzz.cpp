// UI package chunks of a resource bundle: the first byte picks the chunk ID (even: plain 0x30203,
// odd: compressed 0x30210), the rest is the chunk's data behind its 8-byte header in game memory.
// The loader either refuses the chunk or registers one record; a registered package is pushed
// into a UI engine and unloaded again, and unloading the chunk leaves no record behind.
#include "base/bprintf.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "ui/fe_package.h"
#include "ui/fe_package_data.h"
#include "ui/fe_package_manager.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_game_interface.h"
#include "ui/fengine.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "fe_package_chunk", what);
}

constexpr const char *kSeedName = "MainMenu.fng"; // fe_package_chunk_seeds.cpp
FEngine *gEngine = nullptr;
cFEngGameInterface *gInterface = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    FEPackageManager::Init();
    gEngine = new FEngine;
    gInterface = new cFEngGameInterface;
    gEngine->SetInterface(gInterface);
    gInterface->SetEngine(gEngine);
    cFEngGameInterface::pInstance = gInterface;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 20)
        return 0;
    const uint32_t id = (data[0] & 1) ? BCHUNK_FENG_PACKAGE_COMPRESSED : BCHUNK_FENG_PACKAGE;
    const size_t body = size - 1;
    std::vector<uint8_t> bytes(8 + body);
    const uint32_t header[2] = {id, static_cast<uint32_t>(body)};
    memcpy(bytes.data(), header, 8);
    if (body > 0)
        memcpy(bytes.data() + 8, data + 1, body);
    fuzz::GameBuffer file(bytes.data(), bytes.size());
    auto *chunk = reinterpret_cast<bChunk *>(file.Data());
    Check(LoaderFEngPackage(chunk) == 1, "a package chunk was not taken");
    Check(FEPackageManager::GetNumRecords() <= 1, "more than one record for one chunk");
    if (FEPackageData *record = FEPackageManager::FindFEPackageData(chunk))
    {
        // The record's data read as a package whatever its name; then, under the seeds' name, the
        // engine's own push with the screen built and destroyed.
        unsigned int length = 0;
        if (unsigned char *package = record->GetDataChunk(length))
            delete gEngine->LoadPackage(package, length, false);
        if (FEPackage *pushed = gEngine->PushPackage(kSeedName, 0, 0xFF))
        {
            Check(record->GetPackage() == pushed, "a pushed package is not bound to its record");
            gEngine->UnloadPackage(pushed);
        }
        Check(!record->IsActive() && record->GetScreen() == nullptr, "a record stayed bound");
    }
    Check(UnloaderFEngPackage(chunk) == 1, "a package chunk was not released");
    Check(FEPackageManager::GetNumRecords() == 0, "a record stayed");
    return 0;
}
