#include "support/wav_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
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

// In place, a power-of-two length; inverse without the 1/n.
void Fft(std::vector<std::complex<double>> &a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each twiddle from its own cosine and sine: a recurrence's error grows with the length.
    std::vector<std::complex<double>> twiddle(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        twiddle[k] = std::polar(1.0, (inverse ? 2.0 : -2.0) * kPi * static_cast<double>(k) / static_cast<double>(n));
    for (size_t len = 2; len <= n; len <<= 1)
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * twiddle[k * (n / len)];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
}

// e^(i pi m^2 / d), the phase taken modulo 2 pi in integers so that it stays exact for long spans.
std::complex<double> Chirp(size_t m, size_t d)
{
    const uint64_t square = static_cast<uint64_t>(m) * m % (2 * static_cast<uint64_t>(d));
    return std::polar(1.0, kPi * static_cast<double>(square) / static_cast<double>(d));
}

// What Goertzel gives at each of count frequencies firstHz + j * rate / d, all in one pass: the
// chirp z-transform, a convolution of the signal with a chirp over one power-of-two FFT.
std::vector<double> Powers(const std::vector<double> &x, double firstHz, size_t d, size_t count, int rate)
{
    std::vector<double> out(count);
    if (count == 0 || x.empty())
        return out;
    size_t m = 1;
    while (m < x.size() + count - 1)
        m <<= 1;
    std::vector<std::complex<double>> y(m), h(m);
    const double cycles = firstHz / rate;
    for (size_t i = 0; i < x.size(); ++i)
    {
        double turn = cycles * static_cast<double>(i);
        turn -= std::floor(turn);
        y[i] = x[i] * std::polar(1.0, -2.0 * kPi * turn) * std::conj(Chirp(i, d));
    }
    for (size_t i = 0; i < count; ++i)
        h[i] = Chirp(i, d);
    for (size_t i = 1; i < x.size(); ++i)
        h[m - i] = Chirp(i, d);
    Fft(y, false);
    Fft(h, false);
    for (size_t i = 0; i < m; ++i)
        y[i] *= h[i];
    Fft(y, true);
    const double scale = 1.0 / static_cast<double>(m);
    for (size_t j = 0; j < count; ++j)
        out[j] = std::norm(y[j] * scale);
    return out;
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
    // The window's bins from the first at or above lowHz to the last at or below highHz.
    const double bin = static_cast<double>(s.rate) / static_cast<double>(x.size());
    const double first = std::ceil(lowHz / bin) * bin;
    size_t count = 0;
    for (double hz = first; hz <= highHz; hz += bin)
        ++count;
    double sum = 0.0;
    for (double p : Powers(x, first, x.size(), count, s.rate))
        sum += p;
    return sum / (static_cast<double>(x.size()) * static_cast<double>(x.size()));
}

double PeakFrequency(const WavSignal &s, size_t start, size_t frames, double lowHz, double highHz)
{
    const std::vector<double> x = Mono(s, start, frames, true);
    if (x.empty())
        return 0.0;
    // Bins at a quarter of the window's resolution, then a parabola through the best three; the
    // powers start a step below lowHz and end a step above the last, for the parabola's sides.
    const double step = static_cast<double>(s.rate) / static_cast<double>(x.size()) / 4.0;
    size_t count = 0;
    for (double hz = lowHz; hz <= highHz; hz += step)
        ++count;
    const std::vector<double> p = Powers(x, lowHz - step, 4 * x.size(), count + 2, s.rate);
    double best = 0.0;
    size_t at = 0;
    for (size_t j = 1; j <= count; ++j)
        if (p[j] > best)
            best = p[j], at = j;
    if (best <= 0.0)
        return 0.0;
    const double bestHz = lowHz + static_cast<double>(at - 1) * step;
    const double a = std::sqrt(p[at - 1]), b = std::sqrt(best), c = std::sqrt(p[at + 1]);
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
