/*
 * Trains a chain of colour neurons on sampled pixels, then serves it as a palette with a
 * nearest-colour look-up. The order is initnet, learn, unbiasnet and inxbuild, then inxsearch;
 * palette entries are read by trained index only before inxbuild, which sorts the rows. For each
 * sample, learn lets contest pick a neuron, and altersingle and alterneigh pull it and its
 * neighbours towards the colour while rate and radius shrink. All steps share the global arrays,
 * so a new initnet discards the earlier network.
 */
#include "cars/colour_quantiser.h"

#include <cstdlib>

unsigned char *thepicture = nullptr;
int lengthcount = 0;
int samplefac = 1;
int netsize = 0;
int network[kNeuQuantMaxNetSize][5];
int netindex[256];
int bias[kNeuQuantMaxNetSize];
int freq[kNeuQuantMaxNetSize];
int radpower[kNeuQuantRadPowerSize];
int alphadec = 0;

namespace
{
constexpr int kChannels = 4;
constexpr int kPixelBytes = 4;
constexpr int kNetBiasShift = 4;  // fractional bits of the channels while training
constexpr int kIntBiasShift = 16; // of frequencies and biases
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;                      // a win adds 64 to freq
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift); // and takes 65,536 off bias
constexpr int kCycles = 100;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusDec = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);
constexpr int kSearchLimit = 1024; // no match at or beyond this distance
constexpr int kPrimes[4] = {499, 491, 487, 503};

// Sum of the four channel differences. Both sides must carry the same fractional bits: 4 while
// training, none after unbiasnet.
int Distance(const int *n, int c0, int c1, int c2, int c3)
{
    return std::abs(n[0] - c0) + std::abs(n[1] - c1) + std::abs(n[2] - c2) + std::abs(n[3] - c3);
}

// Moves each channel weight / scale of the way to the target. The division truncates towards zero,
// so small gaps stay: weight 64 of 1,024 on a gap of 15 gives 960 / 1,024 = 0.
void Move(int *n, int weight, int scale, const int target[kChannels])
{
    for (int k = 0; k < kChannels; ++k)
        n[k] -= weight * (n[k] - target[k]) / scale;
}

