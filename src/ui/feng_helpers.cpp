// The FEng* object helpers: find, show and hide, scripts, geometry, texture coordinates, colour,
// textures, text, buttons and extents of the objects of loaded packages.
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "render/texture.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/language.h"

#include <cmath>
#include <cstdarg>
#include <utility>

namespace
{
// Sizes both FEPrintf_Buffer and the wide copy in AssignPrinted, so a full print, terminator
// included, fits the copy.
constexpr int kPrintfBufferSize = 1024;
constexpr int kHashStringBufferSize = 256;
// Must not exceed the 256 bytes LoadResources allocates for a movie's name, since FEngSetMovieName
// writes into that block.
constexpr int kMovieNameSize = 256;
constexpr int kMeasureBufferSize = 1024;
// A size change no larger than this does not mark the object dirty in SetScaleAxis.
constexpr float kScaleEpsilon = 0.000001f;
// Edge of the inverted start rectangle (left and top at +40000, right and bottom at -40000): the
// first real part replaces all four edges in Widen, and an untouched rectangle can be recognised
// by exact comparison.
constexpr float kNoExtent = 40000.0f;

// One buffer shared by the FEPrintf overloads; each print overwrites the last, so its text has to
// be passed on to the strings before another print starts.
char FEPrintf_Buffer[kPrintfBufferSize];

// The type tag is tested before the cast, so null and objects of other types give null and callers
// can chain lookups without checks of their own.
FEGroup *AsGroup(FEObject *object)
{
    return object && object->Type == FE_Group ? dynamic_cast<FEGroup *>(object) : nullptr;
}

FEString *AsString(FEObject *object)
{
    return object && object->Type == FE_String ? dynamic_cast<FEString *>(object) : nullptr;
}

// For these types Pos is the centre and Size the full width and height, which the geometry
// functions below rely on. Types that are neither these nor strings are treated as a point at Pos.
// The object must not be null.
bool IsImageLike(const FEObject *object)
{
    return object->Type == FE_Image || object->Type == FE_Movie || object->Type == FE_ColoredImage ||
           object->Type == FE_MultiImage;
}

// The size test makes sure the object's data block is large enough to be read as image data.
FEImageData *ImageData(FEObject *object)
{
    return object && object->DataSize >= sizeof(FEImageData) ? reinterpret_cast<FEImageData *>(object->pData) : nullptr;
}

// The texture's size in texels; 1 by 1 while it is not loaded, so scales stay the sizes.
FEVector2 TextureSize(const FEObject *object)
{
    const TextureInfo *texture = GetTextureInfo(static_cast<unsigned int>(object->Handle), 0, 0);
    // Empty dimensions are treated like a missing texture, so the scale and texture coordinate
    // functions can divide by the result without a zero check.
    if (!texture || texture->Width <= 0 || texture->Height <= 0)
        return {1.0f, 1.0f};
    return {static_cast<float>(texture->Width), static_cast<float>(texture->Height)};
}

FEPackage *Package(const char *pkg_name)
{
    // Null before the engine exists, for a null name or when no such package is found; the by-name
    // helpers then do nothing or return their empty result.
    return cFEng::mInstance && pkg_name ? cFEng::mInstance->FindPackage(pkg_name) : nullptr;
}

// A string's measured text: its extent and the offsets of its justification.
struct Measure
{
    // From the object's position to the top left corner of its text.
    FEVector2 offset;
    // Width and height after the string's Size factors are applied.
    FEVector2 extent;
};

// The font's measure of the text a string shows (the localised text of its label unless code set
// its own), or with ownTextOnly of its own text without flags, width bound or wrap, as the
// position setters place it. False when its font is missing.
bool MeasureString(FEString *string, bool ownTextOnly, Measure &measure)
{
    // On a missing font the function leaves measure unset, so callers must test the result before
    // reading it.
    const FEngFont *font = FindFont(static_cast<unsigned int>(string->Handle));
    if (!font)
        return false;
    uint16_t localised[kMeasureBufferSize];
    const uint16_t *text = string->GetString();
    // The string's own text stays in use when code has set it, when it has no label or when the
    // label's lookup fails.
    if (!ownTextOnly && !(string->Flags & FEOBJ_CODE_TEXT) && string->LabelHash != FE_NO_LABEL &&
        GetLocalizedWideString(localised, kMeasureBufferSize, string->LabelHash))
        text = localised;
    static const uint16_t kEmpty[1] = {0};
    if (!text)
        text = kEmpty;
    const FEObjData *data = string->GetObjData();
    // A string's Size is a factor, not an extent: a text measured 50 wide with Size.x 2 has an
    // extent of 100.
    const FEVector2 scale = data ? FEVector2(data->Size.x, data->Size.y) : FEVector2(1.0f, 1.0f);
    const unsigned int flags = ownTextOnly ? 0u : string->Flags;
    const unsigned int maxWidth = ownTextOnly ? 0u : string->MaxWidth;
    const bool wrap = !ownTextOnly && (string->Format & _FESTRING_FORMAT_WORDWRAP) != 0;
    // Only the height call takes the width bound and the wrap; the width is asked for without
    // either.
    measure.extent.x = font->GetTextWidth(text, flags) * scale.x;
    measure.extent.y = font->GetTextHeight(text, string->Leading, flags, maxWidth, wrap) * scale.y;
    // Computed from the scaled extent, so the offset is in the same units as the position it is
    // added to.
    measure.offset.x = FEngFont::CalculateXOffset(string->Format, measure.extent.x);
    measure.offset.y = FEngFont::CalculateYOffset(string->Format, measure.extent.y);
    return true;
}

// Keeps the object's depth; an object without data is left alone.
void SetPosition2D(FEObject *object, float x, float y)
{
    const FEObjData *data = object->GetObjData();
    if (data)
        object->SetPosition(FEVector3(x, y, data->Pos.z), false);
}

// Writes through the size track, keeping Size.z. The values go in unconverted, so they are lengths
// for an image but factors for a string.
void SetSizeXY(FEObject *object, float x, float y)
{
    const FEObjData *data = object->GetObjData();
    if (!data)
        return;
    object->SetTrackValue(FETrack_Size, FEVector3(x, y, data->Size.z), false);
    object->Flags |= FF_DirtyCode;
}

void SetShown(FEObject *obj, bool shown)
{
    if (!obj)
        return;
    // Returns before the children are reached, so showing a parent cannot reveal an object
    // excluded on this platform or anything below it. Hiding has no such exception.
    if (shown && (obj->Flags & FEOBJ_NOT_ON_PLATFORM))
        return;
    obj->Flags = shown ? obj->Flags & ~FEOBJ_HIDDEN : obj->Flags | FEOBJ_HIDDEN;
    // Marked even when the hidden bit already had the wanted value.
    obj->Flags |= FF_Dirty | FF_DirtyCode;
    if (FEGroup *group = AsGroup(obj))
        for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
            SetShown(child, shown);
}

// Every string of a group's descendants, or the string itself.
template <typename F>
void ForEachString(FEObject *obj, F &&apply)
{
    // Null and types that are neither string nor group fall through both tests, so nothing is
    // applied.
    if (FEString *string = AsString(obj))
        apply(string);
    else if (FEGroup *group = AsGroup(obj))
        for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
            ForEachString(child, apply);
}

// The printed text as the string's own: one wide character per byte, cut to its buffer's room.
void AssignPrinted(FEString *text, const char *printed)
{
    // Only a string that already has a text buffer can take printed text, because the cut below
    // depends on that buffer's length.
    if (!text || !text->string.mpsString)
        return;
    uint16_t wide[kPrintfBufferSize];
    int length = bStrLen(printed);
    if (length > kPrintfBufferSize - 1)
        length = kPrintfBufferSize - 1;
    // The room counts the terminator: 40 printed bytes into a room of 16 keep 15. A room of 1024
    // or more needs no further cut, as the length already stops at 1023.
    const uint32_t room = text->string.GetBufferLength();
    if (room >= 1 && room<kPrintfBufferSize &&static_cast<uint32_t>(length)> room - 1)
        length = static_cast<int>(room - 1);
    // The cast to unsigned char makes byte 0xE9 the character 0x00E9; a negative char would widen
    // to 0xFFE9.
    for (int i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(printed[i]);
    wide[length] = 0;
    text->SetString(wide);
    // The code-text bit makes MeasureString take this text instead of the label's;
    // FEngSetLanguageHash clears it again.
    text->Flags |= uint32_t{FEOBJ_CODE_TEXT} | FF_DirtyCode;
}

// Joining a part that is still the inverted start rectangle changes nothing, as long as rect
// itself lies within kNoExtent on every side.
void Widen(FERect &rect, const FERect &part)
{
    rect.left = std::fmin(rect.left, part.left);
    rect.top = std::fmin(rect.top, part.top);
    rect.right = std::fmax(rect.right, part.right);
    rect.bottom = std::fmax(rect.bottom, part.bottom);
}
} // namespace

// ---- finding objects ----

FEObject *FEngFindObject(const char *pkg_name, unsigned int obj_hash)
{
    FEPackage *package = Package(pkg_name);
    return package ? package->FindObjectByHash(obj_hash) : nullptr;
}

FEGroup *FEngFindGroup(const char *pkg_name, unsigned int grp_hash)
{
    // An object that exists under the hash but is not a group gives null, just like a missing one.
    return AsGroup(FEngFindObject(pkg_name, grp_hash));
}

FEImage *FEngFindImage(const char *pkg_name, unsigned int name_hash)
{
    FEObject *object = FEngFindObject(pkg_name, name_hash);
    return object && object->Type == FE_Image ? dynamic_cast<FEImage *>(object) : nullptr;
}

FEString *FEngFindString(const char *pkg_name, unsigned int name_hash)
{
    return AsString(FEngFindObject(pkg_name, name_hash));
}

// ---- visibility ----

void FEngSetInvisible(FEObject *obj)
{
    SetShown(obj, false);
}

void FEngSetVisible(FEObject *obj)
{
    SetShown(obj, true);
}

void FEngSetAllObjectsInPackageVisibility(const char *pkg_name, bool visible)
{
    class Setter : public FEObjectCallback
    {
      public:
        explicit Setter(bool visible) : mVisible(visible) {}
        bool Callback(FEObject *pObj) override
        {
            // SetShown also descends into groups, so an object may be set more than once;
            // repeating it has no further effect.
            SetShown(pObj, mVisible);
            return true;
        }
        bool mVisible;
    } setter(visible);
    if (FEPackage *package = Package(pkg_name))
        package->ForAllObjects(setter);
}

// ---- scripts ----

FEObject *FEngSetScript(FEObject *object, unsigned int script_hash, bool start_at_beginning)
{
    // An unknown script leaves the object's current script as it was, and the null result tells
    // the caller so.
    FEScript *script = object ? object->FindScript(script_hash) : nullptr;
    if (!script)
        return nullptr;
    object->SetScript(script, false);
    // Done after SetScript so that the script stands at 0 whatever that call did to its time.
    // Without the flag, the time SetScript left remains.
    if (start_at_beginning)
        script->CurTime = 0;
    return object;
}

FEObject *FEngSetScript(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash, bool start_at_beginning)
{
    return FEngSetScript(FEngFindObject(pkg_name, obj_hash), script_hash, start_at_beginning);
}

FEScript *FEngGetScript(FEObject *object, unsigned int script_hash)
{
    return object ? object->FindScript(script_hash) : nullptr;
}

FEScript *FEngGetScript(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash)
{
    return FEngGetScript(FEngFindObject(pkg_name, obj_hash), script_hash);
}

bool FEngIsScriptSet(FEObject *obj, unsigned int script_hash)
{
    // Says which script is current, not whether it still plays: a script that has run out still
    // counts as set.
    return obj && obj->pCurrentScript && obj->pCurrentScript->ID == script_hash;
}

bool FEngIsScriptSet(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash)
{
    return FEngIsScriptSet(FEngFindObject(pkg_name, obj_hash), script_hash);
}

bool FEngIsScriptRunning(FEObject *object, unsigned int script_hash)
{
    // The end itself counts as running: with Length 500 a CurTime of 500 is true and 501 false.
    return FEngIsScriptSet(object, script_hash) && object->pCurrentScript->Length >= object->pCurrentScript->CurTime;
}

bool FEngIsScriptRunning(const char *pkg_name, unsigned int obj_hash, unsigned int script_hash)
{
    return FEngIsScriptRunning(FEngFindObject(pkg_name, obj_hash), script_hash);
}

// ---- geometry ----

void FEngGetTopLeft(FEObject *object, float &x, float &y)
{
    // For null, a missing data block, a group or a string without its font, x and y keep the
    // caller's values, so callers should initialise them.
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data || object->Type == FE_Group)
        return;
    if (IsImageLike(object))
    {
        // The position is the centre: Pos.x 100 with Size.x 40 gives a left edge of 80.
        x = data->Pos.x - data->Size.x * 0.5f;
        y = data->Pos.y - data->Size.y * 0.5f;
    }
    else if (FEString *string = AsString(object))
    {
        Measure measure;
        // Measures the text as shown, label and wrap included, unlike the setter below.
        if (!MeasureString(string, false, measure))
            return;
        x = data->Pos.x + measure.offset.x;
        y = data->Pos.y + measure.offset.y;
    }
    else
    {
        x = data->Pos.x;
        y = data->Pos.y;
    }
}

