#pragma once
// The JV-XA ADPCM block decoder: 15-byte compressed blocks and 61-byte raw blocks (first byte
// 0xEE) of 28 samples each, decoded to floats on the scale of 16-bit PCM. It is fed a span of
// blocks with a frame count and hands out any number of frames per call, keeping a partial block
// between calls; whole blocks go straight into the caller's buffer. Made through the codec
// library's allocator (new gives null when it fails); no allocation while decoding.
#include <cstddef>
#include <cstdint>

namespace Snd
{
struct JVXAVARSF
{
    int32_t residual;       // decoded samples still waiting in xablock
    int32_t numsamples;     // frames still to deliver from the fed data
    int32_t sampledatasize; // bytes fed; no block is read past them
    float *presidue;        // next waiting sample
    float xablockprev[2];
    float xablock[30]; // 2 history slots and one decoded block
};

struct MXAPACKETF
{
    int32_t numframes;
    float sample1; // most recent output
    float sample2; // the one before
    const uint8_t *psrc;
    float *pdst;
};

struct XAFSTATE
{
    float sample1;
    float sample2;
};

const int JVXA_BLOCKFRAMES = 28;
const int JVXA_BLOCKBYTES = 15;
const int JVXA_RAWBLOCKBYTES = 61;
const uint8_t JVXA_RAWBLOCK = 0xEE;

class CJVXABLKDecf
{
  public:
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *p);
    CJVXABLKDecf();

    // 0, or -1 when data is null or frames fed before are still undelivered (nothing changes).
    int Feed(const void *data, int size, int frames);
    // Frames written at *pdst (the pointer is not advanced): at most n and at most those left.
    // The two floats in front of *pdst must be writable; their values are kept.
    int Decode(float **pdst, int n);
    XAFSTATE GetState() const;
    void SetState(const XAFSTATE &state);

  private:
    void decodexac(MXAPACKETF *p);
    void process_raw_block(MXAPACKETF *p, float *dst);

    void *decodexa;
    JVXAVARSF xav;
    MXAPACKETF xap;
    const uint8_t *psrcend;
};
} // namespace Snd
