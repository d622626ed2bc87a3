/*
 * Loads a cut-scene's rev curves and ties them to the cars by slot. OpenNISRevData turns a scene
 * hash into a path through the scene name table, reads the file into one block, swaps its words
 * and has ReadNISRevData cut it into sets. The sets hold pointers into that block, not copies, so
 * ReleaseRevData empties them whenever it frees the block. Update matches slots to car states by
 * car name while a cut-scene plays.
 */
#include "audio/nis_rev_manager.h"

#include "audio/car_state.h"
#include "audio/nis_scene_names.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/message.h"
#include "data/bfile.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"

#include <cstring>

NIS_RevManager *g_pNISRevMgr = nullptr;

namespace
{
// Three words a point, the unit in which the walk below steps through the image.
constexpr int kPointWords = sizeof(EngRevDataPoint) / 4;
// The rev data lives at the main pool's top, 64-byte aligned.
constexpr int kRevDataAllocFlags = MAIN_MEMORY_POOL | ALLOC_FLAG_TOP | (64 << ALLOC_ALIGNMENT_SHIFT);

void DeliverRevMessage(const char *port)
{
    MAIEngineRev message(0u, 0u, nullptr, 0u);
    message.SetPort(UCrc32(port));
    message.Deliver();
}
} // namespace

int ReadNISRevData(const uint32_t *words, int bytes, EngRevDataSet (&sets)[kNumNISRevSlots], const char *name)
{
    // A null image or a size of 0 or less gives no words, so every set comes out empty. Bytes
    // after the last whole word are ignored: 10 bytes count as 2 words.
    const int64_t total = bytes > 0 && words != nullptr ? bytes / 4 : 0;
    int64_t at = 0;
    int slot = 0;
    for (; slot < kNumNISRevSlots; ++slot)
    {
        if (at >= total)
            break;
        const int32_t count = static_cast<int32_t>(words[at]);
        // A count of 2 at word 0 ends at 1 + 2 * 3 = 7, where the next slot's count stands. The
        // sum is done in 64 bits because a corrupt count times three could overflow an int and
        // pass the check.
        const int64_t end = at + 1 + static_cast<int64_t>(count) * kPointWords;
        if (count < 0 || end > total)
            break;
        sets[slot].NumPoints = count;
        // A slot without points must not keep a pointer into an earlier file.
        sets[slot].DataPoints = count != 0 ? reinterpret_cast<const EngRevDataPoint *>(words + at + 1) : nullptr;
        at = end;
    }
    if (slot < kNumNISRevSlots)
        bReleasePrintf("NIS rev data \"%s\": slot %d at byte %d does not fit the file (%d bytes); slots %d to %d ignored\n",
                       name != nullptr ? name : "", slot, static_cast<int>(at * 4), bytes, slot, kNumNISRevSlots - 1);
    // The sets may still hold an earlier file's curves, so the slots not reached are emptied too.
    for (int rest = slot; rest < kNumNISRevSlots; ++rest)
        sets[rest] = EngRevDataSet();
    return slot;
}

NIS_RevManager::NIS_RevManager()
{
    g_pNISRevMgr = this;
}

NIS_RevManager::~NIS_RevManager()
{
    // A manager made later has published itself here, and its pointer must survive this one's end.
    if (g_pNISRevMgr == this)
        g_pNISRevMgr = nullptr;
    ReleaseRevData();
    if (pBuffer != nullptr)
        bFree(pBuffer);
    pBuffer = pCurEntry = nullptr;
    RecordingCount = 0;
}

void NIS_RevManager::SlotName(int slot, char (&name)[8])
{
    // Slot 0 gives car1, 7 gives car8, 8 gives cop1 and 15 gives cop8.
    if (slot < 8)
        bSNPrintf(name, sizeof(name), "car%d", slot + 1);
    else
        bSNPrintf(name, sizeof(name), "cop%d", slot - 7);
}

