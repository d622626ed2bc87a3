#include "stream_call_log.h"

#include "sound/snd_strm.h"
#include "sound/snd_sys.h"

#include <cmath>
#include <mutex>
#include <thread>

namespace streamlog
{
namespace
{
std::mutex gMutex;
bool gOn = false;
std::thread::id gThread;
std::vector<Call> gCalls;

int Scaled(float value)
{
    return static_cast<int>(std::lround(value * 10000.0f));
}

void Record(const char *name, int handle, int arg)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gOn && std::this_thread::get_id() == gThread)
        gCalls.push_back(Call{name, handle, arg, sndgs.incritical > 0});
}
} // namespace

void Start()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.clear();
    gThread = std::this_thread::get_id();
    gOn = true;
}

std::vector<Call> Stop()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gOn = false;
    std::vector<Call> calls;
    calls.swap(gCalls);
    return calls;
}

std::vector<Call> Only(const std::vector<Call> &calls, const std::string &name)
{
    std::vector<Call> out;
    for (const Call &c : calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}
} // namespace streamlog

// The link wraps each of these (the mangled names of the functions in sound/snd_strm.h): a call
// from another object file reaches the recorder first, which passes it on to the library.
extern "C"
{
    int __real__Z16SNDSTRM_overheadii(int, int);
    int __real__Z14SNDSTRM_createP11SNDPLAYOPTSiiPvi(SNDPLAYOPTS *, int, int, void *, int);
    int __real__Z15SNDSTRM_destroyi(int);
    int __real__Z13SNDSTRM_purgei(int);
    int __real__Z17SNDSTRM_queuefileiiPKci(int, int, const char *, int);
    int __real__Z16SNDSTRM_queuememiiPci(int, int, char *, int);
    int __real__Z18SNDSTRM_modifyholdii(int, int);
    int __real__Z14SNDSTRM_setvoliN3Snd7ChannelEf(int, Snd::Channel, float);
    int __real__Z15SNDSTRM_autovoliii(int, int, int);
    int __real__Z18SNDSTRM_setazimuthiN3Snd7ChannelEf(int, Snd::Channel, float);
    int __real__Z15SNDSTRM_lowpassii(int, int);
    int __real__Z17SNDSTRM_pitchmultii(int, int);
    int __real__Z14SNDSTRM_statusiP15SNDSTREAMSTATUS(int, SNDSTREAMSTATUS *);
    int __real__Z21SNDSTRM_requeststatusiP16SNDREQUESTSTATUS(int, SNDREQUESTSTATUS *);

    int __wrap__Z16SNDSTRM_overheadii(int requests, int packets)
    {
        streamlog::Record("overhead", -1, requests);
        return __real__Z16SNDSTRM_overheadii(requests, packets);
    }
    int __wrap__Z14SNDSTRM_createP11SNDPLAYOPTSiiPvi(SNDPLAYOPTS *opts, int requests, int packets, void *mem, int size)
    {
        streamlog::Record("create", -1, size);
        return __real__Z14SNDSTRM_createP11SNDPLAYOPTSiiPvi(opts, requests, packets, mem, size);
    }
    int __wrap__Z15SNDSTRM_destroyi(int s)
    {
        streamlog::Record("destroy", s, 0);
        return __real__Z15SNDSTRM_destroyi(s);
    }
    int __wrap__Z13SNDSTRM_purgei(int s)
    {
        streamlog::Record("purge", s, 0);
        return __real__Z13SNDSTRM_purgei(s);
    }
    int __wrap__Z17SNDSTRM_queuefileiiPKci(int s, int hold, const char *file, int offset)
    {
        streamlog::Record("queuefile", s, offset);
        return __real__Z17SNDSTRM_queuefileiiPKci(s, hold, file, offset);
    }
    int __wrap__Z16SNDSTRM_queuememiiPci(int s, int hold, char *base, int offset)
    {
        streamlog::Record("queuemem", s, offset);
        return __real__Z16SNDSTRM_queuememiiPci(s, hold, base, offset);
    }
    int __wrap__Z18SNDSTRM_modifyholdii(int request, int hold)
    {
        streamlog::Record("modifyhold", request, hold);
        return __real__Z18SNDSTRM_modifyholdii(request, hold);
    }
    int __wrap__Z14SNDSTRM_setvoliN3Snd7ChannelEf(int s, Snd::Channel c, float vol)
    {
        streamlog::Record("setvol", s, streamlog::Scaled(vol));
        return __real__Z14SNDSTRM_setvoliN3Snd7ChannelEf(s, c, vol);
    }
    int __wrap__Z15SNDSTRM_autovoliii(int s, int ms, int vol)
    {
        streamlog::Record("autovol", s, ms);
        return __real__Z15SNDSTRM_autovoliii(s, ms, vol);
    }
    int __wrap__Z18SNDSTRM_setazimuthiN3Snd7ChannelEf(int s, Snd::Channel c, float degrees)
    {
        streamlog::Record("setazimuth", s, streamlog::Scaled(degrees));
        return __real__Z18SNDSTRM_setazimuthiN3Snd7ChannelEf(s, c, degrees);
    }
    int __wrap__Z15SNDSTRM_lowpassii(int s, int cutoff)
    {
        streamlog::Record("lowpass", s, cutoff);
        return __real__Z15SNDSTRM_lowpassii(s, cutoff);
    }
    int __wrap__Z17SNDSTRM_pitchmultii(int s, int m)
    {
        streamlog::Record("pitchmult", s, m);
        return __real__Z17SNDSTRM_pitchmultii(s, m);
    }
    int __wrap__Z14SNDSTRM_statusiP15SNDSTREAMSTATUS(int s, SNDSTREAMSTATUS *st)
    {
        streamlog::Record("status", s, 0);
        return __real__Z14SNDSTRM_statusiP15SNDSTREAMSTATUS(s, st);
    }
    int __wrap__Z21SNDSTRM_requeststatusiP16SNDREQUESTSTATUS(int request, SNDREQUESTSTATUS *st)
    {
        streamlog::Record("requeststatus", request, 0);
        return __real__Z21SNDSTRM_requeststatusiP16SNDREQUESTSTATUS(request, st);
    }
}
