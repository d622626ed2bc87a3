/*
 * Sends finished frames of 160 stereo samples to a WAV file, the SDL device or nowhere, and tells
 * the frame thread when the next one is due. AIInit picks the output; after that the frame thread
 * calls HostAIWaitFrameDue and HostAIWriteFrame in turn. Everything shared sits in one AIState
 * behind its mutex, and functions ending in Locked expect the caller to hold it. A WAV file that
 * fails drops the output to None, and pacing goes on by the host clock.
 */
#include "host/ai.h"

#include "host/audio_internal.h"
#include "host/ax.h"
#include "host/host_options.h"
#include "host/os_report.h"
#include "host/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
constexpr u32 kFrameBytes = AX_SAMPLES_PER_FRAME * 2 * sizeof(s16);
// The sound device's queue is kept at about four frames (20 ms) beyond what it is playing.
constexpr u32 kDeviceQueueBytes = 4 * kFrameBytes;
constexpr auto kFramePeriod = std::chrono::microseconds(5000);
// Behind the clock by more than this (the process was stopped), the clock starts afresh.
constexpr auto kMaxLag = std::chrono::milliseconds(100);
// The WAV header's sizes are brought up to date every second of sound, and at close.
constexpr u32 kWavHeaderRefreshFrames = 200;

// Whenever the mutex is free, output is Wav exactly while wav is open and Device exactly while
// device is nonzero, so HostAIWriteFrame tests output alone.
struct AIState
{
    std::mutex mutex;
    bool inited = false;
    bool deviceAbsent = false;
    HostAIOutput output = HostAIOutput::None;
    std::FILE *wav = nullptr;
    std::string wavName;
    u32 wavFrames = 0;
    SDL_AudioDeviceID device = 0;
    bool dueSet = false;
    std::chrono::steady_clock::time_point due;
};

AIState &State()
{
    // Never destroyed (threads may use it at exit), and not from the game's heap.
    alignas(AIState) static unsigned char storage[sizeof(AIState)];
    static AIState *state = new (storage) AIState;
    return *state;
}

void PutLE32(u8 *p, u32 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}

void PutLE16(u8 *p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

// 44 bytes: RIFF, fmt (PCM, 2 channels, 32000 Hz, 16 bits) and the data chunk's header.
void WavHeader(u8 *h, u32 dataBytes)
{
    // The dots only hold places: the size and format fields below overwrite them all. The text is
    // 40 characters, and the last size field brings the header to 44 bytes.
    const u8 text[] = "RIFF....WAVEfmt ....................data";
    for (int i = 0; i < 40; ++i)
        h[i] = text[i];
    // The RIFF size leaves out its own first 8 bytes, so 36 header bytes count: one second of
    // sound, 128000 data bytes, gives 128036.
    PutLE32(h + 4, 36 + dataBytes);
    PutLE32(h + 16, 16);
    PutLE16(h + 20, 1);
    PutLE16(h + 22, 2);
    PutLE32(h + 24, kAIOutputRate);
    PutLE32(h + 28, kAIOutputRate * 4);
    PutLE16(h + 32, 4);
    PutLE16(h + 34, 16);
    PutLE32(h + 40, dataBytes);
}

void CloseWavLocked(AIState &st);

bool WriteWavHeaderLocked(AIState &st)
{
    u8 header[44];
    WavHeader(header, st.wavFrames * kFrameBytes);
    // Keeps the write position so that samples go on after the rewrite. A new file stands at 0,
    // which becomes 44, just past the header.
    long end = std::ftell(st.wav);
    bool ok = std::fseek(st.wav, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof(header), st.wav) == 44 &&
              std::fseek(st.wav, end < 44 ? 44 : end, SEEK_SET) == 0;
    return ok;
}

void WavFailedLocked(AIState &st)
{
    OSReport("AI: cannot write \"%s\"; sound goes nowhere\n", st.wavName.c_str());
    std::fclose(st.wav);
    st.wav = nullptr;
    st.output = HostAIOutput::None;
}

void CloseWavLocked(AIState &st)
{
    if (!st.wav)
        return;
    if (!WriteWavHeaderLocked(st) || std::fflush(st.wav) != 0)
    {
        WavFailedLocked(st);
        return;
    }
    std::fclose(st.wav);
    st.wav = nullptr;
}

void OpenWavLocked(AIState &st, const std::string &name)
{
    st.wavName = name;
    st.wavFrames = 0;
    st.wav = std::fopen(name.c_str(), "wb");
    if (!st.wav)
    {
        OSReport("AI: cannot create \"%s\"; sound goes nowhere\n", name.c_str());
        return;
    }
    st.output = HostAIOutput::Wav;
    if (!WriteWavHeaderLocked(st))
        WavFailedLocked(st);
}

void OpenDeviceLocked(AIState &st)
{
    if (st.deviceAbsent || !HostSDLStart(HostSDLSubsystem::Audio))
    {
        OSReport("AI: no sound device; sound goes nowhere\n");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kAIOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    SDL_AudioSpec have{};
    // With no callback in the spec SDL plays from its queue, and with no changes allowed it
    // converts to the hardware's format itself.
    st.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (st.device == 0)
    {
        OSReport("AI: no sound device (%s); sound goes nowhere\n", SDL_GetError());
        return;
    }
    // SDL opens a device paused; without this the queue would not drain and HostAIWaitFrameDue
    // would keep waiting.
    SDL_PauseAudioDevice(st.device, 0);
    st.output = HostAIOutput::Device;
}
} // namespace

void AIInit(u8 *stack)
{
    (void)stack;
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.inited)
        return;
    st.inited = true;
    st.output = HostAIOutput::None;
    st.dueSet = false;
    const HostOptions &options = HostGetOptions();
    if (options.audio == HostAudioOutput::Wav)
        OpenWavLocked(st, options.audioFile);
    else if (options.audio == HostAudioOutput::Device && !HostAXClockStopped())
        OpenDeviceLocked(st);
}

