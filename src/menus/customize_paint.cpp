// The paint item screen: body paint, rim paint and vinyl colours.
#include "menus/customize_paint.h"

#include "audio/jvx_sound.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/customize_parts.h"
#include "menus/showcase.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"

namespace
{
// Offers colour swatches for body paint, rim paint or the layers of a vinyl, depending on
// Category. BuildSwatchList fills the grid for the current filter, which is a finish for body
// paint and a layer for vinyls, and the triggers change the filter and rebuild the grid.
// RefreshHeader then previews the highlighted swatch on the car. Vinyl colours are gathered layer
// by layer in VinylColors and go to the cart together with their vinyl. The Showcase statics carry
// filter, position and layer colours across a visit to the showcase.
constexpr uint32_t kRemapColorCount = 0x6212682b;
constexpr uint32_t kTitleBody = 0x055da70c;
constexpr uint32_t kTitleRim = 0xe126ff53;
constexpr uint32_t kTitleVinyl = 0xd8ee1a80;
constexpr uint32_t kBodyFilterLabels[3] = {0xb6763cde, 0x452b5481, 0xb715070a};
// The set is chosen by the vinyl's number of colours and indexed by the layer being edited.
constexpr uint32_t kTwoLayerLabels[2] = {0x5198ba16, 0x5198be57};
constexpr uint32_t kThreeLayerLabels[3] = {0x5198ba17, 0x5198be58, 0x5198c299};
constexpr uint32_t kRimFilterLabel = 0xb3100a3e;
constexpr int kSwatchColumns = 20;
constexpr int kSwatchRows = 4;

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

// The brand attribute serves as the paint's kind. No part and a part without the attribute both
// give 0.
unsigned int KindOf(const CarPart *part)
{
    return part != nullptr ? part->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) : 0u;
}

void SetShown(const char *package, uint32_t object, bool shown)
{
    if (FEObject *o = FEngFindObject(package, object))
        shown ? FEngSetVisible(o) : FEngSetInvisible(o);
}

CarPart *PartOf(const SelectablePart *part)
{
    return part != nullptr ? part->GetPart() : nullptr;
}
} // namespace

// Takes ownership of the part. The colour is worked out once here, and the slot reuses it at each
// update.
CustomizePaintDatum::CustomizePaintDatum(SelectablePart *part, uint32_t unlockBlurb)
    : ArrayDatum(kTexture, 0), ThePart(part), UnlockBlurb(unlockBlurb), Color(GetCustomizePartColor(PartOf(part)))
{
}

CustomizePaintDatum::~CustomizePaintDatum()
{
    // A swatch's part dies with its datum, so a choice that must outlast the grid's contents has
    // to be copied, as KeepHighlightedAsLayerColor does.
    delete ThePart;
}

void CustomizePaintSlot::Update(ArrayDatum *datum, bool selected)
{
    ImageArraySlot::Update(datum, selected);
    // The tint goes on after the base update. The cast holds because BuildSwatchList adds no other
    // kind of datum to this grid.
    if (datum != nullptr && FEngObject != nullptr)
        FEngSetColor(FEngObject, static_cast<CustomizePaintDatum *>(datum)->Color);
}

CustomizePaint::CustomizePaint(ScreenConstructorData *sd)
    : CustomizationScreen(sd), MatchingPaint(new CustomizePartOption(nullptr, 0, 0, 0, 0)),
      ThePaints(GetPackageName(), kSwatchColumns, kSwatchRows, true)
{
    Setup();
}

CustomizePaint::~CustomizePaint()
{
    // The matching option only lends a swatch's part.
    MatchingPaint->ThePart = nullptr;
    delete MatchingPaint;
    // Colours handed to the showcase were set to null here when they moved, so this leaves them
    // alive.
    DestroyVinylColors();
}

bool CustomizePaint::IsVinylColor() const
{
    // Relies on the vinyl group categories being consecutive in the enum, with stock first and
    // contest last.
    return Category >= CC_VINYL_GROUP_STOCK && Category <= CC_VINYL_GROUP_CONTEST;
}

