#pragma once
// The granular engine synthesiser: one recording of an engine sweeping from a low to a high firing
// frequency, annotated with every engine cycle and the position of each frequency, played at any
// requested frequency by jumping whole cycles (same phase, short crossfade) around the position
// of that frequency. MandoloSynthData answers questions about one loaded engine-cycle file (it
// points into the file, which stays the bank loader's); MandoloSynthesis owns a packet-player
// voice in the work block it is given and fills its 16-bit mono packets. Neither allocates once
// built. The game thread calls everything but HandlePacketRelease, which the packet player calls
// on the sound driver's thread, holding the library lock that the game thread's changes also take.
#include "audio/audio_memory.h"

#include <cstdint>

// The engine-cycle file ("Mdlo" files). Numbers are little-endian; the identifier is the four
// bytes "Mdlo".
struct MandoloFileHeader
{
    char id[4];     // "Mdlo"
    char ver[2];    // ver[0] is '2'
    uint16_t flags; // 0 as written; 1 once the numbers are in host order
    float minFrequency; // Hz
    float maxFrequency; // Hz
    int32_t segCount;   // S frequency segments
    int32_t cycleCount; // C engine cycles
    int32_t sampleCount;
    int32_t sampleRate; // samples per second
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

    // True when bound. The file's numbers are converted in place once (flags 0 -> 1). A file that
    // is not 4-byte aligned, whose counts, tables or sample blocks do not fit `size` bytes, whose
    // positions lie outside the recording, or whose cycle positions do not ascend is refused
    // (GetBindError says why and where) and leaves the object unbound.
    bool BindToData(void *file, int size);
    bool IsBound() const { return mSampleData != nullptr; }

    int FrequencyToSample(float f) const;
    int CycleToSample(float c) const;
    float SampleToCycle(int s) const;
    float CyclePeriod(float c) const; // samples
    // True (and count samples written) when [start, start + count) lies in the recording; else
    // nothing is written.
    bool GetSamples(int start, int count, short *out);
    void DecodeBlock(int n);

    float GetMinFrequency() const { return mMinFrequency; }
    float GetMaxFrequency() const { return mMaxFrequency; }
    int GetSampleRate() const { return mSampleRate; }
    // The last refusal of BindToData (null after a bind) and the file offset it concerns.
    const char *GetBindError() const { return mBindError; }
    int GetBindErrorOffset() const { return mBindErrorOffset; }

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

  private:
    bool Refuse(const char *why, int64_t offset);
    void Clear();

    const char *mBindError = nullptr;
    int mBindErrorOffset = 0;
};

class MandoloSynthesis : public AudioMemBase
{
  public:
    // The packet player's overhead for 8 packets plus room for two packets of 552 samples.
    static int GetMemblockSize();
    static constexpr int kMinPacketArea = 320; // bytes of packet data below which no player is made

    // The work block holds both packets and the packet player; it must outlive the object and be
    // 8-byte aligned. Without the sound library, or with a block too small, there is no player.
    MandoloSynthesis(void *memblock, int memblocksize);
    ~MandoloSynthesis() override;

    // False when the data's rate is not above 0, differs from the rate playing, or needs packets
    // (11.5 ms) or a crossfade larger than the block and the scratch hold.
    bool SetSynthData(MandoloSynthData &data);
    // Starts playback at frequency f (Hz): the voice handle; -1 without a player or data, the
    // player's negative code when it gets no voice. The voice starts at volume 0.
    int StartSynthesis(float f);
    // A new target frequency (Hz), reached over about ms milliseconds; true.
    bool UpdateFrequency(float f, float ms);
    // Hz now heard; 0 when stopped or without data.
    float GetCurrentPitch() const;
    void StopSynthesis();

    // The packet player's release callback (the sound driver's thread).
    static void PacketReleaseCallback(void *packet, void *user);
    // Refills one released packet and submits it. The packets hold the sound library's 16-bit
    // samples, in the console's (big-endian) byte order.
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

    // The crossfade's incoming samples (0.5 ms at up to 64 kHz).
    static constexpr int kMaxOverlap = 32;

  private:
    // Copies count recording samples from start into the packet at out, in the library's order;
    // false (nothing written) when the range leaves the recording.
    bool ReadPacketSamples(int start, int count, short *out);
    void Crossfade(short *out, int from);
    // The jump this packet makes, in cycles, and where in the packet (0 to 1) it falls.
    int ChooseJump(float step, float *where) const;

    short mScratch[kMaxOverlap];
};
