// The dynamic mixer's frame pass: curves, mix controls, 3-D roll-off and Doppler, envelopes,
// sub-mix and master-mix channels, presets. Fixed point with Q15 products >> 15 on signed values
// (an arithmetic shift); the products are formed in 64 bits, so a value an object publishes out of
// its range cannot overflow them. Floats only for distances, times and pitch multipliers.
#include "audio/dynamic_mixer.h"

#include "audio/mix_shape.h"
#include "audio/snd_base.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The step is a share per frame, whatever the frame's length. Towards a target of 100 cents the
// offset goes 0, 20, 36, 48; steps are cut to whole cents, so it stops once less than 5 cents
// away.
float DOPPLER_SMOOTHING_FACTOR = 0.2f;

namespace
{
constexpr float kMsPerFrame = 16.66667f;
constexpr int kQ15 = KRZMixShape::kQ15One;
constexpr int kSilence = KRZMixShape::kSilencedB;

int Q15Mul(int a, int b)
{
    return static_cast<int>((static_cast<int64_t>(a) * b) >> 15);
}

int Saturate(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int Scaled(int value, const stMixInputRef *scales, int count)
{
    for (int s = 0; s < count; ++s)
        value = Q15Mul(value, *scales[s].pValue);
    return value;
}

int Curve(int shape, int x)
{
    return KRZMixShape::GetCurveOutput(static_cast<eMIXTABLEID>(shape), x, false);
}

// A float in the int range, so no conversion below is undefined.
int Trunc(float v)
{
    // The limits are the floats next to the ends of the int range. The test is negated so that
    // NaN, which fails the comparison, lands here too and gives 0.
    if (!(v > -2147483520.0f))
        return v != v ? 0 : INT_MIN;
    return v < 2147483520.0f ? static_cast<int>(v) : INT_MAX;
}

} // namespace

void WriteMixHalfword(int *block, int h, int value)
{
    // Working on the unsigned word keeps the shift into the top half well defined. h = 3 means the
    // high half of word 1, whose low half is kept; -100 is stored as 0xFF9C.
    auto &word = reinterpret_cast<unsigned int &>(block[h / 2]);
    const unsigned int half = static_cast<unsigned int>(value) & 0xFFFFu;
    word = h % 2 != 0 ? (word & 0x0000FFFFu) | (half << 16) : (word & 0xFFFF0000u) | half;
}

// The order carries data within the frame: mix controls read the Q15Output that ProcessCurves has
// just written, and presets read the master channels' Output and the 3-D controls' roll-off,
// Doppler offset and azimuth. A reader moved ahead of its source would use the previous frame's
// values.
void KRZMixMap::ProcessMixMap(float dt, eCamStates cam)
{
    if (m_pMixMap == nullptr)
        return;
    m_msDeltaTime = dt * 1000.0f;
    m_PrevCamState = m_CurCamState;
    m_CurCamState = cam;
    ProcessCurves();
    ProcessMixCtls();
    Process3DMixCtls();
    ProcessEvtMixCtls();
    ProcessSubMix();
    ProcessMasterMix();
    ProcessPresets();
}

void KRZMixMap::ProcessCurves()
{
    int base = 0;
    // Entries lie grouped by shape, and a group takes its full capacity even when fewer are used:
    // with capacities 4 and 3 and two used in the first, the second group still starts at 4. base
    // must advance before s does.
    for (int s = 0; s < MAX_SHAPE_TYPES; base += m_CurveProcsAdded[s], ++s)
        for (int e = 0; e < m_CurveProcsTotal[s]; ++e)
        {
            stCurveDataProc &c = m_pCurveDataArray[base + e];
            c.Q15Output = Curve(MixID::Shape(c.nINPUTID), *c.pInputParam);
            c.dBOutput = KRZMixShape::GetdBFromQ15(c.Q15Output);
        }
}

void KRZMixMap::ProcessMixCtls()
{
    for (int i = 0; i < m_nAssignedMixCtls; ++i)
    {
        const stMixCtlSharedData &s = *m_pMixCtlProcs[i].psdata;
        stMixCtlUniqueData &u = *m_pMixCtlProcs[i].pudata;
        const int q = u.pstCurveData->Q15Output;
        // nRatio sets how far the curve can pull the level down from full; 0 ignores the curve.
        // With q = 16384 and a ratio of 16384 this gives 32767 - 8191 = 24576.
        const int v = kQ15 - Q15Mul(kQ15 - q, s.nRatio);
        const int level = KRZMixShape::GetdBFromQ15(v) + s.nOffset;
        // The scales multiply the level in hundredths of a dB, not the gain: a half scale turns
        // -1000 into -500, and a zero scale gives 0 dB rather than silence.
        const int m = Scaled(kQ15, u.ppScaleRatios, u.nScaleCount);
        u.CmpdBOut = Q15Mul(m, level);
    }
}

void KRZMixMap::Process3DCameraSwitch()
{
    for (int i = 0; i < m_nAssignedShared3D; ++i)
    {
        st3DMixCtlSharedData &s = m_p3DShared[i];
        const int k = (s.pMapParams->nINPUTID >> 24) & 0xF;
        st3DStateParams *sets = s.pMapParams->Sets();
        st3DStateParams *found = nullptr;
        // The first pass looks for a set made for the current camera, the second for the default
        // camera's. With neither, the control keeps the set and transition fields it had.
        for (int pass = 0; pass < 2 && found == nullptr; ++pass)
        {
            const int want = pass == 0 ? static_cast<int>(m_CurCamState) : static_cast<int>(DMIX_DEFAULT_CAM);
            for (int c = 0; c < k && found == nullptr; ++c)
                if (((sets[c].n3DSTATEINFOID >> 24) & 0xF) == want)
                    found = &sets[c];
        }
        if (found == nullptr)
            continue;
        s.pCurStateParams = found;
        s.PrevCamState = m_PrevCamState;
        s.CurCamState = m_CurCamState;
        s.msSinceCamTrans = 0;
    }
}

namespace
{
struct Boundary
{
    int min, max, shape;
};

// Direction 0 front, 1 right, 2 rear, 3 left.
Boundary Direction(const st3DStateParams &p, int dir)
{
    // The shape nibbles are not in direction order, hence the table. The low 16 bits of the same
    // word are the Doppler constant c of Process3DMixCtls.
    static constexpr int kShapeShift[4] = {28, 16, 24, 20};
    const int mm = p.nQMinMax[dir];
    return {mm & 0x7FFF, (mm >> 16) & 0x7FFF,
            static_cast<int>((static_cast<unsigned int>(p.nCURVEID_DOPPLER) >> kShapeShift[dir]) & 0xF)};
}

int Position(float d, const Boundary &b)
{
    // A boundary without a span is full from its minimum on.
    if (b.max <= b.min)
        return 0;
    // With a span of 20 to 100, a distance of 60 gives 16383, anything up to 20 gives 0 and
    // anything from 100 gives 32767.
    const float c = std::clamp(d, static_cast<float>(b.min), static_cast<float>(b.max));
    return Trunc((c - static_cast<float>(b.min)) / static_cast<float>(b.max - b.min) * 32767.0f);
}
} // namespace

void KRZMixMap::Process3DMixCtls()
{
    if (m_CurCamState != m_PrevCamState)
        Process3DCameraSwitch();
    const bool nearSet = m_CurCamState == 0 || m_CurCamState == 1 || m_CurCamState == 2 || m_CurCamState == 4;
    for (int i = 0; i < m_nAssigned3D; ++i)
    {
        const st3DStateParams &P = *m_p3DProcs[i].psdata->pCurStateParams;
        st3DMixCtlUniqueData &u = *m_p3DProcs[i].pudata;
        int *B = u.pInputs;
        // Bit 0 of word 15 says the controller's block is in use. A control reading DUMMYINPUT
        // finds it clear and stays silent. Zeroing DopplerCents makes the smoothing start from 0
        // when the block comes back.
        if ((B[15] & 1) == 0)
        {
            u.dBRolloff = kSilence;
            u.q15Rolloff = 0;
            u.azimuth = 0;
            u.DopplerCents = 0;
            continue;
        }
        const int distSrc = (P.n3DSTATEINFOID >> 12) & 0xF;
        // The block holds hundredths. An unknown source gives -1, below any minimum, so the
        // control stays at position 0 and distance never silences it.
        const float d = distSrc == 0 ? B[1] * 0.01f : distSrc == 1 ? B[0] * 0.01f : -1.0f;
        const int azimSrc = (P.n3DSTATEINFOID >> 8) & 0xF;
        const int a = azimSrc == 0 ? B[3] : azimSrc == 1 ? B[2] : 0;
        u.azimuth = a;
        // The top two bits of the 16-bit angle pick the quarter and f is the way through it:
        // 0x5000 is quadrant 1 with f = 0x1000, a quarter of the way from right to rear. The mask
        // in b2 wraps left round to front.
        const int quadrant = (a >> 14) & 3;
        const int f = (a & 0xFFFF) - quadrant * 0x4000;
        const Boundary b1 = Direction(P, quadrant);
        const Boundary b2 = Direction(P, (quadrant + 1) & 3);
        // Silence needs the distance to be past both boundaries; past one alone, that direction is
        // held at its maximum and still blended. The azimuth is already stored, so presets that
        // write it keep following.
        if (d > static_cast<float>(b1.max) && d > static_cast<float>(b2.max))
        {
            u.dBRolloff = kSilence;
            u.q15Rolloff = 0;
            u.DopplerCents = 0;
            continue;
        }
        int x[2] = {Position(d, b1), Position(d, b2)};
        u.q15Rolloff = KRZMixShape::GetAzimShapeOutput(static_cast<eMIXTABLEID>(b1.shape),
                                                       static_cast<eMIXTABLEID>(b2.shape), x, f);
        u.dBRolloff = KRZMixShape::GetdBFromQ15(u.q15Rolloff);

        const int c = P.nCURVEID_DOPPLER & 0xFFFF;
        if (c == 0)
            continue;
        const float r = (nearSet ? B[0] : B[1]) * 0.01f;
        const float v = (nearSet ? B[13] : B[14]) * 0.01f;
        // The two distance and speed pairs have a one-shot flag each, bit 31 or bit 30. A set flag
        // is cleared in the controller's block and the speed is ignored for this evaluation.
        const int skip = nearSet ? static_cast<int>(0x80000000u) : 0x40000000;
        int target = 0;
        if (B[15] & skip)
            B[15] &= ~skip;
        else
        {
            // A speed of -c or less would make the divisor zero or negative, so c alone is used
            // and the ratio is 1. With c = 340 and v = 34 the ratio is 340 / 374, about -165
            // cents.
            const float s = c + v > 0.0f ? c + v : static_cast<float>(c);
            target = KRZMixShape::GetCentsFromPitchMult(static_cast<float>(c) / s);
        }
        u.fPrevDeltaDist = std::fabs(r - u.fPrevDist);
        u.fPrevDist = r;
        u.DopplerCents += Trunc(static_cast<float>(target - u.DopplerCents) * DOPPLER_SMOOTHING_FACTOR);
    }
}

namespace
{
// A duration word's frames (bits 0-11) in ms; a zero duration lasts one frame.
float EnvelopeMs(int32_t word)
{
    // The result must not be 0, since Attack and Release divide by it.
    const int frames = word & 0xFFF;
    return static_cast<float>(frames == 0 ? 1 : frames) * kMsPerFrame;
}

// One envelope step, built afresh each frame; what must last between frames is in E. A, H and L
// are the attack, hold and release times in ms, S the signed swing in hundredths of a dB and t the
// trigger's value.
struct Envelope
{
    const stMixEvtParams &R;
    stEvtMixCtlUniqueData &E;
    float A, H, L;
    int S, t;

