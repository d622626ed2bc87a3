/*
 * Expands short tables of opening rows and blips into eight constant point lists at compile time,
 * then hands one out by number. A table pair goes through Pattern, which copies the plain arrays
 * into std::array, to BuildRevPattern, which writes the opening rows, works out the climb and fall
 * points and closes with the last row. The RPM one blip ends at is where the next begins, so
 * editing an early entry also moves later points. CountOf repeats the point arithmetic so that a
 * static_assert catches a table whose length no longer fits. At run time only the lookup in
 * GetRevPattern is left.
 */
#include "sfx/nis_rev_patterns.h"

namespace
{
struct RevRow
{
    int RPM;
    int Trq;
};

// One blip after the opening rows: climb points rising evenly to peak at full torque, then fall
// points with the torque released. A climb of 0 only finishes a fall the opening rows began.
struct RevBlip
{
    int peak;
    int climb;
    int fall;
};

constexpr int kFullTorque = 100;
constexpr float kIdleRPM = 1150.0f;     // where the falls between blips head
constexpr float kBlipFallKeep = 0.45f;  // of the RPM above idle kept per point
constexpr float kFinalFallKeep = 0.5f;  // of the RPM above the last row kept per point

// The opening rows as given, the blips, and the last row; the last blip's fall heads for the last
// row rather than idle.
template <size_t N, size_t H, size_t B>
constexpr std::array<EngRevDataPoint, N> BuildRevPattern(const std::array<RevRow, H> &head,
                                                         const std::array<RevBlip, B> &blips, RevRow last)
{
    // During constant evaluation a write past N stops the build, but too few points would leave
    // zeroed entries at the end, so N has to equal what CountOf gives.
    std::array<EngRevDataPoint, N> points{};
    int i = 0;
    auto put = [&](float rpm, int trq) {
        // The time comes from the index rather than a running sum, so rounding errors do not build
        // up: point 10 lies at 3.0 s. Adding 0.5 before the cast rounds a positive RPM to the
        // nearest whole number, 3376.6 to 3377. Only the stored value is rounded; the running RPM
        // keeps its fraction.
        points[i] = {static_cast<float>(i) * kRevPatternSpacing, static_cast<int>(rpm + 0.5f), trq};
        ++i;
    };
    for (const RevRow &row : head)
        put(static_cast<float>(row.RPM), row.Trq);
    // The blips continue from the last opening row, so a head table needs at least one row.
    float rpm = static_cast<float>(head[H - 1].RPM);
    for (size_t b = 0; b < B; ++b)
    {
        const RevBlip &blip = blips[b];
        const float from = rpm;
        for (int k = 1; k <= blip.climb; ++k)
        {
            // Even steps from wherever the previous fall ended: from about 1601 to a peak of 7400
            // in two points gives 4500 and 7400. With a climb of 0 the loop body never runs, so
            // nothing is divided by zero and peak goes unread.
            rpm = from + (static_cast<float>(blip.peak) - from) * static_cast<float>(k) / static_cast<float>(blip.climb);
            put(rpm, kFullTorque);
        }
        const bool lastBlip = b + 1 == B;
        const float target = lastBlip ? static_cast<float>(last.RPM) : kIdleRPM;
        const float keep = lastBlip ? kFinalFallKeep : kBlipFallKeep;
        for (int k = 0; k < blip.fall; ++k)
        {
            // A fixed share of the distance to the target is kept, so the fall is steep at first
            // and flattens out. RevPat5 leaves its opening rows at 6098 and heads for 1150: the
            // 4948 above it shrinks to 2226.6, 1002 and 451, stored as 3377, 2152 and 1601.
            rpm = target + (rpm - target) * keep;
            put(rpm, 0);
        }
    }
    // The last fall only approaches this RPM; the closing point lands on it exactly.
    put(static_cast<float>(last.RPM), last.Trq);
    return points;
}

// clang-format off
constexpr RevRow kHead5[] = {{1000, 0}, {1631, 83}, {2833, 100}, {4250, 100}, {5856, 100}, {6746, 70}, {6098, 0}};
constexpr RevBlip kBlips5[] = {{0, 0, 3}, {7400, 2, 3}, {8600, 3, 3}, {6200, 2, 4}};
constexpr RevRow kHead6[] = {{1000, 0}, {1052, 10}, {2010, 96}};
constexpr RevBlip kBlips6[] = {{5200, 2, 3}, {8800, 3, 3}, {6000, 2, 6}};
constexpr RevRow kHead7[] = {{1037, 47}, {1192, 54}};
constexpr RevBlip kBlips7[] = {{4800, 2, 3}, {7300, 2, 3}, {5600, 2, 5}};
constexpr RevRow kHead8[] = {{2476, 100}, {2714, 100}};
constexpr RevBlip kBlips8[] = {{4600, 2, 3}, {6900, 2, 3}, {8800, 2, 3}, {5200, 2, 3}, {7400, 2, 3}, {9300, 2, 3},
                               {6100, 2, 3}, {8200, 2, 3}, {4800, 2, 3}, {7700, 2, 3}, {9500, 2, 3}, {6400, 2, 3},
                               {5000, 2, 3}};
constexpr RevRow kHead9[] = {{1588, 0}, {1546, 49}};
constexpr RevBlip kBlips9[] = {{3800, 2, 3}, {5900, 2, 3}, {8100, 2, 4}, {4400, 2, 3}, {7000, 2, 4}, {9200, 2, 3},
                               {5300, 2, 4}, {7800, 2, 3}, {6200, 2, 4}, {4600, 2, 3}};
constexpr RevRow kHead10[] = {{1864, 96}, {3111, 100}};
constexpr RevBlip kBlips10[] = {{5600, 2, 3}, {8200, 3, 3}, {6400, 2, 3}, {9400, 3, 3}, {7100, 2, 3}, {5000, 2, 3}};
constexpr RevRow kHead11[] = {{1148, 30}, {2207, 100}};
constexpr RevBlip kBlips11[] = {{5400, 2, 3}, {7900, 2, 3}, {6300, 2, 3}, {8900, 2, 3}, {6000, 3, 5}};
constexpr RevRow kHead12[] = {{1220, 30}, {2300, 100}};
constexpr RevBlip kBlips12[] = {{5200, 2, 3}, {7600, 2, 3}, {9000, 2, 3}, {6800, 3, 3}, {6500, 2, 4}};
// clang-format on

template <size_t N, size_t H, size_t B>
constexpr std::array<EngRevDataPoint, N> Pattern(const RevRow (&head)[H], const RevBlip (&blips)[B], RevRow last)
{
    std::array<RevRow, H> h{};
    for (size_t i = 0; i < H; ++i)
        h[i] = head[i];
    std::array<RevBlip, B> b{};
    for (size_t i = 0; i < B; ++i)
        b[i] = blips[i];
    static_assert(N > H, "a pattern holds its opening rows and its last");
    return BuildRevPattern<N>(h, b, last);
}

template <size_t H, size_t B>
constexpr int CountOf(const RevRow (&)[H], const RevBlip (&blips)[B])
{
    // The extra one is the closing row. For kHead5 and kBlips5 that makes 7 + 1 rows plus 3 + 5 +
    // 6 + 6 blip points, 28 together.
    int n = static_cast<int>(H) + 1;
    for (const RevBlip &b : blips)
        n += b.climb + b.fall;
    return n;
}
// The same numbers stand as array sizes in the definitions below and in the header, so a change to
// a table's length has to be carried to those places too.
static_assert(CountOf(kHead5, kBlips5) == 28 && CountOf(kHead6, kBlips6) == 23 && CountOf(kHead7, kBlips7) == 20 &&
                  CountOf(kHead8, kBlips8) == 68 && CountOf(kHead9, kBlips9) == 57 &&
                  CountOf(kHead10, kBlips10) == 35 && CountOf(kHead11, kBlips11) == 31 &&
                  CountOf(kHead12, kBlips12) == 30,
              "every pattern has its table's point count");
} // namespace

