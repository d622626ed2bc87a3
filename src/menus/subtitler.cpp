/*
 * Shows a movie's subtitles in time with its playback. BeginningMovie decides whether the movie
 * needs them and loads its records, NotifyFirstFrame starts the clock, and each frame message to
 * Update then shows the next record once its time has come. Ordinary movies use one text line over
 * a background, tutorials up to two lines driven by scripts. An empty record list or a clock that
 * has not started makes frame messages do nothing.
 */
#include "menus/subtitler.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "data/bfile.h"
#include "main/timer.h"
#include "menus/movie_player.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstdio>
#include <cstring>

SubTitler *SubTitler::gCurrentSubtitler_ = nullptr;

namespace
{
constexpr int kRecordSize = 8;
constexpr int kPathSize = 64;
constexpr unsigned int kFirstText = 0x599B8442;
constexpr unsigned int kSecondText = 0x2E8DA933;
constexpr unsigned int kBackground = 0x8BD49BCC;
constexpr unsigned int kFrameMessage = 0xC98356BA;
constexpr unsigned int kShowTutorialLine = 0xBCBF0306;
constexpr unsigned int kTutorialLinesDone = 0xDBDF2888;
constexpr float kOffScreenY = 6000.0f;

const char *const kTutorialMovies[] = {"drag_tutorial", "speedtrap_tutorial", "tollbooth_tutorial", "bounty_tutorial",
                                       "pursuit_tutorial"};
} // namespace

std::vector<SubtitleInfo> ReadSubtitleRecords(const uint8_t *data, int size)
{
    std::vector<SubtitleInfo> records;
    if (!data || size < kRecordSize)
        return records;
    // Whole records only: 20 bytes give two records, and the last 4 bytes are ignored.
    const int count = size / kRecordSize;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const uint8_t *p = data + i * kRecordSize;
        // Low byte first: 0x2C, 0x01 reads as 300, which is 30 seconds, since times are in tenths.
        // Bytes 2 and 3 of a record are not read.
        const uint16_t start = static_cast<uint16_t>(p[0] | (p[1] << 8));
        // The end mark stops the reading and is not stored itself.
        if (start == kSubtitleEndTime)
            break;
        const uint32_t hash =
            uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24);
        records.push_back({start, hash});
    }
    return records;
}

SubTitler::SubTitler()
{
    gCurrentSubtitler_ = this;
}

SubTitler::~SubTitler()
{
    Unload();
    // A newer subtitler may have taken over the pointer, and it must then stay registered.
    if (gCurrentSubtitler_ == this)
        gCurrentSubtitler_ = nullptr;
}

void SubTitler::BeginningMovie(const char *movieName, const char *package)
{
    // Must come first, because ShouldShowSubTitles reads the tutorial flag set here.
    SetIsTutorialMovie(movieName);
    if (ShouldShowSubTitles(movieName))
        Load(movieName, package);
}

void SubTitler::SetIsTutorialMovie(const char *name)
{
    mIsTutorial = false;
    if (!name)
        return;
    for (const char *tutorial : kTutorialMovies)
        if (std::strcmp(name, tutorial) == 0)
            mIsTutorial = true;
}

bool SubTitler::ShouldShowSubTitles(const char *) const
{
    // Language 0 gets subtitles for the tutorial movies only; other languages get them for every
    // movie.
    return GetCurrentLanguage() != 0 || mIsTutorial;
}

void SubTitler::Load(const char *movieName, const char *package)
{
    Unload();
    if (!movieName || !*movieName)
        return;
    char path[kPathSize];
    // The folder takes 10 characters, which leaves 53 for the name and one for the terminator.
    if (bSNPrintf(path, sizeof(path), "SUBTITLES\\%s", movieName) >= kPathSize)
        return; // a cut name would be another movie's
    int size = 0;
    void *file = bGetFile(path, &size, 0);
    if (!file)
        return;
    data_ = ReadSubtitleRecords(static_cast<const uint8_t *>(file), size);
    // The records have been copied into data_, so the file buffer is no longer needed.
    bFree(file);
    next_ = 0;
    // Zero stands for a clock that has not started: Update skips frames until Start stores a
    // ticker value.
    lastTime = 0;
    timeElapsed = 0.0f;
    str_ = FEngFindString(package, kFirstText);
    str2_ = FEngFindString(package, kSecondText);
    back_ = FEngFindObject(package, kBackground);
    for (FEString *text : {str_, str2_})
        if (text)
        {
            // Emptied before the show script runs, so no text from an earlier movie appears.
            FEPrintf(text, "");
            FEngSetScript(text, bStringHash("SHOWSUBS"), true);
        }
}

