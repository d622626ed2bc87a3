// The list item screens: parts, spoilers and the custom HUD's colours.
#include "menus/customize_parts.h"

#include "base/bprintf.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "hud/hud_resource_manager.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/showcase.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "vehicle/performance_info.h"

namespace
{
constexpr uint32_t kRemapColorCount = 0x6212682b; // a vinyl's number of colour layers
constexpr uint32_t kLabelColorsChoosable = 0x8098a54c;
constexpr uint32_t kLabelNoColors = 0x649f4a65;
constexpr uint32_t kArgsVisualHud = 0x0307; // the visual branch, highlighting the HUD

// One row per category that this screen lists without vinyl groups or filters. The back room has
// its own icon set, and a carbon icon of 0 means the category has no carbon variant, so Setup
// falls back to the plain icon even for a carbon part.
struct PartsCategory
{
    int category;
    uint32_t title;
    int slot;
    uint32_t icon, backRoomIcon;
    uint32_t carbonIcon, carbonBackRoomIcon;
};

// FindCategory searches these rows by category, so their order is free. A category without a row
// leaves the title, slot and icons as the base class set them.
constexpr PartsCategory kCategories[] = {
    {CC_BODY_KIT, 0x6134c218, CARSLOTID_BODY, 0x028c24f6, 0xaf393dba, 0, 0},
    {CC_HOODS, 0x04d4a88d, CARSLOTID_HOOD, 0x028f7092, 0xf375276e, 0x68495926, 0x2478e136},
    {CC_ROOF_SCOOPS, 0x61e8f83c, CARSLOTID_ROOF, 0x79165861, 0x25a4375e, 0xfc618215, 0xcd6b4e26},
    {CC_WINDOW_TINT, 0xd32729a6, CARSLOTID_WINDOW_TINT, 0x3f23165c, 0x3f23165c, 0, 0},
    {CC_CUSTOM_HUD, 0x78980a6b, CARSLOTID_CUSTOM_HUD, 0x028f88bc, 0x8ba602fc, 0, 0},
};

// The vinyl groups' icons and names, flame to contest.
struct VinylGroupIcon
{
    // A vinyl group's row is found by position: Setup subtracts CC_VINYL_GROUP_FLAME from the
    // category and uses the result as the index. The rows must therefore follow the enum order,
    // and IsVinylGroup must stay within the table's length.
    uint32_t icon, name;
};
constexpr VinylGroupIcon kVinylGroups[] = {{0xf8148554, 0xd9228fc6}, {0x192d84da, 0x1e8d885f}, {0xf7352706, 0x1c619fd8},
                                           {0x1223cc89, 0x9c1b8935}, {0xbc44bbcb, 0x7956f7b0}, {0x694ca0ca, 0x2d5bff0f},
                                           {0x1b3a8dd3, 0x209a9158}, {0x1ba508fc, 0xcd057d21}};

// The HUD colour layers in menu order: needle, characters and lines, backing.
struct HudLayer
{
    // Each layer is a car part slot of its own, so a layer's colour is bought, installed and
    // looked up like any other part. CustomizeHUDColor makes one menu option per row and also
    // walks the rows to empty these slots in the cart.
    int slot;
    uint32_t icon, name;
};
constexpr HudLayer kHudLayers[] = {{CARSLOTID_HUD_NEEDLE_COLOUR, 0x70f56628, 0xe18ddce1},
                                   {CARSLOTID_HUD_CHARACTER_COLOUR, 0xbf6682c9, 0xe18ddce0},
                                   {CARSLOTID_HUD_BACKING_COLOUR, 0xcc9e1ce4, 0xe18ddcdf}};

constexpr uint32_t kSpoilerTitle = 0x94e73021;
constexpr uint32_t kSpoilerFilterLabels[CSF_NUM_FILTERS] = {0x01f0e2b2, 0x0205b328, 0x09912746, 0x0e7416fc};

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

cFEng *FE()
{
    return cFEng::Get();
}

const PartsCategory *FindCategory(int category)
{
    for (const PartsCategory &c : kCategories)
        if (c.category == category)
            return &c;
    return nullptr;
}

unsigned int AttributeHash(const char *name)
{
    return bStringHash(name);
}

// Gives the number that selects a HUD's look in the texture names. A missing part, a missing car
// part and a part without the attribute all give look 0, so the caller has an index in each of
// these cases.
int HudIndexOf(const SelectablePart *part)
{
    if (part == nullptr || part->GetPart() == nullptr)
        return 0;
    return part->GetPart()->GetAppliedAttributeIParam(AttributeHash("HUDINDEX"), 0);
}

// Zero stands for a missing part, a part without the attribute and a vinyl whose count is 0.
// AcceptVinyl relies on this to treat all three as having no colours to choose.
int RemapColorCount(const SelectablePart *part)
{
    if (part == nullptr || part->GetPart() == nullptr)
        return 0;
    return part->GetPart()->GetAppliedAttributeIParam(kRemapColorCount, 0);
}

FEObject *Find(const char *package, uint32_t hash)
{
    return FEngFindObject(package, hash);
}

void SetTexture(const char *package, uint32_t object, unsigned int texture)
{
    // The type test has to come before the cast: a hash may name an object that is no image, and a
    // texture can be set on the two image types alone. An object absent from the package is
    // skipped.
    FEObject *o = Find(package, object);
    if (o != nullptr && (o->Type == FE_Image || o->Type == FE_MultiImage))
        FEngSetTextureHash(static_cast<FEImage *>(o), texture);
}

void SetColor(const char *package, uint32_t object, uint32_t color)
{
    if (FEObject *o = Find(package, object))
        FEngSetColor(o, color);
}

void SetShown(const char *package, uint32_t object, bool shown)
{
    if (FEObject *o = Find(package, object))
        shown ? FEngSetVisible(o) : FEngSetInvisible(o);
}

// Applies the three layer colours to the preview's images.
void ApplyHudColors(const char *package, uint32_t backing, uint32_t needle, uint32_t characters)
{
    SetColor(package, CustomizeParts::kHudTachFill, backing);
    SetColor(package, CustomizeParts::kHudTachNeedle, needle);
    SetColor(package, CustomizeParts::kHudTurboNeedle, needle);
    SetColor(package, CustomizeParts::kHudTachLines, characters);
    SetColor(package, CustomizeParts::kHudTurboLines, characters);
    SetColor(package, CustomizeParts::kHudOtherLines, characters);
}

// Sets the preview's textures for HUD look index; the turbo dial only on a turbo car.
void ApplyHudTextures(const char *package, int index, int tachRPM)
{
    // Filled by GetHudTextureHashes and indexed by the CHT_ constants, the same layout as one row
    // of the loaded texture table. The names used here thus match the ones the load requested,
    // provided index and tachRPM are the same.
    unsigned int hashes[CustomizeParts::kNumHudTextures];
    CustomizeParts::GetHudTextureHashes(index, tachRPM, hashes);
    SetTexture(package, CustomizeParts::kHudTachLines, hashes[CHT_TACH_LINES]);
    SetTexture(package, CustomizeParts::kHudTachFill, hashes[CHT_TACH_FILL]);
    SetTexture(package, CustomizeParts::kHudTachNeedle, hashes[CHT_TACH_NEEDLE]);
    const bool turbo = M().IsTurbo();
    if (turbo)
    {
        SetTexture(package, CustomizeParts::kHudTurboLines, hashes[CHT_TURBO_LINES]);
        SetTexture(package, CustomizeParts::kHudTurboNeedle, hashes[CHT_TURBO_NEEDLE]);
    }
    // The group's visibility is set in both cases, so a car without a turbo hides a dial that was
    // visible before.
    SetShown(package, CustomizeParts::kHudTurboGroup, turbo);
}

// Returns 0 when the slot holds no part. A real colour cannot be confused with that, because
// GetCustomizePartColor sets the alpha byte: a black part gives 0xFF000000, which is not zero.
uint32_t ColorOfSlot(int slot, bool fromCart)
{
    CarPart *part = nullptr;
    if (fromCart)
    {
        if (ShoppingCartItem *item = M().IsPartTypeInCart(slot))
            part = item->GetBuyingPart()->GetPart();
    }
    else
        part = M().GetInstalledCarPart(slot);
    return part != nullptr ? GetCustomizePartColor(part) : 0u;
}

// Both the HUD's colour layers and the HUD itself from the cart, or from the car; a layer without
// a colour part keeps its default.
void LayerColors(bool fromCart, uint32_t &backing, uint32_t &needle, uint32_t &characters)
{
    backing = CustomizeParts::kDefaultFillColor;
    needle = CustomizeParts::kDefaultNeedleColor;
    characters = CustomizeParts::kDefaultLineColor;
    if (uint32_t c = ColorOfSlot(CARSLOTID_HUD_BACKING_COLOUR, fromCart))
        backing = c;
    if (uint32_t c = ColorOfSlot(CARSLOTID_HUD_NEEDLE_COLOUR, fromCart))
        needle = c;
    if (uint32_t c = ColorOfSlot(CARSLOTID_HUD_CHARACTER_COLOUR, fromCart))
        characters = c;
}

// The option's index (from 1) whose part's car part is part, 0 when none is.
int IndexOfPart(IconScroller &options, const CarPart *part)
{
    // Without this early return a null part would match the first option whose own car part is
    // null, and that option would be highlighted as if it were active.
    if (part == nullptr)
        return 0;
    int index = 0;
    for (IconOption *o = ListFirst(options.Options); o != nullptr; o = ListNext(options.Options, o))
    {
        const CustomizePartOption *option = AsPartOption(o);
        if (option == nullptr)
            continue;
        // Counted after the skip, so options that are not part options take no number. With one
        // such option ahead of three parts, the second part still gets index 2.
        ++index;
        const SelectablePart *mine = option->ThePart;
        if (mine != nullptr && mine->GetPart() == part)
            return index;
    }
    return 0;
}

} // namespace

