/*
 * Loads the textures a HUD needs in a chain of asynchronous steps, and unloads them again. The
 * texture pack comes first, then the minimap, then the tachometer art, which for the standard HUD
 * is a customisation pack followed by textures out of it. Finished steps lead back to
 * LoadingCompleteCallback, whose mPhase counter picks the next request; a step with nothing to
 * load calls on directly. What to load is chosen from the race, the profile and the car's data.
 * AreResourcesLoaded can turn true only at the end of the chain, and unloading cancels the load's
 * handle before it frees anything.
 */
#include "hud/hud_resource_manager.h"
#include "hud/mini_map.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "data/bfile.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "hud/fe_eng_hud.h"
#include "main/config_item.h"
#include "menus/ui_streamer_handles.h"
#include "profile/fe_career_record.h"
#include "profile/fe_customization_record.h"
#include "profile/fe_database_entry.h"
#include "render/draw_sync.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "track/track_streamer.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

#include <cctype>
#include <cstring>

const char *const HudDragTexturePackFilename = "GLOBAL\\HUDTEXDRAG.BIN";
const char *const HudSingleRaceTexturePackFilename = "GLOBAL\\HUDTEXRACE.BIN";
const char *const HudSplitScreenTexturePackFilename = "GLOBAL\\HUDTEXSPLIT.BIN";
const char *const HudDragSplitScreenTexturePackFilename = "GLOBAL\\HUDTEXDRAGSPLIT.BIN";

HudResourceManager TheHudResourceManager;

namespace
{
// Each load is registered under a number of its own: a completion of a load that an unload cut
// short names a number no longer live and is dropped, so it cannot finish the next load early.
UIStreamerHandles<HudResourceManager, 1> sLoads;

constexpr int kMainPoolFlags = 0x2000;  // main pool, 128-byte alignment
constexpr int kDragPackFlags = 0x2047;  // pool 7 from the top, 128-byte alignment

// Tests Exists before Get, so callers need only a null check to cover the case of no race status.
GRaceStatus *Race()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

// The vehicle key of the player's car as the profile keeps it: the career's current car, else the
// quick race's selected car; 0 outside those.
const FECarRecord *PlayerCarRecord()
{
    GRaceStatus *race = Race();
    if (FEDatabase == nullptr || race == nullptr)
        return nullptr;
    UserProfile &profile = FEDatabase->CurrentUserProfiles[0];
    // The free handle stands for no car. It stays in place for a pursuit race outside the career,
    // for missing race parameters and for missing quick race settings, and the last line then
    // returns null. Only the first profile and the first selected car are read, so a second
    // player's car is not considered here.
    unsigned int handle = FECarRecord::kFreeHandle;
    if (race->GetRaceContext() == GRace::kRaceContext_Career)
        handle = profile.TheCareerSettings.GetCurrentCar();
    else if (race->GetRaceParameters() != nullptr && !race->GetRaceParameters()->GetIsPursuitRace())
    {
        const RaceSettings *settings = FEDatabase->GetQuickRaceSettings(race->GetRaceType());
        handle = settings != nullptr ? settings->SelectedCar[0] : FECarRecord::kFreeHandle;
    }
    return handle != FECarRecord::kFreeHandle ? profile.PlayersCarStable.GetCarRecordByHandle(handle) : nullptr;
}

// The red-line marker's rotations: per scale, the thresholds from the highest down, each with its
// drag and single-player angle; the last row of each scale is the one below every threshold.
struct RedlineRow
{
    float threshold; // rpm; 0: below the others
    float drag;
    float standard;
};
struct RedlineScale
{
    float scale;
    // The 7000 scale has three thresholds, so it repeats its zero row to fill the fifth place. The
    // copy is not reached, because the search stops at the first zero threshold.
    RedlineRow rows[5];
};
constexpr RedlineScale kRedlineTable[] = {
    {7000, {{6500, 39.25f, 164.5f}, {6000, 32.25f, 149.5f}, {5500, 26.0f, 131.5f}, {0, 19.25f, 113.5f}, {0, 19.25f, 113.5f}}},
    {8000, {{7500, 40.0f, 165.0f}, {7000, 34.0f, 152.0f}, {6500, 28.25f, 138.0f}, {6000, 22.5f, 123.0f}, {0, 17.25f, 110.0f}}},
    {9000, {{8500, 42.0f, 166.0f}, {8000, 37.0f, 154.0f}, {7500, 32.25f, 140.5f}, {7000, 27.0f, 127.0f}, {0, 22.0f, 115.0f}}},
    {10000, {{9500, 41.5f, 167.0f}, {9000, 37.0f, 156.0f}, {8500, 31.5f, 145.0f}, {8000, 27.0f, 134.0f}, {0, 22.75f, 123.0f}}},
};

// An event ID that would step out of the minimap folder.
bool IsUnsafeFileName(const char *id)
{
    // A single dot is let through, because ChooseMinimapTextureName later turns it into an
    // underscore; two in a row are refused.
    return std::strchr(id, '\\') != nullptr || std::strchr(id, '/') != nullptr || std::strstr(id, "..") != nullptr ||
           std::strchr(id, ':') != nullptr;
}

FEImage *PackageImage(unsigned int hash)
{
    FEObject *object = FEngFindObject(HudResourceManager::mPackageName, hash);
    // A static_cast does not verify the object's kind, so Type is tested first. The result is null
    // both when the package lacks the object and when the object is no image.
    return object != nullptr && (object->Type == FE_Image || object->Type == FE_MultiImage)
               ? static_cast<FEImage *>(object)
               : nullptr;
}

// Only looks the texture up and does not load it, so call it once the load has completed; earlier
// it would report a texture that is still on its way.
void ReportMissingTexture(unsigned int hash)
{
    if (GetTextureInfo(hash, 0, 0) == nullptr)
        bReleasePrintf("HudResourceManager: texture 0x%08X is on no loaded pack; the HUD shows without it\n", hash);
}
} // namespace