bool NIS_RevManager::MakeRevDataPath(char *path, int size, const char *scene)
{
    static const char kPrefix[] = "sound\\NISRevData\\";
    static const char kSuffix[] = ".bin";
    if (size <= 0)
        return false;
    path[0] = '\0';
    // The prefix is counted without its terminator and the suffix with it: 17 + 5 bytes plus the
    // scene name, so a 64-byte path takes names of up to 42 characters.
    const size_t needed = sizeof(kPrefix) - 1 + std::strlen(scene) + sizeof(kSuffix);
    if (needed > static_cast<size_t>(size))
        return false;
    bSNPrintf(path, size, "%s%s%s", kPrefix, scene, kSuffix);
    return true;
}

int NIS_RevManager::OpenNISRevData(unsigned int hash)
{
    // Cleared before the first check, so each early return leaves the flag false.
    IsInitialized = false;
    const int index = GetPlexoEventIndex(hash);
    if (index < 0)
        return -1;
    const char *scene = uNIS_STRINGHASHMAP[index].name;
    char path[kMaxPathLength];
    if (!MakeRevDataPath(path, sizeof(path), scene))
    {
        bReleasePrintf("NIS rev data: the path of \"%s\" is too long\n", scene);
        return 0;
    }
    if (!bFileExists(path))
        return 0;
    bFile *file = bOpen(path, BOPEN_MODE_READONLY);
    if (file == nullptr)
        return 0;
    // Cars still on the previous curve let go of it before its block goes.
    if (pRevData != nullptr)
        CloseNIS();
    const int size = bFileSize(file);
    uint32_t *block = size > 0 ? static_cast<uint32_t *>(bQuillMalloc(size, "NISRevData", 0, kRevDataAllocFlags)) : nullptr;
    // An empty file is no failure: no block is allocated, the parse empties every set and the
    // answer is 1. A short read is one, and the block is freed here because pRevData does not own
    // it yet.
    if (size > 0 && (block == nullptr || bRead(file, block, size) != size))
    {
        bReleasePrintf("NIS rev data \"%s\" cannot be read\n", path);
        if (block != nullptr)
            bFree(block);
        bClose(file);
        return 0;
    }
    bClose(file);
    // Must come before the parse, which takes the slot counts from these words.
    for (int i = 0; i < size / 4; ++i)
        bEndianSwap32(&block[i]);
    pRevData = block;
    ParseRevData(block, size, path);
    return 1;
}

void NIS_RevManager::ParseRevData(const uint32_t *words, int bytes, const char *name)
{
    // The number of slots that fit is not kept, so a file cut short still counts as initialized
    // with its leading slots.
    ReadNISRevData(words, bytes, m_EngineDataSet, name);
    IsInitialized = true;
}

void NIS_RevManager::Start321Reving()
{
    // The close sends "RevOFF", so it has to come before "QRev" rather than after the revving has
    // been started.
    CloseNIS();
    DeliverRevMessage("QRev");
}

void NIS_RevManager::CloseNIS()
{
    ReleaseRevData();
    DeliverRevMessage("RevOFF");
    IsInitialized = false;
}

void NIS_RevManager::ReleaseRevData()
{
    if (pRevData != nullptr)
        bFree(pRevData);
    pRevData = nullptr;
    for (EngRevDataSet &set : m_EngineDataSet)
        set = EngRevDataSet();
}

void NIS_RevManager::Update(float)
{
    INIS *nis = INIS::Get();
    if (nis == nullptr || !nis->IsPlaying())
        return;
    // Every state is reset first, so a car that no longer fills a slot loses its old number.
    for (JVX_CarState *state : JVX_CarState::GetList())
        state->mNISCarID = -1;
    for (int slot = 0; slot < kNumNISRevSlots; ++slot)
    {
        char name[8];
        SlotName(slot, name);
        IVehicle *car = nis->GetCar(UCrc32(name));
        const ISimable *simable = car != nullptr ? car->GetSimable() : nullptr;
        if (simable == nullptr)
            continue;
        // The world ID links the scene's car to its sound state; a car without a state is passed
        // over.
        if (JVX_CarState *state = JVX_CarState::Find(simable->GetWorldID()))
            state->mNISCarID = slot;
    }
}