// Chooses the dial face, in rpm, whose number becomes part of the tachometer line texture's name.
// The steps are uneven: 7500 gives 7000, 7501 gives 8000, 8500 already gives 9000, and 9501 gives
// 10000.
int GetCustomizeTachScale(float redline)
{
    if (redline < 7501.0f)
        return 7000;
    // An 8500 red line reads the 9000 scale (not the 8000 the 8501 step alone would give): its
    // needle would sit at the very end of the shorter dial.
    if (redline < 8500.0f)
        return 8000;
    if (redline < 9501.0f)
        return 9000;
    return 10000;
}

// Builds an opaque ARGB value from three attributes, each cut to its low byte so that a large
// value cannot spill into the next channel. Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
// Only a null part gives 0; a part lacking the attributes gives black.
uint32_t GetCustomizePartColor(const CarPart *part)
{
    if (part == nullptr)
        return 0;
    const unsigned int r = part->GetAppliedAttributeUParam(AttributeHash("RED"), 0) & 0xFFu;
    const unsigned int g = part->GetAppliedAttributeUParam(AttributeHash("GREEN"), 0) & 0xFFu;
    const unsigned int b = part->GetAppliedAttributeUParam(AttributeHash("BLUE"), 0) & 0xFFu;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

bool IsCarbonFibrePart(const CarPart *part)
{
    return part != nullptr && part->GetAppliedAttributeIParam(AttributeHash("CARBONFIBRE"), 0) != 0;
}

uint32_t GetPartLanguageHash(const CarPart *part)
{
    return part != nullptr ? part->GetAppliedAttributeUParam(AttributeHash("LANGUAGEHASH"), 0) : 0u;
}

// Prefers the localised label and falls back to the part's own name when the label hash is 0. The
// name goes in as an argument of "%s", so a percent sign in it is printed as it stands. With no
// car part the text on screen is left alone.
void ShowPartName(const char *package, const SelectablePart *part)
{
    const CarPart *carPart = part != nullptr ? part->GetPart() : nullptr;
    if (carPart == nullptr)
        return;
    if (const uint32_t label = GetPartLanguageHash(carPart))
        FEngSetLanguageHash(package, CustomizeParts::kPartName, label);
    else
        FEPrintf(package, static_cast<int>(CustomizeParts::kPartName), "%s", carPart->GetName());
}

// ---- CustomizeParts ----

CustomizeParts::CustomizeParts(ScreenConstructorData *sd) : CustomizationScreen(sd)
{
    // The tables are shared beyond one screen's life and record what must be unloaded. When the
    // textures are still resident, as after a return from the colour screen, clearing them would
    // lose that record.
    if (IsCustomHud() && !TexturePackLoaded)
        ClearHudResourceTables();
    // Must be set before Setup: the load chain builds the line texture names from it. The preview
    // is hidden first for a similar reason, since Setup shows it again at once if the textures are
    // already loaded.
    TachRPM = GetCustomizeTachScale(Physics::Info::Redline(M().GetPVehicle()));
    SetShown(GetPackageName(), kHudPreview, false);
    Setup();
}

CustomizeParts::~CustomizeParts()
{
    // The static pointer names the screen whose load chain is running. Clearing it makes both
    // bridges drop an answer that arrives after this object is gone; otherwise they would call
    // into a destroyed screen.
    const bool midChain = sLoadingScreen == this;
    if (midChain)
        sLoadingScreen = nullptr;
    // A chain cut short lets go of what it had loaded as well: nobody else would.
    if ((TexturePackLoaded && bTexturesNeedUnload) || midChain)
        UnLoadCustomHUDPacksAndTextures();
}

bool CustomizeParts::IsCustomHud() const
{
    return Category == CC_CUSTOM_HUD;
}

// Relies on the vinyl group categories being consecutive from flame to contest. The same property
// lets Setup turn the category into both a table index and a group number by subtraction.
bool CustomizeParts::IsVinylGroup() const
{
    return Category >= CC_VINYL_GROUP_FLAME && Category <= CC_VINYL_GROUP_CONTEST;
}

void CustomizeParts::ClearHudResourceTables()
{
    for (int i = 0; i < kNumHudPacks; ++i)
    {
        CustomizeHUDTexPackResources[i] = false;
        for (unsigned int &hash : CustomizeHUDTexTextureResources[i])
            hash = 0;
    }
}

// Resolves the category's title, slot and icons, starts or resumes the HUD textures, then turns
// the slot's part list into options. Vinyl groups are handled first because they share one slot
// and have no row in the category table.
void CustomizeParts::Setup()
{
    const bool backRoom = CustomizeIsInBackRoom();
    if (IsVinylGroup())
    {
        const VinylGroupIcon &group = kVinylGroups[Category - CC_VINYL_GROUP_FLAME];
        DisplayHelper.TitleHash = group.name;
        Slot = CARSLOTID_VINYL_LAYER0;
        Icon = group.icon;
        VinylGroup = static_cast<unsigned int>(Category - CC_VINYL_GROUP_FLAME);
    }
    else if (const PartsCategory *c = FindCategory(Category))
    {
        DisplayHelper.TitleHash = c->title;
        Slot = c->slot;
        Icon = backRoom ? c->backRoomIcon : c->icon;
        CarbonIcon = backRoom ? c->carbonBackRoomIcon : c->carbonIcon;
    }
    if (IsCustomHud())
    {
        if (TexturePackLoaded)
        {
            ShowHudObjects();
            if (FE() != nullptr)
                FE()->QueuePackageMessage(kMsgHudReady, GetPackageName(), nullptr);
        }
        else
        {
            if (FE() != nullptr)
                FE()->QueuePackageMessage(kMsgHudLoading, GetPackageName(), nullptr);
            // The chain can run to its end inside this call if the packs are refused one after
            // another. The option list is still empty then, which is why RefreshHeader returns
            // early on an empty list and is called again at the end of Setup.
            LoadHudTextures();
        }
    }
    // Back from the colour screen the scratch part is the one the player was colouring.
    CarPart *highlight = nullptr;
    SelectablePart *scratch = M().GetTempColoredPart();
    if ((IsCustomHud() || IsVinylGroup()) && scratch != nullptr)
        highlight = scratch->GetPart();
    else
        highlight = M().GetActivePartFromSlot(Slot);

    bTList<SelectablePart> list;
    M().GetCarPartList(Slot, list, IsVinylGroup() ? VinylGroup : 0u);
    while (!list.IsEmpty())
    {
        // Unlinking the head on each pass is what ends the loop. From here the part is in no list:
        // a kept one is handed to AddPartOption, and a rejected one is deleted on the spot.
        SelectablePart *part = list.GetHead()->Remove();
        CarPart *carPart = part->GetPart();
        // For a vinyl group the part's own group number decides, and an entry without a car part
        // is dropped because it has none. Other categories skip the test and keep such an entry.
        if (IsVinylGroup() &&
            (carPart == nullptr || static_cast<unsigned int>(carPart->GetGroupNumber()) != VinylGroup))
        {
            delete part;
            continue;
        }
        // The carbon icon needs both a carbon part and a category that has such an icon. Body kits
        // have 0 there, so a carbon body kit keeps the normal icon.
        const uint32_t icon = CarbonIcon != 0 && IsCarbonFibrePart(carPart) ? CarbonIcon : Icon;
        const int level = static_cast<int>(part->GetUpgradeLevel());
        AddPartOption(part, icon, static_cast<uint32_t>(level), 0, M().GetUnlockHash(Category, level),
                      M().IsPartLocked(part, 0));
    }
    // The index counts from 1 over the options just added, so this must follow the loop.
    // IndexOfPart gives 0 when the highlighted part is not in the list.
    SetInitialOption(TakeShowcaseIndex(IndexOfPart(Options, highlight)));
    RefreshHeader();
}

// Index 3 gives "GLOBAL\HUDS_Custom_03.bin", 25 characters and a terminator. The caller's buffer
// must hold the 32 bytes passed to bSNPrintf. Loading and unloading both build the name here, so a
// pack is released under the name it was requested by.
void CustomizeParts::GetHudPackName(int index, char *name)
{
    bSNPrintf(name, 32, "GLOBAL\\HUDS_Custom_%2.2d.bin", index);
}

// Writes kNumHudTextures hashes, placed by the CHT_ constants. For look 3 on an 8000 dial the
// names are "TACH_FILL_03", "8000_LINES_03" and so on. Only the tachometer lines depend on the
// dial, so a different tachRPM changes that one hash.
void CustomizeParts::GetHudTextureHashes(int index, int tachRPM, unsigned int *hashes)
{
    hashes[CHT_TACH_FILL] = FEngHashString("TACH_FILL_%2.2d", index);
    hashes[CHT_TACH_LINES] = FEngHashString("%0.4d_LINES_%2.2d", tachRPM, index);
    hashes[CHT_TURBO_LINES] = FEngHashString("TURBO_LINES_%2.2d", index);
    hashes[CHT_TACH_NEEDLE] = FEngHashString("TACH_NEEDLE_%2.2d", index);
    hashes[CHT_TURBO_NEEDLE] = FEngHashString("TURBO_NEEDLE_%2.2d", index);
}

// Opens a new step of the load chain and returns its token, a serial number carried as a pointer.
// Raising the serial makes every earlier token stale, and restarting RequestTime gives each step
// its own timeout. The token must be taken before the loader is called, since the bridges compare
// against the current serial.
void *CustomizeParts::NextRequest()
{
    sLoadingScreen = this;
    bLoading = true;
    RequestTime = RealTimer;
    return reinterpret_cast<void *>(++sRequestSerial);
}

// A static function, because the loader hands back one plain pointer. That pointer carries the
// serial and not the screen, so an answer outliving its screen is recognised by number without
// touching the old object.
void CustomizeParts::PackLoadedBridge(void *param)
{
    CustomizeParts *screen = sLoadingScreen;
    if (screen != nullptr && reinterpret_cast<uintptr_t>(param) == sRequestSerial)
        screen->TexturePackLoadedCallback();
}

void CustomizeParts::TexturesLoadedBridge(void *param)
{
    CustomizeParts *screen = sLoadingScreen;
    if (screen != nullptr && reinterpret_cast<uintptr_t>(param) == sRequestSerial)
        screen->TextureLoadedCallback();
}

// Starts a chain that handles one pack at a time: request the pack, then its textures, then move
// to the next index. Each answer triggers the following request, and HudStepDone decides whether
// another pack is due.
void CustomizeParts::LoadHudTextures()
{
    PacksLoadedCount = 0;
    TexturesLoadedCount = 0;
    LoadNextHudTexturePack();
}

void CustomizeParts::LoadNextHudTexturePack()
{
    char name[32];
    GetHudPackName(PacksLoadedCount, name);
    // A pack already resident answers no request: it counts as loaded at once.
    const bool resident = eIsStreamingTexturePackLoaded(name);
    void *token = NextRequest();
    bWaitingForPack = true;
    const bool accepted = eLoadStreamingTexturePack(name, PackLoadedBridge, token, 0);
    // Records whether the loader took the request, which is what the unload later goes by. A
    // refused pack stays false and is not unloaded, while an accepted one that times out stays
    // true and is.
    CustomizeHUDTexPackResources[PacksLoadedCount] = accepted;
    if (!accepted)
    {
        // A refused request never answers: the chain goes on without that look.
        bReleasePrintf("CustomizeParts: HUD pack %s refused; the list goes on without it\n", name);
        bWaitingForPack = false;
        // The refused index must be counted before HudStepDone, or the chain would ask for the
        // same pack again. The two functions then call each other, to a depth limited by
        // kNumHudPacks.
        ++PacksLoadedCount;
        HudStepDone();
    }
    else if (resident)
        TexturePackLoadedCallback();
}

void CustomizeParts::TexturePackLoadedCallback()
{
    bWaitingForPack = false;
    // The counter names the pack that has just arrived and then moves on. When pack 0 arrives,
    // index is 0 and the counter becomes 1 while the textures of pack 0 are still pending.
    const int index = PacksLoadedCount++;
    // The hashes are written into the shared table and not a local array, so the unload can find
    // them after this screen has been replaced by the colour screen.
    unsigned int *hashes = CustomizeHUDTexTextureResources[index];
    GetHudTextureHashes(index, TachRPM, hashes);
    eLoadStreamingTexture(hashes, kNumHudTextures, TexturesLoadedBridge, NextRequest(), 0);
}

void CustomizeParts::TextureLoadedCallback()
{
    ++TexturesLoadedCount;
    HudStepDone();
}

void CustomizeParts::HudStepDone()
{
    // Called when a pack's textures have arrived, or when a pack was refused or a step timed out.
    // PacksLoadedCount has already passed the finished pack, so it is the index of the next one;
    // the chain ends when it reaches kNumHudPacks.
    if (PacksLoadedCount < kNumHudPacks)
    {
        LoadNextHudTexturePack();
        return;
    }
    // The state is settled before anything is drawn. RefreshHeader applies HUD textures and
    // colours only while TexturePackLoaded is true, and a cleared sLoadingScreen tells the
    // destructor that no chain is running.
    bLoading = false;
    sLoadingScreen = nullptr;
    TexturePackLoaded = true;
    if (FE() != nullptr)
        FE()->MakeLoadedPackagesDirty();
    ShowHudObjects();
    RefreshHeader();
    if (FE() != nullptr)
        FE()->QueuePackageMessage(kMsgHudReady, GetPackageName(), nullptr);
}

// Releases each pack's textures before the pack itself, and wipes each entry as it goes. A second
// call therefore finds nothing to release, and a chain cut short releases just the entries it had
// filled.
void CustomizeParts::UnLoadCustomHUDPacksAndTextures()
{
    for (int i = 0; i < kNumHudPacks; ++i)
    {
        for (unsigned int &hash : CustomizeHUDTexTextureResources[i])
            if (hash != 0)
            {
                eUnloadStreamingTexture(&hash, 1);
                hash = 0;
            }
        if (CustomizeHUDTexPackResources[i])
        {
            char name[32];
            GetHudPackName(i, name);
            eUnloadStreamingTexturePack(name);
            CustomizeHUDTexPackResources[i] = false;
        }
    }
    TexturePackLoaded = false;
}

void CustomizeParts::ShowHudObjects()
{
    if (FEObject *preview = Find(GetPackageName(), kHudPreview))
    {
        FEngSetScript(preview, kScriptAppear, true);
        FEngSetVisible(preview);
    }
}

void CustomizeParts::SetHUDTextures()
{
    // The HUDINDEX attribute of the highlighted part selects the look, while the load chain used
    // the pack number in the same place of the names. The two numberings have to agree for the
    // preview to find its textures.
    ApplyHudTextures(GetPackageName(), HudIndexOf(GetSelectedPart()), TachRPM);
}

// Picks the preview colours by whose HUD is highlighted. One that is neither in the cart nor on
// the car gets the defaults. The cart's HUD starts from the car's colours and takes over each
// layer found in the cart: with only a needle colour there, backing and characters still come from
// the car.
void CustomizeParts::SetHUDColors()
{
    SelectablePart *hud = GetSelectedPart();
    CarPart *shown = hud != nullptr ? hud->GetPart() : nullptr;
    ShoppingCartItem *cartHud = M().IsPartTypeInCart(CARSLOTID_CUSTOM_HUD);
    const bool isCartHud = cartHud != nullptr && shown == cartHud->GetBuyingPart()->GetPart();
    const bool isInstalled = shown != nullptr && shown == M().GetInstalledCarPart(CARSLOTID_CUSTOM_HUD);
    uint32_t backing = kDefaultFillColor, needle = kDefaultNeedleColor, characters = kDefaultLineColor;
    if (isCartHud || isInstalled)
    {
        LayerColors(false, backing, needle, characters);
        if (isCartHud)
        {
            // A layer colour in the cart goes with the HUD in the cart.
            if (M().IsPartTypeInCart(CARSLOTID_HUD_BACKING_COLOUR))
                backing = ColorOfSlot(CARSLOTID_HUD_BACKING_COLOUR, true);
            if (M().IsPartTypeInCart(CARSLOTID_HUD_NEEDLE_COLOUR))
                needle = ColorOfSlot(CARSLOTID_HUD_NEEDLE_COLOUR, true);
            if (M().IsPartTypeInCart(CARSLOTID_HUD_CHARACTER_COLOUR))
                characters = ColorOfSlot(CARSLOTID_HUD_CHARACTER_COLOUR, true);
        }
    }
    ApplyHudColors(GetPackageName(), backing, needle, characters);
}

void CustomizeParts::RefreshHeader()
{
    CustomizationScreen::RefreshHeader();
    if (Options.IsEmpty())
        return;
    SelectablePart *part = GetSelectedPart();
    const CarPart *carPart = part != nullptr ? part->GetPart() : nullptr;
    // The hint changes only for a part that carries the attribute at all. A count of 0 is still an
    // answer and shows the label for no colours, while a part without the attribute leaves the
    // hint untouched.
    if (carPart != nullptr && carPart->HasAppliedAttribute(kRemapColorCount))
        FEngSetLanguageHash(GetPackageName(), kVinylColorHint,
                            RemapColorCount(part) != 0 ? kLabelColorsChoosable : kLabelNoColors);
    if (IsCustomHud())
    {
        if (TexturePackLoaded)
        {
            SetHUDTextures();
            SetHUDColors();
        }
    }
    else if ((RealTimer - ScrollTime).GetSeconds() < kRefreshRestSeconds)
        bNeedsRefresh = true;
    else if (part != nullptr)
        M().PreviewPart(Slot, part->GetPart());
    ShowPartName(GetPackageName(), part);
}

void CustomizeParts::AcceptHud()
{
    SelectablePart *hud = GetSelectedPart();
    if (hud == nullptr)
        return;
    if (hud->IsLocked())
    {
        DisplayHelper.FlashStatusIcon(CPS_LOCKED, true);
        return;
    }
    // The colour screen works on this copy, held by the manager, so it does not depend on the
    // option list of the screen being left.
    M().SetTempColoredPart(new SelectablePart(*hud));
    CustomizeSwitchTo(g_pCustomizeHudColorPkg, PackCustomizeArgs(Category, FromCategory));
}

// Returns true when the press has been dealt with here, including the locked case, which only
// flashes the icon. False means there are no colours to choose, and NotificationMessage then
// passes the press to the base class.
bool CustomizeParts::AcceptVinyl()
{
    SelectablePart *vinyl = GetSelectedPart();
    if (vinyl != nullptr && vinyl->IsLocked())
    {
        DisplayHelper.FlashStatusIcon(CPS_LOCKED, true);
        return true;
    }
    if (RemapColorCount(vinyl) == 0)
        return false;
    M().SetTempColoredPart(new SelectablePart(*vinyl));
    CustomizeSwitchTo(g_pCustomizePaintPkg, PackCustomizeArgs(Category, FromCategory));
    return true;
}

void CustomizeParts::Back()
{
    // The way back swaps the argument pair: the parent category comes first and this one second.
    // Leaving the HUD list for its parent also marks the textures for unloading, which moving on
    // to the colour screen does not do.
    if (IsCustomHud())
    {
        bTexturesNeedUnload = true;
        CustomizeSwitchTo(g_pCustomizeSubPkg, PackCustomizeArgs(FromCategory, kArgsVisualHud));
    }
    else if (IsVinylGroup())
    {
        M().ClearTempColoredPart();
        CustomizeSwitchTo(g_pCustomizeSubTopPkg, PackCustomizeArgs(FromCategory, Category));
    }
    else
        CustomizeSwitchTo(g_pCustomizeSubPkg, PackCustomizeArgs(FromCategory, Category));
}

void CustomizeParts::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Accept is examined before the base class sees it, so a HUD or a vinyl with colours can open
    // its colour screen instead. The other messages go to the base class first and are followed up
    // below.
    if (msg == kCustomizePadAccept)
    {
        // The HUD list waits for its textures before it lets the player on.
        if (IsCustomHud())
        {
            if (TexturePackLoaded)
                AcceptHud();
            return;
        }
        if (IsVinylGroup() && AcceptVinyl())
            return;
        CustomizationScreen::NotificationMessage(msg, object, param1, param2);
        return;
    }
    CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FEMSG_BACK_OUT:
            ClearStaleCartMark(*this);
            RefreshHeader();
            break;
        case kCustomizePadBack:
            // Back is ignored on the HUD list until the load chain has ended. A refused or timed
            // out pack also counts as a step, so the chain still reaches its end and the player
            // can leave.
            if (!IsCustomHud() || TexturePackLoaded)
                Back();
            break;
        case FEMSG_FROM_CART:
            if (IsCustomHud() && TexturePackLoaded)
                bTexturesNeedUnload = true;
            break;
        case FE_MSG_TICK:
            if (bLoading && (RealTimer - RequestTime).GetSeconds() > kHudLoadTimeoutSeconds)
            {
                // An answer that never came: the step counts as done, a late answer is dropped.
                bReleasePrintf("CustomizeParts: HUD pack %d timed out; the list goes on without it\n",
                               PacksLoadedCount);
                ++sRequestSerial;
                // A pack that never arrived has not been counted yet, but a texture request has,
                // because TexturePackLoadedCallback counts the pack first. If pack 2 itself times
                // out the counter goes from 2 to 3; if its textures do, it is already 3.
                if (bWaitingForPack)
                    ++PacksLoadedCount;
                HudStepDone();
            }
            break;
        default:
            break;
    }
}

