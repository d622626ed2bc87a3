/*
 * Gives every sound object its shared plumbing: the link to its owning state, the two mixer blocks
 * and the loading of its data. SetupSFX ties the object to a state, LoadAsset passes requests to
 * gSORQMgr, and InitSFX marks the input block as connected. Block accessors tolerate a missing
 * block, so an object works before the mixer is attached.
 */
#include "audio/snd_base.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/sorq_manager.h"
#include "audio/sound_state.h"

SndBase::TypeInfo SndBase::s_TypeInfo = {SndID::kAbstractType, "SndBase", nullptr, nullptr};

// Every new object restarts the shared frame clock; kept on purpose: objects are made only when a
// manager enters the world, and the running time counts from there.
SndBase::SndBase()
{
    m_fDeltaTime = 0.0f;
    m_fRunningTime = 0.0f;
}

SndBase::~SndBase()
{
    // Queued loads hold a pointer to this object, so they must go before its memory does.
    gSORQMgr.mWaitForResolve.RemoveOwnedBy(this);
}

void SndBase::SetupSFX(CSTATE_Base *pStateBase)
{
    m_pStateBase = pStateBase;
    m_pJVXCar = nullptr;
    if (pStateBase == nullptr)
        return;
    switch (pStateBase->m_eStateType)
    {
        case eMM_PLAYERCAR:
        case eMM_AIRACECAR:
        case eMM_COPCAR:
        case eMM_TRAFFIC:
        case eMM_TRUCK:
            // A traffic state is no JVXCar and leaves it null.
            m_pJVXCar = dynamic_cast<JVXCar *>(pStateBase);
            break;
        default:
            break;
    }
}

void SndBase::InitSFX()
{
    if (m_pInputBlock != nullptr)
        m_pInputBlock[kConnectedWord] = 1;
}

// Each input word packs two 16-bit outputs, the even one in the low half: n = 5 reads the high
// half of word 2. Word 15 holds the connected flag, which leaves 0 to 29 for real outputs.
int SndBase::GetDMixOutput(int n, DMX_PRESET_TYPE type) const
{
    if (m_pInputBlock == nullptr || n < 0 || n >= 2 * kBlockWords)
        return 0;
    // Unsigned, so that the shift brings in zeros rather than copies of the sign bit.
    const unsigned int word = static_cast<unsigned int>(m_pInputBlock[n / 2]);
    const int value = static_cast<int>((n % 2 != 0 ? word >> 16 : word) & 0xFFFF);
    switch (type)
    {
        case DMX_VOL:
        case DMX_FREQ:
        case DMX_DEPTH:
            // Drops the top bit, keeping the result within 0 to 32767.
            return value & 0x7FFF;
        case DMX_PITCH:
            return KRZMixShape::GetIntPitchMultFromCents(value);
        case DMX_AZIM:
        {
            // No settings yet: no direction, as in mono.
            const AudioSettings *settings = g_pJVXSound != nullptr ? g_pJVXSound->m_pCurAudioSettings : nullptr;
            return settings != nullptr && settings->AudioMode != AUDIO_MODE_MONO ? value : 0;
        }
        default:
            return 0;
    }
}

void SndBase::LoadAsset(Attrib::StringKey name, eSNDDATAPATH path, eSNDDATATYPE type, eBANK_SLOT_TYPE slot,
                        bool loadToTop)
{
    stSndAssetQueue item;
    item.Asset.eDataType = type;
    item.Asset.FileName = name;
    item.Asset.DataPath = path;
    item.Asset.bLoadToTop = loadToTop;
    item.pCar = GetPhysCar();
    // With no car, a player-car object queues an entry that names neither car nor object; in all
    // other cases the entry points back here.
    item.pThis = item.pCar == nullptr && GetGroupID() == eMM_PLAYERCAR ? nullptr : this;
    gSORQMgr.QueueFileLoad(item, slot);
}

void SndBase::LoadAsset(stSndAssetQueue &queueitem, eBANK_SLOT_TYPE slot)
{
    gSORQMgr.QueueFileLoad(queueitem, slot);
}

void SndBase::SetOutputValue(int word, int value)
{
    if (m_pOutPutBlock != nullptr && word >= 0 && word < kBlockWords)
        m_pOutPutBlock[word] = value;
}

JVX_CarState *SndBase::GetPhysCar() const
{
    return m_pStateBase != nullptr ? m_pStateBase->m_pCar : nullptr;
}

// Counts whole words, unlike GetDMixOutput, which counts halves: writing word 2 replaces outputs 4
// and 5 together. Word 15 is accepted too and overwrites the connected flag.
void SndBase::SetDMIX_Input(int word, int value)
{
    if (m_pInputBlock != nullptr && word >= 0 && word < kBlockWords)
        m_pInputBlock[word] = value;
}

int SndBase::GetDMIX_InputValue(int word) const
{
    return m_pInputBlock != nullptr && word >= 0 && word < kBlockWords ? m_pInputBlock[word] : 0;
}

// Both block pointers stay set, so a later InitSFX can raise the flag again. The other input words
// keep their last values, and GetDMixOutput still returns them.
void SndBase::TurnOffMixer()
{
    if (m_pInputBlock != nullptr)
        m_pInputBlock[kConnectedWord] = 0;
    if (m_pOutPutBlock != nullptr)
        for (int i = 0; i < kBlockWords; ++i)
            m_pOutPutBlock[i] = 0;
}
