// The sound measures' spectra against the direct sum they stand for: one Goertzel pass a frequency
// over the Hann-windowed mean of the channels, band edges on the window's bins included.
#include "support/wav_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wav_measure_test
{
constexpr double kPi = 3.14159265358979323846;
// The frame counts in the tables are chosen for this rate: a span of n frames has bins kRate / n
// apart, and the top band ends at kRate / 2.
constexpr int kRate = 32000;

// The tables and the calls to Signal fill this by position, so the order of the two fields
// matters.
struct Tone
{
    double hz, amplitude;
};

// Stereo at kRate: the tones on the left, the same tones at half strength and a DC offset on the
// right, so that the measures take the channels' mean.
testsupport::WavSignal Signal(size_t frames, std::initializer_list<Tone> tones)
{
    testsupport::WavSignal s;
    s.rate = kRate;
    s.channels = 2;
    for (size_t i = 0; i < frames; ++i)
    {
        double v = 0.0;
        for (const Tone &t : tones)
            v += t.amplitude * std::sin(2.0 * kPi * t.hz * static_cast<double>(i) / kRate + 0.3);
        // Apart from rounding, the channels' mean is 0.75 v + 20, so a tone of amplitude 9000
        // reaches the measures as 6750. The cast does not clamp, so the amplitudes of a signal's
        // tones must add up to less than the 16-bit limit; the largest sum here is 13,000.
        s.samples.push_back(static_cast<int16_t>(std::lround(v)));
        s.samples.push_back(static_cast<int16_t>(std::lround(0.5 * v + 40.0)));
    }
    return s;
}

testsupport::WavSignal Silence(size_t frames)
{
    testsupport::WavSignal s;
    s.rate = kRate;
    s.channels = 2;
    s.samples.assign(2 * frames, 0);
    return s;
}

// Runs the two-term recurrence over the whole span and takes the squared magnitude from its last
// two states, not divided by the length. It uses no FFT, which makes it a check on the one-pass
// transform behind BandEnergy and PeakFrequency.
double DirectPower(const std::vector<double> &x, double hz)
{
    const double c = 2.0 * std::cos(2.0 * kPi * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x)
    {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Steps hz by repeated addition exactly as BandEnergy does, so both round alike and agree on
// whether a bin on the high edge counts. With 3,200 frames, 440 to 600 Hz takes 17 bins. x must
// not be empty, because the bin width divides by its length.
double DirectBand(const std::vector<double> &x, double lowHz, double highHz)
{
    const double bin = static_cast<double>(kRate) / static_cast<double>(x.size());
    double sum = 0.0;
    for (double hz = std::ceil(lowHz / bin) * bin; hz <= highHz; hz += bin)
        sum += DirectPower(x, hz);
    return sum / (static_cast<double>(x.size()) * static_cast<double>(x.size()));
}

double DirectPeak(const std::vector<double> &x, double lowHz, double highHz)
{
    const double step = static_cast<double>(kRate) / static_cast<double>(x.size()) / 4.0;
    double best = 0.0, bestHz = 0.0;
    // The strict comparison keeps the lowest frequency when powers tie, as PeakFrequency does.
    for (double hz = lowHz; hz <= highHz; hz += step)
        if (const double p = DirectPower(x, hz); p > best)
            best = p, bestHz = hz;
    if (best <= 0.0)
        return 0.0;
    // The side points may lie one step outside the band; only the best point has to be inside it.
    const double a = std::sqrt(DirectPower(x, bestHz - step)), b = std::sqrt(best),
                 c = std::sqrt(DirectPower(x, bestHz + step));
    const double d = a - 2.0 * b + c;
    // The parabola runs through magnitudes, not powers. With a = 6, b = 10, c = 8, d is -6 and the
    // peak moves up by a sixth of a step. When d is not negative there is no maximum to refine,
    // and the division is skipped.
    return d < 0.0 ? bestHz + 0.5 * (a - c) / d * step : bestHz;
}

struct BandCase
{
    const char *what;
    size_t frames; // 3,200 frames make bins of 10 Hz, 3,000 of 10.67 Hz
    Tone tone;
    double lowHz, highHz;
};

// Tones on the band's edge bins, just outside them, inside and far off, over spans whose bins do
// and do not fall on the edges.
const BandCase kBands[] = {
    {"tone on the low edge's bin", 3200, {440.0, 9000.0}, 440.0, 600.0},
    {"tone on the high edge's bin", 3200, {600.0, 9000.0}, 440.0, 600.0},
    {"tone one bin below the band", 3200, {430.0, 9000.0}, 440.0, 600.0},
    {"tone one bin above the band", 3200, {610.0, 9000.0}, 440.0, 600.0},
    {"band of a single bin", 3200, {500.0, 9000.0}, 500.0, 500.0},
    {"band between two bins", 3200, {505.0, 9000.0}, 501.0, 509.0},
    {"tone between bins, edges off the bins", 3000, {523.0, 12000.0}, 300.0, 1500.0},
    {"tone far from the band", 3000, {4000.0, 12000.0}, 60.0, 200.0},
    {"band up to the Nyquist frequency", 2048, {15000.0, 5000.0}, 9000.0, 16000.0},
};

class WavBandEnergy : public testing::TestWithParam<BandCase>
{
};

TEST_P(WavBandEnergy, IsTheSumOfTheBandsBinsPowers)
{
    const BandCase &c = GetParam();
    // The 100 extra frames leave 50 on each side of the measured span, so a wrong start or length
    // would change the result. The 61 Hz tone falls inside the 60 to 200 Hz band and gives that
    // case a real sum.
    const testsupport::WavSignal s = Signal(c.frames + 100, {c.tone, {61.0, 700.0}, {7100.0, 300.0}});
    const std::vector<double> x = testsupport::HannWindowed(s, 50, c.frames);
    const double want = DirectBand(x, c.lowHz, c.highHz);
    // The absolute part of the tolerance serves the band between two bins, where the expected sum
    // is 0.
    EXPECT_NEAR(testsupport::BandEnergy(s, 50, c.frames, c.lowHz, c.highHz), want, 1e-9 * want + 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, WavBandEnergy, testing::ValuesIn(kBands));

TEST(WavBandEnergyEdges, ABandWithNoBinOrNoSoundHasNone)
{
    const testsupport::WavSignal s = Signal(3200, {{500.0, 9000.0}});
    EXPECT_EQ(testsupport::BandEnergy(s, 0, 3200, 501.0, 509.0), 0.0); // no 10 Hz bin inside
    EXPECT_EQ(testsupport::BandEnergy(s, 0, 3200, 600.0, 400.0), 0.0);
    // The span starts at the signal's end, so it is empty and BandEnergy returns before dividing
    // by its length.
    EXPECT_EQ(testsupport::BandEnergy(s, 3200, 100, 100.0, 900.0), 0.0); // past the end
    EXPECT_EQ(testsupport::BandEnergy(Silence(3200), 0, 3200, 100.0, 900.0), 0.0);
}

struct PeakCase
{
    const char *what;
    size_t frames;
    Tone tone;
    double lowHz, highHz;
};

// The last case has quarter-bin steps of 0.25 Hz, so 1013.3 Hz falls between two candidates and
// depends on the parabola.
const PeakCase kPeaks[] = {
    {"tone inside the band", 3200, {523.0, 9000.0}, 300.0, 2000.0},
    {"tone on the band's low edge", 3200, {300.0, 9000.0}, 300.0, 2000.0},
    {"tone below the band", 3200, {250.0, 9000.0}, 300.0, 2000.0},
    {"tone on the band's high edge", 3000, {2000.0, 9000.0}, 300.0, 2000.0},
    {"tone above the band", 3000, {2300.0, 9000.0}, 60.0, 2000.0},
    {"long span, narrow band", 32000, {1013.3, 6000.0}, 1000.0, 1030.0},
};

class WavPeakFrequency : public testing::TestWithParam<PeakCase>
{
};

TEST_P(WavPeakFrequency, IsTheDirectSearchsPeak)
{
    const PeakCase &c = GetParam();
    const testsupport::WavSignal s = Signal(c.frames, {c.tone, {61.0, 700.0}});
    const std::vector<double> x = testsupport::HannWindowed(s, 0, c.frames);
    EXPECT_NEAR(testsupport::PeakFrequency(s, 0, c.frames, c.lowHz, c.highHz), DirectPeak(x, c.lowHz, c.highHz), 1e-6)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, WavPeakFrequency, testing::ValuesIn(kPeaks));

TEST(WavPeakFrequencyEdges, SilenceAndAnEmptyBandHaveNone)
{
    EXPECT_EQ(testsupport::PeakFrequency(Silence(3200), 0, 3200, 300.0, 2000.0), 0.0);
    // No candidate is searched, so the best power stays 0 and the function returns before it reads
    // the neighbours of a peak.
    EXPECT_EQ(testsupport::PeakFrequency(Signal(3200, {{500.0, 9000.0}}), 0, 3200, 600.0, 400.0), 0.0);
}
} // namespace wav_measure_test