// ---- CustomizeSpoiler ----

CustomizeSpoiler::CustomizeSpoiler(ScreenConstructorData *sd) : CustomizationScreen(sd)
{
    Setup();
}

void CustomizeSpoiler::Setup()
{
    DisplayHelper.TitleHash = kSpoilerTitle;
    SetCustomizeTriggerButtons(GetPackageName());
    CarPart *active = M().GetActivePartFromSlot(CARSLOTID_SPOILER);
    // The stored filter is used once and reset to -1, so a later visit goes by the active spoiler.
    // A spoiler that belongs to every filter says nothing about which to open, and TheFilter then
    // keeps its value.
    if (Showcase::FromFilter != -1)
    {
        TheFilter = static_cast<eCustomizeSpoilerFilter>(Showcase::FromFilter);
        Showcase::FromFilter = -1;
    }
    else if (active != nullptr && active->GetGroupNumber() != kEveryFilterGroup)
        TheFilter = static_cast<eCustomizeSpoilerFilter>(active->GetGroupNumber());
    // A group past the four styles (outside data) shows the first.
    if (TheFilter < CSF_SPORT || TheFilter >= CSF_NUM_FILTERS)
        TheFilter = CSF_SPORT;
    BuildPartOptionListFromFilter(active);
    RefreshHeader();
}