void FEngSetTopLeft(FEObject *object, float x, float y)
{
    // Solves the getter's sum for the position: a left edge of 80 on an image 40 wide puts Pos.x
    // at 100. Groups, which the getter skips, are moved to the given point.
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return;
    if (IsImageLike(object))
        SetPosition2D(object, x + data->Size.x * 0.5f, y + data->Size.y * 0.5f);
    else if (FEString *string = AsString(object))
    {
        Measure measure;
        // Measured on the string's own text, so a string showing a label may read back a different
        // corner. With no font it stays where it was.
        if (MeasureString(string, true, measure))
            SetPosition2D(object, x - measure.offset.x, y - measure.offset.y);
    }
    else
        SetPosition2D(object, x, y);
}

void FEngGetBottomRight(FEObject *object, float &x, float &y)
{
    // Unlike FEngGetTopLeft this also answers for a group, with the group's position.
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return;
    if (IsImageLike(object))
    {
        x = data->Pos.x + data->Size.x * 0.5f;
        y = data->Pos.y + data->Size.y * 0.5f;
    }
    else if (FEString *string = AsString(object))
    {
        Measure measure;
        if (!MeasureString(string, false, measure))
            return;
        // Offset plus extent reaches the right edge: Pos.x 200, offset -30 and extent 60 give 230.
        x = data->Pos.x + measure.offset.x + measure.extent.x;
        y = data->Pos.y + measure.offset.y + measure.extent.y;
    }
    else
    {
        x = data->Pos.x;
        y = data->Pos.y;
    }
}

