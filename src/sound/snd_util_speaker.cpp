// Speaker layout, azimuth-to-speaker gains, default azimuths and the tables behind them.
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Snd
{
float gSpeakerPositions[5];
FoldDownTarget gFoldDownTarget = FOLDDOWNTARGET_STEREO;
} // namespace Snd

// One row of 256 gains per output channel, all inside sndaztospkr_buf, which is the only block to
// free. Rows without an output stay null.
uint8_t *sndaztospkr[6];
uint8_t *sndaztospkr_buf = nullptr;

// Indexed by fold-down target, channel count less one, and channel. Values are 256ths of a turn:
// 192 is 270 degrees (left), 64 is 90 degrees (right).
const uint8_t gAzimuthFoldDownLut[4][6][6] = {
    {{0}, {0}, {0}, {0}, {0}, {0}},
    {{0}, {192, 64}, {1, 1, 1, 1, 1, 1}, {192, 64, 192, 64}, {1, 1, 1, 1, 1, 1}, {192, 0, 64, 192, 64, 0}},
    {{0}, {224, 32}, {1, 1, 1, 1, 1, 1}, {224, 32, 160, 96}, {1, 1, 1, 1, 1, 1}, {224, 0, 32, 160, 96, 0}},
    {{0}, {224, 32}, {1, 1, 1, 1, 1, 1}, {224, 32, 160, 96}, {1, 1, 1, 1, 1, 1}, {224, 0, 32, 160, 96, 0}},
};

// Pan 0 is 49152, 270 degrees; pan 64 is 0, straight ahead; pan 127 is 16383, just short of 90
// degrees.
const uint16_t sndpantoazimuthtab[128] = {
    49152, 49159, 49174, 49199, 49234, 49278, 49333, 49397, 49471, 49554, 49647, 49750, 49862, 49984, 50115, 50255,
    50404, 50563, 50730, 50907, 51092, 51286, 51489, 51700, 51919, 52147, 52382, 52626, 52877, 53136, 53402, 53676,
    53957, 54244, 54539, 54840, 55148, 55462, 55781, 56107, 56439, 56776, 57118, 57465, 57817, 58174, 58535, 58901,
    59270, 59643, 60020, 60400, 60783, 61169, 61558, 61949, 62342, 62737, 63134, 63532, 63931, 64332, 64733, 65135,
    0,     408,   816,   1223,  1630,  2036,  2440,  2843,  3244,  3643,  4040,  4434,  4826,  5215,  5600,  5982,
    6360,  6734,  7104,  7470,  7831,  8187,  8538,  8884,  9224,  9559,  9887,  10210, 10526, 10835, 11138, 11434,
    11723, 12004, 12279, 12545, 12804, 13054, 13297, 13531, 13757, 13975, 14183, 14383, 14574, 14756, 14929, 15092,
    15246, 15391, 15526, 15652, 15767, 15873, 15969, 16055, 16132, 16198, 16254, 16300, 16336, 16362, 16377, 16383,
};

// The part above 1 of 2^(i/256), in 256ths: entry 127 holds 106, and 362 / 256 is about 1.414,
// half an octave.
const uint8_t sndcents[256] = {
    0,   1,   2,   2,   3,   4,   4,   5,   6,   7,   7,   8,   9,   9,   10,  11,  12,  12,  13,  14,  14,  15,
    16,  17,  17,  18,  19,  20,  20,  21,  22,  23,  23,  24,  25,  26,  26,  27,  28,  29,  30,  30,  31,  32,
    33,  33,  34,  35,  36,  37,  37,  38,  39,  40,  41,  41,  42,  43,  44,  45,  45,  46,  47,  48,  49,  50,
    50,  51,  52,  53,  54,  55,  55,  56,  57,  58,  59,  60,  61,  61,  62,  63,  64,  65,  66,  67,  67,  68,
    69,  70,  71,  72,  73,  74,  75,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  86,  87,  88,
    89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132,
    133, 134, 135, 136, 137, 138, 139, 140, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 154, 155, 156,
    157, 158, 159, 160, 161, 163, 164, 165, 166, 167, 168, 169, 171, 172, 173, 174, 175, 176, 178, 179, 180, 181,
    182, 183, 185, 186, 187, 188, 189, 191, 192, 193, 194, 196, 197, 198, 199, 200, 202, 203, 204, 205, 207, 208,
    209, 210, 212, 213, 214, 216, 217, 218, 219, 221, 222, 223, 225, 226, 227, 229, 230, 231, 232, 234, 235, 236,
    238, 239, 240, 242, 243, 245, 246, 247, 249, 250, 251, 253, 254, 255,
};

