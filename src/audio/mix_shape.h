#pragma once
// KRZMixShape: the dynamic mixer's fixed shapes and unit conversions, free of state.
// TODO: the mixer's shapes complete this (the semitone and fine-tune tables, dB and Q15, the curve
// and azimuth shapes); until then the pitch multiplier is computed directly.

class KRZMixShape
{
  public:
    // The multiplier of a pitch offset in cents: 2.0 an octave up.
    static float GetPitchMultFromCents(int cents);
    // The same as an integer with 4096 for an unchanged pitch; only the low 16 bits of cents
    // count, taken as signed.
    static int GetIntPitchMultFromCents(int cents);
};
