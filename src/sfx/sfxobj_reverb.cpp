/*
 * Loads the reverb presets and feeds them to one global effects processor. SetupLoadData queues
 * the files, InitSFX turns them into pointers, creates the processor and sets a first preset, and
 * ProcessUpdate changes the preset when the tunnel controller reports that it is ready for a
 * switch. UpdateParams scales the controller's wet levels by the mixer volume. Presets and
 * processors are static, so Destroy on one instance empties them for the others until InitSFX runs
 * again.
 */
#include "sfx/sfxobj_reverb.h"

#include "audio/audio_memory.h"
#include "audio/jvx_sound.h"
#include "audio/sorq_manager.h"
#include "audio/sound_state.h"
#include "sfx/sfxctl_tunnel.h"
#include "sound/snd_fx.h"
#include "sound/snd_sys.h"
#include "sound/snd_voice.h"

namespace
{
constexpr int kQ15Shift = 15;

// Takes the pointer by reference and nulls it, so a second release, such as Destroy called again
// by the destructor, does nothing.
void ReleaseProcessor(Snd::GlobalFxProcessor *&processor)
{
    if (processor != nullptr)
        processor->Release();
    processor = nullptr;
}

eSndGameMode SoundMode()
{
    return g_pJVXSound != nullptr ? g_pJVXSound->m_eSndGameMode : SND_MODE_NONE;
}
} // namespace

SndBase::TypeInfo SFXObj_Reverb::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eSFXOBJ_REVERB), "SFXObj_Reverb",
                                               &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Reverb>};

// Presets 0 to 2 reuse the city files: kept as the banks are authored.
const char *const SFXObj_Reverb::csfxedit[kNumPresets] = {
    "City_Dense.fx",        "Alley.fx",       "City_Open.fx", "Garage.fx",    "Garage_sml.fx", "Simple_Tunnel.fx",
    "Simple_Tunnel_Sml.fx", "Hills_Close.fx", "Hills.fx",     "City_Open.fx", "City_Dense.fx", "Alley.fx",
};

SFXObj_Reverb::SFXObj_Reverb()
{
    for (void *&patch : m_pFXEditPatch)
        patch = nullptr;
}

SFXObj_Reverb::~SFXObj_Reverb()
{
    Destroy();
}

int SFXObj_Reverb::GetController(int n)
{
    static const int kNeeds[] = {SFXCTL_TUNNEL};
    return SFXCTL::AskController(n, kNeeds);
}

void SFXObj_Reverb::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_TUNNEL, m_pTunnelCtl);
}

void SFXObj_Reverb::SetupSFX(CSTATE_Base *state)
{
    CARSFX::SetupSFX(state);
    if (state != nullptr && state->m_InstNum == 0)
        m_pFXEditModule[0] = m_pFXEditModule[1] = nullptr;
}

void SFXObj_Reverb::SetupLoadData()
{
    // The twelve entries name nine different files, so three keys are requested twice.
    for (const char *name : csfxedit)
        LoadAsset(Attrib::StringKey(name), SNDPATH_FXEDIT, SDT_GENERIC_DATA, eBANK_SLOT_NONE, true);
}

void SFXObj_Reverb::InitSFX()
{
    CARSFX::InitSFX();
    for (int i = 0; i < kNumPresets; ++i)
    {
        // A negative size has to be caught before the cast to uint64_t, which would turn it into a
        // huge number that passes the fit test. One preset that fails disables the whole object.
        const int index = gSORQMgr.IsAssetLoaded(Attrib::StringKey(csfxedit[i]));
        // The processor parses a preset by the size it declares: a file shorter than that counts
        // as missing rather than be read past its end.
        if (index < 0 || g_SndAssetList[index].nSize < 0 ||
            !MIX_fxdefinitionfits(g_SndAssetList[index].pmem, static_cast<uint64_t>(g_SndAssetList[index].nSize)))
        {
            Disable();
            return;
        }
        m_pFXEditPatch[i] = g_SndAssetList[index].pmem;
    }
    Enable();
    // InitSFX can run more than once, so the earlier processor is released before its pointer is
    // overwritten; otherwise it would leak.
    ReleaseProcessor(m_pFXEditModule[0]);
    if (Snd::GlobalFxProcessor::CreateInstance(Snd::DEVICE_MAIN, 0, &m_pFXEditModule[0]) != Snd::RESULT_OK)
    {
        m_pFXEditModule[0] = nullptr;
        return;
    }
    if (SoundMode() == SND_FRONTEND)
    {
        m_pFXEditModule[0]->SetCustom(m_pFXEditPatch[RVRB_GARAGE]);
        return;
    }
    m_pFXEditModule[0]->SetCustom(m_pFXEditPatch[RVRB_HILLS]);
    // Tells the controller which preset is already loaded, so that both start from the same type.
    if (m_pTunnelCtl != nullptr)
        m_pTunnelCtl->SetCurrentReverbType(RVRB_HILLS, 0);
}

bool SFXObj_Reverb::IsDriving() const
{
    const eSndGameMode mode = SoundMode();
    return IsEnabled() && m_pTunnelCtl != nullptr && m_pTunnelCtl->m_IsLeadCar && mode != SND_FRONTEND &&
           mode != SND_CARSHOW;
}

void SFXObj_Reverb::UpdateParams(float)
{
    if (!IsDriving())
        return;
    const int v = GetDMixOutput(0, DMX_VOL);
    // The mixer volume is a Q15 factor: with v at 16384, a wet level of 20000 becomes 10000. The
    // level is scaled in place, so one that is not set afresh between two calls is scaled twice.
    m_pTunnelCtl->m_SORQWetVol = (v * m_pTunnelCtl->m_SORQWetVol) >> kQ15Shift;
    m_pTunnelCtl->m_MandoloWetVol = (v * m_pTunnelCtl->m_MandoloWetVol) >> kQ15Shift;
}

void SFXObj_Reverb::ProcessUpdate()
{
    if (!IsDriving() || !m_pTunnelCtl->bIsReadyForSwitch || m_pFXEditModule[0] == nullptr)
        return;
    const int type = m_pTunnelCtl->m_ReverbType;
    // The type is used as an index into the preset table, so a value outside 0 to 11 leaves the
    // current preset playing.
    if (type < 0 || type >= kNumPresets)
        return;
    SNDSYS_service();
    m_pFXEditModule[0]->Reset();
    m_pFXEditModule[0]->SetCustom(m_pFXEditPatch[type]);
}

void SFXObj_Reverb::Destroy()
{
    ReleaseProcessor(m_pFXEditModule[0]);
    ReleaseProcessor(m_pFXEditModule[1]);
    for (void *&patch : m_pFXEditPatch)
        patch = nullptr;
    if (m_EchoBuffer != nullptr)
        gAudioMemoryManager.FreeMemory(m_EchoBuffer);
    m_EchoBuffer = nullptr;
}
