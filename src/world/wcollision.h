#pragma once
// Records of the world's collision data, used in place inside collision packs: box objects,
// articles (triangle strips under bounding circles, vertical barriers and a surface table) and the
// triangles queries hand out. Every layout is the file's; sizes are checked below. Articles are
// checked once against their data item (WCollisionArticle::Check) before any query reads them.
#include "base/bptr32.h"
#include "base/umath.h"
#include "world/collision_instance.h"

#include <cstddef>
#include <cstdint>

namespace Attrib
{
class Collection;
}

// A face's or barrier's surface: an index into its article's surface table, and its flags.
struct CollisionSurface
{
    uint8_t fSurface;
    uint8_t fFlags;
};
static_assert(sizeof(CollisionSurface) == 2, "CollisionSurface is 2 bytes");

enum CollisionFaceFlags
{
    kCollisionFaceFlag_kOverlap = 4,
    kCollisionFaceFlag_kSkipPointSearch = 8, // skipped by the plain search under a point
    kCollisionFaceFlag_kTwoSidedFlag = 16,
};

struct WSurface : CollisionSurface
{
    unsigned int Surface() const { return fSurface; }
    unsigned int Flags() const { return fFlags; }
    bool HasFlag(unsigned int flag) const { return (fFlags & flag) != 0; }
    static WSurface FromWord(uint16_t word)
    {
        WSurface s;
        s.fSurface = static_cast<uint8_t>(word & 0xFF);
        s.fFlags = static_cast<uint8_t>(word >> 8);
        return s;
    }
    static void InitSystem() {}
    static const WSurface kNull;
};

enum CollisionObjectFlags
{
    kCollisionObjectFlag_Dynamic = 1,
    kCollisionObjectFlag_Vehicle = 2,
    kCollisionObjectFlag_Character = 4,
    kCollisionObjectFlag_PlayerControlled = 8,
    kCollisionObjectFlag_HenchControlled = 16,
    kCollisionObjectFlag_Disabled = 32,
    kCollisionObjectFlag_Unrenderable = 64,
};

// An oriented box standing on its base.
struct WCollisionObject
{
    enum Types
    {
        kBox = 0,
        kCylinder = 1,
    };

    UMath::Vector4 fPosRadius;  // centre of the base; w = horizontal radius (m)
    UMath::Vector4 fDimensions; // half extents along local x, y, z (m); w = 1
    uint8_t fType;
    uint8_t fShape;
    uint16_t fFlags; // CollisionObjectFlags
    uint16_t fRenderInstanceInd;
    CollisionSurface fSurface;
    uint8_t fPAD[8];
    UMath::Matrix4 fMat; // rows 0 to 2: local axes

    // fMat with row 3 the base centre (or the origin without position).
    void MakeMatrix(UMath::Matrix4 &m, bool withPosition) const;
};
static_assert(sizeof(WCollisionObject) == 112, "WCollisionObject is 112 bytes");
static_assert(offsetof(WCollisionObject, fSurface) == 38, "fSurface at byte 38");
static_assert(offsetof(WCollisionObject, fMat) == 48, "fMat at byte 48");

struct WCollisionStripSphere
{
    UMath::Vector3 fPos; // strip centre in article space (m)
    uint16_t fRadius;    // horizontal bounding radius, 1/16 m
    uint16_t fOffset;    // bytes from the start of the strip area to the strip

    float Radius() const { return static_cast<float>(fRadius) * (1.0f / 16.0f); }
};
static_assert(sizeof(WCollisionStripSphere) == 16, "WCollisionStripSphere is 16 bytes");

// Offset from the strip centre in 1/128 m; w by vertex: 0 the vertex count, 1 the strip flags,
// k >= 2 the surface of the triangle closed by vertex k.
struct WCollisionPackedVert
{
    int16_t x, y, z;
    uint16_t w;
};
static_assert(sizeof(WCollisionPackedVert) == 8, "WCollisionPackedVert is 8 bytes");

struct WCollisionStrip
{
    enum Flags
    {
        kUpFacing = 1,
        kFacingUnknown = 2,
    };

