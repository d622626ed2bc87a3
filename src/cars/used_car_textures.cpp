/*
 * Works out, as name hashes, which textures a car needs: the names its model refers to, the names
 * that replace them, and two lists of textures to load. GetUsedCarTextureInfo clears the record,
 * then fills it from the ride's type, parts and composite skin state. The temporary list takes the
 * vinyl, wheel and spinner sources with their masks, and the permanent list takes the rest. Both
 * lists grow through one add routine that ignores zero hashes, duplicates and overflow, so names
 * can be offered without checking them first.
 */
#include "cars/used_car_textures.h"

#include "base/bstring.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/ride_info.h"
#include "cars/skin_composite_hashes.h"
#include "main/game_flow.h"

#include <cstring>
#include <initializer_list>

namespace
{
// The hash of the base model name followed by text.
class ModelNames
{
  public:
    // Hashing resumes from the base name's hash, so no string is joined: for a base name "CAR",
    // the suffix "_TIRE" gives the hash of "CAR_TIRE".
    explicit ModelNames(const char *baseModelName) : mBase(bStringHash(baseModelName)) {}
    unsigned int operator()(const char *suffix) const { return bStringHash(suffix, static_cast<int>(mBase)); }

  private:
    unsigned int mBase;
};

unsigned int Continue(const char *text, unsigned int hash)
{
    return bStringHash(text, static_cast<int>(hash));
}

// The two load lists as they grow.
class LoadList
{
  public:
    LoadList(uint32_t *table, int &count) : mTable(table), mCount(count) {}
    void Add(unsigned int hash)
    {
        // mCount refers to the caller's counter, so the table and its count stay in step; the call
        // adds 0 or 1.
        mCount += UsedCarTextureAddToTable(mTable, mCount, kMaxUsedCarTextures, hash);
    }

  private:
    uint32_t *mTable;
    int &mCount;
};

// A texture name on the fitted part wins; a missing part, or one whose name is 0, falls back to
// the kit's name.
unsigned int LightName(const RideInfo *ride, int slot, unsigned int kitName)
{
    const CarPart *part = ride->GetPart(slot);
    const unsigned int texture = part != nullptr ? part->GetAppliedAttributeUParam(kCarPartAttribTextureName, 0) : 0;
    return texture != 0 ? texture : kitName;
}

void Triple(uint32_t (&out)[3], unsigned int base, const char *off, const char *on, const char *damaged)
{
    out[0] = Continue(off, base);
    out[1] = Continue(on, base);
    out[2] = Continue(damaged, base);
}

void AddLights(UsedCarTextureInfo *info, const RideInfo *ride, const ModelNames &name, LoadList &perm)
{
    const unsigned int head = LightName(ride, CARSLOTID_HEADLIGHT, name("_KIT00_HEADLIGHT"));
    const unsigned int brake = LightName(ride, CARSLOTID_BRAKELIGHT, name("_KIT00_BRAKELIGHT"));
    const char *const mapped[11] = {"HEADLIGHT_LEFT",        "HEADLIGHT_RIGHT",       "BRAKELIGHT_LEFT",
                                    "BRAKELIGHT_RIGHT",      "BRAKELIGHT_CENTRE",     "HEADLIGHT_GLASS_LEFT",
                                    "HEADLIGHT_GLASS_RIGHT", "BRAKELIGHT_GLASS_LEFT", "BRAKELIGHT_GLASS_RIGHT",
                                    "BRAKELIGHT_GLASS_CENTRE", nullptr};
    // The last entry has no name and is stored as 0.
    for (int i = 0; i < 11; ++i)
        info->MappedLightHash[i] = mapped[i] != nullptr ? bStringHash(mapped[i]) : 0;
    Triple(info->ReplaceHeadlightHash, head, "_OFF", "_ON", "_DAMAGE0");
    Triple(info->ReplaceHeadlightGlassHash, head, "_GLASS_OFF", "_GLASS_ON", "_GLASS_DAMAGE0");
    Triple(info->ReplaceBrakelightHash, brake, "_OFF", "_ON", "_DAMAGE0");
    Triple(info->ReplaceBrakelightGlassHash, brake, "_GLASS_OFF", "_GLASS_ON", "_GLASS_DAMAGE0");
    for (uint32_t &h : info->ReplaceReverselightHash)
        h = 0;
    const uint32_t *lists[] = {info->ReplaceHeadlightHash, info->ReplaceHeadlightGlassHash, info->ReplaceBrakelightHash,
                               info->ReplaceBrakelightGlassHash};
    for (const uint32_t *triple : lists)
    {
        // Just the off and on textures are queued; the damaged one at index 2 is recorded in the
        // info but not loaded from here.
        perm.Add(triple[0]);
        perm.Add(triple[1]);
    }
}

void AddDecals(const RideInfo *ride, LoadList &perm)
{
    static const unsigned int sizeKey = bStringHash("SIZE");
    static const unsigned int shapeKey = bStringHash("SHAPE");
    static const unsigned int nameKey = bStringHash("NAME");
    static const unsigned int square = bStringHash("SQUARE");
    static const unsigned int rect = bStringHash("RECT");
    static const unsigned int wide = bStringHash("WIDE");
    constexpr int kTexturesPerArea = 8;
    for (int area = CARSLOTID_DECAL_MODEL_FIRST; area <= CARSLOTID_DECAL_MODEL_LAST; ++area)
    {
        const CarPart *decal = ride->GetPart(area);
        // An area counts when its model part has both attributes, though the size's value is not
        // used.
        if (decal == nullptr || !decal->HasAppliedAttribute(sizeKey) || !decal->HasAppliedAttribute(shapeKey))
            continue;
        const unsigned int shape = decal->GetAppliedAttributeUParam(shapeKey, 0);
        // An unrecognised shape gives no suffix, and the texture's plain name is queued below.
        const char *suffix = shape == square ? "_SQUARE" : shape == rect ? "_RECT" : shape == wide ? "_WIDE" : nullptr;
        // Each area owns eight consecutive texture slots, so the second area starts 8 after the
        // first texture slot.
        const int first = CARSLOTID_DECAL_TEXTURE_FIRST + kTexturesPerArea * (area - CARSLOTID_DECAL_MODEL_FIRST);
        for (int slot = first; slot < first + kTexturesPerArea; ++slot)
        {
            const CarPart *texture = ride->GetPart(slot);
            const unsigned int name = texture != nullptr ? texture->GetAppliedAttributeUParam(nameKey, 0) : 0;
            if (name == 0)
                continue; // an empty slot, or a decal part without a texture name
            perm.Add(suffix != nullptr ? Continue(suffix, name) : name);
        }
    }
}
} // namespace

