#pragma once
// SndBase: the one base of every sound object (SFX_Base) and sound controller (SFXCTL). An object
// belongs to one sound state, is created by number through its class's type record, and is found
// by its object id: group (the manager kind) << 16 | state instance << 11 | type index << 4. The
// mixer addresses it as 0x40000000 | id (sound object) or 0x60000000 | id (controller) and
// connects its two 16-word blocks. Objects live in the audio pool under their class name and are
// created, updated and destroyed only by their state, its manager and the bank loader, on the
// main thread.
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"

class CSTATE_Base;
class JVXCar;
class JVX_CarState;
class SFXCTL;
struct stSndAssetQueue;
enum eBANK_SLOT_TYPE : int;
enum eSNDDATAPATH : int;
enum eSNDDATATYPE : int;

// The manager kinds; the group of every object id.
enum eMAINMAPSTATES : int
{
    eMM_MAIN = 0,
    eMM_MUSIC = 1,
    eMM_PLAYERCAR = 2,
    eMM_AIRACECAR = 3,
    eMM_COPCAR = 4,
    eMM_TRAFFIC = 5,
    eMM_ENVIRONMENT = 6,
    eMM_COLLISION = 7,
    eMM_DRIVEBY = 8,
    eMM_PLANE = 9,
    eMM_TRAIN = 10,
    eMM_HELICOPTER = 11,
    eMM_TRUCK = 12,
    eMM_MAX_MAIN_MIXSTATES = 13,
};

// Sound object type indices of the main group.
enum eSFXOBJ_MAIN_TYPES
{
    SFXOBJ_MUSIC = 0,
    SFXOBJ_SPEECH = 1,
    SFXOBJ_AMBIENCE = 2,
    SFXOBJ_MOVIES = 3,
    SFXOBJ_COMMON = 4,
    SFXOBJ_NISPROJ_STRMS = 5,
    SFXOBJ_MOMENT_STRMS = 6,
    SFXOBJ_FEHUD = 7,
};

// Sound object type indices of the music group.
enum eSFXOBJ_MUSIC_TYPES
{
    SFXOBJ_WAYLOOM = 0,
    SFXOBJ_WLMELVIX = 1,
};

// Sound object type indices of the player car, which every car group shares.
enum eSFXOBJ_PLAYER_TYPES
{
    eCARSFX_SORQ_ENGINE = 0,
    eCARSFX_SINGLE_MANDOLO = 1,
    eCARSFX_DUAL_MANDOLO = 2,
    eCARSFX_SHIFTS = 3,
    eCARSFX_TURBOS = 4,
    eCARSFX_NITRO = 5,
    eCARSFX_SPRKCH = 6,
    eCARSFX_SKIDS = 7,
    eCARSFX_ROADNZ = 8,
    eCARSFX_WINDNZ = 9,
    eCARSFX_HYDRAULICS = 10,
    eCARSFX_RAIN = 11,
    eCARSFX_WINDWEATHER = 12,
    eCARSFX_BOTTOMOUT = 13,
    eCARSFX_DRIVEBY = 14,
    eCARSFX_CARDAMAGE = 15,
    eSFXOBJ_REVERB = 16,
    eCARSFX_SIREN = 17,
    eCARSFX_PRECOLWOOSH = 18,
    eCARSFX_TRUCKFX = 19,
    eCARSFX_HORN = 20,
};

// Sound object type indices of the traffic group.
enum eSFXOBJ_TRAFFIC_TYPES
{
    eTRAFFICSFX_ENGINE = 0,
    eTRAFFICSFX_WOOSH = 1,
    eTRAFFICSFX_HORN = 2,
    eTRAFFICSFX_SKIDS = 3,
};

// The one sound object type of the environment, collision, drive-by and helicopter groups.
enum eSFXOBJ_ENVIRONMENT_TYPES
{
    eENVIROSFX_WORLDOBJECT = 0,
};
enum eSFXOBJ_COLLISON_TYPES
{
    eCOLSFX_COLLISION = 0,
};
enum eSFXOBJ_DRIVEBY
{
    eDRIVEBYSFX_WOOSH = 0,
};
enum eSFXOBJ_HELI
{
    eHELISFX_HELICOPTER = 0,
};

