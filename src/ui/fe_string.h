#pragma once
// The string object (FE_String): a text label looked up in the language table by its hash, the
// text shown, its layout bits, line leading and wrap width. It owns its label name and its text.
// A label change is told to the one optional label callback (the game installs none). Strings come
// from FEngMalloc with their package. Main thread only.
#include "ui/fe_object.h"
#include "ui/fe_wide_string.h"

#include <cstdint>

enum FEStringFormatting : uint32_t
{
    _FESTRING_JUSTIFY_HCENTER = 0x01,
    _FESTRING_JUSTIFY_HRIGHT = 0x02, // the centring bit wins when both are set
    _FESTRING_JUSTIFY_VCENTER = 0x04,
    _FESTRING_JUSTIFY_VBOTTOM = 0x08, // likewise
    _FESTRING_FORMAT_WORDWRAP = 0x10,
};

constexpr uint32_t FE_NO_LABEL = 0xFFFFFFFF;

struct FEString;

class FELabelCallback
{
  public:
    virtual ~FELabelCallback() = default;
    virtual void LabelChanged(FEString *pString) = 0;
};

struct FEString : public FEObject
{
    char *pLabelName = nullptr; // owned; only when the package kept object names
    uint32_t LabelHash = FE_NO_LABEL;
    FEWideString string;
    uint32_t Format = 0;   // FEStringFormatting
    int Leading = 0;       // added to the font's line height
    uint32_t MaxWidth = 0; // word-wrap width; 0 for none

    static FELabelCallback *pLabelCallback;
    static void SetLabelCallback(FELabelCallback *pCallback) { pLabelCallback = pCallback; }

    FEString() { Type = FE_String; }
    // The object copy; the label hash is recomputed from the label name, and the text's room is
    // at least the source's.
    FEString(const FEString &src, bool reference);
    ~FEString() override;
    FEObject *Clone(bool reference) override;

    // An owned copy of name (none for null), LabelHash its FEHashUpper (FE_NO_LABEL without),
    // dirty by code, the callback told.
    void SetLabel(const char *name);
    // LabelHash as given, dirty by code, the callback told.
    void SetLabelHash(uint32_t hash);
    uint32_t GetLabelHash() const { return LabelHash; }
    const char *GetLabel() const { return pLabelName; }

    const uint16_t *GetString() const { return string; }
    void SetString(const uint16_t *text) { string = text; }
    FEWideString &GetWideString() { return string; }

    // The alignment the bits give, with the centring bit of each pair winning.
    bool IsHCentred() const { return (Format & _FESTRING_JUSTIFY_HCENTER) != 0; }
    bool IsRightAligned() const { return !IsHCentred() && (Format & _FESTRING_JUSTIFY_HRIGHT) != 0; }
    bool IsVCentred() const { return (Format & _FESTRING_JUSTIFY_VCENTER) != 0; }
    bool IsBottomAligned() const { return !IsVCentred() && (Format & _FESTRING_JUSTIFY_VBOTTOM) != 0; }

  private:
    void LabelTouched();
};
