#pragma once
// The synthesised engines: CARSFX_SingleMandoloEng and CARSFX_DualMandoloEng play the engine from
// one (acceleration) or two (acceleration and deceleration) recorded sweeps, each a raw voice of
// the sound library fed by a MandoloSynthesis, with a CAR instance beside them for what the bank
// adds and, for a player car whose engine asks for it, a CAR_TRANNY transmission whine. They keep
// their synthesisers, work blocks and voices until they are destroyed (Detach only silences the
// voices), all allocated when the engine starts, none while it plays. Main thread only; the
// voices' controls and every change the synthesisers' packet release (on the sound driver's
// thread) could see are made inside the sound library's critical section.
#include "sfx/carsfx_engine.h"

class MandoloSynthData;
class MandoloSynthesis;
class SFXCTL_HybridMotor;
class SFXCTL_Shifting;
class SFXCTL_Tunnel;

// One synthesiser slot: 0 the acceleration sweep, 1 the deceleration sweep.
struct stMandoloData
{
    MandoloSynthData *mSynthData = nullptr;
    MandoloSynthesis *mSynth = nullptr;
    void *mSynthBlock = nullptr; // the synthesiser's work block, audio pool
    float mMaxFrequency = 0.0f;  // Hz
    float mMinFrequency = 0.0f;  // Hz
    int mSNDhandle = -1;         // the voice
};

class CARSFX_MandoloEngine : public CARSFX_EngineBase
{
  public:
    static constexpr int kMaxSlots = 2;
    static constexpr float kTargetTime = 60.0f; // ms the synthesiser takes to a new frequency
    static constexpr float kRPMPerHz = 120.0f;  // firing frequency to RPM

    ~CARSFX_MandoloEngine() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void Detach() override;
    void InitializeEngine() override;
    void SetEngineParams() override;
    virtual void SetMandoloParams() = 0;

    // The bank choice: the engine's main-memory bank, then the acceleration recording and, for
    // two, the deceleration one.
    void QueueBanks(int recordings);
    // Starts every synthesiser slot the car's engine type runs whose data is loaded.
    void StartupMandolo();
    // The loaded file of that name and its size, or null.
    static const void *GetMandoloData(const Attrib::StringKey &name, int &size);
    int SlotCount() const;
    // The engine attribute naming slot i's recording: 0 the acceleration, 1 the deceleration.
    static uint32_t RecordingKey(int slot);

    SFXCTL_HybridMotor *m_pHybridEngCtl = nullptr;
    SFXCTL_Tunnel *m_pTunnelCtl = nullptr;
    SFXCTL_Shifting *m_pShiftingCtl = nullptr;
    bool MandoloInitialized = false;
    int InitCnt = 0; // never read
    stMandoloData m_MandoloData[kMaxSlots];
    float m_MandoloRPM = 0.0f; // the target frequency (Hz) in, the synthesised RPM out
    int m_MandoloAccelVol = 0; // 0 to 127
    int m_MandoloDecelVol = 0;

  protected:
    // What one frame gives each voice: its pitch, filter and levels.
    struct VoiceLevels
    {
        float f = 0.0f; // Hz the synthesiser plays
        float k = 1.0f; // the voice's pitch factor below the recording's lowest frequency
        int azimuth = 0;
        int lowpass = 0;
        int dry = 0;    // 0 to 127
        int effect = 0; // 0 to 127
    };
    // Slot 0 runs: its voice plays and its synthesiser is bound.
    bool IsSlotPlaying(int slot) const;
    // The frame's levels of the voices with the low-pass cut-off given; only while slot 0 plays.
    VoiceLevels FrameLevels(int lowpass) const;
    // The voice's controls; inside the sound library's critical section.
    void SetVoice(const stMandoloData &slot, int volume, const VoiceLevels &levels) const;
    // The volume (0 to 127) of a Q15 mix level at the synthesiser's mixer volume.
    int VoiceVolume(int level) const;

  private:
    bool StartSlot(stMandoloData &slot, const void *data, int size);
    void SendCar();
    void SendTranny();
};

class CARSFX_SingleMandoloEng : public CARSFX_MandoloEngine
{
    SND_DECLARE_TYPE_INFO()
  public:
    void SetupLoadData() override;
    void SetMandoloParams() override;
};

class CARSFX_DualMandoloEng : public CARSFX_MandoloEngine
{
    SND_DECLARE_TYPE_INFO()
  public:
    void SetupLoadData() override;
    void SetMandoloParams() override;
};
