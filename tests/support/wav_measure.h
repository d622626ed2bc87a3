#pragma once
// Measures sound output for tests: a WAV file as the host's WAV writer writes it (RIFF, 16-bit
// PCM), read with its header's sizes kept so that tests can hold them against its length, and
// measures over a span of frames of the channels' mean: RMS, energy in a frequency band and the
// strongest frequency in a band (the spectrum of a Hann window, refined between bins).
//
//   testsupport::WavSignal wav;  std::string error;
//   ASSERT_TRUE(testsupport::ReadWav("/tmp/race.wav", &wav, &error)) << error;
//   double rms = testsupport::Rms(wav, 0, 3200);                       // the first 100 ms at 32 kHz
//   double hz = testsupport::PeakFrequency(wav, 0, 3200, 50.0, 2000.0);
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct WavSignal
{
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
    // As the file's header gives them (0 for a signal not read from a file).
    uint32_t riffSize = 0, dataSize = 0;
    size_t fileSize = 0;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// false with the reason when the file is missing, short or not 16-bit PCM.
bool ReadWav(const std::string &path, WavSignal *wav, std::string *error);

// Over frames frames from start (clipped to the signal):
double Rms(const WavSignal &s, size_t start, size_t frames);
// The mean power per frame of the part between lowHz and highHz.
double BandEnergy(const WavSignal &s, size_t start, size_t frames, double lowHz, double highHz);
// The frequency of the strongest component between lowHz and highHz, or 0 for silence.
double PeakFrequency(const WavSignal &s, size_t start, size_t frames, double lowHz, double highHz);
// The channels' mean over the span, Hann-windowed: taken once for several ToneShare looks.
std::vector<double> HannWindowed(const WavSignal &s, size_t start, size_t frames);
// The share of the windowed span's power that its component at hz holds: about 1 for a pure tone
// at hz, 0 without it.
double ToneShare(const std::vector<double> &windowed, double hz, int rate);
} // namespace testsupport
