#pragma once
// UI objects: every visible element of a package, with its identity, flags, resource link, the
// data block of animatable values (from ObjDataPool), its message responses and its scripts, one
// of which plays. Game code changes values through the setters, which write the base keys of
// every script so the animations hold the new value, and mark the object dirty for the renderer
// unless the change is negligible. An object lives in one list (a package's or a group's) and
// owns its data, name, scripts and responses. Objects come from FEngMalloc. Main thread only.
#include "ui/fe_list.h"
#include "ui/fe_types.h"

#include <cstdint>

struct FEScript;
struct FEMessageResponse;
struct FERenderObject;

enum FEObject_Flags : uint32_t
{
    FF_HideInEdit = 0x80000000,
    FF_AffectAllScripts = 0x40000000,
    FF_PerspectiveProjection = 0x20000000,
    FF_IsButton = 0x10000000,
    FF_ObjectLocked = 0x08000000,
    FF_IgnoreButton = 0x04000000,
    FF_Dirty = 0x02000000,
    FF_DirtyTransform = 0x01000000, // a non-colour track changed a value
    FF_DirtyColor = 0x00800000,     // the colour track changed the colour
    FF_DirtyCode = 0x00400000,      // game code changed a value through a setter
    FF_CodeSuppliedResource = 0x00200000,
    FF_UsesLibraryObject = 0x00100000,
    FF_DontNavigate = 0x00080000,
    FF_SaveStaticTracks = 0x00040000,
    FF_MouseObject = 0x00020000,
};

constexpr uint32_t FF_DirtyMask = FF_Dirty | FF_DirtyTransform | FF_DirtyColor | FF_DirtyCode; // 0x03C00000

// The low bits of Flags that the game gives meaning to.
enum FEObjectGameFlags : uint32_t
{
    FEOBJ_HIDDEN = 0x1,
    FEOBJ_CODE_TEXT = 0x2,       // a string's text set by code
    FEOBJ_GROUP_PASS_DOWN = 0x4, // passed from a group to its descendants at load
    FEOBJ_NOT_ON_PLATFORM = 0x8, // not shown on this platform
    FEOBJ_THEME_COLOURED = 0x10, // coloured with the theme colour of the current game mode
};

constexpr uint16_t FE_NO_RESOURCE = 0xFFFF;
constexpr uint32_t FE_SCRIPT_INIT = 0x001744B3; // "INIT"

struct FEObject : public FEMinNode
{
    uint32_t GUID;
    uint32_t NameHash = 0;
    char *pName = nullptr; // owned; may be absent
    FEObjType Type = FE_None;
    uint32_t Flags = 0;
    uint16_t RenderContext = 0;
    uint16_t ResourceIndex = FE_NO_RESOURCE;
    // Pointer-sized, unlike the console's 32-bit words: Handle may hold the address of a movie's
    // name and UserParam a resource's user value of the game, both addresses on this host.
    uintptr_t Handle = 0;
    uintptr_t UserParam = 0;
    uint8_t *pData = nullptr; // owned, from ObjDataPool
    uint32_t DataSize = 0;
    FEMinList Responses; // of FEMessageResponse
    FEMinList Scripts;   // of FEScript
    FEScript *pCurrentScript = nullptr;
    FERenderObject *Cached = nullptr;

    FEObject();
    // A new object like Object: a new GUID, a zero-filled data block of the same size, the same
    // type, flags, render context, resource, handle and name, copies of every response and script
    // (sharing the source's keys with bReference), the same current script and chains.
    FEObject(const FEObject &Object, bool bReference);
    FEObject(const FEObject &) = delete;
    FEObject &operator=(const FEObject &) = delete;
    ~FEObject() override;
    virtual FEObject *Clone(bool bReference);

    FEObject *GetNext() const { return static_cast<FEObject *>(next); }
    FEScript *GetFirstScript() const;
    FEMessageResponse *GetFirstResponse() const;
    FEObjData *GetObjData() const
    {
        return DataSize >= sizeof(FEObjData) ? reinterpret_cast<FEObjData *>(pData) : nullptr;
    }

    void SetName(const char *pNewName);
    // A new block of Size bytes, the old one back to ObjDataPool (its values are not kept). The
    // block starts as a record built in code: zero, with the identity rotation.
    void SetDataSize(uint32_t Size);
    FEScript *FindScript(uint32_t id) const;
    FEMessageResponse *FindResponse(uint32_t msg) const;
    // Makes pScript current and prepares its move-to tracks.
    void SetCurrentScript(FEScript *pScript);
    // Makes the script current from time 0, unless it is current already and bForce is false.
    void SetScript(uint32_t ID, bool bForce);
    void SetScript(FEScript *pScript, bool bForce);
    // The byte offset in the data block of a track index (0 for others).
    static uint32_t GetDataOffset(FEKeyTrack_Indices track);