int CustomizePaint::FilterOfKind(unsigned int kind)
{
    if (kind == kPaintKindMetallic)
        return CP_BASE_PAINT_FILTER_METALLIC;
    if (kind == kPaintKindPearl)
        return CP_BASE_PAINT_FILTER_PEARL;
    // Any other kind falls back to gloss, including the 0 that KindOf gives for a car with no base
    // paint part.
    return CP_BASE_PAINT_FILTER_GLOSS;
}

int CustomizePaint::SwatchSlot() const
{
    if (Category == CC_PAINT)
        return CARSLOTID_BASE_PAINT;
    if (Category == CC_RIM_PAINT)
        return CARSLOTID_PAINT_RIM;
    // The layers' colour slots follow one another, so filter 2 means the slot two after the first.
    // A filter not yet set counts as layer 0.
    return CARSLOTID_VINYL_COLOUR0_0 + (TheFilter < 0 ? 0 : TheFilter);
}

void CustomizePaint::DestroyVinylColors()
{
    for (SelectablePart *&color : VinylColors)
    {
        delete color;
        // Null marks a layer without a colour and makes a second call harmless.
        color = nullptr;
    }
}

void CustomizePaint::Setup()
{
    const char *package = GetPackageName();
    SetCustomizeTriggerButtons(package);
    // The swatch objects are numbered from 1, not 0.
    for (int i = 1; i <= CP_NUM_PAINT_SWATCHES; ++i)
        ThePaints.AddSlot(new CustomizePaintSlot(FEngFindObject(package, FEngHashString("COLOR_%d", i))));
    // -1 means that no position is remembered for that filter yet.
    for (int &index : SelectedIndex)
        index = -1;
    if (Showcase::FromFilter != -1)
        TheFilter = Showcase::FromFilter;
    if (Category == CC_PAINT)
    {
        if (cFEng::Get() != nullptr)
            cFEng::Get()->QueuePackageMessage(kMsgTrigger, package, nullptr);
        DisplayHelper.TitleHash = kTitleBody;
        BuildSwatchList(CARSLOTID_BASE_PAINT);
    }
    else if (Category == CC_RIM_PAINT)
    {
        DisplayHelper.TitleHash = kTitleRim;
        // Rim paint has a single filter, so there is nothing for the arrows to switch.
        SetShown(package, kFilterArrowLeft, false);
        SetShown(package, kFilterArrowRight, false);
        BuildSwatchList(CARSLOTID_PAINT_RIM);
    }
    else
    {
        DisplayHelper.TitleHash = kTitleVinyl;
        SetupVinylColor();
    }
    // Cleared after the branches above, because SetupVinylColor reads it again to restore the
    // layer.
    Showcase::FromFilter = -1;
    RefreshHeader();
}

