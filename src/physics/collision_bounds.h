#pragma once
// CollisionGeometry: the collision bounds of simulated models (cars, props, fragments). A bounds
// chunk (0x8003B900) holds collections; each collection is a named tree of 48-byte box or sphere
// records, used in place inside the chunk, followed by optional point clouds for mesh-versus-ground
// contact. Records store vectors as signed 16-bit millimetres and quaternions as signed 16-bit
// fractions of 32767. A chunk becomes a BoundsPack that indexes its collections by name hash; the
// packs live in one list, the most recently loaded first. Pointers returned by the lookups point
// into the chunk and stay valid while it is loaded. Main simulation thread (and the resource
// loader's chunk callbacks) only.
#include "base/blist.h"
#include "base/bptr32.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "base/utl_com.h"
#include "physics/articulation.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
class SimSurface;

namespace CollisionGeometry
{
// Any combination of bits is a value (a fixed underlying type), as fFlags holds them.
enum BoundFlags : unsigned int
{
    kBounds_Disabled = 0x1,
    kBounds_PrimVsWorld = 0x2,
    kBounds_PrimVsObjects = 0x4,
    kBounds_PrimVsGround = 0x8,
    kBounds_MeshVsGround = 0x10,
    kBounds_Internal = 0x20,
    kBounds_Box = 0x40,
    kBounds_Sphere = 0x80,
    kBounds_Constraint_Conical = 0x100,
    kBounds_Constraint_Prismatic = 0x200,
    kBounds_Joint_Female = 0x400,
    kBounds_Joint_Male = 0x800,
    kBounds_Male_Post = 0x1000,
    kBounds_Joint_Invert = 0x2000,
};

// x, y, z as signed 16-bit millimetres.
struct _V3c
{
    int16_t x, y, z;

    // Metres.
    void Decompress(UMath::Vector3 &out) const;
};
static_assert(sizeof(_V3c) == 6, "_V3c is 6 bytes");

// Quaternion x, y, z, w as signed 16-bit fractions of 32767.
struct _Q4c
{
    int16_t x, y, z, w;

    void Decompress(UMath::Vector4 &out) const;
};
static_assert(sizeof(_Q4c) == 8, "_Q4c is 8 bytes");

class Collection;

// One node of a bounds tree; children are consecutive records of the same collection.
struct Bounds
{
    _Q4c fOrientation;              // relative to the parent node
    _V3c fPosition;                 // relative to the parent node
    uint16_t fFlags;                // BoundFlags
    _V3c fHalfDimensions;           // half extents
    uint8_t fNumChildren;           // consecutive records from fChildIndex
    int8_t fPCloudIndex;            // index of the node's point cloud, -1 for none
    _V3c fPivot;                    // placement pivot of a scenery prop
    int16_t fChildIndex;            // first child record in the collection, -1 for none
    float fRadius;                  // bounding radius, m
    UCrc32 fSurface;                // surface name; 0 = inherit
    UCrc32 fNameHash;               // node name
    bPtr32<Collection> fCollection; // set on load: the owning collection

    Collection *GetCollection() const { return fCollection; }
};
static_assert(sizeof(Bounds) == 48, "CollisionGeometry::Bounds is 48 bytes");
static_assert(offsetof(Bounds, fHalfDimensions) == 16 && offsetof(Bounds, fNumChildren) == 22 &&
                  offsetof(Bounds, fPivot) == 24 && offsetof(Bounds, fChildIndex) == 30 &&
                  offsetof(Bounds, fRadius) == 32 && offsetof(Bounds, fCollection) == 44,
              "CollisionGeometry::Bounds keeps the chunk's layout");

struct BoundsHeader
{
    UCrc32 fNameHash;    // the collection's name
    int32_t fNumBounds;  // records behind the header
    int32_t fIsResolved; // 0 on disc; 1 once swapped and resolved
    int32_t fPad;
};
static_assert(sizeof(BoundsHeader) == 16, "BoundsHeader is 16 bytes");

struct PCloudHeader
{
    int32_t fNumPClouds;
    int32_t fPad[3];
};
static_assert(sizeof(PCloudHeader) == 16, "PCloudHeader is 16 bytes");

// A point cloud; its fNumVerts vertices (x, y, z, w floats, m) follow this header.
struct PCloud
{
    int32_t fNumVerts;
    int32_t fPad[2];
    bPtr32<UMath::Vector4> fPList; // set on load: the first vertex, directly behind this header
};
static_assert(sizeof(PCloud) == 16, "PCloud is 16 bytes");

// How a collection builds a body's collision shapes (the rigid body implements it).
class IBoundable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IBoundable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IBoundable() override {}

    // The root record of the body's bounds, or null.
    virtual const Bounds *GetGeometryNode() const = 0;
    // dimension: half extents, m; offset and orientation in the body's frame.
    virtual bool AddCollisionPrimitive(UCrc32 name, const UMath::Vector3 &dimension, float radius,
                                       const UMath::Vector3 &offset, const SimSurface &surface,
                                       const UMath::Vector4 &orientation, BoundFlags flags) = 0;
    // persistent: verts outlive the body (bounds data), so the mesh may keep the pointer.
    virtual bool AddCollisionMesh(UCrc32 name, const UMath::Vector4 *verts, unsigned int count,
                                  const SimSurface &surface, BoundFlags flags, bool persistent) = 0;
};

