// citydrive_wav_probe FILE CHECK...: measures spans of a WAV the program wrote (16-bit PCM; the
// channels' mean). Times are milliseconds from the file's start; each CHECK is one of
//   rms:A-B>X  rms:A-B<X           the RMS over A..B against X (sample units)
//   band:A-B:LO-HI>X  ...<X        the RMS of the part between LO and HI Hz over A..B against X
//   rise:T/W>F                     the RMS over the W ms after T at least F times that of the W ms
//                                  before T
//   steady:A-B:LO-HI/W>F           the RMS of the part between LO and HI Hz over each W ms of A..B
//                                  more than F times that over the whole of A..B (no dip, no gap)
//   sweep:A-B:LO-HI>D              the strongest frequency between LO and HI Hz, taken over each
//                                  100 ms of A..B, spans more than D Hz (a tone that sweeps)
//   clip:A-B<N  clip:A-B>N         the count of samples of any channel at full scale (32767 or
//                                  -32768) over A..B against N: a mix that saturates
// Prints one line a check with the figures measured; exits 1 when one fails, 2 on bad usage.
#include "support/wav_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr double kSweepWindowMs = 100.0;

struct Span
{
    double fromMs = 0.0, toMs = 0.0;
};

size_t FrameAt(const testsupport::WavSignal &wav, double ms)
{
    return ms <= 0.0 ? 0 : static_cast<size_t>(std::llround(ms * wav.rate / 1000.0));
}

double SpanRms(const testsupport::WavSignal &wav, Span span)
{
    const size_t from = FrameAt(wav, span.fromMs);
    return testsupport::Rms(wav, from, FrameAt(wav, span.toMs) - from);
}

double BandRms(const testsupport::WavSignal &wav, Span span, double lowHz, double highHz)
{
    const size_t from = FrameAt(wav, span.fromMs);
    return std::sqrt(testsupport::BandEnergy(wav, from, FrameAt(wav, span.toMs) - from, lowHz, highHz));
}

// The samples of every channel over span that sit at the format's limits.
size_t SaturatedSamples(const testsupport::WavSignal &wav, Span span)
{
    const size_t channels = static_cast<size_t>(std::max(wav.channels, 1));
    const size_t from = std::min(FrameAt(wav, span.fromMs) * channels, wav.samples.size());
    const size_t to = std::min(FrameAt(wav, span.toMs) * channels, wav.samples.size());
    return static_cast<size_t>(std::count_if(wav.samples.begin() + static_cast<std::ptrdiff_t>(from),
                                             wav.samples.begin() + static_cast<std::ptrdiff_t>(to),
                                             [](int16_t s) { return s == 32767 || s == -32768; }));
}

// "A-B" into span; the text after it in rest.
bool ReadSpan(const std::string &text, Span *span, std::string *rest)
{
    double a = 0.0, b = 0.0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%lf-%lf%n", &a, &b, &used) != 2 || a < 0.0 || b <= a)
        return false;
    *span = {a, b};
    *rest = text.substr(static_cast<size_t>(used));
    return true;
}

// ">X" or "<X": whether value holds against it.
bool Compare(const std::string &text, double value, bool *holds)
{
    double limit = 0.0;
    if (text.size() < 2 || (text[0] != '>' && text[0] != '<') || std::sscanf(text.c_str() + 1, "%lf", &limit) != 1)
        return false;
    *holds = text[0] == '>' ? value > limit : value < limit;
    return true;
}

