#pragma once
// Every call that reaches the sound library's stream functions from outside the library, in
// order, with its stream (or request) handle, its main argument and whether the library's lock was
// held: the test program's link routes those functions through the sound probe's wrappers, which
// hand each call to this log (support/sound_probe.h, SetStreamCallObserver). Only the calls of the
// thread that started the log are kept; the audio frame clock is stopped in the fixtures, so that
// thread is the only one that takes the lock.
#include <string>
#include <vector>

namespace streamlog
{
struct Call
{
    std::string name; // the function's name after "SNDSTRM_"
    int handle;       // stream handle, or request handle for modifyhold and requeststatus
    int arg;          // pitch, hold, cut-off, fade time, memory offset; volumes and azimuths x 10000
    bool locked;
};

// Starts a new log on the calling thread.
void Start();
// Ends it and hands over what it holds.
std::vector<Call> Stop();
// Whether the log holds a call of the function so far; any thread may ask.
bool Logged(const std::string &name);
// The calls of one function.
std::vector<Call> Only(const std::vector<Call> &calls, const std::string &name);
} // namespace streamlog
