/*
 * Starts sounds in answer to messages and tends them on every update until they end.
 * MsgPlayMiscSound creates the instances and raises output words; ProcessUpdate sets the volumes,
 * gives back finished instances and clears the trigger words. The four instance pointers are the
 * shared state: for the camera shot and the generic effect, null is the condition for starting a
 * new one.
 */
#include "sfx/sfx_common.h"

#include "audio/plexo_handles.h"
#include "base/message.h"
#include "gameplay/gmessages.h"

#include <algorithm>

namespace
{
constexpr int kQ15Full = 32767;

// A playing sound takes its volume; a finished one (only the game still holds it) is reclaimed.
template <typename D>
void ServeSound(PlexoInstance<D> *&sound, int volume)
{
    if (sound == nullptr)
        return;
    // The reference held by this object counts as one. Until it is given up, the null checks in
    // MsgPlayMiscSound turn away a new camera shot or generic effect.
    if (CarSfx::PlexoRefCount(*sound) <= 1)
    {
        CarSfx::ReleasePlexo(sound);
        return;
    }
    sound->data.volume = volume;
    CarSfx::CommitPlexo(*sound);
}
} // namespace

SndBase::TypeInfo SFX_Common::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_COMMON), "SFX_Common", &SFX_Base::s_TypeInfo,
                                            &SndCreate<SFX_Common>};

SFX_Common::SFX_Common()
{
    mMsgMiscSound = Vexil::Handler(this, &SFX_Common::MsgPlayMiscSound)._AddToPort(UCrc32("Snd"));
}

SFX_Common::~SFX_Common()
{
    // The handler goes first, so no message can start a sound while the instances are being
    // released.
    Vexil::Handler::Destroy(mMsgMiscSound);
    CarSfx::ReleasePlexo(m_pplexoCameraShot);
    CarSfx::ReleasePlexo(m_pUves);
    CarSfx::ReleasePlexo(m_pPursuitBreakStart);
    CarSfx::ReleasePlexo(m_pPursuitBreakEnd);
}

int SFX_Common::InputVolume(int n) const
{
    return std::clamp(GetDMixOutput(n, DMX_VOL), 0, kQ15Full);
}

void SFX_Common::PlaySting(PlexoInstance<FX_UVESData> *&sting, int uvesID)
{
    // The old instance has to be released before its pointer is overwritten, or its reference
    // would be lost. The new data starts zeroed, volume included; ProcessUpdate supplies the
    // level.
    CarSfx::ReleasePlexo(sting);
    FX_UVESData data{};
    data.iD = uvesID;
    sting = CarSfx::CreatePlexo(Plexo::gFX_UVESHandle, Plexo::FX_UVESId, data);
}

void SFX_Common::MsgPlayMiscSound(const MMiscSound &msg)
{
    const int id = msg.GetSoundID();
    // Scripts can post any id: only those of the output block raise a trigger word.
    if (id >= 0 && id < kBlockWords)
        SetOutputValue(id, kQ15Full);
    // Raising a word and playing a sound are separate: id 0 raises its word but matches no case
    // here.
    switch (id)
    {
        case kMiscGenericFX:
            if (m_pUves == nullptr)
                m_pUves = CarSfx::CreatePlexo(Plexo::gFX_UVESHandle, Plexo::FX_UVESId, FX_UVESData{});
            break;
        case kMiscCameraShot:
            if (m_pplexoCameraShot == nullptr)
            {
                FX_CameraData data{};
                data.volume = InputVolume(0);
                m_pplexoCameraShot = CarSfx::CreatePlexo(Plexo::gFX_CameraHandle, Plexo::FX_CameraId, data);
            }
            break;
        case kMiscPursuitBreakStart:
            PlaySting(m_pPursuitBreakStart, kUvesPursuitBreakStart);
            break;
        case kMiscPursuitBreakEnd:
            PlaySting(m_pPursuitBreakEnd, kUvesPursuitBreakEnd);
            break;
        default:
            break;
    }
}

void SFX_Common::ProcessUpdate()
{
    ServeSound(m_pplexoCameraShot, InputVolume(0));
    ServeSound(m_pUves, InputVolume(2));
    ServeSound(m_pPursuitBreakStart, InputVolume(3));
    ServeSound(m_pPursuitBreakEnd, InputVolume(4));
    for (int i = 0; i < kTriggerWords; ++i)
        SetOutputValue(i, 0);
}
