#pragma once
// The Parlix decoder: a linear-prediction codec whose bit stream (least significant bit first)
// holds a header and blocks of 432 samples in 4 sub-blocks, each a pitch repeat from the history
// plus a coded excitation, shaped by a 12-tap synthesis filter carried across blocks. Codec
// version 1 (the default) starts each block after a flag byte and may follow a block with a patch
// of 16-bit samples. Fed a span of data with a frame count, it hands out any number of frames per
// call. A block whose pitch lag reaches before the history, whose patch passes the block or whose
// bits run past the fed data is refused: it decodes as silence and the error is counted. Made through the codec library's
// allocator (new gives null when it fails); no allocation while decoding.
#include <cstddef>
#include <cstdint>

namespace Snd
{
const int PLIX_BLOCKFRAMES = 432;
const int PLIX_SUBFRAMES = 108;
const int PLIX_HISTORY = 324;

struct PLIXSTATE_QUANDEL
{
    const uint8_t *dataptr; // next byte to load
    const uint8_t *dataend; // no byte is read from here on
    uint32_t shiftreg;
    int32_t bitcount;
    int32_t pastend; // zero bytes loaded in place of bytes past dataend
    int32_t mode;
    int32_t voicing_threshold;
    float stepval[64];
    float coeff[12];  // current reflection coefficients
    float output[12]; // synthesis filter memory, newest first
    // history[0..323] then data[0..431]: index 324 + i of history is data[i].
    float history[PLIX_HISTORY + PLIX_BLOCKFRAMES];
    float *data() { return history + PLIX_HISTORY; }
};

struct PXFSTATE
{
    uint32_t shiftreg;
    uint32_t bufframes;
    int32_t doWholeInit;
};

class CPXBLKDecf
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *p);
    CPXBLKDecf();

    // 0, or -1 when data is null or frames fed before are still undelivered.
    int Feed(const void *data, int size, int frames);
    // Frames written at *pdst: at most n and at most those left from the feed.
    int Decode(float **pdst, int n);
    PXFSTATE GetState() const;
    void SetState(const PXFSTATE &state, int unused = 0);
    void SetCodecVersion(int v) { mCodecVersion = v; }
    // Blocks refused since construction.
    int Errors() const { return mErrors; }

  private:
    void initpxt(const uint8_t *data, int doWholeInit);
    bool decodepxt();
    bool readpatch();
    void nextflag();

    PLIXSTATE_QUANDEL pxtstate;
    uint32_t mbufframes;
    const uint8_t *mpSrc;
    float *mpDst;
    int16_t mRawframes;
    int16_t mOffset;
    int32_t mRemainingSamples;
    int32_t mSampleDataSize;
    int32_t mdoWholeInit;
    int32_t mHasPCMData;
    int32_t mCodecVersion;
    const uint8_t *mpStart; // where the bit reader last restarted
    int32_t mErrors;
};

// The bit reader and the excitation code, exposed for the codec's own checks.
uint32_t PLIX_getbits(PLIXSTATE_QUANDEL *s, int n);
// 108 / stride excitation values at out[0], out[stride], ...
void PLIX_readsamples(PLIXSTATE_QUANDEL *s, bool voiced, float *out, int stride);
// Predictor coefficients a[12] of reflection coefficients k[12].
void reftolpc(const float *k, float *a);
} // namespace Snd