// The mixer output kinds GetDMixOutput reads.
enum DMX_PRESET_TYPE
{
    DMX_VOL = 0,
    DMX_PITCH = 1,
    DMX_FREQ = 2,
    DMX_AZIM = 3,
    DMX_DEPTH = 4,
};

// The object id's fields and the mixer's kinds.
namespace SndID
{
constexpr int kGroupShift = 16;
constexpr int kInstanceShift = 11;
constexpr int kIndexShift = 4;
constexpr int kHintShift = 24;
constexpr unsigned int kKindMask = 0xE0000000u;
constexpr unsigned int kKindSFXObject = 0x40000000u;  // 010 in bits 29-31
constexpr unsigned int kKindController = 0x60000000u; // 011
constexpr int kAbstractType = -1;                     // the ObjectID of a record that creates nothing

constexpr int Make(int group, int instance, int index)
{
    return (group << kGroupShift) | (instance << kInstanceShift) | (index << kIndexShift);
}
// A type record's ObjectID: the allocation hint, the group and the type index.
constexpr int Type(int group, int index, int hint = 0)
{
    return (hint << kHintShift) | (group << kGroupShift) | (index << kIndexShift);
}
constexpr int Group(int id)
{
    return (static_cast<unsigned int>(id) >> kGroupShift) & 0xFF;
}
constexpr int Instance(int id)
{
    return (static_cast<unsigned int>(id) >> kInstanceShift) & 0x1F;
}
constexpr int Index(int id)
{
    return (static_cast<unsigned int>(id) >> kIndexShift) & 0x7F;
}
// The index of a type record: 12 bits, where an object id keeps 7.
constexpr int TypeIndex(int objectID)
{
    return (static_cast<unsigned int>(objectID) >> kIndexShift) & 0xFFF;
}
constexpr unsigned int Hint(int objectID)
{
    return (static_cast<unsigned int>(objectID) >> kHintShift) & 0xF;
}
} // namespace SndID

class SndBase : public AudioMemBase
{
  public:
    static constexpr int kBlockWords = 16;
    static constexpr int kConnectedWord = 15; // of the input block: 1 while the mixer feeds it

    // One static record per class.
    struct TypeInfo
    {
        int ObjectID;                                // hint bits 24-27, group 16-23, index 4-15; -1 abstract
        const char *typeName;                        // the allocation label
        const TypeInfo *baseTypeInfo;                // null for the root
        SndBase *(*createObject)(unsigned int hint); // null for abstract records
    };
    static TypeInfo s_TypeInfo;

    SndBase();
    // Drops every load still queued for this object.
    ~SndBase() override;

    virtual const TypeInfo *GetTypeInfo() const { return &s_TypeInfo; }
    virtual const char *GetTypeName() const { return GetTypeInfo()->typeName; }
    // The type index of the n-th controller this object needs, -1 after the last.
    virtual int GetController(int) { return -1; }
    // Each controller found or made for GetController, in the same order; null when none fits.
    virtual void AttachController(SFXCTL *) {}
    virtual void SetupSFX(CSTATE_Base *pStateBase);
    // At every attach: queue the object's data with LoadAsset, or InitSFX at once.
    virtual void SetupLoadData() { InitSFX(); }
    virtual void InitSFX();
    virtual void Destroy() {}
    // dt in s, 0 while sound is paused.
    virtual void UpdateParams(float) {}
    virtual void ProcessUpdate() {}
    virtual void Detach() {}
    virtual void UpdateMixerOutputs() {}

    // Mixer output n (0..29) of the input block; 0 while unconnected or for an unknown type or
    // output. Pitch is a multiplier with 4096 unchanged; azimuth is 0 in mono.
    int GetDMixOutput(int n, DMX_PRESET_TYPE type) const;