void FEngSetBottomRight(FEObject *object, float x, float y)
{
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return;
    // Reverses the getter for images: a right edge of 120 on a width of 40 gives Pos.x 100.
    if (IsImageLike(object))
        SetPosition2D(object, x - data->Size.x * 0.5f, y - data->Size.y * 0.5f);
    else
        SetPosition2D(object, x, y);
}

void FEngGetCenter(FEObject *object, float &x, float &y)
{
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return;
    // Only strings need measuring, since their position is the anchor of the justification rather
    // than the middle of the text; for other types Pos is returned as it stands.
    if (FEString *string = AsString(object))
    {
        Measure measure;
        if (!MeasureString(string, false, measure))
            return;
        x = data->Pos.x + measure.offset.x + measure.extent.x * 0.5f;
        y = data->Pos.y + measure.offset.y + measure.extent.y * 0.5f;
        return;
    }
    x = data->Pos.x;
    y = data->Pos.y;
}

void FEngSetCenter(FEObject *object, float x, float y)
{
    if (!object || !object->GetObjData())
        return;
    if (FEString *string = AsString(object))
    {
        Measure measure;
        // The bracket is the distance from the position to the middle of the text. With offset -30
        // and extent 60 it is 0, so Pos.x becomes x itself; with offset 0 it is 30 and Pos.x
        // becomes x - 30.
        if (MeasureString(string, true, measure))
            SetPosition2D(object, x - (measure.offset.x + measure.extent.x * 0.5f),
                          y - (measure.offset.y + measure.extent.y * 0.5f));
        return;
    }
    SetPosition2D(object, x, y);
}