void CustomizeSpoiler::BuildPartOptionListFromFilter(CarPart *activeSpoiler)
{
    // The list is rebuilt for each filter change, so the old options and book ends go first. Parts
    // are then fetched afresh and those of other groups deleted, while index counts just the kept
    // ones and so matches their place in the list.
    Options.RemoveAll();
    Options.AddInitialBookEnds();
    const bool backRoom = CustomizeIsInBackRoom();
    bTList<SelectablePart> list;
    M().GetCarPartList(CARSLOTID_SPOILER, list, 0);
    int index = 0;
    int activeIndex = 0;
    while (!list.IsEmpty())
    {
        SelectablePart *part = list.GetHead()->Remove();
        const CarPart *carPart = part->GetPart();
        const int group = carPart != nullptr ? carPart->GetGroupNumber() : -1;
        if (group != TheFilter && group != kEveryFilterGroup)
        {
            delete part;
            continue;
        }
        ++index;
        if (activeSpoiler != nullptr && carPart == activeSpoiler)
            activeIndex = index;
        const uint32_t icon = IsCarbonFibrePart(carPart) ? (backRoom ? 0x611d142au : 0x4d1c18bau)
                                                         : (backRoom ? 0xc51a4f62u : 0xbb034ea6u);
        const int level = static_cast<int>(part->GetUpgradeLevel());
        AddPartOption(part, icon, static_cast<uint32_t>(level), 0, M().GetUnlockHash(Category, level),
                      M().IsPartLocked(part, 0));
    }
    // A remembered position of 1 gives way to the active spoiler when this filter contains it; any
    // other remembered position stands. ScrollFilters passes no active spoiler, so activeIndex
    // stays 0 and the filter reopens where the player left it.
    if (SelectedIndex[TheFilter] == 1 && activeIndex != 0)
        SelectedIndex[TheFilter] = activeIndex;
    if (Showcase::FromIndex != 0)
        SelectedIndex[TheFilter] = TakeShowcaseIndex(1);
    SetInitialOption(SelectedIndex[TheFilter]);
}

