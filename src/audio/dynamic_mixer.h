#pragma once
// KRZMixMap: the dynamic mixer's working network, built from one mix map image and run once a
// frame. The image describes one instance of each main map state; construction counts what every
// state needs for all the instances its manager has, takes every working block from the audio
// pool in one burst, builds each instance's records (shared records once per map element, unique
// and proc records per instance), expands cross-state references into one per instance, hands
// every referenced sound object an output block and every written one an input block, and
// resolves identifiers to pointers; an identifier it cannot resolve reads DUMMYINPUT (zeros).
// Processing allocates nothing. The sound framework must disconnect every object before
// DestroyMainMixMap, since objects keep pointers into the blocks. Main thread only.
#include "audio/audio_memory.h"
#include "audio/mix_map.h"
#include "audio/mix_shape.h"
#include "audio/snd_camera.h"

class KRZMixMap;

// Half-word h of a block of 32-bit words (low half first), as the mix map writes an object's inputs
// and SndBase::GetDMixOutput reads them.
void WriteMixHalfword(int *block, int h, int value);

using DMixGetPointerCB = int *(*)(int nid);
using DMixSetBlockCB = void (*)(int nid, int *ptr);
using DMixSetInputCB = int (*)(int nid, int *ptr);
using DMixStateRefCountCB = int (*)(int nstate);
using DMixMapReadyCB = void (*)();

constexpr int kDMixStates = 13; // eMM_MAX_MAIN_MIXSTATES
constexpr int kDMixBlockWords = 16;

// A resolved reference: the identifier as built, then the value it names.
struct stMixInputRef
{
    int *pValue;
    int nID;
};

struct stCurveDataProc
{
    int nINPUTID; // the instance inserted; shape in bits 24-27
    int *pInputParam;
    int dBOutput;  // hundredths of a dB
    int Q15Output; // Q15
};

struct stMixCtlSharedData
{
    stMixCtlParams *pstMixCtlParms;
    int MIXCTLOBJID;
    int nOffset; // hundredths of a dB
    int nRatio;  // Q15
};
struct stMixCtlUniqueData
{
    stCurveDataProc *pstCurveData;
    stMixInputRef *ppScaleRatios; // null without scales
    int nScaleCount;
    int CmpdBOut; // hundredths of a dB
};
struct stMixCtlProc
{
    stMixCtlSharedData *psdata;
    stMixCtlUniqueData *pudata;
};

struct st3DMixCtlSharedData
{
    st3DMixCtlParams *pMapParams;
    st3DStateParams *pCurStateParams;
    int CurCamState;
    int PrevCamState;
    int msSinceCamTrans;
};
struct st3DMixCtlUniqueData
{
    int nINPUTID;
    int nCTLID;   // the 3-D position controller, word 0
    int *pInputs; // word 0 of the controller's output block
    int azimuth;  // 16-bit angle
    int dBRolloff;
    int q15Rolloff;
    int DopplerCents;
    float fPrevDist;
    float fPrevDeltaDist;
};
struct st3DMixCtlProc
{
    st3DMixCtlSharedData *psdata;
    st3DMixCtlUniqueData *pudata;
};

struct stEvtMixCtlSharedData
{
    stMixEvtParams *pMapParms;
};
struct stEvtMixCtlUniqueData
{
    float msTimeElapsed; // ms
    float msResetTime;   // ms
    int reset;
    int reset_level; // hundredths of a dB
    int nTriggerID;
    int *pTriggerPtr;
    stMixInputRef *ppScaleRatios;
    int nScaleCount;
    int output;  // hundredths of a dB
    int qoutput; // Q15 attenuation, 0x7FFF: no output
};
struct stEvtMixCtlProc
{
    stEvtMixCtlSharedData *psdata;
    stEvtMixCtlUniqueData *pudata;
};

struct stMixChSharedData
{
    stSubMixChParams *pMapParams;
    int MIXCHINID;
    int NumInputs; // expanded
};
struct stMixChUniqueData
{
    stMixInputRef *pInputs;
    int Output; // hundredths of a dB
};
struct stSubMixChProc
{
    stMixChSharedData *psdata;
    stMixChUniqueData *pudata;
};

struct st3DInputRef
{
    st3DMixCtlUniqueData *pData; // null when the identifier names no 3-D control
    int nID;
};

