/*
 * Links the preset records of loaded chunks into one list without copying them, and answers
 * look-ups by walking it. The loader swaps and appends a chunk's records; the unloader must run
 * before the chunk's memory goes, because the list nodes lie inside it.
 */
#include "cars/fe_preset_cars.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "cars/car_chunk_loaders.h"
#include "data/resource_file.h"
#include "ui/fe_hash.h"

#include <cstring>

namespace
{
// PresetCarList: the loaded presets in chunk order, linked through their records.
PresetCar *gFirst = nullptr;
PresetCar *gLast = nullptr;

unsigned int PresetHash(const PresetCar &preset)
{
    // A name may fill all 32 bytes without a terminator; the zeroed extra byte supplies one.
    char name[sizeof(preset.PresetName) + 1] = {};
    memcpy(name, preset.PresetName, sizeof(preset.PresetName));
    return FEHashUpper(name);
}

// Compares addresses, not names, so presets with equal names can both be listed and
// FindFEPresetCar returns the earlier one.
bool Listed(const PresetCar *preset)
{
    for (const PresetCar *p = gFirst; p != nullptr; p = p->Next)
        if (p == preset)
            return true;
    return false;
}

// Works in place, so it must run once per record; the loader skips listed records before it gets
// here.
void Swap(PresetCar &preset)
{
    // Data loaded again after a move was swapped the first time.
    if (ChunkMovementOffset != 0)
        return;
    for (uint32_t &hash : preset.PartNameHashes)
        bEndianSwap32(&hash);
    bEndianSwap64(&preset.FEKey);
    bEndianSwap64(&preset.VehicleKey);
    bEndianSwap32(&preset.FilterBits);
    bEndianSwap32(&preset.PhysicsLevel);
}

void Append(PresetCar *preset)
{
    preset->Next = nullptr;
    preset->Prev = gLast;
    if (gLast != nullptr)
        gLast->Next = preset;
    else
        gFirst = preset;
    gLast = preset;
}

void Unlink(PresetCar *preset)
{
    if (preset->Prev != nullptr)
        preset->Prev->Next = preset->Next;
    else
        gFirst = preset->Next;
    if (preset->Next != nullptr)
        preset->Next->Prev = preset->Prev;
    else
        gLast = preset->Prev;
}
} // namespace

PresetCar *FindFEPresetCar(unsigned int nameHash)
{
    for (PresetCar *p = gFirst; p != nullptr; p = p->Next)
        if (PresetHash(*p) == nameHash)
            return p;
    return nullptr;
}

int GetNumPresetCars()
{
    int count = 0;
    for (PresetCar *p = gFirst; p != nullptr; p = p->Next)
        ++count;
    return count;
}

PresetCar *GetPresetCarAt(int n)
{
    PresetCar *p = gFirst;
    for (int i = 0; p != nullptr && i < n; ++i)
        p = p->Next;
    // A negative n skips the loop and leaves p at the first preset, so it is turned into null
    // here.
    return n >= 0 ? p : nullptr;
}

int LoaderFEPresetCars(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FE_PRESET_CARS)
        return 0;
    // The division drops a trailing partial record.
    const int count = chunk->GetSize() / static_cast<int>(sizeof(PresetCar));
    if (count > 0 && !chunk->VerifyAlignment(alignof(PresetCar)))
    {
        bReleasePrintf("LoaderFEPresetCars: chunk 0x%08x: the presets are not %d-byte aligned at byte 0; not loaded\n",
                       chunk->GetID(), static_cast<int>(alignof(PresetCar)));
        // The chunk is of this loader's kind even when refused; 0 is for other chunk IDs.
        return 1;
    }
    PresetCar *presets = reinterpret_cast<PresetCar *>(chunk->GetData());
    for (int i = 0; i < count; ++i)
    {
        if (Listed(&presets[i]))
            continue; // this chunk is loaded already
        Swap(presets[i]);
        Append(&presets[i]);
    }
    return 1;
}

int UnloaderFEPresetCars(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FE_PRESET_CARS)
        return 0;
    // Only this chunk's presets go: a list entry never outlives its record.
    PresetCar *presets = reinterpret_cast<PresetCar *>(chunk->GetData());
    const int count = chunk->GetSize() / static_cast<int>(sizeof(PresetCar));
    PresetCar *p = gFirst;
    while (p != nullptr)
    {
        PresetCar *next = p->Next;
        // Matches by address range, so a chunk whose records were refused unlinks nothing.
        if (p >= presets && p < presets + count)
            Unlink(p);
        p = next;
    }
    return 1;
}
