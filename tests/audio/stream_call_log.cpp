/*
 * Keeps a mutex-guarded list of stream calls between Start and Stop. Start empties the list, notes
 * its own thread and installs Record as the probe's observer; Record appends matching calls, and
 * Stop removes the observer before moving the list out.
 */
#include "stream_call_log.h"

#include "sound/snd_sys.h"
#include "support/sound_probe.h"

#include <cmath>
#include <cstring>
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
    // Rounds to the nearest integer, so 0.5 is logged as 5000 and a product slightly below a whole
    // number does not lose one.
    return static_cast<int>(std::lround(value * 10000.0f));
}

// The sound probe's wrappers of the stream functions hand every call here.
void Record(const testsupport::StreamCall &call)
{
    bool scaled = std::strcmp(call.name, "setvol") == 0 || std::strcmp(call.name, "setazimuth") == 0;
    std::lock_guard<std::mutex> lock(gMutex);
    // The lock state is sampled during the call itself, only after the thread filter has passed.
    if (gOn && std::this_thread::get_id() == gThread)
        gCalls.push_back(Call{call.name, call.handle, scaled ? Scaled(call.value) : call.arg, sndgs.incritical > 0});
}
} // namespace

void Start()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.clear();
    gThread = std::this_thread::get_id();
    gOn = true;
    testsupport::SetStreamCallObserver(&Record);
}

std::vector<Call> Stop()
{
    testsupport::SetStreamCallObserver(nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    gOn = false;
    std::vector<Call> calls;
    // The swap also empties gCalls, so Logged finds nothing after Stop.
    calls.swap(gCalls);
    return calls;
}

bool Logged(const std::string &name)
{
    std::lock_guard<std::mutex> lock(gMutex);
    for (const Call &c : gCalls)
        if (c.name == name)
            return true;
    return false;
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