struct stMasterMixChSharedData
{
    stMasterMixChParams *pMapParams;
    int MIXCHINID;
    int NumInputs; // non-3-D inputs bits 0-15, 3-D inputs bits 16-31
    int32_t *pPRESETS;
};
struct stMasterMixChUniqueData
{
    int outputID;
    stMixInputRef *pInputs;
    int Output; // hundredths of a dB
    st3DInputRef *p3DData;
    int *pOutputs; // 16 words: the sound object's input block
};
struct stMasterMixChProc
{
    stMasterMixChSharedData *psdata;
    stMasterMixChUniqueData *pudata;
};

struct stMixStateParams
{
    stMixCtlProc *pMixCtlProc;
    stSubMixChProc *pSubMixProc;
    stMasterMixChProc *pMasterMixProc;
    st3DMixCtlProc *p3DProc;
    stEvtMixCtlProc *pEvtProc;
};

// One instance of a main map state; lives in the map's state block.
class KRZMixMapState
{
  public:
    virtual ~KRZMixMapState() = default;
    virtual void Initialize(KRZMixMap *map, int state, int copies, int instance);

    void AddMixState(int instance, KRZMixMapState *first);
    void CreateMixCtls();
    void Create3DMixCtls();
    void CreateEvtMixCtls();
    void CreateSubMixChannels();
    void CreateMasterMixChannels();
    void InitializeSubChannels();
    void InitializeMasterChannels();

    KRZMixMap *m_pKRZMixMap = nullptr;
    stMixStateParams m_MixStateParams{};
    stMixMapStateHdr *m_pMMStateHdr = nullptr;
    int *m_pChOutArrays = nullptr;
    int m_nChOutArrays = 0;
    int m_StateIndex = 0;
    int m_ObjectIndex = 0;
    int m_ThisStateRefCnt = 0;
    int m_NumStateCopies = 0;
    int m_MixCtlsAdded = 0;
    int m_3DMixCtlsAdded = 0;
    int m_EvtMixCtlsAdded = 0;
    int m_SubMixChannelsAdded = 0;
    int m_MasterChannelsAdded = 0;
    KRZMixMapState *m_pFirstInstance = nullptr;

  private:
    int AddScaleIDs(int32_t *ids, int n, int home, stMixInputRef **first);
    int ExpandInputs(const int32_t *ids, int n, stMixInputRef *out);
};

class KRZMixMap : public AudioMemBase
{
  public:
    // Kept for every map.
    static void AssignSFXCallbacks(DMixGetPointerCB getPointer, DMixSetBlockCB setOut, DMixSetInputCB setInput,
                                   DMixStateRefCountCB stateRefCount, DMixMapReadyCB mapReady);

    ~KRZMixMap() override;
    // Copies the file bytes into a host-order image, checks it and runs the counting pass; false
    // (nothing bound, the fault kept in m_Fault) for a map that fails its check. name: for the
    // report.
    virtual bool InitMixMap(const void *fileBytes, int bytes, const char *name, KRZMixMap *master);
    // dt in s.
    virtual void ProcessMixMap(float dt, eCamStates cam);

    // After InitMixMap: the construction in its order (allocation, every instance of every state,
    // the input block pool, every instance's channels, the input lists and their resolution).
    void BuildMainMap();
    void AllocateMixerMemory();
    void CreateMainMapState(int state, int instances, int instance);
    void AllocateInputArrays();
    void InitMainMapStates();
    // The value an identifier names (dB or Q15 view), DUMMYINPUT when it names nothing.
    int *GetObjectPtr(int id, bool dB);
    st3DMixCtlUniqueData *Get3DData(int id);
    int GetMapStateCopies(int state) const;
    // Frees every block and the image copy; the map can be bound again.
    void DestroyMainMixMap();
    bool IsBound() const { return m_pMixMap != nullptr; }

    // How many references to a state s expand into from a record of state home.
    int Expansion(int home, int id) const;
    KRZMixMapState *GetInstance(int state, int instance) const;

    int m_StateRefCount[kDMixStates] = {};
    stMixMapHeader *m_pMMHdr = nullptr;
    int32_t *m_pMixMap = nullptr; // the host-order copy
    int m_nMixMapBytes = 0;
    int m_MapType = 0;
    KRZMixMap *m_pMasterMixMap = nullptr;
    MixMapFault m_Fault;

    KRZMixMapState **m_pStateProcs = nullptr; // first instance of each state
    KRZMixMapState *m_pStateProcMemBlock = nullptr;

