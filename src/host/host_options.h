#pragma once
// The host program's options: where the disc and the memory card live, where sound and picture
// go, which clock paces the run, a scripted input file, and the input recording. Parsed once by
// main; the record is then read by the host layers. Parsing only stores what it reads; main checks
// the paths before anything starts.
#include <string>
#include <vector>

enum class HostAudioOutput
{
    None,
    Wav,    // to the file audioFile
    Device, // to the sound device
};

enum class HostVideoOutput
{
    None,
    Png,    // one PNG file a frame into the folder videoDir
    Window, // a window on the display
};

enum class HostClockMode
{
    Real,    // the time base follows the host's steady clock; frames come at the retrace rate
    Stepped, // each frame moves the time base by one retrace period, as fast as the host runs it
};

struct HostOptions
{
    std::string discDir; // --disc DIR: the folder that stands for the game disc; empty: no disc
    std::string cardDir; // --card DIR: the folder of memory-card images; empty: no card
    int cardBlocks = 59; // --card-blocks N: the user blocks of a slot-A image made afresh (1 to 2043)
    HostAudioOutput audio = HostAudioOutput::Device;
    std::string audioFile; // --audio wav:FILE
    HostVideoOutput video = HostVideoOutput::Window;
    std::string videoDir;         // --video png:DIR
    std::string screenshotDir;    // --screenshot-dir DIR: in a window, PNG frames into DIR too
    int screenshotEvery = 1;      // --screenshot-every N: every Nth shown frame becomes a PNG
    // --screenshot-frames N,M,...: only these shown frames become PNGs (ascending); empty: every Nth.
    std::vector<unsigned> screenshotFrames;
    bool drawWrittenOnly = false; // --draw written: with png:DIR, draw only the frames written
    std::string inputFile;        // --input FILE: scripted controller input in place of the devices
    int frames = 0;               // --frames N: stop after N frames; 0: run until stopped
    bool headless = false;        // --headless: no window and no sound device (a WAV is still written)
    // --clock real|stepped; unless given, stepped except for a run in a window.
    HostClockMode clock = HostClockMode::Stepped;
    bool clockGiven = false;
    std::string recordFile; // --record FILE: record the input in place of "CaptureJoylog.jlg"
    std::string replayFile; // --replay FILE: replay a recording in place of "ReplayJoylog.jlg"
    bool debugPrint = false; // --debug-print: the release debug prints go to standard error
    bool help = false;     // --help: print the usage text and stop
};

// Parses argv[1..argc-1] into *options (from the defaults). Options take their value as the next
// argument or after '=' ("--disc=DIR"); a later option overrides an earlier one. On a bad argument
// returns false with a message in *error, and the caller prints it with HostUsageText().
bool HostParseOptions(int argc, const char *const *argv, HostOptions *options, std::string *error);
const char *HostUsageText();

// The options of this run (the defaults until main sets them).
const HostOptions &HostGetOptions();
void HostSetOptions(const HostOptions &options);