// constinit makes the compiler compute the value, so the tables are ready before any dynamic
// initialisation runs.
constinit const std::array<EngRevDataPoint, 28> RevPat5 = Pattern<28>(kHead5, kBlips5, {1657, 0});
constinit const std::array<EngRevDataPoint, 23> RevPat6 = Pattern<23>(kHead6, kBlips6, {2193, 0});
constinit const std::array<EngRevDataPoint, 20> RevPat7 = Pattern<20>(kHead7, kBlips7, {1822, 0});
constinit const std::array<EngRevDataPoint, 68> RevPat8 = Pattern<68>(kHead8, kBlips8, {2106, 0});
constinit const std::array<EngRevDataPoint, 57> RevPat9 = Pattern<57>(kHead9, kBlips9, {1004, 0});
constinit const std::array<EngRevDataPoint, 35> RevPat10 = Pattern<35>(kHead10, kBlips10, {1227, 0});
constinit const std::array<EngRevDataPoint, 31> RevPat11 = Pattern<31>(kHead11, kBlips11, {2776, 0});
constinit const std::array<EngRevDataPoint, 30> RevPat12 = Pattern<30>(kHead12, kBlips12, {4210, 0});

RevPattern GetRevPattern(int number)
{
    // The arrays have static storage, so the returned pointer stays valid for the whole run and is
    // not the caller's to free. 5 has no case of its own and takes the default.
    switch (number)
    {
        case 6: return {RevPat6.data(), static_cast<int>(RevPat6.size())};
        case 7: return {RevPat7.data(), static_cast<int>(RevPat7.size())};
        case 8: return {RevPat8.data(), static_cast<int>(RevPat8.size())};
        case 9: return {RevPat9.data(), static_cast<int>(RevPat9.size())};
        case 10: return {RevPat10.data(), static_cast<int>(RevPat10.size())};
        case 11: return {RevPat11.data(), static_cast<int>(RevPat11.size())};
        case 12: return {RevPat12.data(), static_cast<int>(RevPat12.size())};
        default: return {RevPat5.data(), static_cast<int>(RevPat5.size())};
    }
}
