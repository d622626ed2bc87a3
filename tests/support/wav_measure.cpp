#include "support/wav_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testsupport
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

uint32_t Le32(const uint8_t *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The channels' mean over the span, Hann-windowed when asked.
std::vector<double> Mono(const WavSignal &s, size_t start, size_t frames, bool window)
{
    const size_t end = std::min(s.Frames(), start + frames);
    std::vector<double> out;
    for (size_t f = start; f < end; ++f)
    {
        double v = 0.0;
        for (int c = 0; c < s.channels; ++c)
            v += s.samples[f * static_cast<size_t>(s.channels) + static_cast<size_t>(c)];
        out.push_back(v / s.channels);
    }
    if (window)
        for (size_t i = 0; i < out.size(); ++i)
            out[i] *= 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(out.size()));
    return out;
}

// Power of the signal's component at hz.
double Goertzel(const std::vector<double> &x, double hz, int rate)
{
    const double c = 2.0 * std::cos(2.0 * kPi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x)
    {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}
} // namespace

bool ReadWav(const std::string &path, WavSignal *wav, std::string *error)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
    {
        *error = path + " cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    *wav = WavSignal();
    wav->fileSize = bytes.size();
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        *error = path + ": no RIFF WAVE header";
        return false;
    }
    wav->riffSize = Le32(bytes.data() + 4);
    bool format = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = Le32(bytes.data() + at + 4);
        const uint8_t *body = bytes.data() + at + 8;
        const size_t room = bytes.size() - at - 8;
        if (memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16 && room >= 16)
        {
            if (Le16(body) != 1 || Le16(body + 14) != 16)
            {
                *error = path + ": not 16-bit PCM";
                return false;
            }
            wav->channels = Le16(body + 2);
            wav->rate = static_cast<int>(Le32(body + 4));
            format = wav->channels > 0;
        }
        else if (memcmp(bytes.data() + at, "data", 4) == 0)
        {
            wav->dataSize = size;
            const size_t n = std::min<size_t>(size, room) / 2;
            wav->samples.resize(n);
            for (size_t i = 0; i < n; ++i)
                wav->samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
            if (!format)
                break;
            return true;
        }
        at += 8 + size + (size & 1);
    }
    *error = path + (format ? ": no data chunk" : ": no format chunk");
    return false;
}

double Rms(const WavSignal &s, size_t start, size_t frames)
{
    const std::vector<double> x = Mono(s, start, frames, false);
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

double BandEnergy(const WavSignal &s, size_t start, size_t frames, double lowHz, double highHz)
{
    const std::vector<double> x = Mono(s, start, frames, true);
    if (x.empty())
        return 0.0;
    const double bin = static_cast<double>(s.rate) / static_cast<double>(x.size());
    double sum = 0.0;
    for (double hz = std::ceil(lowHz / bin) * bin; hz <= highHz; hz += bin)
        sum += Goertzel(x, hz, s.rate);
    return sum / (static_cast<double>(x.size()) * static_cast<double>(x.size()));
}

double PeakFrequency(const WavSignal &s, size_t start, size_t frames, double lowHz, double highHz)
{
    const std::vector<double> x = Mono(s, start, frames, true);
    if (x.empty())
        return 0.0;
    // Bins at a quarter of the window's resolution, then a parabola through the best three.
    const double step = static_cast<double>(s.rate) / static_cast<double>(x.size()) / 4.0;
    double best = 0.0, bestHz = 0.0;
    for (double hz = lowHz; hz <= highHz; hz += step)
    {
        const double p = Goertzel(x, hz, s.rate);
        if (p > best)
            best = p, bestHz = hz;
    }
    if (best <= 0.0)
        return 0.0;
    const double a = std::sqrt(Goertzel(x, bestHz - step, s.rate)), b = std::sqrt(best),
                 c = std::sqrt(Goertzel(x, bestHz + step, s.rate));
    const double d = a - 2.0 * b + c;
    return d < 0.0 ? bestHz + 0.5 * (a - c) / d * step : bestHz;
}
std::vector<double> HannWindowed(const WavSignal &s, size_t start, size_t frames)
{
    return Mono(s, start, frames, true);
}

double ToneShare(const std::vector<double> &windowed, double hz, int rate)
{
    double energy = 0.0;
    for (double v : windowed)
        energy += v * v;
    if (energy <= 0.0)
        return 0.0;
    // A Hann window's tone puts a third of its power in the bin at its frequency.
    return 3.0 * Goertzel(windowed, hz, rate) / (static_cast<double>(windowed.size()) * energy);
}
} // namespace testsupport
