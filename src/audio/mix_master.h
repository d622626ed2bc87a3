#pragma once
// KRZMixMaster: the owner of the dynamic mixer's main map. It reads the mix map file of the race
// about to start into the audio pool, builds the map's network when asked, runs it once a frame
// and tears it down when a mode ends; the sound framework's five callbacks reach every map
// through it. Made once by the sound manager's driver start. The file bytes stay as read; every
// build works on a fresh host-order copy of them, so a rebuild (race restart) reads as a fresh
// load. A map that fails its check leaves the master not ready. Main thread only.
#include "audio/audio_memory.h"
#include "audio/dynamic_mixer.h"
#include "audio/snd_camera.h"

enum eRACETYPE
{
    eRACE_CIRCUIT = 0,
    eRACE_DRAG = 1,
    eRACE_TWOCIRC = 2,
    eRACE_TWODRG = 3,
    eRACE_MAX = 4,
};

enum eMMTYPE
{
    MMTYPE_MAIN = 0,
    MMTYPE_SECONDARY = 1,
    MMTYPE_DYNAMIC = 2,
    MMTYPE_SECONDARYDYNAMIC = 3,
};

// The mix map file of each race kind.
extern const char *const szMixMapFiles[eRACE_MAX];

// The 16 words every object without a block of its own reads, and those it writes.
extern int g_DMIX_DummyInputBlock[16];
extern int g_DMIX_DummyOutputBlock[16];

class KRZMixMaster : public AudioMemBase
{
  public:
    static constexpr int kNumStates = 13;

    ~KRZMixMaster() override;
    void AssignSFXCallbacks(DMixGetPointerCB getPointer, DMixSetBlockCB setOut, DMixSetInputCB setInput,
                            DMixStateRefCountCB stateRefCount, DMixMapReadyCB mapReady);
    // Not ready until InitMixMap; loads the race kind's file as the main image.
    void CreateMainMainMap(eRACETYPE type);
    // Reads the whole file: the main image into the audio pool, a secondary one from the main
    // pool; other kinds are not loaded. A file that cannot be opened or read leaves no image.
    void LoadMixMapFile(eMMTYPE type, const char *name);
    // Builds the main map from its image and reports it ready; without an image, or with one that
    // fails its check, it stays not ready.
    void InitMixMap(int);
    // Nothing while not ready.
    void ProcessMixMap(float dt, eCamStates cam);
    // The built network goes; the image stays for the next InitMixMap.
    void DestroyMap();
    // Network and image go.
    void DestroyMainMainMap();

    int m_LoadMapID = MMTYPE_MAIN;
    void *m_pMainMixMapData = nullptr;
    int m_nMainMixMapSize = 0;                // bytes of the main image
    const char *m_szMainMixMapName = nullptr; // for reports
    void *m_pSecondaryMixMapData = nullptr;
    KRZMixMap *m_pMainMixMap = nullptr;
    bool m_bMapReady = false;
    int m_StateRefCount[kNumStates] = {};

    DMixGetPointerCB m_GetPointer = nullptr;
    DMixSetBlockCB m_SetOut = nullptr;
    DMixSetInputCB m_SetInput = nullptr;
    DMixStateRefCountCB m_StateRefCountCB = nullptr;
    DMixMapReadyCB m_MapReady = nullptr;
};