void CustomizeSpoiler::ScrollFilters(int direction)
{
    // Stepping back adds the count less one instead of subtracting one, since the remainder of a
    // negative number is negative in C++. With four filters, going back from 0 gives (0 + 3) % 4 =
    // 3, and going forward from 3 gives 4 % 4 = 0.
    const int next = (static_cast<int>(TheFilter) + (direction < 0 ? CSF_NUM_FILTERS - 1 : 1)) % CSF_NUM_FILTERS;
    if (next == TheFilter)
        return;
    TheFilter = static_cast<eCustomizeSpoilerFilter>(next);
    BuildPartOptionListFromFilter(nullptr);
    RefreshHeader();
}

void CustomizeSpoiler::RefreshHeader()
{
    CustomizationScreen::RefreshHeader();
    FEngSetLanguageHash(GetPackageName(), kFilterName, kSpoilerFilterLabels[TheFilter]);
    SelectablePart *part = GetSelectedPart();
    if ((RealTimer - ScrollTime).GetSeconds() < kRefreshRestSeconds)
        bNeedsRefresh = true;
    else if (part != nullptr)
        M().PreviewPart(CARSLOTID_SPOILER, part->GetPart());
    ShowPartName(GetPackageName(), part);
}

void CustomizeSpoiler::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The showcase reopens this screen on the filter it was left on.
    if (msg == kCustomizePadButton0)
        Showcase::FromFilter = TheFilter;
    CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kCustomizePadLeftTrigger:
            ScrollFilters(-1);
            break;
        case kCustomizePadRightTrigger:
            ScrollFilters(1);
            break;
        case FEMSG_BACK_OUT:
            ClearStaleCartMark(*this);
            RefreshHeader();
            break;
        case kCustomizePadBack:
            CustomizeSwitchTo(g_pCustomizeSubPkg, PackCustomizeArgs(FromCategory, Category));
            break;
        case kCustomizePadLeft:
        case kCustomizePadRight:
            // Read after the base class has handled the press, so the position stored for this
            // filter is the new one.
            SelectedIndex[TheFilter] = Options.GetCurrentIndex();
            break;
        default:
            break;
    }
}

