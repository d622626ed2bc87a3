#pragma once
// Timed lines of text over a playing movie. Each movie screen owns one: it loads the movie's
// subtitle file ("SUBTITLES\" + movie name: 8-byte little-endian records {u16 start time in tenths
// of a second, 2 unused bytes, u32 label hash}, ended by a start time of 0xFFFF or by the file's
// end), starts its clock at the movie's first frame and shows at most one due line a front-end
// tick. Story movies are subtitled only outside language 0; tutorial movies always, on two lines.
// Main thread only.
#include <cstdint>
#include <vector>

struct FEString;
struct FEObject;

struct SubtitleInfo
{
    uint16_t startTime; // tenths of a second from the first frame
    uint32_t stringHash;
};

constexpr uint32_t kSubtitleEndTime = 0xFFFF;
constexpr uint32_t kSubtitleNullHash = 0x001A20BA; // the label "NULL": no line

// The records of a subtitle file up to its terminator or its end; a trailing part record is
// dropped.
std::vector<SubtitleInfo> ReadSubtitleRecords(const uint8_t *data, int size);

class SubTitler
{
  public:
    SubTitler();
    ~SubTitler();
    SubTitler(const SubTitler &) = delete;
    SubTitler &operator=(const SubTitler &) = delete;

    void BeginningMovie(const char *movieName, const char *package);
    void SetIsTutorialMovie(const char *name);
    bool ShouldShowSubTitles(const char *movieName) const;
    void Load(const char *movieName, const char *package);
    void Unload();
    void Start();
    static void NotifyFirstFrame();
    void Update(unsigned int message);
    float GetElapsedTime();
    void RefreshText();

    bool IsTutorial() const { return mIsTutorial; }
    bool IsLoaded() const { return !data_.empty(); }
    unsigned int NumRecords() const { return static_cast<unsigned int>(data_.size()); }
    unsigned int NextRecord() const { return next_; }

    static SubTitler *gCurrentSubtitler_;

  private:
    unsigned int next_ = 0;
    std::vector<SubtitleInfo> data_;
    FEString *str_ = nullptr;
    FEString *str2_ = nullptr;
    FEObject *back_ = nullptr;
    float timeElapsed = 0.0f;
    unsigned int lastTime = 0;
    bool mIsTutorial = false;
    bool mSubtitlePaused = false;
};