void CustomizePaint::SetupVinylColor()
{
    // Values other than 1 and 2, including the idle -1, start at the first layer.
    TheFilter = Showcase::FromFilter == 1 || Showcase::FromFilter == 2 ? Showcase::FromFilter : 0;
    const SelectablePart *vinyl = M().GetTempColoredPart();
    NumRemapColors = PartOf(vinyl) != nullptr ? PartOf(vinyl)->GetAppliedAttributeIParam(kRemapColorCount, 0) : 0;
    // The count bounds loops over VinylColors, so it must not exceed that array's size.
    if (NumRemapColors > CP_VINYL_NUM_COLORS)
        NumRemapColors = CP_VINYL_NUM_COLORS;
    if (NumRemapColors > 1)
    {
        if (cFEng::Get() != nullptr)
            cFEng::Get()->QueuePackageMessage(kMsgTrigger, GetPackageName(), nullptr);
    }
    else
    {
        SetShown(GetPackageName(), kFilterArrowLeft, false);
        SetShown(GetPackageName(), kFilterArrowRight, false);
    }
    for (int i = 0; i < CP_VINYL_NUM_COLORS; ++i)
    {
        delete VinylColors[i];
        VinylColors[i] = nullptr;
        if (Showcase::FromColor[i] != nullptr)
        {
            // The colour is moved, not copied: the source is set to null so that a single owner
            // will delete it. A layer with nothing saved starts from the colour active on the car,
            // if there is one.
            VinylColors[i] = Showcase::FromColor[i];
            Showcase::FromColor[i] = nullptr;
        }
        else if (CarPart *active = M().GetActivePartFromSlot(CARSLOTID_VINYL_COLOUR0_0 + i))
            VinylColors[i] = new SelectablePart(active, CARSLOTID_VINYL_COLOUR0_0 + i,
                                                static_cast<unsigned int>(active->GetUpgradeLevel()),
                                                Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
    }
    BuildSwatchList(CARSLOTID_VINYL_COLOUR0_0 + TheFilter);
}

unsigned int CustomizePaint::CalcBrandHash(const CarPart *part) const
{
    if (Category == CC_RIM_PAINT)
        return kPaintKindRim;
    if (Category != CC_PAINT)
        return kPaintKindVinyl;
    switch (TheFilter)
    {
        case CP_BASE_PAINT_FILTER_GLOSS:
            return kPaintKindGloss;
        case CP_BASE_PAINT_FILTER_METALLIC:
            return kPaintKindMetallic;
        case CP_BASE_PAINT_FILTER_PEARL:
            return kPaintKindPearl;
        // Reached when the filter is none of the three finishes; the kind then comes from the part
        // itself.
        default:
            return KindOf(part);
    }
}

void CustomizePaint::BuildSwatchList(int slot)
{
    const int layer = IsVinylColor() ? TheFilter : -1;
    CarPart *active = nullptr;
    // Once the showcase button has moved this layer's colour into FromColor, that colour counts as
    // the active one; otherwise the slot's active part does.
    if (layer >= 0 && VinylColors[layer] == nullptr && Showcase::FromColor[layer] != nullptr)
        active = Showcase::FromColor[layer]->GetPart();
    else
        active = M().GetActivePartFromSlot(slot);
    // The first build for body paint opens on the finish the car wears, so a pearl car starts on
    // pearl. This must come before the kind is worked out, which depends on the filter.
    if (Category == CC_PAINT && TheFilter == -1)
        TheFilter = FilterOfKind(KindOf(active));
    const int filter = TheFilter < 0 ? 0 : TheFilter;
    const unsigned int kind = CalcBrandHash(active);
    ThePaints.ClearData();
    bTList<SelectablePart> list;
    M().GetCarPartList(slot, list, 0);
    int index = 0;
    int activeIndex = -1;
    while (!list.IsEmpty())
    {
        SelectablePart *part = list.GetHead()->Remove();
        // Parts of another kind are deleted here; the rest pass to their datum, which owns them
        // from then on.
        if (KindOf(part->GetPart()) != kind)
        {
            delete part;
            continue;
        }
        // The index counts kept swatches, not list entries. If the list runs gloss, pearl, gloss
        // and the last is active, the gloss grid has it at 1, not 2.
        if (active != nullptr && part->GetPart() == active && activeIndex < 0)
            activeIndex = index;
        ++index;
        const int level = static_cast<int>(part->GetUpgradeLevel());
        ThePaints.AddDatum(new CustomizePaintDatum(part, M().GetUnlockHash(Category, level)));
    }
    // A position remembered from an earlier visit to this filter wins over the active paint.
    if (SelectedIndex[filter] == -1 && activeIndex >= 0)
        SelectedIndex[filter] = activeIndex;
    int start = SelectedIndex[filter] < 0 ? 0 : SelectedIndex[filter];
    if (Showcase::FromIndex != 0)
    {
        // The saved position is one higher than the index, so 0 can mean none: the fifth swatch,
        // index 4, is saved as 5 and comes back as 4. It is cleared so that later filter changes
        // do not jump there.
        start = Showcase::FromIndex - 1;
        Showcase::FromIndex = 0;
    }
    ThePaints.SetInitialPosition(start);
    RefreshHeader();
}

void CustomizePaint::KeepHighlightedAsLayerColor()
{
    if (!IsVinylColor() || TheFilter < 0)
        return;
    SelectablePart *part = GetSelectedPart();
    if (part == nullptr)
        return;
    delete VinylColors[TheFilter];
    // A copy is needed because the highlighted part belongs to the grid, which is emptied on the
    // next filter change. With nothing highlighted, the layer keeps its former colour.
    VinylColors[TheFilter] = new SelectablePart(*part);
}

void CustomizePaint::ScrollFilters(int direction)
{
    int count = 0;
    if (Category == CC_PAINT)
        count = 3;
    else if (IsVinylColor())
        count = NumRemapColors;
    // Covers rim paint, whose count stays 0, and vinyls with fewer than two colours.
    if (count < 2)
        return;
    // The colour and the position belong to the old filter, so both are stored before TheFilter
    // changes and the grid is refilled.
    KeepHighlightedAsLayerColor();
    const int current = TheFilter < 0 ? 0 : TheFilter;
    SelectedIndex[current] = ThePaints.GetCurrentDatumNum();
    // Wraps both ways without going negative: with three filters, left from 0 gives (0 + 2) % 3 =
    // 2 and right from 2 gives 3 % 3 = 0.
    TheFilter = (current + (direction < 0 ? count - 1 : 1)) % count;
    BuildSwatchList(SwatchSlot());
    RefreshHeader();
}

eMenuSoundTriggers CustomizePaint::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    const bool typeSound = trigger == UISND_CUST_PAINT_TYPE_LEFT || trigger == UISND_CUST_PAINT_TYPE_RIGHT;
    // Silences the filter sound in the cases where ScrollFilters would do nothing.
    if (typeSound && (Category == CC_RIM_PAINT || (IsVinylColor() && NumRemapColors < 2)))
        return UISND_NONE;
    return CustomizationScreen::NotifySoundMessage(msg, trigger);
}