void FEngGetSize(FEObject *object, float &x, float &y)
{
    // Images report Size, strings their measured and scaled text, and other types 0. Without a
    // data block, or without a string's font, x and y are left untouched.
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return;
    if (IsImageLike(object))
    {
        x = data->Size.x;
        y = data->Size.y;
    }
    else if (FEString *string = AsString(object))
    {
        Measure measure;
        if (!MeasureString(string, false, measure))
            return;
        x = measure.extent.x;
        y = measure.extent.y;
    }
    else
    {
        x = 0.0f;
        y = 0.0f;
    }
}

void FEngSetSize(FEObject *object, float x, float y)
{
    // Not the inverse of FEngGetSize for strings: the getter returns the text's extent, while this
    // stores the values as scale factors.
    if (object)
        SetSizeXY(object, x, y);
}

float FEngGetScaleX(FEObject *object)
{
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return 1.0f;
    // Size over texels: an image 128 wide on a 64-texel texture has scale 2. While the texture is
    // not loaded the divisor is 1 and the result is Size.x itself.
    if (IsImageLike(object))
        return data->Size.x / TextureSize(object).x;
    return object->Type == FE_String ? data->Size.x : 1.0f;
}

float FEngGetScaleY(FEObject *object)
{
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return 1.0f;
    if (IsImageLike(object))
        return data->Size.y / TextureSize(object).y;
    return object->Type == FE_String ? data->Size.y : 1.0f;
}

