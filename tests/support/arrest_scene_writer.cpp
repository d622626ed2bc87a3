#include "support/arrest_scene_writer.h"

#include "anim/anim_arrest.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/anim_directory.h"
#include "base/string_hash.h"
#include "support/anim_codec_writer.h"
#include "support/anim_scene_writer.h"
#include "support/chunk_writer.h"
#include "support/elf32_writer.h"
#include "support/ice_writer.h"
#include "support/vault_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace testsupport
{
namespace
{
constexpr uint32_t kDirectoryContainer = 0x80037050;
constexpr int kHeats = 6;  // the chooser's heat rows repeat above 4
constexpr int kDraws = 8;

// Every scene the chooser can name, once each.
std::vector<std::string> ArrestScenes()
{
    std::vector<std::string> scenes;
    for (int heat = 0; heat < kHeats; ++heat)
        for (int r = 0; r < kDraws; ++r)
        {
            const std::string name = ArrestSceneName(heat, r);
            bool known = false;
            for (const std::string &s : scenes)
                known |= s == name;
            if (!known)
                scenes.push_back(name);
        }
    return scenes;
}

// The arrest scenes, then the race start's.
std::vector<std::string> CutScenes()
{
    std::vector<std::string> scenes = ArrestScenes();
    scenes.push_back(StartSceneLayout::kName);
    return scenes;
}

bool IsStartScene(const std::string &scene)
{
    return scene == StartSceneLayout::kName;
}

std::string SceneFile(const std::string &scene)
{
    return "NIS_" + scene + "_A.BUN";
}

// Every arrest scene makes the one police car of its car list.
std::vector<uint8_t> CandidateData()
{
    const std::vector<std::string> scenes = ArrestScenes();
    CAnimCandidateData data;
    std::memset(&data, 0, sizeof(data));
    data.mSpecialCarListCount = static_cast<uint32_t>(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        data.mSpecialCarListAnim[i] = {bStringHash(scenes[i].c_str()), CSpecialCarListAnimCandidate::ONE_COP};
    std::vector<uint8_t> bytes(sizeof(data));
    std::memcpy(bytes.data(), &data, sizeof(data));
    return bytes;
}

constexpr int kCarBone = 1;            // the bone that places a car
constexpr uint16_t kPoseFloats = 12;   // per bone: scale, 1, rotation, translation, 1
constexpr uint16_t kTranslationAt = 8; // in a bone's floats

// The "ROOT" skeleton of the scene cars: the root and the car's bone under it, both at rest at
// the origin, unturned.
std::vector<uint8_t> CarSkeletonImage()
{
    Elf32Writer w;
    const int data = w.Section(".data");
    constexpr uint32_t kBones = 2;
    const uint32_t at = w.BE32(data, 0x12340000u | kBones);
    w.BE32(data, 0);
    w.BE32(data, kBones);
    w.BE32(data, 0); // no inverse bone scales
    for (uint32_t bone = 0; bone < kBones; ++bone)
    {
        for (int i = 0; i < 3; ++i)
            w.BEFloat(data, 1.0f);
        w.BE32(data, bone == 0 ? 0xFFFFFFFFu : 0u);
        for (float q : {0.0f, 0.0f, 0.0f, 1.0f})
            w.BEFloat(data, q);
        for (int i = 0; i < 3; ++i)
            w.BEFloat(data, 0.0f);
        w.BE32(data, bone);
        for (int i = 0; i < 16; ++i)
            w.BEFloat(data, i % 5 == 0 ? 1.0f : 0.0f);
    }
    w.Symbol(Elf32Writer::Typed("Skeleton", "ROOT"), data, at);
    return w.Build();
}

// The scene's animation of "cop1": its car bone held where ArrestSceneLayout puts the police car.
// The scene's frame has x to the arrested car's right, y along its heading and z up; a car bone
// unturned faces x.
std::vector<uint8_t> CopBankImage(const std::string &scene)
{
    Elf32Writer w;
    const int data = w.Section(".data");
    const int names = w.Section(".rodata");
    const float turn = 2.0f * static_cast<float>(M_PI) * (0.25f + ArrestSceneLayout::kCopTurn);
    const StatelessF3Record place =
        EncodeStatelessF3({{{-ArrestSceneLayout::kCopLeft, ArrestSceneLayout::kCopAhead, 0.0f}}},
                          {static_cast<uint16_t>(kCarBone * kPoseFloats + kTranslationAt)});
    const uint32_t placeAt = WriteStatelessF3(w, data, place);
    const StatelessQRecord face =
        EncodeStatelessQ({{{0.0f, 0.0f, std::sin(turn / 2.0f), std::cos(turn / 2.0f)}}}, {kCarBone});
    const uint32_t faceAt = WriteStatelessQ(w, data, face);
    const std::string cop = scene + "ZPM_Cop1";
    // Names in order, as the bank is searched.
    WriteAnimBank(w, data, names, scene, {{cop + "_q", faceAt}, {cop + "_t", placeAt}});
    return w.Build();
}

// An image chunk whose image starts on a 16-byte boundary of a file loaded on one.
void AddImageChunk(ChunkWriter &file, uint32_t id, const std::vector<uint8_t> &image)
{
    const std::vector<uint8_t> chunk = ImageChunk(id, image, (16 - (file.Bytes().size() + 8) % 16) % 16);
    file.Bytes(chunk.data(), chunk.size());
}
} // namespace

std::vector<uint8_t> ArrestSceneFile(const std::string &scene)
{
    SceneHeaderSpec header;
    header.hash = bStringHash(scene.c_str());
    header.name = scene;
    if (IsStartScene(scene))
    {
        header.type = 0; // a race's intro
        header.vanishFrame = StartSceneLayout::kFrames;
        return SceneDataFile(header);
    }
    header.type = 2; // an arrest scene
    header.vanishFrame = ArrestSceneLayout::kFrames;
    header.haveCarAnimation = 1;
    header.numberOfCars = 2;
    ChunkWriter file;
    AddImageChunk(file, BCHUNK_JVGL_SKELETONS, CarSkeletonImage());
    AddImageChunk(file, BCHUNK_JVGL_ANIMATIONS, CopBankImage(scene));
    const std::vector<uint8_t> data = SceneDataFile(header);
    file.Align(16).Bytes(data.data(), data.size());
    return file.Bytes();
}

std::vector<uint8_t> ArrestSceneDirectoryChunk()
{
    const std::vector<std::string> scenes = CutScenes();
    std::vector<uint8_t> bytes(sizeof(AnimDirectory), 0);
    AnimDirectory dir;
    std::memset(&dir, 0, sizeof(dir));
    dir.mAnimSceneCount = static_cast<uint32_t>(scenes.size());
    dir.mAnimFileCount = static_cast<uint32_t>(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        AnimSceneLoadInfo &info = dir.mAnimSceneLoadInfo[i];
        info.mAnimSceneHash = bStringHash(scenes[i].c_str());
        info.mSceneFileCount = 1;
        info.mSceneFileStartIndex = static_cast<uint8_t>(i);
        std::snprintf(dir.mAnimFileNameTable[i], AnimDirectory::kFileNameLength, "%s", SceneFile(scenes[i]).c_str());
    }
    std::memcpy(bytes.data(), &dir, sizeof(dir));
    ChunkWriter w;
    w.Begin(kDirectoryContainer);
    w.Data(BCHUNK_ANIM_SCENE_LOAD_DATA, bytes);
    w.Data(BCHUNK_ANIM_CANDIDATE_DATA, CandidateData());
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> ArrestSceneCameraChunk()
{
    std::vector<IceGroupDesc> groups;
    for (const std::string &scene : CutScenes())
    {
        if (IsStartScene(scene))
        {
            // Behind and above the first car on the grid, no overlay.
            IceTrackDesc track;
            track.name = "Track 0";
            track.length = StartSceneLayout::kSeconds;
            track.keys = {IceKey(0.0f, {-9, 0, 4}, {-7, 2, 3}, {0, 0, 1}, {0, 0, 1}, eDCE_CAR_SPACE),
                          IceKey(1.0f, {-7, 2, 3}, {-7, 2, 3}, {0, 0, 1}, {0, 0, 1}, eDCE_CAR_SPACE)};
            groups.push_back({bStringHash(scene.c_str()), {track}});
            continue;
        }
        // Behind and above the car, looking at it, the overlay up from the first key on.
        ICEData first = IceKey(0.0f, {-9, 0, 4}, {-7, 2, 3}, {0, 0, 1}, {0, 0, 1}, eDCE_CAR_SPACE);
        first.nOverlay = ArrestSceneLayout::kBustedOverlay;
        ICEData last = IceKey(1.0f, {-7, 2, 3}, {-7, 2, 3}, {0, 0, 1}, {0, 0, 1}, eDCE_CAR_SPACE);
        last.nOverlay = ArrestSceneLayout::kBustedOverlay;
        IceTrackDesc track;
        track.name = "Track 0";
        track.length = ArrestSceneLayout::kSeconds;
        track.keys = {first, last};
        groups.push_back({bStringHash(scene.c_str()), {track}});
    }
    return IceCameraSetChunk(eDCE_NIS, groups);
}

void AddArrestSceneCars(VaultDesc &db, const char *copCar)
{
    db.Collection("pvehicle", ArrestSceneLayout::kCopVehicle, copCar);
}

bool WriteArrestSceneFiles(const std::filesystem::path &root, std::string *error)
{
    for (const std::string &scene : CutScenes())
    {
        const std::vector<uint8_t> bytes = ArrestSceneFile(scene);
        const std::filesystem::path path = root / SceneFile(scene);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        FILE *f = std::fopen(path.c_str(), "wb");
        bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f != nullptr && std::fclose(f) != 0)
            ok = false;
        if (!ok)
        {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
} // namespace testsupport