    WCollisionPackedVert fVerts[1]; // NumVerts() of them

    unsigned int NumVerts() const { return fVerts[0].w; }
    unsigned int GetFlags() const { return fVerts[1].w; }
    // Vertex i decoded about the strip's centre.
    void GetVert(const WCollisionStripSphere &sphere, unsigned int i, UMath::Vector3 &out) const
    {
        const float kScale = 1.0f / 128.0f;
        out.x = sphere.fPos.x + static_cast<float>(fVerts[i].x) * kScale;
        out.y = sphere.fPos.y + static_cast<float>(fVerts[i].y) * kScale;
        out.z = sphere.fPos.z + static_cast<float>(fVerts[i].z) * kScale;
    }
    // The surface of triangle k (vertices k, k + 1, k + 2).
    WSurface GetSurface(unsigned int k) const { return WSurface::FromWord(fVerts[k + 2].w); }
};

// A vertical wall on the segment (x0, z0)-(x1, z1), spanning y0 to y1, in article space.
struct WCollisionBarrier
{
    float x0, y0, z0;
    CollisionSurface fSurface; // flags: matched against a query's exclusion mask
    uint16_t fPad;
    float x1, y1, z1;
    float fInvLength; // 1 / horizontal length (1/m)

    // The wall's horizontal unit normal, ((z1 - z0) k, 0, (x0 - x1) k) with k the inverse length.
    UMath::Vector3 Normal() const { return {(z1 - z0) * fInvLength, 0.0f, (x0 - x1) * fInvLength}; }
};
static_assert(sizeof(WCollisionBarrier) == 32, "WCollisionBarrier is 32 bytes");

struct WCollisionArticle
{
    uint16_t fNumStrips;
    uint16_t fStripsSize; // bytes of strip spheres and strips
    uint16_t fNumEdges;
    uint16_t fEdgesSize; // bytes of barriers
    uint8_t fResolvedFlag;
    uint8_t fNumSurfaces;
    uint16_t fSurfacesSize;
    uint16_t fIntermediatObjInd;
    int16_t fFlags;

    const unsigned char *Area() const { return reinterpret_cast<const unsigned char *>(this + 1); }
    const WCollisionStripSphere *GetStripSphere(unsigned int i) const
    {
        return reinterpret_cast<const WCollisionStripSphere *>(Area()) + i;
    }
    const WCollisionStrip *GetStrip(const WCollisionStripSphere &sphere) const
    {
        return reinterpret_cast<const WCollisionStrip *>(Area() + sphere.fOffset);
    }
    const WCollisionBarrier *GetBarrier(unsigned int i) const
    {
        return reinterpret_cast<const WCollisionBarrier *>(Area() + fStripsSize) + i;
    }
    // Surface hashes on disc, surface collections once resolved.
    bPtr32<const Attrib::Collection> *Surfaces() const
    {
        return reinterpret_cast<bPtr32<const Attrib::Collection> *>(
            const_cast<unsigned char *>(Area() + fStripsSize + fEdgesSize));
    }
    // The collection of a surface index; null for an index past the table.
    const Attrib::Collection *GetSurface(unsigned int index) const
    {
        return index < fNumSurfaces ? Surfaces()[index].Get() : nullptr;
    }

    // Looks up the surface table once.
    void Resolve();
    // Whether an article of size bytes keeps all its areas, strips and vertices inside those
    // bytes and aligned; otherwise the reason and the byte offset (from the article) at fault.
    static bool Check(const void *article, unsigned int size, const char **reason, unsigned int *offset);
};
static_assert(sizeof(WCollisionArticle) == 16, "WCollisionArticle header is 16 bytes");

// A face as queries hand it out, in world coordinates (in memory only).
struct WCollisionTri
{
    UMath::Vector3 fPt0;
    const Attrib::Collection *fSurfaceRef;
    UMath::Vector3 fPt1;
    uint32_t fFlags;
    UMath::Vector3 fPt2;
    WSurface fSurface;
    uint16_t PAD;
};