namespace
{
// Size along one axis (0 x, 1 y) from a scale: texels for images, the factor for strings and
// groups; other types keep theirs.
void SetScaleAxis(FEObject *object, int axis, float scale)
{
    const FEObjData *data = object ? object->GetObjData() : nullptr;
    if (!data)
        return;
    float value;
    if (IsImageLike(object))
    {
        // The inverse of the getters: scale 2 on 64 texels stores 128. Before the texture is
        // loaded it stores 2, and nothing here converts that value once the texture arrives.
        const FEVector2 texels = TextureSize(object);
        value = scale * (axis == 0 ? texels.x : texels.y);
    }
    else if (object->Type == FE_String || object->Type == FE_Group)
        value = scale;
    else
        return;
    // Copied before the track is written, because data points into the object and may show the new
    // value afterwards.
    const float old = axis == 0 ? data->Size.x : data->Size.y;
    // The full vector is copied so that the other axis and z go back unchanged.
    FEVector3 size = data->Size;
    (axis == 0 ? size.x : size.y) = value;
    object->SetTrackValue(FETrack_Size, size, false);
    // Setting the same scale again, as per-frame code may do, does not mark the object dirty.
    if (std::fabs(value - old) > kScaleEpsilon)
        object->Flags |= FF_DirtyCode;
}
} // namespace

void FEngSetScaleX(FEObject *object, float x)
{
    SetScaleAxis(object, 0, x);
}

void FEngSetScaleY(FEObject *object, float y)
{
    SetScaleAxis(object, 1, y);
}

// ---- texture coordinates, rotation, colour, textures ----

void FEngGetBottomRightUV(FEImage *img, float &u, float &v)
{
    const FEImageData *data = ImageData(img);
    if (!data)
        return;
    const FEVector2 texels = TextureSize(img);
    // The stored coordinates are fractions of the texture and the caller's are texels: 0.5 on a
    // width of 128 gives 64.
    u = data->LowerRight.x * texels.x;
    v = data->LowerRight.y * texels.y;
}

void FEngSetBottomRightUV(FEImage *img, float u, float v)
{
    if (!ImageData(img))
        return;
    const FEVector2 texels = TextureSize(img);
    // The reverse conversion, 64 texels of 128 becoming 0.5. TextureSize returns no zero, so the
    // division holds; with no texture loaded the caller's numbers are stored as they are.
    img->SetTrackValue(FETrack_LowerRight, FEVector2(u / texels.x, v / texels.y), false);
    img->Flags |= FF_DirtyCode;
}

