#pragma once
// The arrest cut-scenes as the synthesised disc carries them: the cut-scene directory (every
// arrest scene the chooser can name, each one data file "NIS_<scene>_A.BUN" (a plain name, at the
// disc's root), ArrestSceneLayout::kSeconds long) with its candidate data, and the cinematic
// camera set of the cut-scenes: per scene its "Track 0", two keys behind and above the arrested
// car that show the busted overlay. Each arrest scene's file holds the "ROOT" skeleton of the
// cars (a root bone and the body's bone 1), a bank with the animation of "cop1" (the scene's
// "<scene>ZPM_Cop1_t" and "_q": the police car standing where ArrestSceneLayout puts it about the
// scene origin, the road's middle beside the arrested car) and the scene header. The candidate
// data gives every arrest scene the car list of one cop, "copmidsize_nis", which AddArrestSceneCars
// makes the disc's cop car. The player's car ("car1") has no animation: it stays where it stopped.
// The race start's scene (StartSceneLayout::kName) is in the same directory and camera set, a
// scene header of StartSceneLayout::kSeconds with its "Track 0" behind and above the first car.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
class VaultDesc;

struct ArrestSceneLayout
{
    static constexpr int kFrames = 180; // at 30 a second
    static constexpr float kSeconds = kFrames / 30.0f;
    static constexpr uint8_t kBustedOverlay = 3; // "BUSTED_OVERLAY.fng"
    // The police car of the scene ("cop1"), about the scene origin (the road's middle beside the
    // arrested car): metres ahead along the arrested car's heading and to its left, and its
    // heading from the arrested car's (turns, anticlockwise seen from above): it stands in the
    // road ahead, its nose turned back towards the arrested car.
    static constexpr float kCopAhead = 8.0f;
    static constexpr float kCopLeft = 1.5f;
    static constexpr float kCopTurn = 0.45f;
    // The scene car the candidate data lists for every arrest scene, and the vehicle it names.
    static constexpr const char *kCopChannel = "cop1";
    static constexpr const char *kCopVehicle = "copmidsize_nis";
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
// The scene's vehicle ArrestSceneLayout::kCopVehicle in db: the disc's cop car (copCar, already
// in db) under the name the scene's car list gives.
void AddArrestSceneCars(VaultDesc &db, const char *copCar);
// The bytes of a scene's data file, as WriteArrestSceneFiles writes it.
std::vector<uint8_t> ArrestSceneFile(const std::string &scene);
// The scenes' data files under root.
bool WriteArrestSceneFiles(const std::filesystem::path &root, std::string *error);
} // namespace testsupport