const char *HudResourceManager::GetHudTexPackFilename(ePlayerHudType type)
{
    switch (type)
    {
    case PHT_DRAG:
        return HudDragTexturePackFilename;
    case PHT_SPLIT1:
    // Both halves of a split screen share one pack, so one load serves them both;
    // AreResourcesLoaded relies on this.
    case PHT_SPLIT2:
        return HudSplitScreenTexturePackFilename;
    case PHT_DRAG_SPLIT1:
    case PHT_DRAG_SPLIT2:
        return HudDragSplitScreenTexturePackFilename;
    default:
        return HudSingleRaceTexturePackFilename;
    }
}

void HudResourceManager::LoadRequiredResources(ePlayerHudType type, const char *package)
{
    mPhase = 0;
    sLoads.Remove(this);
    mLoadHandle = sLoads.Add(this);
    // The callbacks get this token instead of the manager's address, so that a bridge can tell
    // whether the load is still current.
    void *const load = sLoads.Param(mLoadHandle);
    const char *pack = GetHudTexPackFilename(type);
    eWaitUntilRenderingDone();
    int flags = kMainPoolFlags;
    const bool exists = bFileExists(pack);
    // The pool needs the file's size, so a missing drag pack keeps the main pool flags and makes
    // no space.
    if (type == PHT_DRAG && exists)
    {
        TheTrackStreamer.MakeSpaceInPool(bFileSize(pack), true);
        flags = kDragPackFlags;
    }
    // The state, type and package have to be set before any request goes out: the callbacks return
    // at once in any other state, and the later steps read the type and look up objects in the
    // package.
    mHudResourcesState = HRM_LOADING_IN_PROGRESS;
    LoadingResourcesForHudType = type;
    // Only the pointer is kept, so the package's name has to stay valid until the unload clears
    // it.
    mPackageName = package;
    if (!exists)
        bReleasePrintf("HudResourceManager: HUD texture pack %s is missing; the HUD shows without it\n", pack);
    pHudTextures = CreateResourceFile(pack, RESOURCE_FILE_INGAME, 0, 0, 0);
    if (pHudTextures == nullptr)
    {
        // No record free: go on without the pack rather than never finishing.
        if (!SetDelayedResourceCallback(LoadingCompleteCallbackBridge, load))
            LoadingCompleteCallback();
        return;
    }
    pHudTextures->SetAllocationParams(flags, pack);
    // A missing file completes at the next service with no chunks.
    pHudTextures->BeginLoading(LoadingCompleteCallbackBridge, load);
}