SelectablePart *CustomizePaint::GetSelectedPart()
{
    ArrayDatum *datum = ThePaints.GetCurrentDatum();
    // The part stays the grid's property; null means that no swatch is highlighted.
    return datum != nullptr ? static_cast<CustomizePaintDatum *>(datum)->ThePart : nullptr;
}

SelectablePart *CustomizePaint::FindInCartPart()
{
    // Searches the swatches of the current filter, so a paint in the cart under another finish is
    // not found.
    for (ArrayDatum *d = ListFirst(ThePaints.data); d != nullptr; d = ListNext(ThePaints.data, d))
    {
        SelectablePart *part = static_cast<CustomizePaintDatum *>(d)->ThePart;
        if (part != nullptr && part->IsInCart())
            return part;
    }
    return nullptr;
}

IconOption *CustomizePaint::FindMatchingOption(SelectablePart *part)
{
    if (part == nullptr)
        return nullptr;
    for (ArrayDatum *d = ListFirst(ThePaints.data); d != nullptr; d = ListNext(ThePaints.data, d))
    {
        SelectablePart *mine = static_cast<CustomizePaintDatum *>(d)->ThePart;
        // Compares the underlying car parts, so a different SelectablePart for the same paint
        // still matches.
        if (mine != nullptr && mine->GetPart() == part->GetPart())
        {
            // The grid has no options of its own, so one shared option is lent out. The next match
            // overwrites it, and callers should not hold on to the result.
            MatchingPaint->ThePart = mine;
            return MatchingPaint;
        }
    }
    return nullptr;
}

void CustomizePaint::RefreshHeader()
{
    const char *package = GetPackageName();
    DisplayHelper.DrawTitle();
    ThePaints.RefreshHeader();
    const int filter = TheFilter < 0 ? 0 : TheFilter;
    uint32_t label = kBodyFilterLabels[filter < 3 ? filter : 0];
    if (Category == CC_RIM_PAINT)
    {
        label = kRimFilterLabel;
        SetShown(package, kFilterGroup, false);
    }
    else if (IsVinylColor())
        label = NumRemapColors >= 3   ? kThreeLayerLabels[filter % 3]
                : NumRemapColors == 2 ? kTwoLayerLabels[filter % 2]
                                      : kTitleVinyl;
    FEngSetLanguageHash(package, kFilterName, label);
    SelectablePart *part = GetSelectedPart();
    if (IsVinylColor())
    {
        // Order matters: first the vinyl, then the colours kept for its layers, and last the
        // highlighted swatch, which replaces the kept colour of the layer being edited.
        if (SelectablePart *vinyl = M().GetTempColoredPart())
            M().PreviewPart(CARSLOTID_VINYL_LAYER0, vinyl->GetPart());
        for (int i = 0; i < NumRemapColors; ++i)
            if (VinylColors[i] != nullptr)
                M().PreviewPart(CARSLOTID_VINYL_COLOUR0_0 + i, VinylColors[i]->GetPart());
        if (part != nullptr)
            M().PreviewPart(SwatchSlot(), part->GetPart());
        if (NumRemapColors < 2)
            SetShown(package, kFilterGroup, false);
    }
    else if (part != nullptr)
        M().PreviewPart(SwatchSlot(), part->GetPart());
    DisplayHelper.SetCareerStuff(part, Category, 0);
    ArrayDatum *datum = ThePaints.GetCurrentDatum();
    // The position is shown from 1, so index 0 of 20 swatches reads as 1 of 20.
    DisplayHelper.SetPartStatus(part, datum != nullptr ? static_cast<CustomizePaintDatum *>(datum)->UnlockBlurb : 0,
                                ThePaints.GetCurrentDatumNum() + 1, ThePaints.GetNumDatum());
}

