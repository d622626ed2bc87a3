#pragma once
// SFXObj_Reverb (type 16 of the player-car state): the twelve reverb presets (".fx" effect
// patches, one per eREVERBFX) and the sound library's global effects processor that plays the
// one the lead car's tunnel controller asks for; it also scales that controller's wet levels by
// the mixer. Disabled until all twelve presets are resident; each attach re-creates processor 0.
// The preset memory belongs to the bank loader: the object only points at it and clears its
// pointers on unload. The presets and processors are shared by every instance. Main thread only.
#include "sfx/carsfx.h"

class SFXCTL_Tunnel;
namespace Snd
{
class GlobalFxProcessor;
}

class SFXObj_Reverb : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNumPresets = 12;
    static const char *const csfxedit[kNumPresets]; // the preset file names by eREVERBFX

    struct ReverbStructure
    {
        void *Alloc;
        int Size;
        void Clear()
        {
            Alloc = nullptr;
            Size = 0;
        }
    };

    SFXObj_Reverb();
    ~SFXObj_Reverb() override;

    int GetController(int n) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *state) override;
    // Queues the twelve presets, in table order, to the top of the audio pool.
    void SetupLoadData() override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    // Releases the processors and forgets the presets (their memory stays the bank loader's).
    void Destroy() override;

    SFXCTL_Tunnel *m_pTunnelCtl = nullptr;

    static inline void *m_pFXEditPatch[kNumPresets] = {};
    static inline Snd::GlobalFxProcessor *m_pFXEditModule[2] = {}; // only the first is used
    static inline void *m_EchoBuffer = nullptr;                    // audio pool
    static inline ReverbStructure m_EchoAllocs[4] = {};

  private:
    // The lead car's controller in game, outside the car show: the one whose reverb this plays.
    bool IsDriving() const;
};
