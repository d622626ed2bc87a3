/*
 * Turns the command line into one HostOptions and keeps the process-wide copy that the rest of the
 * host reads. HostParseOptions splits each argument into a name and a value, TakesValue accepts
 * the name, and Store passes the value to the parser for its kind. Once the loop has ended, the
 * parsed options are checked against each other and the defaults that depend on several of them
 * are settled. Parsing fills the caller's object and leaves the shared one alone, so the result
 * takes effect when it is handed to HostSetOptions.
 */
#include "host/host_options.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace
{
HostOptions &Current()
{
    // Created on first use and never deleted, so references from HostGetOptions stay valid even in
    // destructors that run at exit.
    static HostOptions *options = new HostOptions;
    return *options;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr cuts the count to the text's length, so a text shorter than the prefix compares
    // unequal: "wa" does not start with "wav:".
    return text.substr(0, prefix.size()) == prefix;
}

bool ParseAudio(std::string_view value, HostOptions *options)
{
    if (value == "none")
        options->audio = HostAudioOutput::None;
    else if (value == "device")
        options->audio = HostAudioOutput::Device;
    else if (StartsWith(value, "wav:") && value.size() > 4)
    {
        // The size test above refuses a bare "wav:" with no file name. "wav:out.wav" stores
        // "out.wav" and returns here, before the clear below.
        options->audio = HostAudioOutput::Wav;
        options->audioFile = value.substr(4);
        return true;
    }
    else
        return false;
    // A later --audio replaces an earlier one whole: after wav:out.wav, "none" must not leave the
    // old file name behind.
    options->audioFile.clear();
    return true;
}

bool ParseVideo(std::string_view value, HostOptions *options)
{
    if (value == "none")
        options->video = HostVideoOutput::None;
    else if (value == "window")
        options->video = HostVideoOutput::Window;
    else if (StartsWith(value, "png:") && value.size() > 4)
    {
        options->video = HostVideoOutput::Png;
        options->videoDir = value.substr(4);
        return true;
    }
    else
        return false;
    // Reached for "none" and "window", which name no folder, so one from an earlier png:DIR is
    // dropped.
    options->videoDir.clear();
    return true;
}

bool ParseDraw(std::string_view value, HostOptions *options)
{
    if (value != "all" && value != "written")
        return false;
    options->drawWrittenOnly = value == "written";
    return true;
}

bool ParseClock(std::string_view value, HostOptions *options)
{
    if (value == "real")
        options->clock = HostClockMode::Real;
    else if (value == "stepped")
        options->clock = HostClockMode::Stepped;
    else
        return false;
    // Marks the mode as chosen by the user, which keeps HostParseOptions from putting its default
    // over it.
    options->clockGiven = true;
    return true;
}

bool ParseFrames(std::string_view value, HostOptions *options)
{
    long long frames = 0;
    for (char c : value)
    {
        if (c < '0' || c > '9')
            return false;
        frames = frames * 10 + (c - '0');
        // Checked after each digit, so the 64-bit total cannot overflow: at most 2147483647 goes
        // into the next step, giving at most 21474836479. "2147483648" is refused at its tenth
        // digit.
        if (frames > 0x7FFFFFFF)
            return false;
    }
    options->frames = static_cast<int>(frames);
    // Zero gets through the digit loop and is refused here.
    return frames > 0;
}

bool ParsePositive(std::string_view value, int *out)
{
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character it cannot use, so the end must be compared too:
    // "12x" yields 12 with the end at "x" and is refused. Overflow shows in ec, "-3" fails the
    // range test, and *out keeps its old value in each case.
    if (ec != std::errc() || end != value.data() + value.size() || n < 1)
        return false;
    *out = n;
    return true;
}

// A list of shown-frame counts, each 1 or more and larger than the one before it.
bool ParseFrameList(std::string_view value, std::vector<unsigned> *out)
{
    // Built aside, so a list refused halfway leaves *out as it was.
    std::vector<unsigned> frames;
    for (;;)
    {
        std::string_view item = value.substr(0, value.find(','));
        int n = 0;
        if (!ParsePositive(item, &n) || (!frames.empty() && unsigned(n) <= frames.back()))
            return false;
        frames.push_back(unsigned(n));
        // With no comma left, find gives npos and the item is the whole rest, which marks the last
        // one.
        if (item.size() == value.size())
            break;
        // Drops the item and its comma: "10,20" becomes "20". A trailing comma, as in "10,",
        // leaves an empty item that ParsePositive refuses.
        value.remove_prefix(item.size() + 1);
    }
    *out = std::move(frames);
    return true;
}

// Stores the value of one option; false when the value is not one the option takes.
bool Store(std::string_view name, std::string_view value, HostOptions *options)
{
    // Refuses forms such as "--disc=". An empty string in the options can therefore stand for "not
    // given" in the later checks.
    if (value.empty())
        return false;
    if (name == "--disc")
        options->discDir = value;
    else if (name == "--card")
        options->cardDir = value;
    else if (name == "--input")
        options->inputFile = value;
    else if (name == "--screenshot-dir")
        options->screenshotDir = value;
    else if (name == "--record")
        options->recordFile = value;
    else if (name == "--replay")
        options->replayFile = value;
    else if (name == "--clock")
        return ParseClock(value, options);
    else if (name == "--audio")
        return ParseAudio(value, options);
    else if (name == "--video")
        return ParseVideo(value, options);
    else if (name == "--frames")
        return ParseFrames(value, options);
    else if (name == "--screenshot-every")
        return ParsePositive(value, &options->screenshotEvery);
    else if (name == "--screenshot-frames")
        return ParseFrameList(value, &options->screenshotFrames);
    else if (name == "--draw")
        return ParseDraw(value, options);
    else if (name == "--card-blocks")
        return ParsePositive(value, &options->cardBlocks) && options->cardBlocks <= 2043;
    return true;
}

// The names here and in Store must agree. One missing here is reported as unknown; one missing in
// Store is accepted and its value silently dropped.
bool TakesValue(std::string_view name)
{
    return name == "--disc" || name == "--card" || name == "--card-blocks" || name == "--audio" || name == "--video" ||
           name == "--input" || name == "--frames" || name == "--screenshot-every" || name == "--screenshot-frames" ||
           name == "--screenshot-dir" || name == "--draw" || name == "--clock" || name == "--record" ||
           name == "--replay";
}
} // namespace

