#pragma once
// Builds profile save buffers for tests from a table of (offset, width, value) entries, written on
// its own with BeWriter (not through the game's writer), so that tests can hold the two against
// each other: 62,653 zero bytes, the gameplay block at 16 when one is given, every entry put
// big-endian at its offset, then the MD5 of bytes 16 to 62636 at 62637. Apply puts the entries onto
// a buffer made elsewhere (and signs it again), to read chosen values back through the loader.
//
//   testsupport::SaveWriter save;
//   save.U32(SaveLayout::kStableCrc, hash).FreeStable();
//   save.U32(SaveLayout::kCurrentCash, 5000);
//   std::vector<uint8_t> buffer = save.Build();
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
// The documented offsets of the buffer and of the images in it.
namespace SaveLayout
{
constexpr size_t kSize = 62653;
constexpr size_t kGameplay = 16;
constexpr size_t kCurrentCar = 16400;
constexpr size_t kCurrentBin = 16404;
constexpr size_t kCurrentCash = 16405;
constexpr size_t kAdaptiveDifficulty = 16409;
constexpr size_t kSpecialFlags = 16411;
constexpr size_t kSMSMessages = 16415; // 150 x {handle u8, flags u8, sort order u16}
constexpr size_t kSMSSortOrder = 17015;
constexpr size_t kCaseFileName = 17017;
constexpr size_t kRaceResults = 17033; // u32 count, then 16-byte records
constexpr size_t kUnlocks = 21837;     // 57 x 8 bytes
constexpr size_t kMarkers = 22293;     // 63 x {kind, param, state}
constexpr size_t kStableCrc = 23049;
constexpr size_t kName = 23053;
constexpr size_t kPlaylist = 23085; // 30 x {song u32, playability u8, 3 zeros}
constexpr size_t kOptions = 23325;
constexpr size_t kStable = 23517;
constexpr size_t kCompleted = 59557;
constexpr size_t kHighScores = 59561;
constexpr size_t kSelectedCars = 62593;
constexpr size_t kDigest = 62637;

// Within the options image.
constexpr size_t kOptFEScale = 4;
constexpr size_t kOptWideScreen = 16;
constexpr size_t kOptLastMapView = 42;
constexpr size_t kOptAudioMode = 88;
constexpr size_t kOptPlayer1 = 104;
constexpr size_t kOptPlayer2 = 148;
constexpr size_t kPlayerConfig = 32;
constexpr size_t kPlayerCurCam = 36;

// Within the stable image.
constexpr size_t kCarRecord = 20;
constexpr size_t kCustomizations = 4000;
constexpr size_t kCustomizationRecord = 408;
constexpr size_t kCareers = 34600;
constexpr size_t kCareerRecord = 56;
constexpr size_t kNumCars = 200;
constexpr size_t kNumCustomizations = 75;
constexpr size_t kNumCareers = 25;

// Within the high-score image.
constexpr size_t kHsTotalLosses = 2572;
constexpr size_t kHsTopEvaded = 2604; // 5 x 56 bytes
constexpr size_t kHsPreviousCar = 3028;
} // namespace SaveLayout

class SaveWriter
{
  public:
    struct Entry
    {
        size_t offset;
        int width; // 1, 2 or 4 bytes
        uint32_t value;
    };

    SaveWriter &U8(size_t offset, uint32_t value) { return Put(offset, 1, value); }
    SaveWriter &U16(size_t offset, uint32_t value) { return Put(offset, 2, value); }
    SaveWriter &U32(size_t offset, uint32_t value) { return Put(offset, 4, value); }
    SaveWriter &Float(size_t offset, float value);
    // size bytes of text, zero-padded (no terminator when it fills them).
    SaveWriter &Text(size_t offset, const char *text, size_t size);
    SaveWriter &Put(size_t offset, int width, uint32_t value);
    // Every record of the stable image free (handles 0xFFFFFFFF and 0xFF).
    SaveWriter &FreeStable();

    // The whole buffer (size bytes: other sizes for refusals).
    std::vector<uint8_t> Build(size_t size = SaveLayout::kSize) const;
    // The entries put onto buffer, then the digest.
    void Apply(std::vector<uint8_t> &buffer) const;
    // The digest of bytes 16 to 62636 written at 62637.
    static void Sign(std::vector<uint8_t> &buffer);

    std::vector<Entry> entries;
    std::vector<uint8_t> gameplay; // the 16,384-byte block at 16; empty: zeros
    bool sign = true;
};
} // namespace testsupport