void HudResourceManager::LoadingCompleteCallback()
{
    // A completion after the HUD went (its load was cut short by the unload) changes nothing.
    if (mHudResourcesState != HRM_LOADING_IN_PROGRESS)
        return;
    // One callback serves the whole chain, so the count tells what has just finished: 1 the HUD
    // pack, 2 the minimap, 3 the tachometer art. A step that is skipped must still call this once,
    // or the count and the chain fall out of step.
    ++mPhase;
    if (mPhase == 1)
    {
        char name[32] = {};
        char file[64] = {};
        if (!ChooseMinimapTextureName(LoadingResourcesForHudType, name, sizeof(name), file, sizeof(file)))
        {
            // No load is pending that could continue the chain, as on a drag HUD, so phase 2 runs
            // from here at once.
            LoadingCompleteCallback();
            return;
        }
        if (ChoppedMiniMapManager *tiles = ChoppedMiniMapManager::Get())
            tiles->SetMapHeader(name);
        pMiniMapTexture = LoadResourceFile(file, RESOURCE_FILE_TRACK, 0, nullptr, nullptr, 0, 0);
        // The hash is taken from the final upper-case name, without folder or extension, for
        // example MINI_MAP_UNLOCK_1.
        unsigned int hash = bStringHash(name);
        eLoadStreamingTexture(&hash, 1, LoadingCompleteCallbackBridge, sLoads.Param(mLoadHandle), 0);
        return;
    }
    if (mPhase == 2)
    {
        float angle = 0.0f;
        FEObject *redline = FEngFindObject(mPackageName, FEHashUpper("RPM_REDLINE"));
        FEMultiImage *redlineImage =
            redline != nullptr && redline->Type == FE_MultiImage ? static_cast<FEMultiImage *>(redline) : nullptr;
        // This call has to come before ChooseLoadableTextures: it sets mCustIndex, which becomes
        // part of the tachometer lines' name. It returns true for the standard HUD alone, and the
        // other types load just the one lines texture below.
        if (GetCustomHudTexPackFilename(LoadingResourcesForHudType, mCustHudTexPackName))
        {
            ChooseLoadableTextures(LoadingResourcesForHudType, mTachLinesHash, angle);
            FEngSetMultiImageRot(redlineImage, angle);
            if (!eLoadStreamingTexturePack(mCustHudTexPackName, LoadedCustomHudTexturePackCallbackBridge,
                                           sLoads.Param(mLoadHandle), 0))
            {
                bReleasePrintf("HudResourceManager: custom HUD pack %s is missing; the HUD shows without it\n",
                               mCustHudTexPackName);
                // The request was refused, so the next step is called by hand; otherwise the HUD
                // would stay in the loading state.
                LoadedCustomHudTexturePackCallback();
            }
            return;
        }
        ChooseLoadableTextures(LoadingResourcesForHudType, mTachLinesHash, angle);
        FEngSetMultiImageRot(redlineImage, angle);
        FEngSetTextureHash(PackageImage(0x309878BC), mTachLinesHash); // "TAC_LINES_7500"
        eLoadStreamingTexture(&mTachLinesHash, 1, LoadingCompleteCallbackBridge, sLoads.Param(mLoadHandle), 0);
        return;
    }
    // An empty pack name means the single lines texture was loaded. On the custom path
    // LoadedCustomHudTexturesCallback has already reported on its textures, this one among them.
    if (mPhase == 3 && mCustHudTexPackName[0] == '\0')
        ReportMissingTexture(mTachLinesHash);
    mHudResourcesState = HRM_LOADED;
    if (cFEng::Get() != nullptr)
        cFEng::Get()->MakeLoadedPackagesDirty();
    // Switches off the music stop held under the name HUDLoaded. This is reached only when the
    // whole chain has run, so a load cut short by an unload does not get here.
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "HUDLoaded");
}

