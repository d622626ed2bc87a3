#pragma once
// The arrest cut-scenes as the synthesised disc carries them: the cut-scene directory (every
// arrest scene the chooser can name, each one data file "NIS_<scene>_A.BUN" (a plain name, at the
// disc's root) of a scene header
// only, ArrestSceneLayout::kSeconds long), and the cinematic camera set of the cut-scenes: per
// scene its "Track 0", two keys behind and above the arrested car that show the busted overlay.
// The race start's scene (StartSceneLayout::kName) is in the same directory and camera set, a
// scene header of StartSceneLayout::kSeconds with its "Track 0" behind and above the first car.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
struct ArrestSceneLayout
{
    static constexpr int kFrames = 180; // at 30 a second
    static constexpr float kSeconds = kFrames / 30.0f;
    static constexpr uint8_t kBustedOverlay = 3; // "BUSTED_OVERLAY.fng"
};

struct StartSceneLayout
{
    static constexpr const char *kName = "IntroNis01";
    static constexpr int kFrames = 30; // at 30 a second
    static constexpr float kSeconds = kFrames / 30.0f;
};

// The directory container and the camera set, for the game's bundle.
std::vector<uint8_t> ArrestSceneDirectoryChunk();
std::vector<uint8_t> ArrestSceneCameraChunk();
// The scenes' data files under root.
bool WriteArrestSceneFiles(const std::filesystem::path &root, std::string *error);
} // namespace testsupport