    // The value of the track in every script's base key and in the data block becomes value, or
    // grows by it with bRelative; settled tracks are evaluated again.
    void SetTrackValue(FEKeyTrack_Indices track, const FEVector3 &value, bool bRelative);
    void SetTrackValue(FEKeyTrack_Indices track, const FEVector2 &value, bool bRelative);
    void SetTrackValue(FEKeyTrack_Indices track, const FEColor &value, bool bRelative);
    // Dirty (FF_DirtyCode) when a component moves by more than 1e-6.
    void SetPosition(const FEVector3 &position, bool bRelative);
    // Always dirty; relative: the product of the current rotation with rotation.
    void SetRotation(const FEQuaternion &rotation, bool bRelative);
    // Dirty unless every channel moves by at most 1.
    void SetColor(const FEColor &color, bool bRelative);
    // For every track of the current script, clears the settled bit; a move-to track's first
    // delta key becomes the difference from its base to the value now in the data block.
    void SetupMoveToTracks();

  private:
    template <class T>
    void SetTrackValueOf(FEKeyTrack_Indices track, const T &value, bool bRelative);
};

struct FEGroup : public FEObject
{
    FEMinList Children; // of FEObject, drawn and updated in order

    FEGroup() { Type = FE_Group; }
    FEGroup(const FEGroup &Object, bool bCloneChildren, bool bReference);
    FEObject *Clone(bool bReference) override;

    FEObject *GetFirstChild() const { return static_cast<FEObject *>(Children.GetHead()); }
    // Depth-first through the children and their groups: the first object with that hash.
    FEObject *FindChildRecursive(uint32_t NameHash) const;
};

struct FEModel : public FEObject
{
    FEModel() { Type = FE_Model; }
    FEModel(const FEModel &Object, bool bReference) : FEObject(Object, bReference) {}
    FEObject *Clone(bool bReference) override;
};

struct FEImage : public FEObject
{
    uint32_t ImageFlags = 0;

    FEImage() { Type = FE_Image; }
    FEImage(const FEImage &Object, bool bReference) : FEObject(Object, bReference), ImageFlags(Object.ImageFlags) {}
    FEObject *Clone(bool bReference) override;
};

struct FEColoredImage : public FEImage
{
    FEColoredImage() { Type = FE_ColoredImage; }
    FEColoredImage(const FEColoredImage &Object, bool bReference) : FEImage(Object, bReference) {}
    FEObject *Clone(bool bReference) override;
};

struct FEAnimImage : public FEImage
{
    FEAnimImage() { Type = FE_AnimImage; }
    FEAnimImage(const FEAnimImage &Object, bool bReference) : FEImage(Object, bReference) {}
    FEObject *Clone(bool bReference) override;
};

struct FEMultiImage : public FEImage
{
    uint32_t hTexture[FEMI_NUM_TEXTURES] = {};               // texture name hashes, per layer
    uint32_t TextureFlags[FEMI_NUM_TEXTURES] = {1u, 1u, 1u}; // eFEMultiImageUsage bits, per layer

    FEMultiImage() { Type = FE_MultiImage; }
    FEMultiImage(const FEMultiImage &Object, bool bReference);
    FEObject *Clone(bool bReference) override;

    // Layer i's texture, 0xFFFFFFFF for i outside 0..2.
    uint32_t GetTexture(uint32_t i) const { return i < FEMI_NUM_TEXTURES ? hTexture[i] : 0xFFFFFFFFu; }
    // Layer i's corner coordinates in the data block; other layers are ignored.
    void SetUVs(uint32_t i, const FEVector2 &topLeft, const FEVector2 &bottomRight);
    void GetUVs(uint32_t i, FEVector2 &topLeft, FEVector2 &bottomRight) const;
};

struct FESimpleImage : public FEObject
{
    FESimpleImage() { Type = FE_SimpleImage; }
    FESimpleImage(const FESimpleImage &Object, bool bReference) : FEObject(Object, bReference) {}
    FEObject *Clone(bool bReference) override;
};

struct FEMovie : public FEObject
{
    uint32_t CurTime = 0; // ticks played

    FEMovie() { Type = FE_Movie; }
    FEMovie(const FEMovie &Object, bool bReference) : FEObject(Object, bReference), CurTime(Object.CurTime) {}
    FEObject *Clone(bool bReference) override;
};