void HudResourceManager::LoadedCustomHudTexturePackCallback()
{
    if (mHudResourcesState != HRM_LOADING_IN_PROGRESS)
        return;
    unsigned int *textures = mCustomizeHUDTexTextureResources;
    // The index is written with at least two digits, so index 7 gives TACH_FILL_07.
    textures[CHT_TACH_FILL] = FEngHashString("TACH_FILL_%2.2d", mCustIndex);
    // Already hashed in phase 2, because this name also depends on the car's rev scale and not
    // just on the index.
    textures[CHT_TACH_LINES] = mTachLinesHash;
    textures[CHT_TURBO_LINES] = FEngHashString("TURBO_LINES_%2.2d", mCustIndex);
    textures[CHT_TACH_NEEDLE] = FEngHashString("TACH_NEEDLE_%2.2d", mCustIndex);
    textures[CHT_TURBO_NEEDLE] = FEngHashString("TURBO_NEEDLE_%2.2d", mCustIndex);
    eLoadStreamingTexture(textures, CHT_NUM, LoadedCustomHudTexturesCallbackBridge, sLoads.Param(mLoadHandle), 0);
}

void HudResourceManager::LoadedCustomHudTexturesCallback()
{
    if (mHudResourcesState != HRM_LOADING_IN_PROGRESS)
        return;
    struct Target
    {
        CAR_SLOT_ID slot;
        unsigned int object;
    };
    // Indexed by the same CHT_ values as mCustomizeHUDTexTextureResources, so the rows must keep
    // the order of that enum; a swapped row would put a texture and colour on the wrong object.
    static const Target kTargets[CHT_NUM] = {
        {CARSLOTID_HUD_BACKING_COLOUR, 0x05D19F25},   // "TACH_FILL"
        {CARSLOTID_HUD_CHARACTER_COLOUR, 0x309878BC}, // "TAC_LINES_7500"
        {CARSLOTID_HUD_CHARACTER_COLOUR, 0xC62AD685}, // "TURBO_LINES"
        {CARSLOTID_HUD_NEEDLE_COLOUR, 0xF0250DAC},    // "3RDPERSONNEEDLE"
        {CARSLOTID_HUD_NEEDLE_COLOUR, 0x6D5ECE44},    // "3RDPERSON_TURBODIAL"
    };
    for (int i = 0; i < CHT_NUM; ++i)
    {
        FEImage *image = PackageImage(kTargets[i].object);
        const unsigned int colour = GetCustomHudColour(LoadingResourcesForHudType, kTargets[i].slot);
        // 0 means no custom colour, and the image keeps the one it has. A chosen black is not
        // mistaken for it, since it comes as 0xFF000000.
        if (colour != 0)
            FEngSetColor(image, colour);
        FEngSetTextureHash(image, mCustomizeHUDTexTextureResources[i]);
        ReportMissingTexture(mCustomizeHUDTexTextureResources[i]);
    }
    const unsigned int character = GetCustomHudColour(LoadingResourcesForHudType, CARSLOTID_HUD_CHARACTER_COLOUR);
    if (character != 0)
        FEngSetColor(FEngFindObject(mPackageName, 0xC3383B63), character); // "3RDPERSONSPEEDUNITS"
    // Rejoins the main chain, where this counts as phase 3 and finishes the load.
    LoadingCompleteCallback();
}