namespace
{
// 360 degrees over 256 steps, matching the high byte of a 16-bit azimuth.
const float kStepDegrees = 1.40625f;
const float kHalfPi = 1.57079632679f;
const int kAzimuthSteps = 256;

int OutputRows()
{
    int n = sndgs.sso.set.outputchannels;
    // Limited to the six row pointers; the table's builder and its reader both size their loops by
    // this.
    return n < 1 ? 1 : (n > 6 ? 6 : n);
}

uint8_t Gain255(float gain)
{
    // Rounding also absorbs the tiny negative value a cosine can give at a quarter turn, which
    // comes out as 0.
    return static_cast<uint8_t>(std::lround(gain * 255.0f));
}

void SetConfig(Snd::FoldDownTarget target, std::initializer_list<float> positions)
{
    Snd::gFoldDownTarget = target;
    memset(Snd::gSpeakerPositions, 0, sizeof(Snd::gSpeakerPositions));
    int i = 0;
    for (float p : positions)
        Snd::gSpeakerPositions[i++] = p;
}

void Pan(int step, int c1, int c2, float p1, float p2, float a)
{
    SNDGAINPAIR pair;
    SNDI_equalpower(&pair, p1, p2, a);
    sndaztospkr[c1][step] = Gain255(pair.gain1);
    sndaztospkr[c2][step] = Gain255(pair.gain2);
}
} // namespace

void SNDI_spkrconfig()
{
    // Must run before SNDI_precalcaztospkrvol, which reads the positions chosen here. Counts
    // between layouts fall to the smaller one: 3 outputs are treated as stereo, 5 as quad.
    int total = Snd::gTotalOutputChannels;
    if (total <= 1)
        SetConfig(Snd::FOLDDOWNTARGET_MONO, {0.0f});
    else if (total <= 3)
        SetConfig(Snd::FOLDDOWNTARGET_STEREO, {90.0f, 270.0f});
    else if (total <= 5)
        SetConfig(Snd::FOLDDOWNTARGET_QUAD, {45.0f, 135.0f, 225.0f, 315.0f});
    else
        SetConfig(Snd::FOLDDOWNTARGET_5POINT1, {0.0f, 45.0f, 135.0f, 225.0f, 315.0f});

    uint16_t(*cfg)[6] = sndgs.srcchancfg3d;
    // Row n - 1 holds the azimuths of an n-channel source. Zero is straight ahead, so the mono row
    // needs no entry of its own.
    memset(cfg, 0, sizeof(sndgs.srcchancfg3d));
    bool stereo = Snd::gFoldDownTarget == Snd::FOLDDOWNTARGET_STEREO;
    // On a stereo layout a pair sits right on the speakers at 270 and 90 degrees, otherwise at 315
    // and 45.
    cfg[1][0] = stereo ? 0xC000 : 0xE000;
    cfg[1][1] = stereo ? 0x4000 : 0x2000;
    const uint16_t *virt = sndgs.sso.set.virtualspkrcfg3d[2];
    cfg[2][0] = virt[2];
    cfg[2][1] = virt[0];
    cfg[2][2] = virt[1];
    const uint16_t four[4] = {0xE000, 0x2000, 0xA000, 0x6000};
    const uint16_t six[6] = {0xE000, 0, 0x2000, 0xA000, 0x6000, 0};
    memcpy(cfg[3], four, sizeof(four));
    memcpy(cfg[4], six, 5 * sizeof(uint16_t));
    memcpy(cfg[5], six, sizeof(six));
}

