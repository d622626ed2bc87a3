/*
 * Gives sound objects shared helpers for queuing bank assets, for the life of PLEXO instance
 * records and for reading attributes by key. FinishLoadData starts an object itself only when told
 * that nothing was queued. A record from CreatePlexoRecord holds a live instance and goes back
 * through ReleasePlexoRecord; a failed creation frees its own record.
 */
#include "sfx/carsfx.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/sorq_manager.h"

#include <cstring>

namespace CarSfx
{
bool QueueAsset(SndBase &object, const Attrib::StringKey &name, eSNDDATAPATH path, eSNDDATATYPE type,
                eBANK_SLOT_TYPE slot)
{
    if (name.IsEmpty())
        return false;
    object.LoadAsset(name, path, type, slot, true);
    return true;
}

void FinishLoadData(SndBase &object, bool queued)
{
    if (!queued)
        object.InitSFX();
}

void *CreatePlexoRecord(Plexo::ClassHandle &handle, const Plexo::InterfaceId &id, const void *data, int bytes)
{
    auto *record =
        static_cast<PlexoInstanceRecord *>(Plexo::System::Alloc(static_cast<int>(sizeof(PlexoInstanceRecord))));
    if (record == nullptr)
        return nullptr;
    // Null until an instance exists, so the last test below catches a failed creation and frees
    // the record.
    record->mpInstance = nullptr;
    // The copy is not bounded here: bytes must not exceed the room in mMemberData, which
    // CreatePlexo asserts for its types.
    std::memcpy(record->mMemberData, data, static_cast<size_t>(bytes));
    if (Plexo::Class::CreateInstance(&handle, record->mMemberData, &record->mpInstance) < 0)
    {
        handle.Set(&id);
        if (Plexo::Class::CreateInstance(&handle, record->mMemberData, &record->mpInstance) < 0)
            record->mpInstance = nullptr;
    }
    if (record->mpInstance == nullptr)
    {
        Plexo::System::Free(record);
        return nullptr;
    }
    return record;
}

void ReleasePlexoRecord(void *record)
{
    if (record == nullptr)
        return;
    auto *head = static_cast<PlexoInstanceRecord *>(record);
    // The instance is released first, because its pointer lies in the block freed next.
    if (head->mpInstance != nullptr)
        head->mpInstance->Release();
    Plexo::System::Free(record);
}

const Attrib::Instance &EngineOf(const SndBase &object)
{
    // Static, so that the returned reference stays valid after the call.
    static const Attrib::Instance kNone;
    return object.m_pJVXCar != nullptr ? object.m_pJVXCar->GetEngineAttributes() : kNone;
}

const Attrib::StringKey &StringKeyAttrib(const Attrib::Instance &instance, uint32_t key, unsigned int index)
{
    return *static_cast<const Attrib::StringKey *>(
        Attrib::Gen::ReadAttribute(instance, key, index, sizeof(Attrib::StringKey)));
}

int IntAttrib(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const int *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(int)));
}

bool BoolAttrib(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const bool *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(bool)));
}

unsigned int AttribLength(const Attrib::Instance &instance, uint32_t key)
{
    return instance.Get(key).GetLength();
}
} // namespace CarSfx