    int AttackShape() const { return (R.nParam_00 >> 12) & 0xF; }
    int ReleaseShape() const { return (R.nParam_02 >> 12) & 0xF; }
    // qoutput is an attenuation: 0 is fully open, 32767 gives no output. A swing of 0 or more
    // takes the complement of the curve.
    void Shape(int shape, int x) { E.qoutput = S < 0 ? Curve(shape, x) : kQ15 - Curve(shape, x); }
    // Attack runs x up and Release runs it down: 25 ms into an attack of 100 gives 8191, 50 ms
    // into a release of 200 gives 24575.
    int Attack(float e) const { return Trunc(e * 32767.0f / A); }
    int Release(float r) const { return Trunc(32767.0f - r * 32767.0f / L); }
    void Output(float over) { E.output = Trunc(static_cast<float>(kQ15 - E.qoutput) * (1.0f / over) * S); }

    // false: the envelope ended this frame.
    bool AttackRelease(bool sustain)
    {
        const float e = E.msTimeElapsed;
        if (e < A)
            Shape(AttackShape(), Attack(e));
        else if (sustain && e - A <= H)
            E.qoutput = 0;
        else
        {
            const float r = e - A - (sustain ? H : 0.0f);
            if (r >= L)
            {
                // A zero time lets ProcessEvtMixCtls idle the record; if the trigger is still set,
                // the envelope starts over on the next frame.
                E.msTimeElapsed = 0.0f;
                E.qoutput = kQ15;
            }
            else
                Shape(ReleaseShape(), Release(r));
        }
        Output(32767.0f);
        return true;
    }