// A collection: this header, fNumBounds records in tree order (record 0 the root), a PCloudHeader
// and the point clouds. Used in place; the loader checks every count and index before use.
class Collection : public BoundsHeader
{
  public:
    // Ground contact has room for this many mesh vertices (and the local copy of AddNode).
    static constexpr int kMaxMeshVerts = 16;

    const Bounds *GetRoot() const;
    // The first of the parent's children with that name, or null.
    const Bounds *GetChild(const Bounds *parent, UCrc32 name) const;
    // Child i of the parent, or null when i >= fNumChildren or the parent has none.
    const Bounds *GetChild(const Bounds *parent, unsigned int i) const;
    // The first record with that name; null for the null name (0).
    const Bounds *GetBounds(UCrc32 name) const;
    // The record's point cloud, or null.
    const PCloud *GetPointCloud(const Bounds *bounds) const;

    // Builds the shapes of a record (with useChildren, those of its children when any adds one).
    bool AddTo(IBoundable *boundable, const Bounds *bounds, const SimSurface &surface, bool useChildren) const;
    bool AddNode(IBoundable *boundable, const Bounds *node, const SimSurface &surface, bool useChildren) const;

    // Swaps (first time only) and resolves the collection in place; the loader has checked it.
    void Init();

    // Checks the collection at data against the bytes up to end: the counts, child indices and
    // point clouds. On a fault answers false and stores the fault's byte offset from data.
    static bool Verify(const unsigned char *data, const unsigned char *end, size_t &badOffset, const char *&why);

    const Bounds *GetBoundsArray() const { return reinterpret_cast<const Bounds *>(this + 1); }
    Bounds *GetBoundsArray() { return reinterpret_cast<Bounds *>(this + 1); }
    const PCloudHeader *GetPCloudHeader() const
    {
        return reinterpret_cast<const PCloudHeader *>(GetBoundsArray() + (fNumBounds > 0 ? fNumBounds : 0));
    }
};
static_assert(sizeof(Collection) == 16, "a Collection is its header; the records follow it");

// The index of one bounds chunk: its collections sorted by name.
class BoundsPack : public bTNode<BoundsPack>
{
  public:
    struct Pair
    {
        UCrc32 Name;
        CollisionGeometry::Collection *Collection;
    };

    // A growable array from gFastMem, sorted by Name ascending.
    class Table
    {
      public:
        Table() = default;
        ~Table();
        Table(const Table &) = delete;
        Table &operator=(const Table &) = delete;

        void Reserve(unsigned int count);
        // Keeps the order; a name already held is not added (false).
        bool Insert(UCrc32 name, Collection *collection);
        Collection *Find(UCrc32 name) const;
        unsigned int Size() const { return mSize; }
        const Pair &operator[](unsigned int i) const { return mPairs[i]; }

      private:
        // The first pair whose name is not below name.
        unsigned int LowerBound(UCrc32 name) const;

        Pair *mPairs = nullptr;
        unsigned int mSize = 0;
        unsigned int mCapacity = 0;
    };

    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size);

    explicit BoundsPack(const bChunk *chunk) : mChunk(chunk) {}

    // Checks the whole chunk, then resolves its collections and indexes the first of each name.
    // A chunk with any fault is refused with a report (chunk and byte offset): null, nothing
    // swapped or resolved.
    static BoundsPack *Load(bChunk *chunk);

    const bChunk *mChunk;
    Table mTable;
};

// Every loaded pack, the most recently loaded first.
class Collections : public bTList<BoundsPack>
{
  public:
    BoundsPack *Find(const bChunk *chunk) const;
    // The first pack, in list order, holding the name.
    const Collection *Find(UCrc32 name) const;
};

extern Collections TheCollections;

const Collection *Lookup(UCrc32 name);

// The angular limit that constraint record c (a child of the female joint record) sets against
// post p (a child of the male joint record): frame rows relative to the female body, the inner
// and outer limit in degrees, the post in the male body's frame.
struct JointLimit
{
    Dynamics::Articulation::eConstraint type;
    UMath::Matrix4 frame;
    float limitDegrees;
    UMath::Vector3 post;
};
JointLimit MakeJointLimit(const Bounds *female, const Bounds *c, const Bounds *male, const Bounds *p);

// Joins a's female joint record and b's male one (children of each root) and adds the female
// record's constraints that b has posts for. The pivots (m, in each body's frame) go to the
// outputs when given. flags: Dynamics::Articulation::eJointFlags.
bool CreateJoint(IBoundable *a, UCrc32 femaleName, IBoundable *b, UCrc32 maleName, UMath::Vector3 *femalePivot,
                 UMath::Vector3 *malePivot, unsigned int flags);
} // namespace CollisionGeometry