    // Queues a sound asset for this object with the bank loader; the object's InitSFX follows
    // once its last pending asset is resident. A player-car group object without a car state
    // queues a load that is not tied to it.
    void LoadAsset(Attrib::StringKey name, eSNDDATAPATH path, eSNDDATATYPE type, eBANK_SLOT_TYPE slot, bool loadToTop);
    void LoadAsset(stSndAssetQueue &queueitem, eBANK_SLOT_TYPE slot);

    CSTATE_Base *GetStateBase() const { return m_pStateBase; }
    // The owning state's car state, or null.
    JVX_CarState *GetPhysCar() const;
    void SetStateBase(CSTATE_Base *state) { m_pStateBase = state; }
    bool IsEnabled() const { return m_bIsEnabled; }
    void Enable() { m_bIsEnabled = true; }
    void Disable() { m_bIsEnabled = false; }
    void SetOutputsPtr(int *block) { m_pOutPutBlock = block; }
    void SetInputsPtr(int *block) { m_pInputBlock = block; }
    bool IsMixInConnected() const { return m_pInputBlock != nullptr; }
    bool IsMixOutConnected() const { return m_pOutPutBlock != nullptr; }
    int *GetOutputBlockPtr() const { return m_pOutPutBlock; }
    int *GetInputBlockPtr() const { return m_pInputBlock; }
    // Nothing outside the block or while unconnected.
    void SetOutputValue(int word, int value);
    // Word w of the input block; nothing (or 0) outside the block or while unconnected.
    void SetDMIX_Input(int word, int value);
    int GetDMIX_InputValue(int word) const;
    int GetGroupID() const { return SndID::Group(objectID); }
    int GetInstanceID() const { return SndID::Instance(objectID); }
    int GetObjectIndex() const { return SndID::Index(objectID); }
    int GetUniqueID() const { return objectID; }
    void SetObjectID(int id) { objectID = id; }
    static const TypeInfo *GetStaticTypeInfo() { return &s_TypeInfo; }
    // Zeroes the output block's 16 words and clears the input block's connected flag.
    void TurnOffMixer();

    SndBase *m_pNextSFX = nullptr; // the next object of the owning state's list
    bool m_bIsEnabled = false;
    int *m_pOutPutBlock = nullptr; // what the mixer reads from this object
    int *m_pInputBlock = nullptr;  // what the mixer writes for it
    CSTATE_Base *m_pStateBase = nullptr;
    JVXCar *m_pJVXCar = nullptr; // the owning state when it is a car state
    unsigned short m_refCount = 0;
    unsigned short m_allocatorIndex = 0;
    int objectID = 0;

    static inline float m_fDeltaTime = 0.0f;   // s, this audio update's frame time
    static inline float m_fRunningTime = 0.0f; // s, the sum of the frame times
};

// The base of the objects that play sounds.
class SFX_Base : public SndBase
{
};

// What a concrete class adds for its type record. The record itself is defined beside the class:
//   SndBase::TypeInfo CARSFX_Skids::s_TypeInfo = {id, "CARSFX_Skids", &base, &SndCreate<CARSFX_Skids>};
#define SND_DECLARE_TYPE_INFO()                                                                                        \
  public:                                                                                                              \
    static SndBase::TypeInfo s_TypeInfo;                                                                               \
    const SndBase::TypeInfo *GetTypeInfo() const override                                                              \
    {                                                                                                                  \
        return &s_TypeInfo;                                                                                            \
    }                                                                                                                  \
    const char *GetTypeName() const override                                                                           \
    {                                                                                                                  \
        return s_TypeInfo.typeName;                                                                                    \
    }                                                                                                                  \
    static const SndBase::TypeInfo *GetStaticTypeInfo()                                                                \
    {                                                                                                                  \
        return &s_TypeInfo;                                                                                            \
    }

// A record's creation function: the class's object from the audio pool under its type name, at
// the pool's top end when the hint is non-zero.
template <typename T>
SndBase *SndCreate(unsigned int hint)
{
    return new (T::s_TypeInfo.typeName, hint != 0) T;
}