// Returns the number of entries added, 0 or 1, for the caller to add to its count. The table is
// searched linearly up to count, so count must match what has been filled; a full table drops the
// hash without any signal.
int UsedCarTextureAddToTable(unsigned int *table, int count, int capacity, unsigned int hash)
{
    if (hash == 0 || count >= capacity)
        return 0;
    for (int i = 0; i < count; ++i)
        if (table[i] == hash)
            return 0;
    table[count] = hash;
    return 1;
}

// Appends after the count entries already present and returns the new total, not the number added.
int GetTempCarSkinTextures(unsigned int *table, int count, int capacity, RideInfo *ride)
{
    count += UsedCarTextureAddToTable(table, count, capacity, GetVinylLayerHash(ride, 0));
    count += UsedCarTextureAddToTable(table, count, capacity, GetVinylLayerMaskHash(ride, 0));
    const unsigned int wheel = GetWheelTextureHash(ride);
    const unsigned int wheelMask = GetWheelTextureMaskHash(ride);
    // A texture is of use here only together with its mask, so if either hash is 0 neither is
    // queued. The spinner below follows the same rule.
    if (wheel != 0 && wheelMask != 0)
    {
        count += UsedCarTextureAddToTable(table, count, capacity, wheel);
        count += UsedCarTextureAddToTable(table, count, capacity, wheelMask);
    }
    const unsigned int spinner = GetSpinnerTextureHash(ride);
    const unsigned int spinnerMask = GetSpinnerTextureMaskHash(ride);
    if (spinner != 0 && spinnerMask != 0)
    {
        count += UsedCarTextureAddToTable(table, count, capacity, spinner);
        count += UsedCarTextureAddToTable(table, count, capacity, spinnerMask);
    }
    return count;
}

