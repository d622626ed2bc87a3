#include "audio/mix_shape.h"

#include <cmath>
#include <cstdint>

float KRZMixShape::GetPitchMultFromCents(int cents)
{
    return std::exp2(static_cast<float>(cents) / 1200.0f);
}

int KRZMixShape::GetIntPitchMultFromCents(int cents)
{
    const int offset = static_cast<int16_t>(static_cast<uint16_t>(cents & 0xFFFF));
    return static_cast<int>(GetPitchMultFromCents(offset) * 4096.0f);
}
