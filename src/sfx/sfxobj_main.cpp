/*
 * Links speech, game-flow state and ambience to the mixer through small objects that register with
 * the sound manager. The speech object turns the speech module's status into two output words on
 * every parameter update, then moves a position that its controller reads by address. The
 * front-end object copies the game-flow words out when the mixer collects outputs.
 */
#include "sfx/sfxobj_main.h"

#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "sfx/sfxctl_position.h"
#include "speech/speech_manager.h"

namespace
{
constexpr int kQ15Full = 32767;

void Register(SFX_Base *object, int kind, int instance)
{
    // The destructors pass a null object through here to withdraw their registration. Without a
    // sound manager the call does nothing.
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetSFXBaseObject(object, eMM_MAIN, kind, instance);
}

bVector3 PositionOf(const JVX_CarState &car)
{
    const bVector4 &p = car.GetPosition();
    return bVector3(p.x, p.y, p.z);
}
} // namespace

SndBase::TypeInfo SFXObj_Ambience::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_AMBIENCE), "SFXObj_Ambience",
                                                 &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Ambience>};
SndBase::TypeInfo SFXObj_Speech::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_SPEECH), "SFXObj_Speech",
                                               &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Speech>};
SndBase::TypeInfo SFXObj_FEHUD::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_FEHUD), "SFXObj_FEHUD",
                                              &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_FEHUD>};

void SFXObj_Ambience::InitSFX()
{
    Register(this, SFXOBJ_AMBIENCE, GetInstanceID());
}

SFXObj_Speech::~SFXObj_Speech()
{
    Register(nullptr, SFXOBJ_SPEECH, GetInstanceID());
}

int SFXObj_Speech::GetController(int n)
{
    static const int kNeeds[] = {SFXCTL_3DACTORPOS};
    return SFXCTL::AskController(n, kNeeds);
}

void SFXObj_Speech::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DACTORPOS, m_pActorPos);
}

void SFXObj_Speech::InitSFX()
{
    CARSFX::InitSFX();
    // The controller is given the address, so later writes to fPosition need no further call.
    if (m_pActorPos != nullptr)
        m_pActorPos->AssignPositionVector(&fPosition);
    Register(this, SFXOBJ_SPEECH, GetInstanceID());
}

void SFXObj_Speech::UpdateParams(float)
{
    const bool cellCall = Speech::Manager::IsCopSpeechPlaying(kSPCH1_EventID_CellCall);
    SetOutputValue(eTRG_CELL_CALL, cellCall ? kQ15Full : 0);
    // A cell call excludes the speech trigger: while one plays, word 4 is 32767 and word 0 is 0,
    // even if the speech module is playing.
    const bool speaking = Speech::Manager::IsPlaying(Speech::COPSPEECH_MODULE) && !cellCall;
    SetOutputValue(eTRG_SPEECH_PLAYING, speaking ? kQ15Full : 0);
    FollowClosestCop();
}

void SFXObj_Speech::FollowClosestCop()
{
    // A missing output block counts as not panning, which also ends any following.
    const int *out = GetOutputBlockPtr();
    const bool panning = out != nullptr && out[eTRG_SPEECH_PANNING] != 0;
    if (bFresh)
    {
        if (!panning)
        {
            m_pClosestCar = nullptr;
            bFresh = false;
        }
        // A car no longer the closest keeps its last position.
        else if (JVX_CarState *closest = GetClosestCopCarToCamera(); closest != nullptr && closest == m_pClosestCar)
            fPosition = PositionOf(*closest);
        // Following ends in one update and a new car is chosen in a later one, so a different cop
        // is picked only after the panning word has been seen at zero.
        return;
    }
    if (!panning)
        return;
    // With no cop car the position falls back to the first player's car. bFresh then stays false,
    // so the search runs again at the next update while the line still pans.
    m_pClosestCar = GetClosestCopCarToCamera();
    if (m_pClosestCar != nullptr)
    {
        bFresh = true;
        fPosition = PositionOf(*m_pClosestCar);
    }
    else
        fPosition = SndCamera::m_v3WorldCarPos[0];
}

SFXObj_FEHUD::~SFXObj_FEHUD()
{
    Register(nullptr, SFXOBJ_FEHUD, GetInstanceID());
}

void SFXObj_FEHUD::InitSFX()
{
    Register(this, SFXOBJ_FEHUD, GetInstanceID());
}

void SFXObj_FEHUD::UpdateMixerOutputs()
{
    for (int i = 0; i < NUM_GAMEFLOW_SND_STATES; ++i)
        SetOutputValue(i, GameFlowSndState[i]);
}
