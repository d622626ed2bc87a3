// The Sorq node functions: each works on its record in an instance's data through the bounded
// big-endian accessors and returns the node's output. Where data drives a division or an index
// (random range 0, shuffle pool 0, a divisor of 0, a table position past its entries, a delay
// line without slots) the node gives 0 or clamps instead of faulting.
#include "sound/snd_sorq.h"

#include "sound/snd_be.h"

#include <cmath>
#include <cstring>

namespace
{
// A read that runs past the instance's data gives 0 through SNDSORQI_get, so the node functions
// can follow offsets and counts from their record without bounds tests of their own.
uint32_t U8(const SNDSORQCTX *c, uint32_t at)
{
    return SNDSORQI_get(c, at, 1);
}
int32_t I8(const SNDSORQCTX *c, uint32_t at)
{
    // The cast restores the sign that the unsigned accessor drops: a byte of 0xFF reads as -1 here
    // and as 255 through U8.
    return static_cast<int8_t>(SNDSORQI_get(c, at, 1));
}
uint32_t U16(const SNDSORQCTX *c, uint32_t at)
{
    return SNDSORQI_get(c, at, 2);
}
int32_t I16(const SNDSORQCTX *c, uint32_t at)
{
    return static_cast<int16_t>(SNDSORQI_get(c, at, 2));
}
int32_t I32(const SNDSORQCTX *c, uint32_t at)
{
    return static_cast<int32_t>(SNDSORQI_get(c, at, 4));
}
void Set8(SNDSORQCTX *c, uint32_t at, int32_t v)
{
    SNDSORQI_set(c, at, static_cast<uint32_t>(v), 1);
}
void Set16(SNDSORQCTX *c, uint32_t at, int32_t v)
{
    SNDSORQI_set(c, at, static_cast<uint32_t>(v), 2);
}
void Set32(SNDSORQCTX *c, uint32_t at, int32_t v)
{
    SNDSORQI_set(c, at, static_cast<uint32_t>(v), 4);
}
float F32(const SNDSORQCTX *c, uint32_t at)
{
    return SNDSORQI_getf(c, at);
}
void SetF(SNDSORQCTX *c, uint32_t at, float v)
{
    SNDSORQI_setf(c, at, v);
}

// Wrapping arithmetic, as the processor does it.
int32_t Wrap(int64_t v)
{
    // Going through uint32_t keeps the low 32 bits, so 2147483647 + 1, summed in 64 bits by the
    // caller, comes out as -2147483648 with no signed overflow on the way.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// random mod n, unsigned; 0 for an empty range instead of a division by zero.
uint32_t RandomBelow(uint32_t n)
{
    // The draw comes before the test of n, so an empty range still uses up one random number.
    uint32_t r = iSNDrandom();
    return n == 0 ? 0 : r % n;
}

// ---- subscriptions and triggers ----

int32_t UpdateClassDestructor(SNDSORQCTX *c, uint32_t r)
{
    int32_t t = I32(c, r + 16);
    Set32(c, r + 16, 0);
    return t;
}
int32_t UpdateClassData(SNDSORQCTX *c, uint32_t r)
{
    return I32(c, r + 20);
}
int32_t UpdateGlobalVariable(SNDSORQCTX *c, uint32_t r)
{
    return I32(c, r + 24);
}
// One-shot like UpdateClassDestructor, with the trigger in the record's first word.
int32_t UpdateCreate(SNDSORQCTX *c, uint32_t r)
{
    int32_t t = I32(c, r);
    Set32(c, r, 0);
    return t;
}

// Clamping pairs of kinds 5 and 38 start at pairs; the parameters follow the triggers at params.
void ClampParameters(SNDSORQCTX *c, uint32_t pairs, uint32_t params, int n, bool clamp, Plexo::Parameter *out)
{
    for (int i = 0; i < n; ++i)
    {
        int32_t v = I32(c, params + 4 * i);
        if (clamp)
        {
            int32_t lo = I32(c, pairs + 8 * i), hi = I32(c, pairs + 8 * i + 4);
            v = v < lo ? lo : (v > hi ? hi : v);
            // The clamped value goes back into the record, so the parameter stays within its
            // bounds for later updates too.
            Set32(c, params + 4 * i, v);
        }
        out[i].iVal = v;
    }
}

// Calls the function while the trigger word is non-zero. The trigger's place depends on the clamp
// flag: with clamping and n = 2, the pairs take +12 to +27, the trigger sits at +28 and the
// parameters start at +32; without clamping the trigger is at +12 and the parameters at +16.
int32_t UpdateCallFunction(SNDSORQCTX *c, uint32_t r)
{
    bool clamp = U8(c, r + 8) != 0;
    int n = static_cast<int>(U8(c, r + 9));
    uint32_t inputs = r + 12 + (clamp ? 8u * n : 0u);
    if (I32(c, inputs) == 0)
        return 0;
    // The count comes from one byte, so it is at most 255 and fits this array.
    Plexo::Parameter params[256];
    ClampParameters(c, r + 12, inputs + 4, n, clamp, params);
    // A record without a valid handle number makes no call, though its parameters have been
    // clamped in place by then.
    if (SNDSORQHANDLE *h = SNDSORQI_handle(c, r))
        Plexo::Function::CallFast(&h->functionHandle, params);
    return 0;
}

// Steps a held count by a signed byte on a positive trigger. Passing one bound lands on the other
// bound, with no remainder carried: from 0 to 9 with step 3, 8 goes to 11 and so to 0, not 1.
int32_t UpdateCounter(SNDSORQCTX *c, uint32_t r)
{
    int32_t lo = I32(c, r), hi = I32(c, r + 4), value = I32(c, r + 8);
    int32_t over = I32(c, r + 20);
    // An override inside the bounds is returned as it is and isn't stored; the count goes on from
    // its old value once the override leaves the range.
    if (over >= lo && over <= hi)
        return over;
    if (I32(c, r + 16) > 0)
    {
        value = Wrap(int64_t(value) + I8(c, r + 12));
        if (value > hi)
            value = lo;
        else if (value < lo)
            value = hi;
        Set32(c, r + 8, value);
    }
    return value;
}

// Sample and hold: a non-zero trigger draws a new value, otherwise the last one is repeated. Base
// 10 and range 5 give 10 to 14.
int32_t UpdateRandom(SNDSORQCTX *c, uint32_t r)
{
    if (I32(c, r + 12) != 0)
        Set32(c, r + 8, Wrap(int64_t(I32(c, r)) + RandomBelow(static_cast<uint32_t>(I32(c, r + 4)))));
    return I32(c, r + 8);
}

// Draws without repeats, one step of an in-place shuffle per trigger. Slots before index were
// drawn in this pass; the drawn slot is swapped down to index, so the slots from index on are
// those still to come. The trigger lies at the offset given by the record's first two bytes.
int32_t UpdateRandomShuffle(SNDSORQCTX *c, uint32_t r)
{
    if (I32(c, r + U16(c, r)) == 0)
        return I32(c, r + 12);
    int size = U8(c, r + 2) == 2 ? 2 : 1;
    int32_t range = static_cast<int32_t>(U16(c, r + 10));
    int32_t index = static_cast<int32_t>(U16(c, r + 8));
    // The flag at +3 is 1 at the start of a later pass and takes the last slot out of the draw, so
    // a pass doesn't open with the value that ended the one before. With range 4 and index 0, n is
    // 3 and j is 0 to 2; at index 3 with the flag 0, n is 1 and j is 3.
    int32_t n = range - index - I8(c, r + 3);
    // With nothing to choose from, as for a range of 1 with the flag set, j stays at index and the
    // swap leaves the slot as it was.
    uint32_t j = static_cast<uint32_t>(index) + (n > 0 ? RandomBelow(static_cast<uint32_t>(n)) : 0);
    uint32_t set = r + 16;
    uint32_t value = SNDSORQI_get(c, set + size * j, size);
    SNDSORQI_set(c, set + size * j, SNDSORQI_get(c, set + size * index, size), size);
    SNDSORQI_set(c, set + size * index, value, size);
    Set32(c, r + 12, Wrap(int64_t(value) + I32(c, r + 4)));
    index += 1;
    if (index >= range)
    {
        index = 0;
        Set8(c, r + 3, 1); // the last slot holds the value just drawn
    }
    else
        Set8(c, r + 3, 0);
    Set16(c, r + 8, index);
    return I32(c, r + 12);
}

// A TABLE a template offset names, with its entries checked to lie in the bank.
struct Table
{
    const uint8_t *p = nullptr;
    int size = 0, num = 0;
    // Entries follow the first 16 bytes and are signed in each width. There is no bounds test
    // here: the caller must keep i within 0 to num - 1.
    int32_t Entry(int i) const
    {
        const uint8_t *e = p + 16 + size * i;
        return size == 1 ? static_cast<int8_t>(*e)
                         : (size == 2 ? static_cast<int16_t>(Snd::BeRead16(e)) : static_cast<int32_t>(Snd::BeRead32(e)));
    }
};
// Returns a Table whose p is null if the header or the entries don't fit in the bank, or if the
// entry size isn't 1, 2 or 4. Callers test p before they use the rest.
Table TableAt(const SNDSORQCTX *c, uint32_t at)
{
    Table t;
    // The header is checked by itself first, because the entry size and count needed for the full
    // check are read from it.
    const uint8_t *h = SNDSORQI_static(c, at, SNDSORQ_TABLEHEADERSIZE);
    if (h == nullptr)
        return t;
    int size = h[0];
    if (size != 1 && size != 2 && size != 4)
        return t;
    int num = Snd::BeRead16(h + 2);
    if (SNDSORQI_static(c, at, SNDSORQ_TABLEHEADERSIZE + uint32_t(size) * num) == nullptr)
        return t;
    t.p = h;
    t.size = size;
    t.num = num;
    return t;
}

// Picks an index by weights that are summed until they pass a roll of 0 to 99. Weights 50, 30, 20
// and a roll of 65: the sum 50 isn't above it, 80 is, so index 1 is added to the base at +4. If
// the sum doesn't pass the roll, the previous output stays.
int32_t UpdateRandomWeighted(SNDSORQCTX *c, uint32_t r)
{
    if (I32(c, r + 16) == 0)
        return I32(c, r + 12);
    Table t = TableAt(c, r);
    int32_t range = I32(c, r + 8);
    uint32_t roll = RandomBelow(100);
    uint32_t sum = 0;
    for (int32_t i = 0; t.p != nullptr && i < range && i < t.num; ++i)
    {
        // Weights are read as single bytes whatever the table's entry size; as i stays below num
        // and an entry has at least one byte, this stays inside the range TableAt checked.
        sum += static_cast<uint32_t>(static_cast<int8_t>(t.p[16 + i]));
        if (sum > roll)
        {
            Set32(c, r + 12, Wrap(int64_t(I32(c, r + 4)) + i));
            break;
        }
    }
    return I32(c, r + 12);
}

// A trigger with hysteresis: it gives 1 once on entering the trip range and is armed again by an
// input in the reset range. With trip 10 to 20 and reset 0 to 5, inputs 12, 7, 12, 3, 12 give 1,
// 0, 0, 0, 1.
int32_t UpdateRangeTrig(SNDSORQCTX *c, uint32_t r)
{
    int32_t in = I32(c, r + 20);
    bool inTrip = in >= I32(c, r) && in <= I32(c, r + 4);
    bool inReset = in >= I32(c, r + 8) && in <= I32(c, r + 12);
    int32_t out = 0;
    if (inTrip && I8(c, r + 16) == 0)
    {
        Set8(c, r + 16, 1);
        // An input in both ranges counts as tripped and doesn't arm the node again.
        out = 1;
    }
    else if (inReset && !inTrip)
        Set8(c, r + 16, 0);
    Set8(c, r + 17, out);
    return out;
}

// Gives 1 for one update when the delay at +12 has run out. The time at +0 grows by the period per
// update, and a negative time means idle. With period 10 and delay 25, the time reads 0, 10, 20,
// then 30, so it fires on the third update after the trigger; a delay of 0 fires in the trigger's
// own update.
int32_t UpdateDelayTrig(SNDSORQCTX *c, uint32_t r)
{
    // A trigger during the wait starts it again from 0.
    if (I32(c, r + 8) != 0)
        SetF(c, r, 0.0f);
    float t = F32(c, r);
    if (t < 0.0f)
        return 0;
    if (t < static_cast<float>(I32(c, r + 12)))
    {
        SetF(c, r, t + c->period);
        return 0;
    }
    Set8(c, r + 4, 1);
    // Marks the node idle; with the time left past the delay, it would fire on the following
    // updates as well.
    SetF(c, r, -1.0f);
    return 1;
}

// The first non-zero input picks the value at the same position from +8, so lower inputs win when
// several are set. With none set the last value is held.
int32_t UpdateStateGen(SNDSORQCTX *c, uint32_t r)
{
    uint32_t in = r + U16(c, r);
    int n = static_cast<int>(U8(c, r + 2));
    for (int i = 0; i < n; ++i)
        if (I32(c, in + 4 * i) != 0)
        {
            Set32(c, r + 4, I32(c, r + 8 + 4 * i));
            break;
        }
    return I32(c, r + 4);
}

int32_t UpdateMerge(SNDSORQCTX *c, uint32_t r)
{
    int n = static_cast<int>(U8(c, r));
    for (int i = 0; i < n; ++i)
        if (I32(c, r + 4 + 4 * i) != 0)
            return 1;
    return 0;
}

// ---- envelope, table, delay line ----

void ProgramSegment(SNDSORQCTX *c, uint32_t r, int seg)
{
    // Segments are pairs of duration and target level. The step runs from the present level at
    // +12, not from the previous target, so a release that cuts in early starts where the envelope
    // stands. Level 0, target 100, duration 50 and period 10 give a step of 20 per update.
    uint32_t s = r + 24 + 8 * seg;
    float duration = F32(c, s);
    SetF(c, r + 4, duration);
    // A zero duration gets step 0 instead of a division by zero; its time is then used up on the
    // next running update, which jumps to the target.
    float delta = duration != 0.0f ? (F32(c, s + 4) - F32(c, r + 12)) / duration * c->period : 0.0f;
    SetF(c, r + 8, delta);
}

// Control 1 starts and runs the envelope, 2 freezes it, 3 runs it on into its release, and other
// values put the level to 0. The control is kept at +2 so that the next update can see changes.
int32_t UpdateEnvelope(SNDSORQCTX *c, uint32_t r)
{
    int32_t ctl = I32(c, r + U16(c, r));
    int32_t prev = I8(c, r + 2);
    int32_t seg = static_cast<int32_t>(U8(c, r + 3));
    int32_t num = static_cast<int32_t>(U8(c, r + 16));
    int32_t release = I16(c, r + 18);
    // A start needs the previous control to be 0, so going from 2 back to 1 resumes the frozen
    // segment instead of starting over.
    if (ctl == 1 && prev == 0)
    {
        Set8(c, r + 3, 0);
        SetF(c, r + 12, F32(c, r + 20));
        ProgramSegment(c, r, 0);
    }
    else if (ctl == 3 && prev != 3 && seg < release)
    {
        Set8(c, r + 3, release);
        ProgramSegment(c, r, release);
    }
    else if ((ctl == 1 || ctl == 3) && seg < num)
    {
        float left = F32(c, r + 4) - c->period;
        SetF(c, r + 4, left);
        if (left > 0.0f)
            SetF(c, r + 12, F32(c, r + 12) + F32(c, r + 8));
        else
        {
            // The level is set to the exact target so that rounding from the repeated steps isn't
            // carried into the next segment, whose step is computed from this level. After the
            // last segment it drops to 0.
            SetF(c, r + 12, F32(c, r + 24 + 8 * seg + 4));
            seg += 1;
            Set8(c, r + 3, seg);
            if (seg < num)
                ProgramSegment(c, r, seg);
            else
                SetF(c, r + 12, 0.0f);
        }
    }
    else if (ctl != 2)
        SetF(c, r + 12, 0.0f);
    Set8(c, r + 2, ctl);
    return SNDSORQI_round(F32(c, r + 12));
}

// Maps the input through a bank table. The last input and output are kept in the record, so an
// unchanged input skips the lookup, and a table that can't be reached leaves the old output in
// place.
int32_t UpdateTable(SNDSORQCTX *c, uint32_t r)
{
    int32_t in = I32(c, r + 12);
    if (in == I32(c, r + 4))
        return I32(c, r + 8);
    Set32(c, r + 4, in);
    Table t = TableAt(c, r);
    if (t.p == nullptr || t.num == 0)
        return I32(c, r + 8);
    int32_t lo = static_cast<int32_t>(Snd::BeRead32(t.p + 4)), hi = static_cast<int32_t>(Snd::BeRead32(t.p + 8));
    float res;
    uint32_t bits = Snd::BeRead32(t.p + 12);
    memcpy(&res, &bits, 4);
    int64_t v = in < lo ? lo : (in > hi ? hi : in);
    // Taken in 64 bits, as the distance between two 32-bit values can exceed 32 signed bits.
    int64_t pos = v - lo;
    if (pos < 0)
        pos = 0; // a table whose maxvalue lies below its minvalue
    int32_t out;
    // At scale 1 each position is an entry of its own, so no interpolation is needed.
    if (res == 1.0f)
        out = t.Entry(static_cast<int>(pos < t.num ? pos : t.num - 1));
    else
    {
        float g = static_cast<float>(pos) * res;
        // Written as a negated test so that NaN, which fails each comparison, also becomes 0
        // before the cast to int.
        if (!(g >= 0.0f))
            g = 0.0f;
        if (g > static_cast<float>(t.num - 1))
            g = static_cast<float>(t.num - 1); // a position past the entries holds at the last
        int i = static_cast<int>(g);
        // At the last entry k equals i, so the interpolation doesn't read beyond the table.
        int k = i + 1 < t.num ? i + 1 : t.num - 1;
        // With scale 0.5 and a minimum of 0, input 3 gives g = 1.5, halfway between entries 1 and
        // 2: values 10 and 20 there give 15.
        out = SNDSORQI_round(static_cast<float>(t.Entry(i)) + (g - i) * static_cast<float>(t.Entry(k) - t.Entry(i)));
    }
    Set32(c, r + 8, out);
    return out;
}

// A ring of past inputs with a write and a read position, both moving one slot per update; their
// distance is the delay. The input and the delay lie at the offset in the record's first two
// bytes, the slots from +12.
int32_t UpdateDelayLine(SNDSORQCTX *c, uint32_t r)
{
    int32_t slots = static_cast<int32_t>(U16(c, r + 2));
    if (slots == 0)
        return 0;
    uint32_t in = r + U16(c, r);
    int32_t delay = I32(c, in + 4);
    int32_t inSlot = static_cast<int32_t>(U16(c, r + 4)), outSlot = static_cast<int32_t>(U16(c, r + 6));
    // When the delay changes, the write position is set anew relative to the read position, by the
    // delay in updates, rounded, and at most slots - 1. With period 10, delay 34 gives 3; with 8
    // slots and the read position at 6, the write position is 9, which wraps to 1.
    if (delay != I32(c, r + 8))
    {
        Set32(c, r + 8, delay);
        if (delay < 0)
            delay = 0;
        float f = c->period > 0.0f ? static_cast<float>(delay) / c->period + 0.5f : 0.0f;
        // The limit is tested before the cast because converting a float too large for int32_t is
        // undefined.
        int32_t n = f < 65535.0f ? static_cast<int32_t>(f) : 65535;
        inSlot = (n < slots - 1 ? n : slots - 1) + outSlot;
    }
    // Positions are stored after the increment and may equal slots, so they are wrapped here, at
    // their next use.
    if (inSlot >= slots)
        inSlot -= slots;
    if (outSlot >= slots)
        outSlot = 0;
    // Written before the read, so a delay of 0 returns this update's input.
    Set32(c, r + 12 + 4 * inSlot, I32(c, in));
    int32_t out = I32(c, r + 12 + 4 * outSlot);
    Set16(c, r + 4, inSlot + 1);
    Set16(c, r + 6, outSlot + 1);
    return out;
}

// ---- selection and arithmetic ----

int32_t UpdateMux(SNDSORQCTX *c, uint32_t r)
{
    // The selector counts from 1; 0 or a value above n selects nothing and gives 0.
    int32_t n = static_cast<int32_t>(U8(c, r)), ctl = I32(c, r + 4);
    return ctl >= 1 && ctl <= n ? I32(c, r + 8 + 4 * (ctl - 1)) : 0;
}

// Routes the input at +8 to one output slot. The slot chosen before is cleared first; the other
// way round, an unchanged selector would wipe the value just written.
int32_t UpdateDemux(SNDSORQCTX *c, uint32_t r)
{
    int32_t n = static_cast<int32_t>(U8(c, r)), prev = I16(c, r + 2), ctl = I32(c, r + 4);
    if (prev >= 1 && prev <= n)
        Set32(c, r + 12 + 4 * (prev - 1), 0);
    if (ctl >= 1 && ctl <= n)
    {
        Set32(c, r + 12 + 4 * (ctl - 1), I32(c, r + 8));
        Set16(c, r + 2, ctl);
    }
    // The return value is the first output; the others are left in the record from +16 on.
    return I32(c, r + 12);
}

// Folds n input words into a 64-bit accumulator and wraps the result once at the end. The index
// passed to fold lets the minimum and maximum take the first input in place of the start value,
// which is what comes back when n is 0.
template <typename Fold>
int32_t FoldInputs(SNDSORQCTX *c, uint32_t at, int n, int64_t start, Fold fold)
{
    int64_t acc = start;
    for (int i = 0; i < n; ++i)
        acc = fold(acc, I32(c, at + 4 * i), i);
    return Wrap(acc);
}

int32_t UpdateMin(SNDSORQCTX *c, uint32_t r)
{
    return FoldInputs(c, r + 4, U8(c, r), 0,
                      [](int64_t a, int32_t v, int i) { return i == 0 || v < a ? int64_t(v) : a; });
}
int32_t UpdateMax(SNDSORQCTX *c, uint32_t r)
{
    return FoldInputs(c, r + 4, U8(c, r), 0,
                      [](int64_t a, int32_t v, int i) { return i == 0 || v > a ? int64_t(v) : a; });
}
// Works in float and saturates through SNDSORQI_round, unlike the integer nodes, which wrap.
// Without inputs the result is the rounded factor itself.
int32_t UpdateScale(SNDSORQCTX *c, uint32_t r)
{
    int n = static_cast<int>(U8(c, r));
    float p = 1.0f;
    for (int i = 0; i < n; ++i)
        p *= static_cast<float>(I32(c, r + 8 + 4 * i));
    return SNDSORQI_round(p * F32(c, r + 4));
}
int32_t UpdateAdd(SNDSORQCTX *c, uint32_t r)
{
    return FoldInputs(c, r + 4, U8(c, r), 0, [](int64_t a, int32_t v, int) { return int64_t(Wrap(a + v)); });
}
int32_t UpdateSubtract(SNDSORQCTX *c, uint32_t r)
{
    return Wrap(int64_t(I32(c, r)) - I32(c, r + 4));
}
int32_t UpdateMultiply(SNDSORQCTX *c, uint32_t r)
{
    return Wrap(int64_t(I32(c, r)) * I32(c, r + 4));
}
// Divides in 64 bits: -2147483648 / -1 overflows 32 bits, but here gives 2147483648, which wraps
// back to -2147483648. The quotient is cut toward zero, so -7 / 2 is -3.
int32_t UpdateDivide(SNDSORQCTX *c, uint32_t r)
{
    int64_t a = I32(c, r), b = I32(c, r + 4);
    return b == 0 ? 0 : Wrap(a / b);
}
// The remainder takes the sign of the dividend: -7 mod 2 is -1.
int32_t UpdateModulo(SNDSORQCTX *c, uint32_t r)
{
    int64_t a = I32(c, r), b = I32(c, r + 4);
    return b == 0 ? 0 : Wrap(a % b);
}

// The phase at +4 counts cycles from 0 to 1. An update gives the output for the stored phase and
// then moves it on by the update period over the oscillator's period: 10 over 100 means ten
// updates a cycle.
int32_t UpdateOscillator(SNDSORQCTX *c, uint32_t r)
{
    int32_t period = I32(c, r + 8), amp = I32(c, r + 12);
    if (period <= 0)
        return 0;
    float pc = F32(c, r + 4);
    if (pc >= 1.0f)
        pc -= 1.0f;
    if (!(pc >= 0.0f && pc < 1.0f))
        pc = std::isfinite(pc) ? pc - std::floor(pc) : 0.0f; // a template phase outside one cycle
    // A tiny negative phase minus its floor can round up to exactly 1, which starts the next
    // cycle.
    if (!(pc < 1.0f))
        pc = 0.0f;
    float out;
    switch (U8(c, r))
    {
    case 0: out = static_cast<float>(amp) * static_cast<float>(iSNDsin(SNDSORQI_round(pc * 1024.0f))) / 65536.0f; break;
    case 1: out = pc < 0.5f ? 0.0f : static_cast<float>(amp); break;
    case 2: out = pc * static_cast<float>(amp); break;
    // Rises to the full amplitude at half a cycle and falls back: phase 0.75 with amplitude 100
    // gives 50.
    case 3: out = (pc >= 0.5f ? (1.0f - pc) * 2.0f : pc * 2.0f) * static_cast<float>(amp); break;
    default: out = 0.0f; break;
    }
    SetF(c, r + 4, pc + c->period / static_cast<float>(period));
    return SNDSORQI_round(out);
}

// Moves the value at +0 to the target in even steps. The step carries a division by 4096 that the
// word at +20 undoes, so 4096 there is normal speed: from 0 to 100 with duration 50 and period 10,
// the value moves by 20 an update, or by 10 with 2048.
int32_t UpdateRamp(SNDSORQCTX *c, uint32_t r)
{
    float cur = F32(c, r);
    int32_t target = I32(c, r + 24), duration = I32(c, r + 16);
    if (cur == static_cast<float>(target))
        return target;
    // The step is computed again when the target or the duration changes, and not on each update;
    // otherwise it would shrink with the distance left and the ramp would flatten out.
    if (target != I32(c, r + 8) || duration != I32(c, r + 12))
    {
        Set32(c, r + 8, target);
        Set32(c, r + 12, duration);
        if (duration <= 0)
        {
            SetF(c, r, static_cast<float>(target));
            return target;
        }
        SetF(c, r + 4, (static_cast<float>(target) - cur) * c->period / static_cast<float>(duration) / 4096.0f);
    }
    float next = cur + F32(c, r + 4) * static_cast<float>(I32(c, r + 20));
    float t = static_cast<float>(target);
    // A step past the target stops exactly on it, which also makes the equality test at the top
    // hold on the next update.
    if ((cur < t && next > t) || (cur > t && next < t))
        next = t;
    SetF(c, r, next);
    return SNDSORQI_round(next);
}

int32_t UpdateAddMax(SNDSORQCTX *c, uint32_t r)
{
    int n = static_cast<int>(U8(c, r));
    int64_t s = 0;
    for (int i = 0; i < n; ++i)
        s = Wrap(s + I32(c, r + 8 + 4 * i));
    int32_t mx = I32(c, r + 4);
    return static_cast<int32_t>(s) < mx ? static_cast<int32_t>(s) : mx;
}
int32_t UpdateSubtractMin(SNDSORQCTX *c, uint32_t r)
{
    int32_t d = Wrap(int64_t(I32(c, r + 4)) - I32(c, r + 8)), mn = I32(c, r);
    return d > mn ? d : mn;
}
// The product wraps before the comparison, so the limit applies to the wrapped value.
int32_t UpdateMultiplyMax(SNDSORQCTX *c, uint32_t r)
{
    int32_t p = Wrap(int64_t(I32(c, r + 4)) * I32(c, r + 8)), mx = I32(c, r);
    return p < mx ? p : mx;
}
int32_t UpdateMin2(SNDSORQCTX *c, uint32_t r)
{
    int32_t a = I32(c, r), b = I32(c, r + 4);
    return a < b ? a : b;
}
int32_t UpdateMax2(SNDSORQCTX *c, uint32_t r)
{
    int32_t a = I32(c, r), b = I32(c, r + 4);
    return a > b ? a : b;
}
int32_t UpdateScale2(SNDSORQCTX *c, uint32_t r)
{
    return SNDSORQI_round(static_cast<float>(I32(c, r + 4)) * static_cast<float>(I32(c, r + 8)) * F32(c, r));
}
int32_t UpdateAdd2(SNDSORQCTX *c, uint32_t r)
{
    return Wrap(int64_t(I32(c, r)) + I32(c, r + 4));
}

int32_t UpdateFunction(SNDSORQCTX *c, uint32_t r)
{
    int32_t t = static_cast<int32_t>(U8(c, r + 25));
    Set8(c, r + 25, 0);
    return t;
}

// Sends the value at +20 when it differs from the last one seen. The comparison uses the unclamped
// value, so with an upper bound of 100 a move from 120 to 130 sends 100 again.
int32_t UpdateSetGlobalVariable(SNDSORQCTX *c, uint32_t r)
{
    int32_t v = I32(c, r + 20);
    if (v == I32(c, r + 16))
        return 0;
    Set32(c, r + 16, v);
    int32_t lo = I32(c, r + 8), hi = I32(c, r + 12);
    Plexo::Parameter p;
    p.iVal = v < lo ? lo : (v > hi ? hi : v);
    if (SNDSORQHANDLE *h = SNDSORQI_handle(c, r))
        Plexo::GlobalVariable::SetFast(&h->globalHandle, &p);
    return 0;
}
} // namespace

int32_t SNDSORQI_updateplayer(SNDSORQCTX *ctx, uint32_t rec);
int32_t SNDSORQI_updatecontrolclass(SNDSORQCTX *ctx, uint32_t rec);

// The position is the node kind, the same number SNDSORQI_recordsize switches on, so the two must
// stay in step: entry 8 is the shuffle, and case 8 sizes its record.
const SNDSORQNODEFN sndsorqfuncs[SNDSORQ_NUMNODEKINDS] = {
    UpdateClassDestructor, UpdateClassData, UpdateGlobalVariable, UpdateCreate, SNDSORQI_updatedestroy,
    UpdateCallFunction,    UpdateCounter,   UpdateRandom,         UpdateRandomShuffle, UpdateRandomWeighted,
    UpdateRangeTrig,       UpdateDelayTrig, UpdateStateGen,       UpdateMerge,   UpdateEnvelope,
    UpdateTable,           UpdateDelayLine, UpdateMux,            UpdateDemux,   UpdateMin,
    UpdateMax,             UpdateScale,     UpdateAdd,            UpdateSubtract, UpdateMultiply,
    UpdateDivide,          UpdateModulo,    SNDSORQI_updateplayer, UpdateOscillator, UpdateRamp,
    UpdateAddMax,          UpdateSubtractMin, UpdateMultiplyMax,  UpdateMin2,    UpdateMax2,
    UpdateScale2,          UpdateAdd2,      UpdateFunction,       SNDSORQI_updatecontrolclass, UpdateSetGlobalVariable,
};

// ---- access ----

uint32_t SNDSORQI_get(const SNDSORQCTX *ctx, uint32_t at, int bytes)
{
    // The sum is taken in 64 bits; in 32 bits an offset close to the top would wrap to a small
    // number and pass the test.
    if (uint64_t(at) + bytes > ctx->size)
        return 0;
    return Snd::BeRead(ctx->data + at, bytes);
}

void SNDSORQI_set(SNDSORQCTX *ctx, uint32_t at, uint32_t value, int bytes)
{
    // A write that doesn't fit entirely is dropped, with no part of it stored.
    if (uint64_t(at) + bytes > ctx->size)
        return;
    Snd::BeWrite(ctx->data + at, value, bytes);
}

float SNDSORQI_getf(const SNDSORQCTX *ctx, uint32_t at)
{
    uint32_t bits = SNDSORQI_get(ctx, at, 4);
    float f;
    // Copies the bit pattern, as a pointer cast between the types would break the aliasing rules.
    memcpy(&f, &bits, 4);
    return f;
}

void SNDSORQI_setf(SNDSORQCTX *ctx, uint32_t at, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    SNDSORQI_set(ctx, at, bits, 4);
}

// Rounds halves away from zero (2.5 to 3, -2.5 to -3), gives 0 for NaN and saturates at the 32-bit
// limits, where a plain cast would be undefined. Double holds both limits exactly, which float
// doesn't.
int32_t SNDSORQI_round(float v)
{
    if (!(v == v))
        return 0;
    double r = std::round(static_cast<double>(v));
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

SNDSORQHANDLE *SNDSORQI_handle(const SNDSORQCTX *ctx, uint32_t at)
{
    // Handle numbers count from 1, with 0 for none, hence the n - 1 below.
    uint32_t n = SNDSORQI_get(ctx, at, 4);
    if (ctx->bank == nullptr || n == 0 || n > static_cast<uint32_t>(ctx->bank->numhandles))
        return nullptr;
    return &ctx->bank->handles[n - 1];
}

// Resolves an offset stored in the instance into the bank's data and returns null unless all the
// requested bytes lie inside it. The caller must ask for as many bytes as it goes on to read.
const uint8_t *SNDSORQI_static(const SNDSORQCTX *ctx, uint32_t at, uint32_t bytes)
{
    if (uint64_t(at) + 4 > ctx->size || ctx->base == nullptr)
        return nullptr;
    uint32_t off = SNDSORQI_get(ctx, at, 4);
    if (uint64_t(off) + bytes > ctx->basesize)
        return nullptr;
    return ctx->base + off;
}

// ---- record sizes ----

uint32_t SNDSORQI_recordsize(int kind, const uint8_t *rec, uint32_t avail)
{
    // Fields past avail read as 0, so a cut-off record is sized as if its missing counts were 0
    // instead of being read beyond its end.
    auto u8 = [&](uint32_t at) -> uint32_t { return at < avail ? rec[at] : 0; };
    auto u16 = [&](uint32_t at) -> uint32_t { return at + 2 <= avail ? Snd::BeRead16(rec + at) : 0; };
    auto larger = [](uint32_t a, uint32_t b) { return a > b ? a : b; };
    uint32_t n = 0;
    switch (kind)
    {
    case 0: return SNDSORQ_CLASSDESTRUCTORSIZE;
    case 1: return SNDSORQ_CLASSDATASIZE + 4 * u8(16);
    case 2: return SNDSORQ_GLOBALVARIABLESIZE;
    case 3: return 4;
    case 4: return SNDSORQ_DESTROYSIZE;
    case 5:
    case 38:
    {
        uint32_t head = kind == 5 ? 12 : 16;
        uint32_t clampAt = kind == 5 ? 8 : 12;
        n = u8(clampAt + 1);
        // Kind 5 with clamping and two parameters: 12 + 16 + 4 + 8 = 40 bytes, matching the layout
        // UpdateCallFunction walks.
        return head + (u8(clampAt) ? 8 * n : 0) + (kind == 5 ? 4 : 8) + 4 * n;
    }
    case 6: return 24;
    case 7: return 16;
    case 8:
        n = u16(10) * (u8(2) == 2 ? 2 : 1);
        // Slots are padded to four bytes, so five one-byte slots end at 24. The trigger is found
        // through an offset, so the size is whichever reaches further, the slots or the trigger
        // word; kinds 12, 14 and 16 follow the same rule for their inputs.
        return larger((16 + n + 3) & ~3u, u16(0) + 4);
    case 9: return 20;
    case 10: return 24;
    case 11: return 16;
    case 12: return larger(8 + 4 * u8(2), u16(0) + 4 * u8(2));
    case 14: return larger(24 + 8 * u8(16), u16(0) + 4);
    case 15: return 16;
    case 16: return larger(12 + 4 * u16(2), u16(0) + 8);
    case 17: return 8 + 4 * u8(0);
    case 18: return 12 + 4 * u8(0);
    case 13:
    case 19:
    case 20:
    case 22: return 4 + 4 * u8(0);
    case 21:
    case 30: return 8 + 4 * u8(0);
    case 23:
    case 24:
    case 25:
    case 26:
    case 33:
    case 34:
    case 36: return 8;
    case 27: return SNDSORQ_PLAYERSIZE + 12 * u8(SNDSORQPL_NUMINPUTS) + (u8(SNDSORQPL_UPDATEOUTPUTS) ? 8 : 0);
    case 28: return 16;
    case 29: return 28;
    case 31:
    case 32:
    case 35: return 12;
    case 37: return SNDSORQ_FUNCTIONSIZE + 4 * u8(24);
    case 39: return 24;
    default: return 0;
    }
}
