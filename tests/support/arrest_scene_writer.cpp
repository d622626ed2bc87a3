#include "support/arrest_scene_writer.h"

#include "anim/anim_arrest.h"
#include "anim/anim_directory.h"
#include "base/string_hash.h"
#include "support/anim_scene_writer.h"
#include "support/chunk_writer.h"
#include "support/ice_writer.h"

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
} // namespace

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

bool WriteArrestSceneFiles(const std::filesystem::path &root, std::string *error)
{
    for (const std::string &scene : CutScenes())
    {
        SceneHeaderSpec header;
        header.hash = bStringHash(scene.c_str());
        header.name = scene;
        header.type = IsStartScene(scene) ? 0 : 2; // a race's intro or an arrest scene
        header.vanishFrame = IsStartScene(scene) ? StartSceneLayout::kFrames : ArrestSceneLayout::kFrames;
        const std::vector<uint8_t> bytes = SceneDataFile(header);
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
