#pragma once
// The paint screen: a grid of 80 swatches for the body paint (gloss, metallic and pearl filters),
// the rim paint, or the colours of a vinyl's layers (one filter per layer, chosen colours kept in
// VinylColors until they go into the cart with the vinyl). The swatch data own their parts; the
// layer colours are owned here, or by the showcase while it is open. Main thread only.
#include "menus/customize_screens.h"
#include "ui/array_scroller.h"

#include <cstdint>

struct CarPart;
class CustomizePartOption;

enum eCustomizePaintConstants
{
    CP_BASE_PAINT_FILTER_GLOSS = 0,
    CP_BASE_PAINT_FILTER_METALLIC = 1,
    CP_BASE_PAINT_FILTER_PEARL = 2,
    CP_VINYL_PAINT_LAYER_1 = 0,
    CP_VINYL_PAINT_LAYER_2 = 1,
    CP_VINYL_PAINT_LAYER_3 = 2,
    CP_VINYL_NUM_COLORS = 3,
    CP_NUM_PAINT_SWATCHES = 80,
};

// Paint kinds: the parts' brand attribute.
constexpr unsigned int kPaintKindGloss = 0x02daab07;    // "GLOSS"
constexpr unsigned int kPaintKindMetallic = 0x03437a52; // "METAL"
constexpr unsigned int kPaintKindPearl = 0x03797533;    // "PEARL"
constexpr unsigned int kPaintKindRim = 0x0000da27;
constexpr unsigned int kPaintKindVinyl = 0x03e871f1; // "VINYL"

class CustomizePaintDatum : public ArrayDatum
{
  public:
    static constexpr uint32_t kTexture = 0xc6afdd7e; // "BASEPOLY"
    CustomizePaintDatum(SelectablePart *part, uint32_t unlockBlurb);
    ~CustomizePaintDatum() override;

    SelectablePart *ThePart; // owned
    uint32_t UnlockBlurb;
    uint32_t Color;
};

// A swatch cell: the datum's texture tinted with its colour.
class CustomizePaintSlot : public ImageArraySlot
{
  public:
    using ImageArraySlot::ImageArraySlot;
    void Update(ArrayDatum *datum, bool selected) override;
};

class CustomizePaint : public CustomizationScreen
{
  public:
    static constexpr uint32_t kFilterName = 0x78008599;
    static constexpr uint32_t kMsgTrigger = 0x1a7240f3; // "TRIGGER": the filter arrows show
    static constexpr uint32_t kFilterArrowLeft = 0x2c3cc2d3;
    static constexpr uint32_t kFilterArrowRight = 0x53639a10;
    static constexpr uint32_t kFilterGroup = 0x2c526172;

    explicit CustomizePaint(ScreenConstructorData *sd);
    ~CustomizePaint() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void RefreshHeader() override;
    void Setup() override;
    SelectablePart *GetSelectedPart() override;
    SelectablePart *FindInCartPart() override;
    IconOption *FindMatchingOption(SelectablePart *part) override;

    void SetupVinylColor();
    unsigned int CalcBrandHash(const CarPart *part) const;
    void BuildSwatchList(int slot);
    void ScrollFilters(int direction);
    void AddVinylAndColorsToCart();
    bool IsVinylColor() const;
    // The kind's filter: metallic 1, pearl 2, else 0.
    static int FilterOfKind(unsigned int kind);

    int TheFilter = -1;
    int SelectedIndex[CP_VINYL_NUM_COLORS] = {-1, -1, -1};
    CustomizePartOption *MatchingPaint;
    ArrayScroller ThePaints;
    SelectablePart *VinylColors[CP_VINYL_NUM_COLORS] = {};
    int NumRemapColors = 0;

  private:
    int SwatchSlot() const;
    void DestroyVinylColors();
    void KeepHighlightedAsLayerColor();
    bool VinylChoiceDiffers();
};