void GetUsedCarTextureInfo(UsedCarTextureInfo *info, RideInfo *ride, int frontEnd)
{
    // Needed before anything else: the permanent list counts up from the zero left here, and
    // fields skipped below, such as the wheel names of a ride without a front wheel, must read as
    // 0.
    memset(info, 0, sizeof(*info));
    const CarTypeInfo *type = GetCarTypeInfo(ride->Type);
    // Keeps the pointer non-null for the hash here and the substring search further down.
    const char *baseModel = type != nullptr ? type->BaseModelName : "";
    const ModelNames name(baseModel);
    static const unsigned int spinnerKey = bStringHash("SPINNER_TEXTURE");

    info->MappedSkinHash = name("_SKIN1");
    info->MappedSkinBHash = name("_SKIN1B");
    info->MappedGlobalHash = bStringHash("GLOBAL_SKIN1");
    if (const CarPart *wheel = ride->GetPart(CARSLOTID_FRONT_WHEEL))
    {
        info->MappedWheelHash = Continue("_WHEEL", wheel->GetAppliedAttributeUParam(kCarPartAttribTextureName, 0));
        info->MappedSpinnerHash = wheel->GetAppliedAttributeUParam(spinnerKey, 0);
    }
    info->MappedSpoilerHash = bStringHash("SPOILER_SKIN1");
    info->MappedRoofScoopHash = bStringHash("ROOF_SKIN");
    if (ride->IsUsingCompositeSkin())
    {
        // One composited skin stands in for the body, spoiler and roof scoop alike.
        info->ReplaceSkinHash = info->ReplaceSpoilerHash = info->ReplaceRoofScoopHash = ride->GetSkinNameHash();
        info->ReplaceWheelHash = ride->GetCompositeWheelNameHash();
        info->ReplaceSpinnerHash = ride->GetCompositeSpinnerNameHash();
    }
    else
        info->ReplaceSkinHash = info->ReplaceSpoilerHash = info->ReplaceRoofScoopHash = info->MappedSkinHash;
    info->ReplaceSkinBHash = 0;
    info->ReplaceGlobalHash = info->ReplaceSkinHash;

    // Order matters from here on: once the table is full, later names are dropped, so the skins go
    // in first.
    LoadList perm(info->TexturesToLoadPerm, info->NumTexturesToLoadPerm);
    if (ride->GetCompositeSkinNameHash() != 0)
        perm.Add(ride->GetCompositeSkinNameHash());
    else
    {
        perm.Add(info->ReplaceSkinHash);
        // ReplaceSkinBHash was set to 0 above, so this call adds nothing.
        perm.Add(info->ReplaceSkinBHash);
    }
    // When both hashes are 0, Add ignores the result and no wheel texture is queued.
    perm.Add(ride->GetCompositeWheelNameHash() != 0 ? ride->GetCompositeWheelNameHash() : info->ReplaceWheelHash);
    perm.Add(ride->GetCompositeSpinnerNameHash() != 0 ? ride->GetCompositeSpinnerNameHash() : info->ReplaceSpinnerHash);
    // Duplicates are looked for within one list, so a hash can appear in both the temporary and
    // the permanent list.
    info->NumTexturesToLoadTemp = GetTempCarSkinTextures(info->TexturesToLoadTemp, 0, kMaxUsedCarTextures, ride);
    for (const char *skin : {"_SKIN2", "_SKIN3", "_SKIN4"})
        perm.Add(name(skin));
    AddLights(info, ride, name, perm);
    perm.Add(name("_MISC"));
    perm.Add(name("_MISC_N"));
    // The test matches COP anywhere in the base model name; other cars get interior textures in
    // the front end only.
    if (frontEnd != 0 || bStrStr(baseModel, "COP") != nullptr)
    {
        perm.Add(name("_INTERIOR"));
        perm.Add(name("_INTERIOR_N"));
    }
    info->MappedBadging = name("_BADGING");
    for (const char *suffix : {"_DRIVER", "_ENGINE", "_BADGING", "_BADGING_N", "_BADGING_EU"})
        perm.Add(name(suffix));
    info->MappedLicensePlateHash = name("_LICENSE_PLATE");
    for (const char *suffix : {"_SIDELIGHT", "_DOOR_HANDLE", "_LOGO"})
        perm.Add(name(suffix));
    // The result depends on the game state at the time of the call, so the same ride can give
    // different lists.
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
        perm.Add(bStringHash("AUDIO_SKIN"));
    // The ending follows the suffix: a base name "CAR" gives "CAR_SHADOWFE" in the front end and
    // "CAR_SHADOWIG" otherwise. This hash is recorded but not queued for loading.
    info->ShadowHash = Continue(frontEnd != 0 ? "FE" : "IG", name("_SHADOW"));
    perm.Add(name("_NEON"));
    info->MappedTireHash = name("_TIRE");
    info->MappedRimHash = name("_RIM");
    info->MappedRimBlurHash = name("_RIM_BLUR");
    // The first three repeat the mapped names set above, so these textures load under the very
    // names the model refers to.
    for (const char *suffix : {"_TIRE", "_RIM", "_RIM_BLUR", "_TIRE_N", "_TREAD", "_TREAD_N"})
        perm.Add(name(suffix));
    // Decals come last and are therefore the first to be lost if the list fills up.
    AddDecals(ride, perm);
}
