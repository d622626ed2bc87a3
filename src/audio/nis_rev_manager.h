#pragma once
// NIS_RevManager: the engine revving of cut-scenes and of the 3-2-1 countdown. It loads the
// cut-scene's rev-data file ("sound\NISRevData\<scene>.bin": for each of the 16 cut-scene car
// slots a signed point count and that many points {time (IEEE single), RPM, torque}, all
// little-endian words, no header) into one block of the main pool it owns, tells the cars which
// slot each plays while the cut-scene runs, and starts and stops the physics controllers' revving
// by messages ("QRev", "RevOFF"). A file is read only as far as it goes: a slot whose points
// would run past its end, and every slot after it, is ignored with a report. One instance, made
// by the sound manager and published as g_pNISRevMgr. Main thread only.
#include "audio/audio_memory.h"

#include <cstdint>

// One point of a rev curve, used in place in the loaded file.
struct EngRevDataPoint
{
    float time; // s from the start of the curve
    int32_t RPM;
    int32_t Trq; // 0 to 100
};
static_assert(sizeof(EngRevDataPoint) == 12, "a rev point is three words");

// The curve of one cut-scene car slot: NumPoints points from DataPoints (null when there are none).
struct EngRevDataSet
{
    int NumPoints = 0;
    const EngRevDataPoint *DataPoints = nullptr;
};

constexpr int kNumNISRevSlots = 16; // car1 to car8, then cop1 to cop8

// Walks a rev-data image of bytes bytes (host order) into sets; a slot that does not fit, and
// every slot after it, gets {0, null}, and the first such slot is reported with name and byte
// offset. A slot with 0 points has no curve. Answers the number of slots that fit.
int ReadNISRevData(const uint32_t *words, int bytes, EngRevDataSet (&sets)[kNumNISRevSlots], const char *name);

class NIS_RevManager : public AudioMemBase
{
  public:
    static constexpr int kMaxPathLength = 64; // of the rev-data file's path, terminator included

    NIS_RevManager();
    ~NIS_RevManager() override;
    NIS_RevManager(const NIS_RevManager &) = delete;
    NIS_RevManager &operator=(const NIS_RevManager &) = delete;

    // Loads the rev data of the cut-scene whose name hash is hash: -1 for a scene the name table
    // lacks, 0 when its file is missing or cannot be read (no data then), 1 when loaded.
    int OpenNISRevData(unsigned int hash);
    void StartNISReving() {}
    // CloseNIS, then "QRev": the cars start their countdown revving.
    void Start321Reving();
    // Frees the data and sends "RevOFF": every car leaves its curve.
    void CloseNIS();
    // While a cut-scene plays: each car state's mNISCarID becomes the slot of the cut-scene car
    // it sounds for, -1 for none.
    void Update(float dt);

    // The slot's cut-scene car name, "car1" … "car8", "cop1" … "cop8".
    static void SlotName(int slot, char (&name)[8]);
    // "sound\NISRevData\<scene>.bin" into path; false (path empty) when it does not fit.
    static bool MakeRevDataPath(char *path, int size, const char *scene);
    // The sets from an image the caller keeps alive (the loader's own block, or a test's).
    void ParseRevData(const uint32_t *words, int bytes, const char *name);
    const EngRevDataSet &GetDataSet(int slot) const { return m_EngineDataSet[slot]; }

    uint32_t *pRevData = nullptr; // the loaded file, owned
    EngRevDataSet m_EngineDataSet[kNumNISRevSlots];
    bool IsInitialized = false; // a file is loaded and parsed
    EngRevDataPoint *pBuffer = nullptr;
    EngRevDataPoint *pCurEntry = nullptr;
    int RecordingCount = 0;

  private:
    // Frees the block and empties the sets; the cars drop their pointers into it first ("RevOFF").
    void ReleaseRevData();
};
extern NIS_RevManager *g_pNISRevMgr;
