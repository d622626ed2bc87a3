#pragma once
// CARSFX: the base of the cars' sound objects and of most world sounds, a sound object with the
// upgrade level of the part it sounds. Beside it, the one rule these objects follow for their
// PLEXO instances: the instance record (the instance pointer, then the class's member data) is a
// block of the PLEXO allocator; a creation refused because the class handle is not bound binds
// the handle by interface id and tries once more; releasing drops the game's reference and frees
// the record. And the reads by key of the attributes the objects' bank choices and engines use.
// Main thread only.
#include "audio/audio_memory.h"
#include "audio/snd_base.h"
#include "sfx/sfxctl.h"

#include <cstddef>
#include <cstdint>

namespace Attrib
{
class Instance;
}

class CARSFX : public SFX_Base
{
  public:
    ~CARSFX() override = default;

    eSorqUpgradeLevel m_UGL = SORQ_LEVEL0;
};

// A PLEXO instance record whose class takes member data D (32-bit words only).
template <typename D>
struct PlexoInstance
{
    Plexo::Class *mpInstance;
    D data;
};

namespace CarSfx
{
// Queues one asset of an object's bank choice (to the top of the audio pool); an empty key
// queues nothing. True when queued.
bool QueueAsset(SndBase &object, const Attrib::StringKey &name, eSNDDATAPATH path, eSNDDATATYPE type,
                eBANK_SLOT_TYPE slot);
// Ends a bank choice: an object that queued nothing has nothing to wait for and starts at once.
void FinishLoadData(SndBase &object, bool queued);

// The record of a new instance of the class behind handle, made with data (bytes, whole words);
// null, with nothing kept, when no record can be had or the class is not published.
void *CreatePlexoRecord(Plexo::ClassHandle &handle, const Plexo::InterfaceId &id, const void *data, int bytes);
// Releases the record's instance and frees the record; null is ignored.
void ReleasePlexoRecord(void *record);

template <typename D>
PlexoInstance<D> *CreatePlexo(Plexo::ClassHandle &handle, const Plexo::InterfaceId &id, const D &data)
{
    static_assert(sizeof(D) % sizeof(int32_t) == 0, "member data is whole words");
    static_assert(sizeof(PlexoInstance<D>) <= sizeof(PlexoInstanceRecord), "the record fits a PLEXO slot");
    static_assert(offsetof(PlexoInstance<D>, data) == offsetof(PlexoInstanceRecord, mMemberData),
                  "the member data lies where the record keeps it");
    return static_cast<PlexoInstance<D> *>(CreatePlexoRecord(handle, id, &data, static_cast<int>(sizeof(D))));
}
template <typename D>
void ReleasePlexo(PlexoInstance<D> *&record)
{
    ReleasePlexoRecord(record);
    record = nullptr;
}
// Sends the record's member data to its playing instance.
template <typename D>
void CommitPlexo(PlexoInstance<D> &record)
{
    record.mpInstance->SetMemberData(&record.data);
}
// The instance's reference count: above 1 while the sound library still plays it.
template <typename D>
int PlexoRefCount(const PlexoInstance<D> &record)
{
    int count = 0;
    record.mpInstance->GetRefCount(&count);
    return count;
}

// The car state's engine description; an unbound one (every attribute empty) without a car state.
const Attrib::Instance &EngineOf(const SndBase &object);

// Attribute values read by key through the collection's parent chain; a missing attribute or
// element reads as zero data (an empty key).
const Attrib::StringKey &StringKeyAttrib(const Attrib::Instance &instance, uint32_t key, unsigned int index = 0);
int IntAttrib(const Attrib::Instance &instance, uint32_t key);
bool BoolAttrib(const Attrib::Instance &instance, uint32_t key);
// Elements of an array attribute; 0 when missing.
unsigned int AttribLength(const Attrib::Instance &instance, uint32_t key);
} // namespace CarSfx

// Member data of the sound banks' ENV_STATIC class: a static sound by id (a horn, a fountain).
struct ENV_STATICStruct
{
    int32_t iD;
    int32_t vOLUME; // Q15
    int32_t pITCH;  // multiplier, 4096 unchanged
    int32_t aZIMUTH;
    int32_t tYPE;   // an ENVSTATICTYPEType
    int32_t loPass; // Hz
    int32_t hiPass;
    int32_t fX_Dry; // Q15
    int32_t fX_Wet;
};
static_assert(sizeof(ENV_STATICStruct) == 9 * 4, "9 words");