void HudResourceManager::LoadingCompleteCallbackBridge(void *param)
{
    // Find gives null for a token whose load has been removed, and the completion then ends here.
    if (HudResourceManager *manager = sLoads.Find(param))
        manager->LoadingCompleteCallback();
}

void HudResourceManager::LoadedCustomHudTexturePackCallbackBridge(void *param)
{
    if (HudResourceManager *manager = sLoads.Find(param))
        manager->LoadedCustomHudTexturePackCallback();
}

void HudResourceManager::LoadedCustomHudTexturesCallbackBridge(void *param)
{
    if (HudResourceManager *manager = sLoads.Find(param))
        manager->LoadedCustomHudTexturesCallback();
}

// The type is ignored: the textures of all four HUD packs are unloaded, whichever one was in use.
void HudResourceManager::UnloadRequiredResources(ePlayerHudType)
{
    // From here on the cut-short load's completions change nothing and request nothing more.
    sLoads.Remove(this);
    mLoadHandle = 0;
    eWaitForStreamingTexturePackLoading(nullptr);
    mHudResourcesState = HRM_UNLOADING_IN_PROGRESS;
    // A frame still being drawn may use these textures, so drawing has to finish before they are
    // freed.
    eWaitUntilRenderingDone();
    if (cFEng::Get() != nullptr)
        cFEng::Get()->MakeLoadedPackagesDirty();
    eUnloadAllStreamingTextures(HudDragTexturePackFilename);
    eUnloadAllStreamingTextures(HudSingleRaceTexturePackFilename);
    eUnloadAllStreamingTextures(HudSplitScreenTexturePackFilename);
    eUnloadAllStreamingTextures(HudDragSplitScreenTexturePackFilename);
    UnloadResourceFile(pHudTextures);
    pHudTextures = nullptr;
    UnloadResourceFile(pMiniMapTexture);
    pMiniMapTexture = nullptr;
    if (ChoppedMiniMapManager *tiles = ChoppedMiniMapManager::Get())
        tiles->UncompressMaps(nullptr, 0);
    // The pack name also records which path the load took. On the custom path the lines texture is
    // in the array, so it goes with the others and needs no unload of its own; the textures go
    // before the pack they came from.
    if (mCustHudTexPackName[0] != '\0')
    {
        eUnloadStreamingTexture(mCustomizeHUDTexTextureResources, CHT_NUM);
        std::memset(mCustomizeHUDTexTextureResources, 0, sizeof(mCustomizeHUDTexTextureResources));
        eUnloadStreamingTexturePack(mCustHudTexPackName);
        mCustHudTexPackName[0] = '\0';
    }
    else if (mTachLinesHash != 0)
        eUnloadStreamingTexture(&mTachLinesHash, 1);
    // Cleared on both paths, so that a second unload does not release the lines texture again.
    mTachLinesHash = 0;
    eWaitUntilRenderingDone();
    mHudResourcesState = HRM_NOT_LOADED;
    mPackageName = nullptr;
}

bool HudResourceManager::AreResourcesLoaded(ePlayerHudType type) const
{
    if (mHudResourcesState != HRM_LOADED)
        return false;
    // The second half has no load of its own and is ready when the first half's is. A split screen
    // therefore has to be loaded under the first half's type; loaded under the second, it would
    // not be reported as ready.
    if (type == PHT_SPLIT2)
        return LoadingResourcesForHudType == PHT_SPLIT1;
    if (type == PHT_DRAG_SPLIT2)
        return LoadingResourcesForHudType == PHT_DRAG_SPLIT1;
    return LoadingResourcesForHudType == type;
}