void SNDI_equalpower(SNDGAINPAIR *pair, float pos1, float pos2, float azimuth)
{
    // The angle runs from 0 at pos2 to a quarter turn at pos1, so the squares of the gains always
    // add up to 1. Halfway between 45 and 135 degrees both gains are about 0.707. The two
    // positions must differ.
    float t = (azimuth - pos2) / (pos1 - pos2) * kHalfPi;
    pair->gain1 = std::sin(t);
    pair->gain2 = std::cos(t);
}

void SNDI_precalcaztospkrvol()
{
    int rows = OutputRows();
    SNDSYS_entercritical();
    SNDMEMI_free(sndaztospkr_buf);
    sndaztospkr_buf = static_cast<uint8_t *>(SNDMEMI_allocz(rows * kAzimuthSteps));
    SNDSYS_leavecritical();
    memset(sndaztospkr, 0, sizeof(sndaztospkr));
    if (sndaztospkr_buf == nullptr)
        return;
    for (int c = 0; c < rows; ++c)
        sndaztospkr[c] = sndaztospkr_buf + c * kAzimuthSteps;
    // Pans run over the speakers that have positions; a sixth (low-frequency) row stays silent.
    int n = rows > 5 ? 5 : rows;
    const float *p = Snd::gSpeakerPositions;
    for (int i = 0; i < kAzimuthSteps; ++i)
    {
        float a = i * kStepDegrees;
        if (n == 1)
        {
            // Half scale on a single speaker is the system's own level.
            sndaztospkr[0][i] = 127;
            continue;
        }
        // Angles up to the first speaker lie between it and the last one, moved down a turn so the
        // span is continuous. On quad, angle 0 lies midway between 45 and -45, and both rows get
        // 180.
        if (a <= p[0])
        {
            // With five speakers the first stands at 0 degrees, so only step 0 comes here, and
            // speaker 0 gets the full 255.
            if (n > 4)
                Pan(i, 0, 1, p[0], p[1], a);
            else
                Pan(i, 0, n - 1, p[0], p[n - 1] - 360.0f, a);
        }
        else if (a >= p[n - 1])
            Pan(i, 0, n - 1, p[0], p[n - 1] - 360.0f, a - 360.0f);
        else
        {
            // An angle exactly on an inner speaker matches two spans; both give that speaker 255
            // and its neighbours 0, so the double write does no harm.
            for (int j = 0; j + 1 < n; ++j)
                if (p[j] <= a && a <= p[j + 1])
                    Pan(i, j, j + 1, p[j], p[j + 1], a);
        }
    }
}

void SNDI_freespkrtable()
{
    SNDSYS_entercritical();
    SNDMEMI_free(sndaztospkr_buf);
    SNDSYS_leavecritical();
    sndaztospkr_buf = nullptr;
    // With the rows null again, SNDI_aztospkrvol returns silence instead of reading the freed
    // block.
    memset(sndaztospkr, 0, sizeof(sndaztospkr));
}

int SNDI_aztospkrvol(int azimuth, float *gains)
{
    // The low byte is dropped: 0x4000 is step 64, 90 degrees.
    int step = (azimuth >> 8) & 0xFF;
    int rows = OutputRows();
    for (int c = 0; c < rows; ++c)
        gains[c] = sndaztospkr[c] ? sndaztospkr[c][step] / 255.0f : 0.0f;
    // Entry 5 is written here even when there are fewer rows, so gains needs room for six values
    // on this layout.
    if (Snd::gFoldDownTarget == Snd::FOLDDOWNTARGET_5POINT1)
        gains[5] = 0.0f;
    return step;
}

uint16_t SNDI_pantoazimuth(int pan)
{
    return sndpantoazimuthtab[pan & 127];
}

void Snd::Util::SetDefaultAzimuths(CHANPUB *master)
{
    int n = master->numchan;
    // The table has columns for one to six channels; other counts leave the azimuths alone.
    if (n < 1 || n > 6)
        return;
    for (int i = 0; i < n; ++i)
    {
        int v = master->voices[i];
        // Unused or out-of-range voice numbers are skipped. The table's 256ths of a turn become a
        // 16-bit azimuth: 192 * 256 is 49152.
        if (v >= 0 && v < sndgs.voicestotal)
            sndgs.chan[v].azimuth = static_cast<uint16_t>(gAzimuthFoldDownLut[gFoldDownTarget][n - 1][i] * 256);
    }
}