// Weights fall with the square of the distance: rad 4 gives alpha times 256, 240, 192 and 112.
// With rad 0 the loop does not run, so nothing is divided by zero.
void SetRadPower(int rad, int alpha)
{
    for (int i = 0; i < rad; ++i)
        radpower[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
}

// The radius in whole neurons; a radius of one neuron or less means no neighbourhood.
int RadOf(int radius)
{
    // A network of 256 starts at radius 2,048, which is 32 neurons; one of fewer than 16 starts at
    // 0 or 1 and trains without neighbours.
    const int rad = radius >> kRadiusBiasShift;
    return rad <= 1 ? 0 : rad;
}

// The fifth element moves too, so a row keeps its trained index through the sort.
void Swap(int *a, int *b)
{
    for (int k = 0; k < kChannels + 1; ++k)
    {
        const int t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

// Checks one neuron of the walk; false when the channel-1 difference alone reaches the best.
bool Visit(int i, int key, int c0, int c1, int c2, int c3, int &bestd, int &best)
{
    const int *p = network[i];
    // key is the signed channel-1 difference in the direction of the walk. Rows are sorted on
    // channel 1, so it never shrinks further on, and no later row that way can beat bestd.
    if (key >= bestd)
        return false;
    const int dist = Distance(p, c0, c1, c2, c3);
    if (dist < bestd)
    {
        bestd = dist;
        best = p[4];
    }
    return true;
}
} // namespace

bool initnet(unsigned char *picture, int length, int size, int sample)
{
    netsize = 0;
    // A trailing partial pixel is never sampled.
    const int whole = length > 0 ? length - length % kPixelBytes : 0;
    if (size <= 0 || size > kNeuQuantMaxNetSize || sample < 1 || whole == 0 || picture == nullptr)
        return false;
    thepicture = picture;
    lengthcount = whole;
    samplefac = sample;
    netsize = size;
    for (int i = 0; i < netsize; ++i)
    {
        // Spreads the neurons evenly along the grey diagonal: of 256 neurons, number 1 starts at
        // 16 in each channel, which is 1.0 with 4 fractional bits.
        for (int k = 0; k < kChannels; ++k)
            network[i][k] = (i << (kNetBiasShift + 8)) / netsize;
        network[i][4] = 0;
        freq[i] = kIntBias / netsize;
        bias[i] = 0;
    }
    return true;
}

int nqSampleStep(int length)
{
    // A prime that does not divide the length makes the walk in learn reach every pixel before it
    // repeats one. A length of 1,996 bytes is 4 x 499, so it gets 4 x 491.
    for (int i = 0; i < 3; ++i)
        if (length % kPrimes[i] != 0)
            return kPixelBytes * kPrimes[i];
    return kPixelBytes * kPrimes[3];
}

// Finds two winners: the nearest neuron, which pays for the win through freq and bias, and the
// nearest after bias, which is returned for training. Frequent winners thus look farther away and
// the others get a turn.
int contest(int c0, int c1, int c2, int c3)
{
    int bestd = 0x7FFFFFFF, bestbiasd = 0x7FFFFFFF;
    int bestpos = -1, bestbiaspos = -1;
    for (int i = 0; i < netsize; ++i)
    {
        const int dist = Distance(network[i], c0, c1, c2, c3);
        if (dist < bestd)
        {
            bestd = dist;
            bestpos = i;
        }
        // The shift by 12 brings bias to channel scale: one win takes off 65,536, which adds 16 to
        // the distance, one whole colour level.
        const int biasdist = dist - (bias[i] >> (kIntBiasShift - kNetBiasShift));
        if (biasdist < bestbiasd)
        {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        // A freq below 1,024 gives 0 here, so neither value drifts until wins have raised it that
        // far.
        const int betafreq = freq[i] >> kBetaShift;
        freq[i] -= betafreq;
        bias[i] += betafreq << kGammaShift;
    }
    if (bestpos >= 0)
    {
        freq[bestpos] += kBeta;
        bias[bestpos] -= kBetaGamma;
    }
    return bestbiaspos;
}

void altersingle(int alpha, int i, int c0, int c1, int c2, int c3)
{
    if (i < 0 || i >= netsize)
        return;
    const int target[kChannels] = {c0, c1, c2, c3};
    // At the starting alpha of 1,024 the neuron takes the sample's colour outright.
    Move(network[i], alpha, kInitAlpha, target);
}

void alterneigh(int rad, int i, int c0, int c1, int c2, int c3)
{
    if (i < 0 || i >= netsize || rad > kNeuQuantRadPowerSize)
        return;
    const int target[kChannels] = {c0, c1, c2, c3};
    // lo and hi are exclusive, so the neurons exactly rad away stay put and d ends at rad - 1,
    // inside radpower.
    const int lo = i - rad < -1 ? -1 : i - rad;
    const int hi = i + rad > netsize ? netsize : i + rad;
    int j = i + 1, k = i - 1, d = 1;
    while (j < hi || k > lo)
    {
        const int a = radpower[d++];
        if (j < hi)
            Move(network[j++], a, kAlphaRadBias, target);
        if (k > lo)
            Move(network[k--], a, kAlphaRadBias, target);
    }
}

void learn()
{
    if (netsize <= 0)
        return;
    alphadec = 30 + (samplefac - 1) / 3;
    const int samplepixels = lengthcount / (kPixelBytes * samplefac);
    // Rate and radius drop about 100 times over the run: 25,000 samples give a drop every 250. Up
    // to 100 samples, they drop after each one.
    const int delta = samplepixels <= kCycles ? 1 : samplepixels / kCycles;
    int alpha = kInitAlpha;
    int radius = (netsize >> 3) << kRadiusBiasShift;
    int rad = RadOf(radius);
    SetRadPower(rad, alpha);
    const int step = nqSampleStep(lengthcount);
    int at = 0;
    for (int i = 0; i < samplepixels;)
    {
        const unsigned char *p = thepicture + at;
        const int c0 = p[0] << kNetBiasShift, c1 = p[1] << kNetBiasShift;
        const int c2 = p[2] << kNetBiasShift, c3 = p[3] << kNetBiasShift;
        const int j = contest(c0, c1, c2, c3);
        altersingle(alpha, j, c0, c1, c2, c3);
        if (rad > 0)
            alterneigh(rad, j, c0, c1, c2, c3);
        at += step;
        // The step can be many times a small picture's length: 1,996 in a 64-byte picture wraps 31
        // times and lands on byte 12.
        while (at >= lengthcount)
            at -= lengthcount;
        if (++i % delta == 0)
        {
            // Integer division ends the decay once alpha is below alphadec. The weights depend on
            // both alpha and rad, so they are rebuilt after each drop.
            alpha -= alpha / alphadec;
            radius -= radius / kRadiusDec;
            rad = RadOf(radius);
            SetRadPower(rad, alpha);
        }
    }
}

void unbiasnet()
{
    for (int i = 0; i < netsize; ++i)
    {
        for (int k = 0; k < kChannels; ++k)
            network[i][k] >>= kNetBiasShift;
        // Recorded before inxbuild moves the rows; inxsearch returns this number.
        network[i][4] = i;
    }
}

// Selection sort on channel 1 that fills netindex as it goes. The channel values index netindex,
// so unbiasnet must have brought them down to 0 to 255 first.
void inxbuild()
{
    int previouscol = 0, startpos = 0;
    for (int i = 0; i < netsize; ++i)
    {
        int smallpos = i, smallval = network[i][1];
        for (int j = i + 1; j < netsize; ++j)
        {
            if (network[j][1] < smallval)
            {
                smallpos = j;
                smallval = network[j][1];
            }
        }
        if (i != smallpos)
            Swap(network[i], network[smallpos]);
        if (smallval != previouscol)
        {
            // The middle of the run of equal values: rows 10 to 13 with the next run at 14 give
            // 12. Values that no neuron has point to the first row above them.
            netindex[previouscol] = (startpos + i) >> 1;
            for (int j = previouscol + 1; j < smallval; ++j)
                netindex[j] = i;
            previouscol = smallval;
            startpos = i;
        }
    }
    netindex[previouscol] = (startpos + netsize - 1) >> 1;
    for (int j = previouscol + 1; j < 256; ++j)
        netindex[j] = netsize - 1;
}

int inxsearch(int c0, int c1, int c2, int c3)
{
    if (netsize <= 0)
        return -1;
    // Two byte colours differ by at most 4 x 255 = 1,020, so a colour within byte range always
    // finds a neuron.
    int bestd = kSearchLimit, best = -1;
    int i = netindex[c1 < 0 ? 0 : (c1 > 255 ? 255 : c1)];
    int j = i - 1;
    // Walks up and down from the start in turn, so a close match found on one side soon ends the
    // other. Setting i to netsize or j to -1 closes that side.
    while (i < netsize || j >= 0)
    {
        if (i < netsize)
            i = Visit(i, network[i][1] - c1, c0, c1, c2, c3, bestd, best) ? i + 1 : netsize;
        if (j >= 0)
            j = Visit(j, c1 - network[j][1], c0, c1, c2, c3, bestd, best) ? j - 1 : -1;
    }
    return best;
}

void nqGetPaletteEntry(int i, unsigned char &c2, unsigned char &c1, unsigned char &c0, unsigned char &c3)
{
    if (i < 0 || i >= netsize)
    {
        c2 = c1 = c0 = c3 = 0;
        return;
    }
    c2 = static_cast<unsigned char>(network[i][2]);
    c1 = static_cast<unsigned char>(network[i][1]);
    c0 = static_cast<unsigned char>(network[i][0]);
    c3 = static_cast<unsigned char>(network[i][3]);
}