CarPart *HudResourceManager::GetCarPart(ePlayerHudType, CAR_SLOT_ID slot)
{
    const FECarRecord *car = PlayerCarRecord();
    // The slot indexes InstalledPartIndices below, so it must be within 0 to kNumSlots - 1. A car
    // without customisation has no record to read and gives null.
    if (car == nullptr || !car->IsCustomized() || slot < 0 || slot >= FECustomizationRecord::kNumSlots)
        return nullptr;
    const FECustomizationRecord *record =
        FEDatabase->CurrentUserProfiles[0].PlayersCarStable.GetCustomizationRecordByHandle(car->Customization);
    return record != nullptr ? CarPartDB.GetCarPartByIndex(record->InstalledPartIndices[slot]) : nullptr;
}

unsigned int HudResourceManager::GetCustomHudColour(ePlayerHudType type, CAR_SLOT_ID slot)
{
    // Only the standard HUD takes custom colours; for the other types this returns 0, the value
    // for no colour.
    const CarPart *part = type == PHT_STANDARD ? GetCarPart(type, slot) : nullptr;
    if (part == nullptr)
        return 0;
    // The mask keeps a component to one byte, so that a larger value cannot spill into its
    // neighbour when the bytes are packed. A missing attribute counts as 0.
    const unsigned int r = static_cast<unsigned int>(part->GetAppliedAttributeIParam(bStringHash("RED"), 0)) & 0xFF;
    const unsigned int g = static_cast<unsigned int>(part->GetAppliedAttributeIParam(bStringHash("GREEN"), 0)) & 0xFF;
    const unsigned int b = static_cast<unsigned int>(part->GetAppliedAttributeIParam(bStringHash("BLUE"), 0)) & 0xFF;
    // Packed as alpha, red, green, blue, with alpha always full: 255, 128, 0 gives 0xFFFF8000.
    return 0xFF000000u | r << 16 | g << 8 | b;
}

bool HudResourceManager::GetCustomHudTexPackFilename(ePlayerHudType type, char *name)
{
    // Reset first, so that the drag and split-screen HUDs do not carry over the index of an
    // earlier standard HUD.
    mCustIndex = 0;
    if (type != PHT_STANDARD)
    {
        name[0] = '\0';
        return false;
    }
    if (const CarPart *part = GetCarPart(type, CARSLOTID_CUSTOM_HUD))
        mCustIndex = part->GetAppliedAttributeIParam(bStringHash("HUDINDEX"), 0);
    // The caller's buffer must hold 32 bytes; a two-digit index needs 26 with the terminator. A
    // standard HUD whose car has no custom part still gets a pack, the one with index 00.
    bSNPrintf(name, 32, "GLOBAL\\HUDS_Custom_%2.2d.bin", mCustIndex);
    return true;
}

bool HudResourceManager::ChooseMinimapTextureName(ePlayerHudType type, char *name, unsigned nameSize, char *file,
                                                  unsigned fileSize)
{
    // The drag HUD loads no minimap, and false tells the caller to skip that step. The two buffers
    // are left untouched.
    if (type == PHT_DRAG)
        return false;
    name[0] = '\0';
    file[0] = '\0';
    GRaceStatus *race = Race();
    if (race == nullptr)
        return bFileExists(file);
    const GRaceParameters *parms = race->GetRaceParameters();
    const int size = static_cast<int>(nameSize);
    if (race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming)
    {
        const int bin = FEDatabase != nullptr ? FEDatabase->CurrentUserProfiles[0].TheCareerSettings.GetCurrentBin() : 0;
        // Bins above 12 get the first map, 9 to 12 the second and lower ones the full map, so bin
        // 10 gives MINI_MAP_UNLOCK_2. Without a database the bin counts as 0, which also gives the
        // full map.
        bSNPrintf(name, size, "%s", bin > 12 ? "MINI_MAP_UNLOCK_1" : (bin >= 9 ? "MINI_MAP_UNLOCK_2" : "MINI_MAP"));
    }
    else if (parms != nullptr && parms->GetIsPursuitRace())
    {
        const int region = parms->GetRegion();
        // Pursuit races choose among the same three maps by region: 0, 1 and everything else.
        bSNPrintf(name, size, "%s", region == 0 ? "MINI_MAP_UNLOCK_1" : (region == 1 ? "MINI_MAP_UNLOCK_2" : "MINI_MAP"));
    }
    else if (parms != nullptr)
    {
        if (!MiniMapNameForEvent(parms->GetEventID(), name, nameSize))
            return false;
    }
    // An event ID of 1.2.a ends up as MINI_MAP_1_2_A. The cast to unsigned char is needed because
    // toupper is undefined for negative values other than EOF.
    for (char *c = name; *c != '\0'; ++c)
        *c = *c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    bSNPrintf(file, static_cast<int>(fileSize), "TRACKS\\L2RA\\%s.BIN", name);
    return bFileExists(file);
}