// ---- CustomizeHUDColor ----

HUDLayerOption::HUDLayerOption(int slot, uint32_t icon, uint32_t name)
    : CustomizePartOption(nullptr, icon, name, 0, 0), HUDLayer(slot)
{
    // The layer keeps its whole colour list for as long as it exists and deletes it in its
    // destructor. The swatches and SelectedPart merely point into this list, so switching layers
    // can discard the swatches without losing a choice.
    M().GetCarPartList(slot, TheColors, 0);
}

HUDLayerOption::~HUDLayerOption()
{
    DeleteSelectableParts(TheColors);
}

HUDColorOption::HUDColorOption(SelectablePart *part, uint32_t color) : IconOption(0, 0, 0), ThePart(part), color(color)
{
}

CustomizeHUDColor::CustomizeHUDColor(ScreenConstructorData *sd) : CustomizationScreen(sd)
{
    Cursor = FEngFindObject(GetPackageName(), kCursor);
    Setup();
}

CustomizeHUDColor::~CustomizeHUDColor()
{
    // The swatches refer to parts owned by the layer options, so they are removed here, before the
    // base class part of the screen is torn down.
    while (!ColorOptions.IsEmpty())
        delete ColorOptions.GetHead()->Remove();
    SelectedColor = nullptr;
    if (bTexturesNeedUnload && CustomizeParts::TexturePackLoaded)
        CustomizeParts::UnLoadCustomHUDPacksAndTextures();
}

