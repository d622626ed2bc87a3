#pragma once
// The colour quantiser that skin compositing uses when blending makes more colours than an 8-bit
// palette has free: a self-organising map of colour neurons over four 8-bit channels, its size
// chosen per call (1 to 256). initnet stores the picture (not copied: it must outlive learn),
// learn trains on every samplefac-th pixel, unbiasnet and inxbuild prepare the look-up.
// The state is global and unlocked: one quantisation at a time, main thread only.

constexpr int kNeuQuantMaxNetSize = 256;
constexpr int kNeuQuantRadPowerSize = 32;

// Global state, visible for inspection; the operations below are the way to change it.
extern unsigned char *thepicture; // 4 bytes a pixel, channels 0 to 3
extern int lengthcount;           // bytes of thepicture used (whole pixels)
extern int samplefac;
extern int netsize;                         // neurons in use; 0 after a refused initnet
extern int network[kNeuQuantMaxNetSize][5]; // channels 0-3 (4 fractional bits while training), index before sorting
extern int netindex[256];                   // search start per channel-1 value
extern int bias[kNeuQuantMaxNetSize];       // 16 fractional bits
extern int freq[kNeuQuantMaxNetSize];       // 16 fractional bits
extern int radpower[kNeuQuantRadPowerSize]; // neighbourhood weights of the current radius
extern int alphadec;                        // learning-rate decrement

// Picture, length in bytes, network size, sampling factor. A size outside 1 to 256, a sampling
// factor below 1 or a picture of no whole pixel is refused: false, and netsize 0 makes every
// later step do nothing.
bool initnet(unsigned char *picture, int length, int size, int sample);
void learn();
void unbiasnet();
void inxbuild();
// The index before sorting of the neuron nearest the colour; -1 when none is nearer than 1,024.
int inxsearch(int c0, int c1, int c2, int c3);
int contest(int c0, int c1, int c2, int c3);
void altersingle(int alpha, int i, int c0, int c1, int c2, int c3);
void alterneigh(int rad, int i, int c0, int c1, int c2, int c3);
// Neuron i in trained order: channel 2, 1, 0 and 3 in that order; zeros outside the network.
void nqGetPaletteEntry(int i, unsigned char &c2, unsigned char &c1, unsigned char &c0, unsigned char &c3);
// The byte step between samples for a picture length: 4 x 499, else 4 x 491, 4 x 487, 4 x 503,
// the first prime that does not divide the length.
int nqSampleStep(int length);