bool HudResourceManager::MiniMapNameForEvent(const char *eventId, char *name, unsigned nameSize)
{
    const char *id = eventId != nullptr ? eventId : "";
    // The ID comes from the race data: it names a map in the minimap folder and nothing else.
    if (IsUnsafeFileName(id))
    {
        bReleasePrintf("HudResourceManager: race event ID \"%s\" names no minimap file\n", id);
        return false;
    }
    // A name cut to fit would name another map.
    if (std::strlen("MINI_MAP_") + std::strlen(id) >= nameSize)
    {
        bReleasePrintf("HudResourceManager: race event ID \"%s\" makes a minimap name too long\n", id);
        return false;
    }
    // The prefix takes 9 characters and the terminator 1, so a 32-byte name leaves room for an ID
    // of 22; one of 23 is refused above.
    bSNPrintf(name, static_cast<int>(nameSize), "MINI_MAP_%s", id);
    return true;
}

float HudResourceManager::RedlineAngle(float scale, float redline, bool drag)
{
    for (const RedlineScale &s : kRedlineTable)
    {
        // The exact comparison works because the scales are whole numbers that a float holds
        // exactly. A scale with no entry in the table ends in an angle of 0.
        if (s.scale != scale)
            continue;
        // The first row that the red line reaches wins, so the rows must stay sorted from high to
        // low. On the 8000 scale a red line of 7200 misses 7500 and meets 7000, giving 152
        // degrees, or 34 on a drag HUD.
        for (const RedlineRow &row : s.rows)
            if (row.threshold == 0.0f || redline >= row.threshold)
                return drag ? row.drag : row.standard;
    }
    return 0.0f;
}

void HudResourceManager::ChooseLoadableTextures(ePlayerHudType type, unsigned int &tachLinesHash, float &redlineAngle)
{
    const Attrib::Collection *vehicle = nullptr;
    // A car named for a start that skips the front end takes precedence over the profile's car. If
    // neither is found, vehicle stays null.
    if (SkipFE && SkipFEPlayerCar[0] != '\0')
        vehicle = Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), Attrib::StringHash32(SkipFEPlayerCar));
    else if (const FECarRecord *car = PlayerCarRecord())
        vehicle = Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), car->VehicleKey);
    // A missing collection reads zeros: the 7000 scale and its lowest red line.
    const Attrib::Gen::pvehicle car(vehicle);
    const Attrib::Gen::engine engine(car.engine(0));
    const float maxRpm = vehicle != nullptr ? engine.MAX_RPM() : 0.0f;
    const float redline = vehicle != nullptr ? engine.RED_LINE() : 0.0f;
    const float n = FEngHud::ChooseMaxRpmTextureNumber(maxRpm);
    const bool drag = type == PHT_DRAG;
    // An 8000 scale gives DRAG_RPM_8000_LINES on a drag HUD, and 8000_LINES_03 elsewhere with
    // index 3. The index must therefore already be set by GetCustomHudTexPackFilename.
    tachLinesHash = drag ? FEngHashString("DRAG_RPM_%d_LINES", static_cast<int>(n))
                         : FEngHashString("%d_LINES_%2.2d", static_cast<int>(n), mCustIndex);
    redlineAngle = RedlineAngle(n, redline, drag);
}