void FEngSetMultiImageBottomRightUVs(FEMultiImage *image, FEVector2 &bottomRightUVs, int textureNumber)
{
    // The sign is checked before the conversion to unsigned, where a negative number would become
    // a huge layer index.
    if (!image || textureNumber < 0 || textureNumber >= FEMI_NUM_TEXTURES)
        return;
    FEVector2 topLeft{0.0f, 0.0f};
    FEVector2 bottomRight{0.0f, 0.0f};
    const auto layer = static_cast<uint32_t>(textureNumber);
    // SetUVs takes both corners, so the present top left is read first and written back; the
    // bottom right read here is discarded. The caller's values are passed on without the texel
    // conversion of FEngSetBottomRightUV.
    image->GetUVs(layer, topLeft, bottomRight);
    image->SetUVs(layer, topLeft, bottomRightUVs);
    image->Flags |= FF_DirtyCode;
}

void FEngSetMultiImageRot(FEMultiImage *image, float angle_degrees)
{
    if (!image || image->DataSize < sizeof(FEMultiImageData))
        return;
    // Written straight into the data block, in degrees and without a track, which is why the
    // block's size is checked first.
    reinterpret_cast<FEMultiImageData *>(image->pData)->PivotRot.z = angle_degrees;
    image->Flags |= FF_DirtyCode;
}

void FEngSetRotationZ(FEObject *obj, float angle_degrees)
{
    if (!obj || !obj->GetObjData())
        return;
    // A quaternion holds half the angle, hence 360 rather than 180 in the conversion to radians:
    // 90 degrees gives about 0.785 and the rotation (0, 0, 0.707, 0.707). Any earlier rotation
    // about x or y is replaced.
    const float half = angle_degrees * 3.14159265358979f / 360.0f;
    obj->SetRotation(FEQuaternion(0.0f, 0.0f, std::sin(half), std::cos(half)), false);
}

void FEngSetColor(FEObject *object, unsigned int color)
{
    if (object && object->GetObjData())
        object->SetColor(FEColor(color), false);
}

FEColor FEngGetObjectColor(FEObject *obj)
{
    const FEObjData *data = obj ? obj->GetObjData() : nullptr;
    // A missing object gives colour 0, which cannot be told from an object whose colour really is
    // 0.
    return data ? data->Col : FEColor(0u);
}

unsigned int FEngGetTextureHash(FEImage *image)
{
    return image ? static_cast<unsigned int>(image->Handle) : 0u;
}

void FEngSetTextureHash(FEImage *image, unsigned int texture_hash)
{
    // Setting the texture already in use returns early and so does not mark the image dirty.
    if (!image || image->Handle == texture_hash)
        return;
    image->Handle = texture_hash;
    image->Flags |= FF_Dirty | FF_DirtyCode;
}

void FEngSetButtonTexture(FEImage *img, unsigned int tex_hash)
{
    FEngSetTextureHash(img, tex_hash);
}

void FEngSetMovieName(FEMovie *movie, const char *name)
{
    if (!movie || !movie->Handle)
        return;
    // The handle is the address of the movie's name buffer, overwritten in place, so the handle
    // itself does not change. A movie whose handle is 0 has no buffer and is skipped above.
    bSafeStrCpy(reinterpret_cast<char *>(movie->Handle), name, kMovieNameSize);
    movie->Flags |= FF_DirtyCode;
}

// ---- text ----

void FEngSetLanguageHash(FEString *text, unsigned int hash)
{
    if (!text)
        return;
    text->SetLabelHash(hash); // dirty by code, the label callback told
    // Clearing the code-text bit lets the label supply the text again after an earlier FEPrintf or
    // FESetString.
    text->Flags = (text->Flags & ~FEOBJ_CODE_TEXT) | FF_DirtyCode;
}

void FEngSetLanguageHash(const char *pkg_name, unsigned int obj_hash, unsigned int language)
{
    // The hash may name a group, in which case every string below it gets the same label.
    ForEachString(FEngFindObject(pkg_name, obj_hash),
                  [language](FEString *string) { FEngSetLanguageHash(string, language); });
}