void CustomizeHUDColor::Setup()
{
    // The order matters: BuildColorOptions needs a current layer, which exists once the layers are
    // added and an initial option is set. SetInitialColors then paints all three layers, because
    // RefreshHeader paints just the current one.
    DisplayHelper.TitleHash = kTitleLabel;
    for (const HudLayer &layer : kHudLayers)
        AddLayerOption(layer.slot, layer.icon, layer.name);
    SetInitialOption(TakeShowcaseIndex(1));
    BuildColorOptions();
    SetHUDTextures();
    SetInitialColors();
}

void CustomizeHUDColor::AddLayerOption(int slot, uint32_t icon, uint32_t name)
{
    // The layer's own icon, not the row image's texture.
    AddOptionWithIcon(new HUDLayerOption(slot, icon, name));
}

HUDLayerOption *CustomizeHUDColor::GetCurrentLayer()
{
    return dynamic_cast<HUDLayerOption *>(Options.GetCurrentOption());
}

void CustomizeHUDColor::MoveCursor()
{
    if (Cursor == nullptr || SelectedColor == nullptr || SelectedColor->FEngObject == nullptr)
        return;
    float x = 0.0f, y = 0.0f;
    FEngGetTopLeft(SelectedColor->FEngObject, x, y);
    FEngSetTopLeft(Cursor, x + kCursorOffsetX, y + kCursorOffsetY);
}

// The part of the colour layer the cart holds for the scratch HUD, or the car's when the scratch
// HUD is the installed one; null otherwise.
static CarPart *ScratchHudLayerColor(int slot, bool &fromInstalled)
{
    fromInstalled = false;
    SelectablePart *scratch = M().GetTempColoredPart();
    CarPart *hud = scratch != nullptr ? scratch->GetPart() : nullptr;
    ShoppingCartItem *cartHud = M().IsPartTypeInCart(CARSLOTID_CUSTOM_HUD);
    // The cart is asked first, so a HUD that is both in the cart and on the car takes its colours
    // from the cart. If the cart holds no colour for the slot the answer is null, not the car's
    // colour.
    if (cartHud != nullptr && hud != nullptr && cartHud->GetBuyingPart()->GetPart() == hud)
    {
        ShoppingCartItem *item = M().IsPartTypeInCart(slot);
        return item != nullptr ? item->GetBuyingPart()->GetPart() : nullptr;
    }
    if (hud != nullptr && hud == M().GetInstalledCarPart(CARSLOTID_CUSTOM_HUD))
    {
        fromInstalled = true;
        return M().GetInstalledCarPart(slot);
    }
    return nullptr;
}

void CustomizeHUDColor::BuildColorOptions()
{
    HUDLayerOption *layer = GetCurrentLayer();
    if (layer == nullptr)
        return;
    // The old swatch must lose its highlight while SelectedColor still points at it; the loop
    // below deletes the option, and the screen image would otherwise stay lit.
    if (SelectedColor != nullptr && SelectedColor->FEngObject != nullptr)
        FEngSetScript(SelectedColor->FEngObject, FE_SCRIPT_UNHIGHLIGHT, true);
    SelectedColor = nullptr;
    while (!ColorOptions.IsEmpty())
        delete ColorOptions.GetHead()->Remove();
    int n = 0;
    for (SelectablePart *part = ListFirst(layer->TheColors); part != nullptr; part = ListNext(layer->TheColors, part))
    {
        HUDColorOption *option = new HUDColorOption(part, GetCustomizePartColor(part->GetPart()));
        // The images are numbered from COLOR_1, and the counter advances for every colour even if
        // its image is missing. Such a colour stays in the list and can be chosen, but it has
        // nothing to tint or highlight.
        if (FEImage *image = FEngFindImage(GetPackageName(), FEngHashString("COLOR_%d", ++n)))
        {
            option->SetFEngObject(image);
            FEngSetColor(image, option->color);
        }
        ColorOptions.AddTail(option);
    }
    SelectablePart *want = layer->SelectedPart;
    CarPart *wantPart = nullptr;
    bool fromInstalled = false;
    if (want == nullptr)
    {
        wantPart = ScratchHudLayerColor(layer->HUDLayer, fromInstalled);
    }
    // A choice made on this screen is compared by pointer, since it comes from this same list. A
    // colour from the cart or the car is known by its car part alone, as the cart's entry need not
    // be the list's object.
    for (HUDColorOption *o = ListFirst(ColorOptions); o != nullptr; o = ListNext(ColorOptions, o))
        if ((want != nullptr && o->ThePart == want) ||
            (want == nullptr && wantPart != nullptr && o->ThePart->GetPart() == wantPart))
        {
            SelectedColor = o;
            break;
        }
    // With no match the first colour is selected. An empty list leaves SelectedColor null, which
    // the cursor, scrolling and refresh code each test for.
    if (SelectedColor == nullptr)
        SelectedColor = ListFirst(ColorOptions);
    // The installed colour is kept as the layer's choice: it goes into the cart with the HUD.
    if (fromInstalled && SelectedColor != nullptr && wantPart != nullptr &&
        SelectedColor->ThePart->GetPart() == wantPart)
        layer->SelectedPart = SelectedColor->ThePart;
    if (SelectedColor != nullptr && SelectedColor->FEngObject != nullptr)
        FEngSetScript(SelectedColor->FEngObject, FE_SCRIPT_HIGHLIGHT, true);
    MoveCursor();
}