void SubTitler::Unload()
{
    data_.clear();
    data_.shrink_to_fit();
    next_ = 0;
}

void SubTitler::Start()
{
    lastTime = bGetTicker();
}

void SubTitler::NotifyFirstFrame()
{
    if (gCurrentSubtitler_)
        gCurrentSubtitler_->Start();
}

float SubTitler::GetElapsedTime()
{
    // The ticker difference is scaled by 0.001, so a step of 16 adds 0.016 to the elapsed time.
    // lastTime moves on even while paused, which keeps the length of a pause from being added when
    // the movie resumes.
    const unsigned int now = bGetTicker();
    if (!mSubtitlePaused)
        timeElapsed += bGetTickerDifference(lastTime, now) * 0.001f;
    lastTime = now;
    return timeElapsed;
}

void SubTitler::Update(unsigned int message)
{
    if (gMoviePlayer)
        mSubtitlePaused = gMoviePlayer->IsMoviePaused();
    if (message == kFrameMessage)
    {
        if (data_.empty() || lastTime == 0)
            return;
        const float t = GetElapsedTime();
        if (IsMovieTimerPrintf)
            std::printf("subtitle time %d\n", Timer().SetTime(t).GetPackedTime());
        // Cut, not rounded: 3.27 seconds becomes 32, so a record due at 33 still waits.
        const uint16_t tenths = static_cast<uint16_t>(static_cast<int>(t * 10.0f));
        // Records past the end are never read: a file without a terminator stops at its size.
        if (next_ < data_.size() && data_[next_].startTime <= tenths)
        {
            RefreshText();
            ++next_;
        }
    }
    else if (message == kMovieFinishedMessage)
        Unload();
}

void SubTitler::RefreshText()
{
    if (next_ >= data_.size())
        return;
    const uint32_t hash = data_[next_].stringHash;
    if (!mIsTutorial)
    {
        const char *text = GetLocalizedString(hash);
        // The null hash, or a string that is missing or empty, ends the current line: the text is
        // emptied and the background is moved far down, keeping its x.
        if (hash == kSubtitleNullHash || !text || !*text)
        {
            if (back_)
            {
                float x = 0.0f;
                float y = 0.0f;
                FEngGetTopLeft(back_, x, y);
                FEngSetTopLeft(back_, x, kOffScreenY);
            }
            if (str_)
                FEPrintf(str_, "");
            return;
        }
        if (str_)
        {
            FEngSetLanguageHash(str_, hash);
            if (back_)
            {
                float x = 0.0f;
                float y = 0.0f;
                float textX = 0.0f;
                float textY = 0.0f;
                // Takes only the height from the text, which also brings the background back after
                // an empty line had moved it away.
                FEngGetTopLeft(back_, x, y);
                FEngGetTopLeft(str_, textX, textY);
                FEngSetTopLeft(back_, x, textY);
            }
        }
        return;
    }
    if (hash == kSubtitleNullHash)
    {
        if (cFEng::Get())
            cFEng::Get()->QueuePackageMessage(kTutorialLinesDone, nullptr, nullptr);
        return;
    }
    const unsigned int hide = bStringHash("HIDE");
    // The record's hash goes in as the second argument, so one record leads to two string ids, one
    // for each text line.
    const unsigned int lineA = bStringHash("_A", static_cast<int>(hash));
    const unsigned int lineB = bStringHash("_B", static_cast<int>(hash));
    FEString *texts[2] = {str_, str2_};
    const unsigned int lines[2] = {lineA, lineB};
    // Both lines are hidden first, so that a record with only one line does not leave the previous
    // second line on screen.
    for (FEString *text : texts)
        if (text)
            FEngSetScript(text, hide, true);
    for (int i = 0; i < 2; ++i)
        if (texts[i] && DoesStringExist(lines[i]))
        {
            FEngSetLanguageHash(texts[i], lines[i]);
            FEngSetScript(texts[i], kShowTutorialLine, true);
        }
}
