#pragma once
// The compact decimal formats of the race index: a fixed-point number with Places decimal places,
// and a decimal floating-point number whose mantissa is normalised to Digits significant digits.
// Each parameter is computed on first use and cached.

// base raised to n (n >= 0).
template <int Base>
int RaiseToPower(int n)
{
    int result = 1;
    for (int i = 0; i < n; ++i)
        result *= Base;
    return result;
}

template <typename T, int Base, int Places>
class FixedPoint
{
  public:
    static int GetScale()
    {
        static const int scale = RaiseToPower<Base>(Places);
        return scale;
    }
};

// ExponentBits + MantissaBits fill T; the mantissa holds Digits significant decimal digits.
template <typename T, int Base, int Digits, int ExponentBits, int MantissaBits>
class FloatingPoint
{
    static_assert(ExponentBits + MantissaBits == 8 * sizeof(T), "the two fields fill the value");

  public:
    static int GetNormalizedLower()
    {
        static const int lower = RaiseToPower<Base>(Digits - 1);
        return lower;
    }
    static int GetNormalizedUpper()
    {
        static const int upper = RaiseToPower<Base>(Digits);
        return upper;
    }
};