bool CustomizePaint::VinylChoiceDiffers()
{
    const SelectablePart *vinyl = M().GetTempColoredPart();
    // Compares the vinyl first, then each of its layers, with what is active on the car. A layer
    // with neither a chosen nor an active colour counts as equal.
    if (PartOf(vinyl) != M().GetActivePartFromSlot(CARSLOTID_VINYL_LAYER0))
        return true;
    for (int i = 0; i < NumRemapColors; ++i)
        if (PartOf(VinylColors[i]) != M().GetActivePartFromSlot(CARSLOTID_VINYL_COLOUR0_0 + i))
            return true;
    return false;
}

void CustomizePaint::AddVinylAndColorsToCart()
{
    if (SelectablePart *vinyl = M().GetTempColoredPart())
        M().AddToCart(vinyl);
    for (int i = 0; i < NumRemapColors; ++i)
        if (VinylColors[i] != nullptr)
            M().AddToCart(VinylColors[i]);
    // The copies are deleted after the calls that read them.
    DestroyVinylColors();
    // Colours left here would be picked up by SetupVinylColor for the next vinyl.
    for (SelectablePart *&color : Showcase::FromColor)
    {
        delete color;
        color = nullptr;
    }
}

void CustomizePaint::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    const bool sideways = msg == kCustomizePadLeft || msg == kCustomizePadRight;
    const bool vinylAccept = msg == kCustomizePadAccept && IsVinylColor();
    // Sideways moves go to the grid alone. Accepting a vinyl colour bypasses the base class
    // because the vinyl and its layers are added as a set below.
    if (!sideways && !vinylAccept)
        CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    // The grid moves its highlight first, so the refresh below previews the new swatch.
    ThePaints.NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kCustomizePadAccept:
            if (vinylAccept)
            {
                // Stores the layer still being edited; without it the comparison and the cart
                // would use that layer's former colour.
                KeepHighlightedAsLayerColor();
                // Colours the car already wears add nothing to the cart.
                if (VinylChoiceDiffers())
                {
                    AddVinylAndColorsToCart();
                    CustomizeSwitchTo(g_pCustomizePartsPkg, PackCustomizeArgs(Category, FromCategory));
                }
            }
            break;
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
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            RefreshHeader();
            break;
        case kCustomizePadBack:
            if (IsVinylColor())
            {
                // Backing out gives up the layer choices, including those saved for the showcase,
                // and takes the tried vinyl off the preview.
                DestroyVinylColors();
                for (SelectablePart *&color : Showcase::FromColor)
                {
                    delete color;
                    color = nullptr;
                }
                M().ResetPreview();
                CustomizeSwitchTo(g_pCustomizePartsPkg, PackCustomizeArgs(Category, FromCategory));
            }
            else
                CustomizeSwitchTo(g_pCustomizeSubPkg, PackCustomizeArgs(FromCategory, Category));
            break;
        case kCustomizePadButton0:
            Showcase::FromFilter = TheFilter;
            Showcase::FromIndex = ThePaints.GetCurrentDatumNum() + 1;
            for (int i = 0; i < CP_VINYL_NUM_COLORS; ++i)
            {
                // Whatever was saved before is deleted, then ownership of the layer colours passes
                // to the showcase. Setting them to null here keeps the destructor from deleting
                // them.
                delete Showcase::FromColor[i];
                Showcase::FromColor[i] = VinylColors[i];
                VinylColors[i] = nullptr;
            }
            break;
        case FEMSG_FROM_CART:
            DestroyVinylColors();
            break;
        default:
            break;
    }
}