// When an option is repeated, the last one wins. After false, *error holds the reason and *options
// may already hold values from earlier arguments, so it should not be used.
bool HostParseOptions(int argc, const char *const *argv, HostOptions *options, std::string *error)
{
    *options = HostOptions{};
    error->clear();
    bool everyGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string_view arg = argv[i];
        if (arg == "--help")
        {
            // Parsing goes on after --help, so a bad argument later on still makes the call fail.
            options->help = true;
            continue;
        }
        if (arg == "--headless")
        {
            options->headless = true;
            continue;
        }
        if (arg == "--debug-print")
        {
            options->debugPrint = true;
            continue;
        }
        // Splits at the first '=', so a value may contain more of them: "--audio=wav:a=b.wav"
        // gives the value "wav:a=b.wav". Without one, the next argument is taken as the value,
        // even if it begins with dashes.
        std::string_view name = arg.substr(0, arg.find('='));
        if (!TakesValue(name))
        {
            *error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        std::string_view value;
        if (name.size() < arg.size())
            value = arg.substr(name.size() + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
        {
            *error = "option '" + std::string(name) + "' needs a value";
            return false;
        }
        if (!Store(name, value, options))
        {
            *error = "bad value '" + std::string(value) + "' for option '" + std::string(name) + "'";
            return false;
        }
        // Kept apart because the stored number cannot tell a given 1 from the default of 1.
        everyGiven = everyGiven || name == "--screenshot-every";
    }
    // These checks wait until all arguments are read, so the order of options on the command line
    // does not matter.
    if (everyGiven && !options->screenshotFrames.empty())
    {
        *error = "--screenshot-every and --screenshot-frames cannot be given together";
        return false;
    }
    if (!options->screenshotDir.empty() && options->video != HostVideoOutput::Window)
    {
        *error = "--screenshot-dir goes with a window (--video window); png:DIR names the folder itself";
        return false;
    }
    if (!options->recordFile.empty() && !options->replayFile.empty())
    {
        *error = "--record and --replay cannot be given together";
        return false;
    }
    // A replay's controllers are the recording's: a script beside it would be ignored.
    if (!options->inputFile.empty() && !options->replayFile.empty())
    {
        *error = "--input and --replay cannot be given together";
        return false;
    }
    // Headless turns the sound device into none; a WAV is still written, and the picture still
    // goes where --video says (a window becomes headless drawing).
    if (options->headless && options->audio == HostAudioOutput::Device)
        options->audio = HostAudioOutput::None;
    // Settled last, since it depends on both video and headless: a window alone gives Real, while
    // a window with --headless, or png:shots, gives Stepped.
    if (!options->clockGiven)
        options->clock = options->video == HostVideoOutput::Window && !options->headless ? HostClockMode::Real
                                                                                           : HostClockMode::Stepped;
    return true;
}

const char *HostUsageText()
{
    return "usage: citydrive [options]\n"
           "  --disc DIR                  folder that holds the game disc's files\n"
           "  --card DIR                  folder of memory-card images\n"
           "  --card-blocks N             user blocks of a slot-A card image made afresh (1 to 2043, default 59)\n"
           "  --audio none|wav:FILE|device  where the sound goes (default: device)\n"
           "  --video none|png:DIR|window   where the picture goes (default: window)\n"
           "  --screenshot-dir DIR        in a window, write PNG frames into DIR too (as png:DIR does)\n"
           "  --screenshot-every N        with PNG frames, write every Nth shown frame (default: 1)\n"
           "  --screenshot-frames N,M,... with PNG frames, write only these shown frames (ascending)\n"
           "  --draw all|written          with png:DIR, draw every frame, or only the frames written and\n"
           "                              the few before each (faster; a texture copied from a frame not\n"
           "                              drawn holds no picture) (default: all)\n"
           "  --input FILE                scripted controller input in place of the devices\n"
           "  --frames N                  stop after N frames (default: run until stopped)\n"
           "  --headless                  no window and no sound device (a WAV file is still written)\n"
           "  --clock real|stepped        real: game time follows the wall clock; stepped: each frame is\n"
           "                              one retrace of game time (1/60 s, PAL 1/50 s) and runs as fast\n"
           "                              as it can, so runs repeat (default: real in a window, else stepped)\n"
           "  --record FILE               record the controller input into FILE\n"
           "  --replay FILE               replay the controller input recorded in FILE\n"
           "  --debug-print               the game's debug output (loaders' refusals) to standard error\n"
           "  --help                      print this text\n";
}

// Refers to the shared object itself, so a reference kept by a caller shows the values of a later
// HostSetOptions. Before the first set it holds the defaults.
const HostOptions &HostGetOptions()
{
    return Current();
}

void HostSetOptions(const HostOptions &options)
{
    Current() = options;
}