void FESetString(FEString *text, const uint16_t *string)
{
    if (!text || !string)
        return;
    // Hands the text over whole; the cut to the buffer's room is made only for printed text, in
    // AssignPrinted.
    text->SetString(string);
    text->Flags |= uint32_t{FEOBJ_CODE_TEXT} | FF_DirtyCode;
}

void FEngSetPrintedText(FEObject *obj, const char *printed)
{
    ForEachString(obj, [printed](FEString *string) { AssignPrinted(string, printed); });
}

void FEPrintf(FEString *text, const char *fmt, ...)
{
    // The same test as in AssignPrinted, made first so that the shared buffer is not overwritten
    // for a string that cannot take text.
    if (!text || !text->string.mpsString)
        return;
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(FEPrintf_Buffer, kPrintfBufferSize, fmt, args);
    va_end(args);
    AssignPrinted(text, FEPrintf_Buffer);
}

namespace
{
// Takes a va_list so that both overloads below can share it; each of them starts and ends its own
// list. The result is -1 only for a missing object: 0 is returned even when the object holds no
// string to print into.
int PrintInto(FEObject *obj, const char *fmt, va_list args)
{
    if (!obj)
        return -1;
    bVSNPrintf(FEPrintf_Buffer, kPrintfBufferSize, fmt, args);
    FEngSetPrintedText(obj, FEPrintf_Buffer);
    return 0;
}
} // namespace

int FEPrintf(const char *pkg_name, int object_hash, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The result is held in a variable because va_end has to run before the function returns.
    const int result = PrintInto(FEngFindObject(pkg_name, static_cast<unsigned int>(object_hash)), fmt, args);
    va_end(args);
    return result;
}

// The package name is ignored, since the object is already known.
int FEPrintf(const char *, FEObject *obj, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int result = PrintInto(obj, fmt, args);
    va_end(args);
    return result;
}

int FEngSNPrintf(char *buffer, int buf_size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int written = bVSNPrintf(buffer, buf_size, fmt, args);
    va_end(args);
    return written;
}

unsigned int FEngHashString(const char *fmt, ...)
{
    char text[kHashStringBufferSize];
    // Leaves a valid empty text to hash should the formatting write nothing.
    text[0] = '\0';
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(text, kHashStringBufferSize, fmt, args);
    va_end(args);
    // The text is hashed as formatted. LoadResources upper-cases a name before the same hash, so
    // text meant to match a resource handle should be given in upper case.
    return bStringHash(text);
}

namespace
{
// Writes one star per input character and returns the full input length even when the output is
// cut: "abcdef" into 4 bytes gives "***" and returns 6. A result of out_buf_size or more therefore
// means the stars were cut.
template <typename Char>
int MakeHidden(char *outBuffer, int out_buf_size, const Char *strInput)
{
    int length = 0;
    // A null input counts as length 0 and gives an empty output.
    while (strInput && strInput[length] != 0)
        ++length;
    // Without a usable buffer the call only measures.
    if (!outBuffer || out_buf_size < 1)
        return length;
    const int stars = length < out_buf_size - 1 ? length : out_buf_size - 1;
    for (int i = 0; i < stars; ++i)
        outBuffer[i] = '*';
    outBuffer[stars] = '\0';
    return length;
}
} // namespace

int FEngSNMakeHidden(char *outBuffer, int out_buf_size, const char *strInput)
{
    return MakeHidden(outBuffer, out_buf_size, strInput);
}

int FEngSNMakeHidden(char *outBuffer, int out_buf_size, const uint16_t *strInput)
{
    return MakeHidden(outBuffer, out_buf_size, strInput);
}

// ---- buttons ----

namespace
{
// The last entry of the button map with that name hash.
FEObject *FindButton(FEPackage *package, unsigned int hash)
{
    // The scan does not stop at a match, so among buttons of equal hash the last one wins. A null
    // package and empty map entries are skipped.
    FEObject *found = nullptr;
    for (uint32_t i = 0; package && i < package->ButtonMap.GetCount(); ++i)
        if (FEObject *button = package->ButtonMap.GetButton(i); button && button->NameHash == hash)
            found = button;
    return found;
}
} // namespace

