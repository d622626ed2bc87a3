#pragma once
// The profile save buffer: the one writer and the one reader of the saved profile's byte layout
// (62,653 bytes, big-endian, the console's order) and of the images in it (the options, the car
// stable, the high scores) and of the card's 8-byte save header. Every field is put at its offset
// one by one: floats as their IEEE bits, bools as 32-bit words 0 or 1, padding as zeros; host
// structs are never copied. The buffer is outside input: the reader checks every read against
// the buffer and every count and handle against its table. Main thread only.
#include <cstdint>

namespace ProfileSave
{
constexpr int kHeaderSize = 16;
constexpr int kGameplayOffset = 16;
constexpr int kGameplaySize = 16384;
constexpr int kCareerFieldsOffset = 16400;
constexpr int kCurrentCashOffset = 16405;
constexpr int kRaceResultsOffset = 17033;
constexpr int kRaceResultsSize = 4804;
constexpr int kMaxRaceResults = 300;
constexpr int kUnlockOffset = 21837;
constexpr int kUnlockSize = 456;
constexpr int kMarkersOffset = 22293;
constexpr int kMarkersSize = 756;
constexpr int kStableCrcOffset = 23049;
constexpr int kNameOffset = 23053;
constexpr int kPlaylistOffset = 23085;
constexpr int kOptionsOffset = 23325;
constexpr int kOptionsSize = 192;
constexpr int kStableOffset = 23517;
constexpr int kStableSize = 36040;
constexpr int kCompletedOffset = 59557;
constexpr int kHighScoresOffset = 59561;
constexpr int kHighScoresSize = 3032;
constexpr int kSelectedCarsOffset = 62593;
constexpr int kDigestOffset = 62637;
constexpr int kDigestSize = 16;
constexpr int kBufferSize = 62653;
// The career block is bytes 16 to 23048.
constexpr int kCareerBlockSize = kStableCrcOffset - kGameplayOffset;
// Counted without the gameplay data and the race results.
constexpr int kShortBufferSize = kBufferSize - kGameplaySize - kRaceResultsSize;

// The card's prefix before the buffer: {save version, buffer size}.
constexpr uint32_t kSaveVersion = 269;
constexpr int kSaveHeaderSize = 8;
void WriteSaveHeader(unsigned char *out, uint32_t bufferSize);
void ReadSaveHeader(const unsigned char *in, uint32_t *version, uint32_t *bufferSize);
} // namespace ProfileSave

// Copies n bytes to dst when the copy ends at or before end; returns the position after it, or dst
// unchanged (nothing copied) when it would pass end.
unsigned char *SaveSomeData(unsigned char *dst, const void *src, int n, const unsigned char *end);
// Copies n bytes from src when the copy ends at or before end; returns src advanced by n either way.
const unsigned char *LoadSomeData(void *dst, const unsigned char *src, int n, const unsigned char *end);

// Big-endian writes at increasing offsets of a buffer of size bytes; a write past the end is
// dropped (the offset still advances, so a short buffer is cut, never overrun).
class SaveBufferWriter
{
  public:
    SaveBufferWriter(unsigned char *buffer, int size, int at = 0) : mBuffer(buffer), mSize(size), mAt(at) {}
    void U8(uint32_t v);
    void U16(uint32_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Bool(bool v) { U32(v ? 1u : 0u); }
    void Zeros(int n);
    void Bytes(const void *data, int n);
    void Seek(int at) { mAt = at; }
    int At() const { return mAt; }

  private:
    unsigned char *mBuffer;
    int mSize;
    int mAt;
};

// Big-endian reads; a read past the end gives zeros and fails the reader, and so does a value a
// caller refuses (Require). The first fault is kept with its offset.
class SaveBufferReader
{
  public:
    SaveBufferReader(const unsigned char *buffer, int size, int at = 0) : mBuffer(buffer), mSize(size), mAt(at) {}
    uint32_t U8();
    uint32_t U16();
    uint32_t U32();
    int8_t I8() { return static_cast<int8_t>(U8()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    bool Bool() { return U32() != 0; }
    void Bytes(void *out, int n);
    void Skip(int n);
    void Seek(int at) { mAt = at; }
    int At() const { return mAt; }
    // False with what broke the bound, at the offset of the value just read.
    bool Require(bool ok, const char *what);
    bool Ok() const { return mFault == nullptr; }
    const char *Fault() const { return mFault; }
    int FaultOffset() const { return mFaultAt; }

  private:
    const unsigned char *mBuffer;
    int mSize;
    int mAt;
    int mLast = 0; // offset of the last read
    const char *mFault = nullptr;
    int mFaultAt = -1;
};

struct OptionsSettings;
struct HighScoresDatabase;
void WriteOptionsImage(SaveBufferWriter &w, const OptionsSettings &options);
void ReadOptionsImage(SaveBufferReader &r, OptionsSettings &options);
void WriteHighScoresImage(SaveBufferWriter &w, const HighScoresDatabase &scores);
void ReadHighScoresImage(SaveBufferReader &r, HighScoresDatabase &scores);