    // false: nothing more this frame.
    bool AttackTriggerRelease()
    {
        const float e = E.msTimeElapsed;
        if (e < A)
        {
            if (t == 0)
            {
                // Released during the attack: release from the level reached.
                E.reset = 1;
                // output still holds the previous frame's level. With the time moved to A, the
                // next frame without a trigger enters the release branch and fades this level
                // instead of the full swing.
                E.reset_level = E.output;
                E.msTimeElapsed = A;
                return false;
            }
            Shape(AttackShape(), Attack(e));
        }
        else if (t != 0)
        {
            // A nonzero msResetTime marks a release under way. A trigger of exactly 1 restarts the
            // attack; another nonzero value goes straight to fully open below.
            if (t == 1 && E.msResetTime != 0.0f)
            {
                // Triggered again during the release: attack again from the current output.
                E.reset = 1;
                E.msTimeElapsed = 0.0f;
                E.reset_level = E.output;
                E.qoutput = kQ15;
                E.msResetTime = 0.0f;
                return false;
            }
            E.reset = 0;
            E.reset_level = 0;
            E.msResetTime = 0.0f;
            E.msTimeElapsed = A;
            E.qoutput = 0;
        }
        else
        {
            // The first release frame stamps its time, so r is 0 and the release begins at its
            // start. e is at least A and so never 0, which keeps the stamp distinct from the 0
            // that means no release.
            if (E.msResetTime == 0.0f)
                E.msResetTime = e;
            const float r = e - E.msResetTime;
            if (r > L)
            {
                E.reset = 0;
                E.reset_level = 0;
                E.msTimeElapsed = 0.0f;
                E.msResetTime = 0.0f;
                E.qoutput = kQ15;
                return false;
            }
            Shape(ReleaseShape(), Release(r));
        }
        const float open = static_cast<float>(kQ15 - E.qoutput) * (1.0f / 32767.0f);
        // After a new trigger the output moves from the saved level to the swing: -200 towards
        // -600 at half open gives -400. Without a trigger the saved level itself fades to 0.
        if (E.reset != 0 && t != 0)
            E.output = E.reset_level + Trunc(open * static_cast<float>(S - E.reset_level));
        else if (E.reset != 0)
            E.output = Trunc(open * static_cast<float>(E.reset_level));
        else
            Output(32768.0f);
        return true;
    }
};
} // namespace

void KRZMixMap::ProcessEvtMixCtls()
{
    for (int i = 0; i < m_nAssignedEvt; ++i)
    {
        const stMixEvtParams &R = *m_pEvtProcs[i].psdata->pMapParms;
        stEvtMixCtlUniqueData &E = *m_pEvtProcs[i].pudata;
        Envelope env{R,
                     E,
                     EnvelopeMs(R.nParam_00),
                     EnvelopeMs(R.nParam_01),
                     EnvelopeMs(R.nParam_02),
                     static_cast<int16_t>(R.nUScaleCntSwing & 0xFFFF),
                     *E.pTriggerPtr};
        // Idle needs both a zero time and no trigger, so a running envelope is not cut off when
        // its trigger drops.
        if (E.msTimeElapsed == 0.0f && env.t == 0)
        {
            E.reset = 0;
            E.reset_level = kSilence;
            E.output = 0;
            E.qoutput = kQ15;
            continue;
        }
        E.msTimeElapsed += m_msDeltaTime;
        // Stays false when the step kept the old output; scaling a kept value again would shrink
        // it frame after frame.
        bool scale = false;
        switch ((R.nEVTCTLID >> 24) & 0xF)
        {
            case DMENV_AR:
                scale = env.AttackRelease(false);
                break;
            case DMENV_ASR:
                scale = env.AttackRelease(true);
                break;
            case DMENV_ATR:
                scale = env.AttackTriggerRelease();
                break;
            default:
                break; // DMENV_LFO and others keep their values
        }
        if (scale)
            E.output = Scaled(E.output, E.ppScaleRatios, E.nScaleCount);
    }
}

void KRZMixMap::ProcessSubMix()
{
    for (int i = 0; i < m_nAssignedSub; ++i)
    {
        const stMixChSharedData &s = *m_pSubProcs[i].psdata;
        stMixChUniqueData &u = *m_pSubProcs[i].pudata;
        if (s.NumInputs > 0)
        {
            int64_t sum = 0;
            for (int n = 0; n < s.NumInputs; ++n)
                sum += *u.pInputs[n].pValue;
            u.Output = Saturate(sum);
        }
        const int swing = s.pMapParams->UpperLowerSwing;
        const int upper = (swing >> 16) & 0x7FFF;
        // The lower limit is stored as the low 16 bits of a negative number: 0x00C8FDA8 limits the
        // output to -600 through 200. A stored 0 means -65536.
        const int lower = (swing & 0xFFFF) - 65536;
        if (u.Output > upper)
            u.Output = upper;
        if (u.Output < lower)
            u.Output = lower;
    }
}

void KRZMixMap::ProcessMasterMix()
{
    for (int i = 0; i < m_nAssignedMaster; ++i)
    {
        const stMasterMixChSharedData &s = *m_pMasterProcs[i].psdata;
        stMasterMixChUniqueData &u = *m_pMasterProcs[i].pudata;
        if ((u.pOutputs[15] & 1) == 0)
        {
            u.Output = kSilence;
            continue;
        }
        // The sum starts from the channel's own level, the signed high half of MixData: 0xFF380000
        // is -200.
        int64_t sum = static_cast<int16_t>(static_cast<unsigned int>(s.pMapParams->MixData) >> 16);
        for (int n = 0; n < (s.NumInputs & 0xFFFF); ++n)
            sum += *u.pInputs[n].pValue;
        u.Output = Saturate(sum);
    }
}

namespace
{
// v: the channel's level plus the entry's offset; T: the entry's 3-D input, null when none.
int PresetValue(int format, int output, int v, const st3DMixCtlUniqueData *T)
{
    // A 3-D input adds roll-off to volume and depth and the Doppler offset to pitch; frequency
    // ignores it, and the default case then returns the channel's output unchanged. Frequency
    // reads v as cents relative to 25000: -1200 gives 12500.
    switch (format)
    {
        case DMX_VOL:
        case DMX_DEPTH:
            return KRZMixShape::GetQ15FromHundredthsdB(std::clamp(T != nullptr ? v + T->dBRolloff : v, kSilence, 0));
        case DMX_PITCH:
            return std::clamp(T != nullptr ? v + T->DopplerCents : v, -4800, 2400);
        case DMX_FREQ:
            return Trunc(KRZMixShape::GetPitchMultFromCents(std::clamp(v, kSilence, 0)) * 25000.0f);
        default:
            return T != nullptr ? output : std::clamp(v, 0, 25000);
    }
}
} // namespace

void KRZMixMap::ProcessPresets()
{
    for (int i = 0; i < m_nAssignedMaster; ++i)
    {
        const stMasterMixChSharedData &s = *m_pMasterProcs[i].psdata;
        const stMasterMixChUniqueData &u = *m_pMasterProcs[i].pudata;
        const int32_t *list = s.pPRESETS;
        if (list == nullptr)
            continue;
        const int format = (list[0] >> 24) & 0xF;
        const int entries = list[0] & 0xF;
        int *O = u.pOutputs;
        if ((O[15] & 1) == 0)
        {
            if (entries > 0)
                WriteMixHalfword(O, (list[1] >> 26) & 0x1F,
                              format == DMX_PITCH  ? 0
                              : format == DMX_FREQ ? 25000
                                                   : kSilence);
            continue;
        }
        const int n3 = (s.NumInputs >> 16) & 0xFFFF;
        for (int e = 1; e <= entries; ++e)
        {
            const int entry = list[e];
            const int index = (entry >> 21) & 0x1F;
            const st3DMixCtlUniqueData *T = n3 > 0 && index < n3 ? u.p3DData[index].pData : nullptr;
            const int v = u.Output + static_cast<int16_t>(entry & 0xFFFF);
            // Entry 0x0C20FF9C writes half-word 3, uses 3-D input 1 and adds -100 to the level.
            // With bit 31 set and a 3-D input found, the raw azimuth is written instead.
            const int value = T != nullptr && (entry & static_cast<int>(0x80000000u))
                                  ? T->azimuth & 0xFFFF
                                  : PresetValue(format, u.Output, v, T);
            WriteMixHalfword(O, (entry >> 26) & 0x1F, value);
        }
    }
}