void FEngSetCurrentButton(const char *pkg_name, unsigned int hash)
{
    FEPackage *package = Package(pkg_name);
    // A button can be found only in a package that exists, so package needs no check of its own
    // here.
    if (FEObject *button = FindButton(package, hash))
        package->SetCurrentButton(button, true);
}

FEObject *FEngGetCurrentButton(const char *pkg_name)
{
    FEPackage *package = Package(pkg_name);
    return package ? package->pCurrentButton : nullptr;
}

void FEngSetButtonState(const char *pkg_name, unsigned int button_hash, bool enabled)
{
    // Only the ignore bit changes: the button keeps its visibility, and a button that is current
    // stays current.
    if (FEObject *button = FindButton(Package(pkg_name), button_hash))
        button->Flags = enabled ? button->Flags & ~FF_IgnoreButton : button->Flags | FF_IgnoreButton;
}

// ---- other ----

void FEngTickSinglePackage(const char *pkg_name, unsigned int ticks)
{
    FEPackage *package = Package(pkg_name);
    if (!package)
        return;
    package->iTickIncrement = static_cast<int>(ticks);
    // The tick increment is set before this loop so that it is in place while UpdateObject runs.
    // The loop itself walks only the package's top-level list.
    for (FEObject *object = package->GetFirstObject(); object; object = object->GetNext())
        package->UpdateObject(object, static_cast<long>(ticks));
}

void FixInvertedRect(FERect &rect)
{
    // A negative size turns the edges round: Pos.x 100 with Size.x -40 gives left 120 and right
    // 80, which are swapped here.
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

bool FEngGet2DExtentsForMouse(FEObject *pObject, FERect &Rect, FEVector2 offset)
{
    // Recurses through groups, adding up their positions. A group widens the rectangle it is given
    // while a single object overwrites it, so callers start from the inverted rectangle. On false
    // the rectangle is untouched.
    if (!pObject || !pObject->GetObjData() || pObject->Type == FE_Effect)
        return false;
    if (FEGroup *group = AsGroup(pObject))
    {
        const FEObjData *data = group->GetObjData();
        // Children are placed relative to their group: a group at (100, 50) puts a child at (10,
        // 5) at (110, 55). The group's size and rotation are not applied.
        const FEVector2 centre = offset + FEVector2(data->Pos.x, data->Pos.y);
        for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
        {
            // Each child starts inverted, so one that has no extent leaves part as it is and adds
            // nothing in Widen; that is why the child's result can be ignored.
            FERect part{kNoExtent, kNoExtent, -kNoExtent, -kNoExtent};
            FEngGet2DExtentsForMouse(child, part, centre);
            Widen(Rect, part);
        }
        // True even when no child added an extent, so the caller has to recognise the untouched
        // rectangle itself.
        return true;
    }
    switch (pObject->Type)
    {
        case FE_Image:
        case FE_String:
        case FE_Model:
        case FE_List:
        case FE_CodeList:
        case FE_Movie:
        case FE_ColoredImage:
        case FE_AnimImage:
        case FE_SimpleImage:
        case FE_MultiImage:
            break;
        default:
            return false;
    }
    // Set to zero because both getters leave their outputs alone when a string's font is missing;
    // such a string gets an empty rectangle at the offset.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    FEngGetTopLeft(pObject, left, top);
    FEngGetBottomRight(pObject, right, bottom);
    Rect = FERect{left + offset.x, top + offset.y, right + offset.x, bottom + offset.y};
    return true;
}

bool FEngTestForIntersection(float xPos, float yPos, FEObject *obj)
{
    FERect rect{kNoExtent, kNoExtent, -kNoExtent, -kNoExtent};
    if (!FEngGet2DExtentsForMouse(obj, rect, FEVector2(0.0f, 0.0f)))
        return false;
    // A group without children has no extent (the inverted start would cover the screen).
    if (rect.left == kNoExtent && rect.right == -kNoExtent)
        return false;
    // Must come after the test for an untouched rectangle, because swapping that one would give a
    // valid area from -40000 to 40000 that every point hits.
    FixInvertedRect(rect);
    // All four edges count as inside: with left 80 and right 120, both 80 and 120 touch.
    return xPos >= rect.left && xPos <= rect.right && yPos >= rect.top && yPos <= rect.bottom;
}