void CustomizeHUDColor::ScrollColors(int direction)
{
    if (SelectedColor == nullptr)
        return;
    HUDColorOption *next =
        direction < 0 ? ListPrev(ColorOptions, SelectedColor) : ListNext(ColorOptions, SelectedColor);
    // Past either end the selection wraps to the other one. In a list with a single colour the
    // wrap returns the same option, and the test below then leaves everything unchanged.
    if (next == nullptr)
        next = direction < 0 ? ListLast(ColorOptions) : ListFirst(ColorOptions);
    if (next == SelectedColor)
        return;
    if (SelectedColor->FEngObject != nullptr)
        FEngSetScript(SelectedColor->FEngObject, FE_SCRIPT_UNHIGHLIGHT, true);
    SelectedColor = next;
    // The choice is stored in the layer right away, so it survives the rebuilding of the swatches
    // and is found again by AddToCart.
    if (HUDLayerOption *layer = GetCurrentLayer())
        layer->SelectedPart = SelectedColor->ThePart;
    if (SelectedColor->FEngObject != nullptr)
        FEngSetScript(SelectedColor->FEngObject, FE_SCRIPT_HIGHLIGHT, true);
    MoveCursor();
    RefreshHeader();
}

void CustomizeHUDColor::SetHUDTextures()
{
    SelectablePart *scratch = M().GetTempColoredPart();
    ApplyHudTextures(GetPackageName(), HudIndexOf(scratch),
                     GetCustomizeTachScale(Physics::Info::Redline(M().GetPVehicle())));
}

void CustomizeHUDColor::SetInitialColors()
{
    // The three entries line up with the slots below and with the parameter order of
    // ApplyHudColors: backing, needle, characters. A layer for which no colour is found keeps its
    // default.
    uint32_t colors[3] = {CustomizeParts::kDefaultFillColor, CustomizeParts::kDefaultNeedleColor,
                          CustomizeParts::kDefaultLineColor};
    const int slots[3] = {CARSLOTID_HUD_BACKING_COLOUR, CARSLOTID_HUD_NEEDLE_COLOUR, CARSLOTID_HUD_CHARACTER_COLOUR};
    for (int i = 0; i < 3; ++i)
    {
        bool fromInstalled = false;
        if (CarPart *part = ScratchHudLayerColor(slots[i], fromInstalled))
            colors[i] = GetCustomizePartColor(part);
    }
    ApplyHudColors(GetPackageName(), colors[0], colors[1], colors[2]);
}

void CustomizeHUDColor::ApplyLayerColor(int slot, uint32_t color)
{
    const char *package = GetPackageName();
    // One layer may tint several images: the needle colour covers both dials, and the last branch,
    // for the characters, covers three line images. ApplyHudColors pairs layers and images in the
    // same way, so a change to one has to be made in the other.
    if (slot == CARSLOTID_HUD_BACKING_COLOUR)
        SetColor(package, CustomizeParts::kHudTachFill, color);
    else if (slot == CARSLOTID_HUD_NEEDLE_COLOUR)
    {
        SetColor(package, CustomizeParts::kHudTachNeedle, color);
        SetColor(package, CustomizeParts::kHudTurboNeedle, color);
    }
    else
    {
        SetColor(package, CustomizeParts::kHudTachLines, color);
        SetColor(package, CustomizeParts::kHudTurboLines, color);
        SetColor(package, CustomizeParts::kHudOtherLines, color);
    }
}

void CustomizeHUDColor::RefreshHeader()
{
    CustomizationScreen::RefreshHeader();
    HUDLayerOption *layer = GetCurrentLayer();
    if (layer != nullptr && SelectedColor != nullptr)
        ApplyLayerColor(layer->HUDLayer, SelectedColor->color);
}

void CustomizeHUDColor::Leave()
{
    // Unlike the back path of the parts screen, the pair is not swapped: the HUD list is reopened
    // under the same category and parent this screen was opened with.
    CustomizeSwitchTo(g_pCustomizeHudPkg, PackCustomizeArgs(Category, FromCategory));
}

void CustomizeHUDColor::AddToCart()
{
    SelectablePart *scratch = M().GetTempColoredPart();
    ShoppingCartItem *cartHud = M().IsPartTypeInCart(CARSLOTID_CUSTOM_HUD);
    // Colours bought for another HUD do not go with this one.
    if (cartHud != nullptr && (scratch == nullptr || cartHud->GetBuyingPart()->GetPart() != scratch->GetPart()))
        for (const HudLayer &layer : kHudLayers)
            M().RemoveFromCart(M().IsPartTypeInCart(layer.slot));
    if (scratch != nullptr)
        M().AddToCart(scratch);
    M().ClearTempColoredPart();
    // Every layer is visited, not just the current one. A layer without a recorded choice adds
    // nothing, so with a needle colour chosen and the others untouched, the HUD and one colour go
    // in.
    for (IconOption *o = ListFirst(Options.Options); o != nullptr; o = ListNext(Options.Options, o))
        if (HUDLayerOption *layer = dynamic_cast<HUDLayerOption *>(o);
            layer != nullptr && layer->SelectedPart != nullptr)
            M().AddToCart(layer->SelectedPart);
    Leave();
}

void CustomizeHUDColor::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (msg == FEMSG_ADD_TO_CART)
    {
        AddToCart();
        return;
    }
    // The colour shown becomes the layer's choice before the base class moves to another layer,
    // because GetCurrentLayer would afterwards return the new one. Passing over a layer without
    // scrolling its colours therefore records a choice too.
    const bool layerChange = msg == kCustomizePadLeft || msg == kCustomizePadRight;
    if (layerChange)
        if (HUDLayerOption *layer = GetCurrentLayer(); layer != nullptr && SelectedColor != nullptr)
            layer->SelectedPart = SelectedColor->ThePart;
    CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kCustomizePadLeft:
        case kCustomizePadRight:
            // By now the base class has changed the current layer, so the swatches are rebuilt for
            // the new one and its colour is applied to the preview.
            BuildColorOptions();
            RefreshHeader();
            break;
        case kPadUp:
            ScrollColors(-1);
            break;
        case kPadDown:
            ScrollColors(1);
            break;
        case kCustomizePadBack:
            M().ClearTempColoredPart();
            Leave();
            break;
        case FEMSG_FROM_CART:
            M().ClearTempColoredPart();
            // Leaving for the cart ends the stay among the HUD screens, so the destructor is told
            // to release the textures. Going back to the HUD list leaves the flag unset, and that
            // list reuses them without loading again.
            bTexturesNeedUnload = true;
            break;
        default:
            break;
    }
}