BOOL AICheckInit()
{
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.inited ? 1 : 0;
}

HostAIOutput AIHostOutput()
{
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.output;
}

void AIHostClose()
{
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    CloseWavLocked(st);
    if (st.device)
    {
        SDL_CloseAudioDevice(st.device);
        st.device = 0;
    }
    st.output = HostAIOutput::None;
    st.inited = false;
}

void AIHostRestartWav()
{
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (!st.wav)
        return;
    st.wavFrames = 0;
    // Flushing first keeps buffered old samples from landing after the cut. The seek to 44 comes
    // before the header is rewritten because the rewrite returns to the position it found.
    if (std::fflush(st.wav) != 0 || ftruncate(fileno(st.wav), 44) != 0 || std::fseek(st.wav, 44, SEEK_SET) != 0 ||
        !WriteWavHeaderLocked(st))
        WavFailedLocked(st);
}

// Looked at only when a device is opened, so it must be set before AIInit; AIHostClose leaves it
// as it is.
void AIHostSetDeviceAbsent(bool absent)
{
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.deviceAbsent = absent;
}

// Reads the output afresh on every pass and sleeps without the mutex, so AIHostClose can take the
// device away in the meantime.
void HostAIWaitFrameDue(const std::atomic<bool> &stop)
{
    AIState &st = State();
    for (;;)
    {
        std::unique_lock<std::mutex> lock(st.mutex);
        if (stop.load())
            return;
        if (st.output == HostAIOutput::Device)
        {
            // The device's demand paces the frames.
            if (SDL_GetQueuedAudioSize(st.device) <= kDeviceQueueBytes)
                return;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        if (!st.dueSet || now - st.due > kMaxLag)
        {
            st.dueSet = true;
            st.due = now;
        }
        if (now >= st.due)
        {
            // Steps from the due time, not from now, so lateness does not add up: a frame due at
            // 100 ms and taken at 103 still makes the next one due at 105.
            st.due += kFramePeriod;
            return;
        }
        auto due = st.due;
        lock.unlock();
        std::this_thread::sleep_until(due);
    }
}

void HostAIWriteFrame(const s16 *stereo)
{
    AIState &st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.output == HostAIOutput::Device)
    {
        // SDL copies the samples, so the caller may reuse its buffer.
        SDL_QueueAudio(st.device, stereo, kFrameBytes);
        return;
    }
    if (st.output != HostAIOutput::Wav)
        return;
    u8 bytes[kFrameBytes];
    for (u32 i = 0; i < 2 * AX_SAMPLES_PER_FRAME; ++i)
        PutLE16(bytes + 2 * i, static_cast<u16>(stereo[i]));
    if (std::fwrite(bytes, 1, sizeof(bytes), st.wav) != sizeof(bytes))
    {
        WavFailedLocked(st);
        return;
    }
    if (++st.wavFrames % kWavHeaderRefreshFrames == 0 && !WriteWavHeaderLocked(st))
        WavFailedLocked(st);
}