    // Counted.
    int m_nStateMapCount = 0;
    int m_SharedMixCtlCount = 0, m_MixCtlsAdded = 0, m_ScaleParamsAdded = 0;
    int m_CurveProcsAdded[MAX_SHAPE_TYPES] = {}; // capacity per shape
    int m_CurveProcsTotal[MAX_SHAPE_TYPES] = {}; // used per shape
    int m_Shared3DMixCtlCount = 0, m_3DMixCtlsAdded = 0;
    int m_SharedEvtMixCtlCount = 0, m_EventCtlsAdded = 0;
    int m_SharedSubMixCount = 0, m_SubMixChannelsAdded = 0, m_nTotalSubChannelInputs = 0;
    int m_SharedMasterMixCount = 0, m_MasterChannelsAdded = 0, m_nTotalMasterChannelInputs = 0;
    int m_nTotalMaster3DInputs = 0, m_nTotalUniqueMasterChannels = 0;
    int m_nCurveProcs = 0; // sum of the capacities

    // Fill cursors.
    int m_nAssignedSharedMixCtls = 0, m_nAssignedMixCtls = 0;
    int m_nAssignedShared3D = 0, m_nAssigned3D = 0;
    int m_nAssignedSharedEvt = 0, m_nAssignedEvt = 0;
    int m_nAssignedSharedSub = 0, m_nAssignedSub = 0;
    int m_nAssignedSharedMaster = 0, m_nAssignedMaster = 0;
    int m_ScaleParamsIDCount = 0, m_nAssignedInputBlocks = 0, m_nInputBlocks = 0;
    int m_CurrentStateProcBlockOffset = 0, m_CurrentMasterInputBlockOffset = 0, m_CurrentMaster3DInputOffset = 0;
    int m_CurrentSubInputBlockOffset = 0, m_CurrentMasterOutputBlockOffset = 0;

    // Blocks.
    stMixInputRef *m_pMasterChannelInputs = nullptr;
    st3DInputRef *m_pMaster3DInputs = nullptr;
    stMixInputRef *m_pSubChannelInputs = nullptr;
    int *m_pMasterChannelOutputArrayBlock = nullptr;
    stMixInputRef *m_pScalePtrArray = nullptr;
    stCurveDataProc *m_pCurveDataArray = nullptr;
    int *m_pDynMixInputBlocks = nullptr;
    stMixCtlSharedData *m_pMixCtlShared = nullptr;
    stMixCtlUniqueData *m_pMixCtlUnique = nullptr;
    stMixCtlProc *m_pMixCtlProcs = nullptr;
    stMixChSharedData *m_pSubShared = nullptr;
    stMixChUniqueData *m_pSubUnique = nullptr;
    stSubMixChProc *m_pSubProcs = nullptr;
    stMasterMixChSharedData *m_pMasterShared = nullptr;
    stMasterMixChUniqueData *m_pMasterUnique = nullptr;
    stMasterMixChProc *m_pMasterProcs = nullptr;
    st3DMixCtlSharedData *m_p3DShared = nullptr;
    st3DMixCtlUniqueData *m_p3DUnique = nullptr;
    st3DMixCtlProc *m_p3DProcs = nullptr;
    stEvtMixCtlSharedData *m_pEvtShared = nullptr;
    stEvtMixCtlUniqueData *m_pEvtUnique = nullptr;
    stEvtMixCtlProc *m_pEvtProcs = nullptr;

    // Processing.
    float m_msDeltaTime = 0.0f; // ms
    eCamStates m_CurCamState = DMIX_DEFAULT_CAM;
    eCamStates m_PrevCamState = DMIX_DEFAULT_CAM;

    static inline DMixGetPointerCB s_GetPointer = nullptr;
    static inline DMixSetBlockCB s_SetOut = nullptr;
    static inline DMixSetInputCB s_SetInput = nullptr;
    static inline DMixStateRefCountCB s_StateRefCount = nullptr;
    static inline DMixMapReadyCB s_MapReady = nullptr;

  private:
    void PreProcessMixMap();
    void CountState(int state);
    void ConnectMixMap();
    int *NextInputBlock();
    void ProcessCurves();
    void ProcessMixCtls();
    void Process3DMixCtls();
    void Process3DCameraSwitch();
    void ProcessEvtMixCtls();
    void ProcessSubMix();
    void ProcessMasterMix();
    void ProcessPresets();
};

// The share of the way to its target that a 3-D control's Doppler offset moves each frame.
extern float DOPPLER_SMOOTHING_FACTOR;

// The constant input of every identifier that names nothing: a zeroed block, so a 3-D control
// reading a whole controller block through it stays inside it.
extern int DUMMYINPUT[kDMixBlockWords];