// false when the check is malformed; otherwise *holds and a report of what was measured.
bool Check(const testsupport::WavSignal &wav, const std::string &check, bool *holds, std::string *report)
{
    const size_t colon = check.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string kind = check.substr(0, colon), args = check.substr(colon + 1);
    char line[160];
    Span span;
    std::string rest;
    if (kind == "rms" && ReadSpan(args, &span, &rest))
    {
        const double rms = SpanRms(wav, span);
        std::snprintf(line, sizeof(line), "RMS %.1f", rms);
        *report = line;
        return Compare(rest, rms, holds);
    }
    if (kind == "clip" && ReadSpan(args, &span, &rest))
    {
        const size_t clipped = SaturatedSamples(wav, span);
        std::snprintf(line, sizeof(line), "%zu samples at full scale", clipped);
        *report = line;
        return Compare(rest, static_cast<double>(clipped), holds);
    }
    if (kind == "band" && ReadSpan(args, &span, &rest) && !rest.empty() && rest[0] == ':')
    {
        Span band;
        std::string limit;
        if (!ReadSpan(rest.substr(1), &band, &limit))
            return false;
        const double rms = BandRms(wav, span, band.fromMs, band.toMs);
        std::snprintf(line, sizeof(line), "band RMS %.1f", rms);
        *report = line;
        return Compare(limit, rms, holds);
    }
    if (kind == "sweep" && ReadSpan(args, &span, &rest) && !rest.empty() && rest[0] == ':')
    {
        Span band;
        std::string limit;
        if (!ReadSpan(rest.substr(1), &band, &limit))
            return false;
        double lowest = 0.0, highest = 0.0;
        for (double at = span.fromMs; at + kSweepWindowMs <= span.toMs; at += kSweepWindowMs)
        {
            const size_t from = FrameAt(wav, at);
            const double hz =
                testsupport::PeakFrequency(wav, from, FrameAt(wav, at + kSweepWindowMs) - from, band.fromMs, band.toMs);
            if (hz <= 0.0)
                continue; // silence
            lowest = lowest == 0.0 ? hz : std::min(lowest, hz);
            highest = std::max(highest, hz);
        }
        std::snprintf(line, sizeof(line), "strongest %.0f to %.0f Hz", lowest, highest);
        *report = line;
        return Compare(limit, highest - lowest, holds);
    }
    if (kind == "steady" && ReadSpan(args, &span, &rest) && !rest.empty() && rest[0] == ':')
    {
        double lo = 0.0, hi = 0.0, window = 0.0, factor = 0.0;
        if (std::sscanf(rest.c_str(), ":%lf-%lf/%lf>%lf", &lo, &hi, &window, &factor) != 4 || hi <= lo || window <= 0.0)
            return false;
        const double whole = BandRms(wav, span, lo, hi);
        double lowest = whole, lowestAt = span.fromMs;
        for (double at = span.fromMs; at + window <= span.toMs; at += window)
        {
            const double rms = BandRms(wav, {at, at + window}, lo, hi);
            if (rms < lowest)
            {
                lowest = rms;
                lowestAt = at;
            }
        }
        std::snprintf(line, sizeof(line), "band RMS %.1f, lowest %.1f at %.0f ms", whole, lowest, lowestAt);
        *report = line;
        *holds = lowest > factor * whole;
        return true;
    }
    double at = 0.0, window = 0.0, factor = 0.0;
    if (kind == "rise" && std::sscanf(args.c_str(), "%lf/%lf>%lf", &at, &window, &factor) == 3 && window > 0.0 &&
        at >= window)
    {
        const double before = SpanRms(wav, {at - window, at}), after = SpanRms(wav, {at, at + window});
        std::snprintf(line, sizeof(line), "RMS %.1f before, %.1f after", before, after);
        *report = line;
        *holds = after > factor * before;
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr,
                     "usage: citydrive_wav_probe FILE rms:A-B>X|band:A-B:LO-HI>X|rise:T/W>F|steady:A-B:LO-HI/W>F|"
                     "sweep:A-B:LO-HI>D|clip:A-B<N...\n");
        return 2;
    }
    testsupport::WavSignal wav;
    std::string error;
    if (!testsupport::ReadWav(argv[1], &wav, &error))
    {
        std::fprintf(stderr, "citydrive_wav_probe: %s\n", error.c_str());
        return 1;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i)
    {
        bool holds = false;
        std::string report;
        if (!Check(wav, argv[i], &holds, &report))
        {
            std::fprintf(stderr, "citydrive_wav_probe: \"%s\" is not a check\n", argv[i]);
            return 2;
        }
        std::printf("%s: %s: %s%s\n", argv[1], argv[i], report.c_str(), holds ? "" : " (fails)");
        failed += holds ? 0 : 1;
    }
    return failed ? 1 : 0;
}
