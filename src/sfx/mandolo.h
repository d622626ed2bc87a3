#pragma once
// The granular engine synthesiser: one recording of an engine sweeping from a low to a high firing
// frequency, annotated with every engine cycle and the position of each frequency, played at any
// requested frequency by jumping whole cycles (same phase, short crossfade) around the position
// of that frequency. MandoloSynthData answers questions about one loaded engine-cycle file;
// MandoloSynthesis owns a packet-player voice and fills its 16-bit mono packets.
#include "audio/audio_memory.h"

#include <cstdint>

// The engine-cycle file ("Mdlo" files). Numbers are little-endian; the identifier is the four
// bytes "Mdlo".
struct MandoloFileHeader
{
    char id[4];     // "Mdlo"
    char ver[2];    // ver[0] is '2'
    uint16_t flags; // 0 as written; 1 once the numbers are in host order
    float minFrequency;
    float maxFrequency;
    int32_t segCount;   // S frequency segments
    int32_t cycleCount; // C engine cycles
    int32_t sampleCount;
    int32_t sampleRate;
    // then int32 frequency positions [S + 1], cycle positions [C + 1], 19-byte sample blocks
};
static_assert(sizeof(MandoloFileHeader) == 32, "the file's header is 32 bytes");

constexpr int kMandoloBlockBytes = 19;
constexpr int kMandoloBlockSamples = 32;

class MandoloSynthData : public AudioMemBase
{
  public:
    MandoloSynthData();
    ~MandoloSynthData() override = default; // the file belongs to the bank loader

    // True when bound. The file's numbers are converted in place once (flags 0 -> 1); a file
    // whose counts, tables or sample blocks do not fit `size` bytes, or whose cycle positions do
    // not ascend, is refused.
    bool BindToData(void *file, int size);

    int FrequencyToSample(float f) const;
    int CycleToSample(float c) const;
    float SampleToCycle(int s) const;
    float CyclePeriod(float c) const;
    // True (and count samples written) when [start, start + count) lies in the recording.
    bool GetSamples(int start, int count, short *out);
    void DecodeBlock(int n);

    float GetMinFrequency() const { return mMinFrequency; }
    float GetMaxFrequency() const { return mMaxFrequency; }
    int GetSampleRate() const { return mSampleRate; }

    float mMinFrequency;
    float mMaxFrequency;
    int mSegCount;
    int mCycleCount;
    int mSampleCount;
    int mSampleRate;
    const int32_t *mFreqPos;
    const int32_t *mCyclePos;
    const uint8_t *mSampleData;
    float mMinPeriod; // shortest cycle in samples
    float mSample[kMandoloBlockSamples];
    int mCurrentBlock; // -1 for none
};

class MandoloSynthesis : public AudioMemBase
{
  public:
    // The packet player's overhead for 8 packets plus room for two packets of 552 samples.
    static int GetMemblockSize();

    MandoloSynthesis(void *memblock, int memblocksize);
    ~MandoloSynthesis() override;

    bool SetSynthData(MandoloSynthData &data);
    // The voice handle, or -1.
    int StartSynthesis(float f);
    bool UpdateFrequency(float f, float ms);
    // Hz now heard; 0 when stopped or without data.
    float GetCurrentPitch() const;
    void StopSynthesis();

    // The packet player's release callback (the sound driver's thread).
    static void PacketReleaseCallback(void *packet, void *user);
    void HandlePacketRelease(short *packet);

    short *mPacketData[2];
    int mMaxPacketSize;
    int mNoJumpSize;  // samples that must play after a jump (11 ms)
    int mPacketSize;  // samples per packet without a jump
    int mOverlapSize; // crossfade in samples (0.5 ms)
    int mPacketHandle;
    int mSndHandle;
    int mSampleRate; // 0 when stopped
    MandoloSynthData *mSynthData;
    int mPlaybackPos;
    int mCurrentPos;
    int mTargetPos;
    int mPacketCountdown;
    int mNoJumpRemaining;
    float mCurrentCycle;
};
