/*
 * Turns the raw bytes of a bounds chunk into searchable collections, builds collision shapes from
 * their records and joins two bodies from their joint records. Loading takes two passes:
 * BoundsPack::Load runs Collection::Verify over every nested collection without changing a byte,
 * then Init swaps and links the ones it indexes in place. Lookups, AddTo and the joint code read
 * those same records afterwards, relying on host byte order, checked indices and the fCollection
 * pointers that Init sets. Vectors and quaternions stay packed in the records and are decompressed
 * at each use.
 */
#include "physics/collision_bounds.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/fastmem.h"
#include "base/umath.h"
#include "physics/articulation.h"
#include "physics/idynamics_entity.h"
#include "sim/sim_surface.h"

#include <cstring>

namespace CollisionGeometry
{
Collections TheCollections;

namespace
{
// One stored unit is a millimetre, so 1500 decompresses to 1.5 m and a component reaches about
// 32.8 m either way.
constexpr float kMillimetres = 0.001f;
constexpr float kQuatScale = 3.0518509e-5f; // 1 / 32767
constexpr uintptr_t kCollectionAlignment = 16;

const UMath::Vector4 kIdentityQuat = {0.0f, 0.0f, 0.0f, 1.0f};

// The row form of the rotation of a unit quaternion (the rigid body's), row 3 (0, 0, 0, 1).
void QuatToMatrix(const UMath::Vector4 &q, UMath::Matrix4 &m)
{
    // The rotation is built in the bmath type and its bytes are then copied across, which needs
    // the two matrix types to agree in layout; the assertion below checks their size.
    bMatrix4 rows;
    bQuaternion(q.x, q.y, q.z, q.w).GetMatrix(rows);
    static_assert(sizeof(rows) == sizeof(m), "bMatrix4 and UMath::Matrix4 share their layout");
    memcpy(&m, &rows, sizeof(m));
}

// Multiplies a by b. The order matters because quaternion products do not commute; MakeJointLimit
// passes the joint record's rotation first and its child's second.
UMath::Vector4 Product(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    typedef Dynamics::Articulation::Quaternion Quaternion;
    return (Quaternion::FromVector4(a) * Quaternion::FromVector4(b)).ToVector4();
}

// True when at least one bit of flag is set, not all of them, so callers can pass a union of bits
// to ask for any of several kinds.
bool HasFlag(const Bounds *node, unsigned int flag)
{
    return (node->fFlags & flag) != 0;
}

// Words of data not yet resolved are in disc order: read a swapped copy.
int32_t Read32(const unsigned char *at, bool swap)
{
    // Copying through memcpy puts no alignment demand on the address and leaves the chunk's own
    // bytes untouched, so a chunk that is refused later is unchanged.
    int32_t value;
    memcpy(&value, at, sizeof(value));
    if (swap)
        bEndianSwap32(&value);
    return value;
}

int16_t Read16(const unsigned char *at, bool swap)
{
    int16_t value;
    memcpy(&value, at, sizeof(value));
    if (swap)
        bEndianSwap16(&value);
    return value;
}

void Swap(_V3c &v)
{
    bEndianSwap16(&v.x);
    bEndianSwap16(&v.y);
    bEndianSwap16(&v.z);
}

void Swap(_Q4c &q)
{
    bEndianSwap16(&q.x);
    bEndianSwap16(&q.y);
    bEndianSwap16(&q.z);
    bEndianSwap16(&q.w);
}

// Swaps each multi-byte field by its own width. fNumChildren and fPCloudIndex are single bytes and
// need nothing, and fCollection is overwritten by Init. A second call would undo the first, so
// Init guards it with fIsResolved.
void SwapRecord(Bounds &b)
{
    Swap(b.fOrientation);
    Swap(b.fPosition);
    bEndianSwap16(&b.fFlags);
    Swap(b.fHalfDimensions);
    Swap(b.fPivot);
    bEndianSwap16(&b.fChildIndex);
    bEndianSwap32(&b.fRadius);
    bEndianSwap32(&b.fSurface);
    bEndianSwap32(&b.fNameHash);
}

// Clouds vary in length, so the next one is found from this one's vertex count: with 3 vertices it
// lies 16 + 3 * 16 = 64 bytes on. fNumVerts must already be in host order.
PCloud *NextCloud(PCloud *cloud)
{
    return reinterpret_cast<PCloud *>(reinterpret_cast<UMath::Vector4 *>(cloud + 1) + cloud->fNumVerts);
}

const PCloud *NextCloud(const PCloud *cloud)
{
    return reinterpret_cast<const PCloud *>(reinterpret_cast<const UMath::Vector4 *>(cloud + 1) + cloud->fNumVerts);
}

// The one failure path of a pack: names the chunk and the byte offset from its header.
void RefusePack(const bChunk *chunk, size_t offset, const char *why)
{
    bReleasePrintf("LoaderBounds: bounds chunk 0x%08X refused: %s at byte %u; nothing loaded\n", chunk->GetID(), why,
                   static_cast<unsigned int>(offset));
}

// One nested chunk of a bounds chunk, with its collection.
struct NestedCollection
{
    unsigned char *collection; // first 16-byte-aligned address at or after the nested chunk's data
    unsigned char *end;        // end of the nested chunk
};

// Walks the nested chunks; f(nested, offset of its header from the chunk's header) answers false
// to stop. Answers false, with the fault's offset, when a nested chunk runs past the chunk.
template <class F>
bool WalkNested(bChunk *chunk, size_t &badOffset, const char *&why, F f)
{
    // Tested before the conversion to size_t, where a negative size would become a huge one and
    // defeat the bounds tests below.
    if (chunk->GetSize() < 0)
    {
        badOffset = 4;
        why = "negative chunk size";
        return false;
    }
    unsigned char *data = reinterpret_cast<unsigned char *>(chunk->GetData());
    size_t size = static_cast<size_t>(chunk->GetSize());
    size_t at = 0;
    while (at < size)
    {
        size_t header = sizeof(bChunk) + at;
        // Comparing against size - at, which cannot wrap while at < size, avoids adding untested
        // sizes together. A chunk of size 0 skips the loop and counts as a valid chunk with no
        // collections.
        if (size - at < sizeof(bChunk))
        {
            badOffset = header;
            why = "nested chunk header runs past the chunk";
            return false;
        }
        // Chunk headers are read without a swap whatever the state of the collection inside; the
        // size is the header's second word, at byte 4.
        int32_t nestedSize = Read32(data + at + 4, false);
        if (nestedSize < 0 || static_cast<size_t>(nestedSize) > size - at - sizeof(bChunk))
        {
            badOffset = header + 4;
            why = "nested chunk runs past the chunk";
            return false;
        }
        unsigned char *nestedData = data + at + sizeof(bChunk);
        uintptr_t address = reinterpret_cast<uintptr_t>(nestedData);
        // Rounds up to the next multiple of 16 and leaves an aligned address alone: one ending in
        // 0x8 moves on 8 bytes, one ending in 0x0 stays. In a very short nested chunk the result
        // can lie past its end, which Verify tests first.
        uintptr_t aligned = (address + kCollectionAlignment - 1) & ~(kCollectionAlignment - 1);
        NestedCollection nested = {nestedData + (aligned - address), nestedData + nestedSize};
        // When f stops the walk, f itself must have set badOffset and why; only the walk's own
        // faults are filled in here.
        if (!f(nested, header + sizeof(bChunk) + (aligned - address)))
            return false;
        at += sizeof(bChunk) + static_cast<size_t>(nestedSize);
    }
    return true;
}
} // namespace

// ---- Packed vectors ----

void _V3c::Decompress(UMath::Vector3 &out) const
{
    out.x = x * kMillimetres;
    out.y = y * kMillimetres;
    out.z = z * kMillimetres;
}

// The result is only as close to unit length as the 16-bit rounding allows; it is not normalised
// again.
void _Q4c::Decompress(UMath::Vector4 &out) const
{
    out.x = x * kQuatScale;
    out.y = y * kQuatScale;
    out.z = z * kQuatScale;
    out.w = w * kQuatScale;
}

// ---- Collection ----

bool Collection::Verify(const unsigned char *data, const unsigned char *end, size_t &badOffset, const char *&why)
{
    // Records the fault and returns false in one expression, so every failing test can leave at
    // once. Offsets are relative to data; Load adds the collection's position in the chunk.
    auto fail = [&](size_t offset, const char *reason)
    {
        badOffset = offset;
        why = reason;
        return false;
    };
    // The order of the two tests matters: with data past end, the difference would be negative and
    // convert to a huge size.
    if (data > end || static_cast<size_t>(end - data) < sizeof(BoundsHeader))
        return fail(0, "collection header runs past its chunk");
    size_t room = static_cast<size_t>(end - data);
    // Zero reads the same in either byte order, so this word can be tested before the order is
    // known. It then decides how every other word is read, which lets a collection that Init
    // already resolved pass too.
    bool swap = Read32(data + offsetof(BoundsHeader, fIsResolved), false) == 0;
    int32_t numBounds = Read32(data + offsetof(BoundsHeader, fNumBounds), swap);
    if (numBounds < 0)
        return fail(offsetof(BoundsHeader, fNumBounds), "negative bounds count");
    // Dividing the room instead of multiplying the count avoids overflow. With 176 bytes, (176 -
    // 16) / 48 allows 3 records and leaves exactly the 16 bytes of the point-cloud header.
    if (static_cast<size_t>(numBounds) > (room - sizeof(BoundsHeader)) / sizeof(Bounds))
        return fail(offsetof(BoundsHeader, fNumBounds), "bounds records run past their chunk");
    size_t at = sizeof(BoundsHeader) + sizeof(Bounds) * static_cast<size_t>(numBounds);
    if (room - at < sizeof(PCloudHeader))
        return fail(at, "point-cloud header runs past its chunk");
    int32_t numClouds = Read32(data + at, swap);
    if (numClouds < 0)
        return fail(at, "negative point-cloud count");
    size_t cloudsAt = at;
    at += sizeof(PCloudHeader);
    // Each pass uses up at least one 16-byte header, so an absurd cloud count ends at the room
    // test rather than looping for long. at never exceeds room, which keeps the subtractions from
    // wrapping.
    for (int32_t c = 0; c < numClouds; ++c)
    {
        if (room - at < sizeof(PCloud))
            return fail(cloudsAt, "point clouds run past their chunk");
        int32_t numVerts = Read32(data + at + offsetof(PCloud, fNumVerts), swap);
        if (numVerts < 0)
            return fail(at, "negative vertex count");
        at += sizeof(PCloud);
        if (static_cast<size_t>(numVerts) > (room - at) / sizeof(UMath::Vector4))
            return fail(at - sizeof(PCloud), "point-cloud vertices run past their chunk");
        at += sizeof(UMath::Vector4) * static_cast<size_t>(numVerts);
    }
    // The records come after the clouds because their cloud indices are checked against numClouds.
    // Negative child and cloud indices pass, as the accessors treat them as none.
    for (int32_t i = 0; i < numBounds; ++i)
    {
        size_t record = sizeof(BoundsHeader) + sizeof(Bounds) * static_cast<size_t>(i);
        int numChildren = data[record + offsetof(Bounds, fNumChildren)];
        int childIndex = Read16(data + record + offsetof(Bounds, fChildIndex), swap);
        int cloud = static_cast<int8_t>(data[record + offsetof(Bounds, fPCloudIndex)]);
        // Children follow their parent in tree order, so no walk down the tree can loop.
        if (numChildren > 0 && childIndex >= 0 && childIndex <= i)
            return fail(record + offsetof(Bounds, fChildIndex), "child index does not follow its parent");
        // The end may equal the count: of 5 records, children 3 and 4 (index 3, count 2) fit,
        // while a count of 3 would reach record 5 and is refused.
        if (numChildren > 0 && childIndex >= 0 && childIndex + numChildren > numBounds)
            return fail(record + offsetof(Bounds, fChildIndex), "children run past the bounds records");
        if (cloud >= numClouds)
            return fail(record + offsetof(Bounds, fPCloudIndex), "point-cloud index past the clouds");
    }
    return true;
}

// Follows the data front to back, since each count must be swapped before it can locate what lies
// behind it. On a collection already resolved the swaps are skipped and only the pointers are
// written again.
void Collection::Init()
{
    Bounds *records = GetBoundsArray();
    if (fIsResolved == 0)
    {
        bEndianSwap32(&fNameHash);
        bEndianSwap32(&fNumBounds);
        for (int i = 0; i < fNumBounds; ++i)
            SwapRecord(records[i]);
    }
    PCloudHeader *clouds = reinterpret_cast<PCloudHeader *>(records + fNumBounds);
    if (fIsResolved == 0)
        bEndianSwap32(&clouds->fNumPClouds);
    PCloud *cloud = reinterpret_cast<PCloud *>(clouds + 1);
    // NextCloud runs after the body, so it sees the vertex count the body has just swapped.
    for (int c = 0; c < clouds->fNumPClouds; ++c, cloud = NextCloud(cloud))
    {
        UMath::Vector4 *verts = reinterpret_cast<UMath::Vector4 *>(cloud + 1);
        if (fIsResolved == 0)
        {
            bEndianSwap32(&cloud->fNumVerts);
            for (int v = 0; v < cloud->fNumVerts; ++v)
            {
                bEndianSwap32(&verts[v].x);
                bEndianSwap32(&verts[v].y);
                bEndianSwap32(&verts[v].z);
                bEndianSwap32(&verts[v].w);
            }
        }
        cloud->fPList = verts;
    }
    // Set only once all swapping is done, because the steps above test it to decide whether to
    // swap.
    fIsResolved = 1;
    for (int i = 0; i < fNumBounds; ++i)
        records[i].fCollection = this;
}

const Bounds *Collection::GetRoot() const
{
    return fNumBounds > 0 ? GetBoundsArray() : nullptr;
}

// Unlike GetBounds, this has no test for the null name, so name 0 finds the first child whose
// stored name is 0.
const Bounds *Collection::GetChild(const Bounds *parent, UCrc32 name) const
{
    if (parent == nullptr || parent->fChildIndex < 0)
        return nullptr;
    const Bounds *children = GetBoundsArray() + parent->fChildIndex;
    for (unsigned int i = 0; i < parent->fNumChildren; ++i)
    {
        if (children[i].fNameHash == name)
            return &children[i];
    }
    return nullptr;
}

const Bounds *Collection::GetChild(const Bounds *parent, unsigned int i) const
{
    // i is unsigned, so a negative index passed by a caller becomes a large one and yields null
    // too.
    if (parent == nullptr || parent->fChildIndex < 0 || i >= parent->fNumChildren)
        return nullptr;
    return GetBoundsArray() + parent->fChildIndex + i;
}

const Bounds *Collection::GetBounds(UCrc32 name) const
{
    // Records without a name store 0, and without this test the null name would match the first of
    // them.
    if (name.GetValue() == 0)
        return nullptr;
    const Bounds *records = GetBoundsArray();
    for (int i = 0; i < fNumBounds; ++i)
    {
        if (records[i].fNameHash == name)
            return &records[i];
    }
    return nullptr;
}

const PCloud *Collection::GetPointCloud(const Bounds *bounds) const
{
    const PCloudHeader *clouds = GetPCloudHeader();
    if (bounds == nullptr || bounds->fPCloudIndex < 0 || clouds->fNumPClouds <= 0 ||
        bounds->fPCloudIndex >= clouds->fNumPClouds)
        return nullptr;
    // There is no table of cloud positions, so the walk steps over each earlier cloud and its cost
    // grows with the index.
    const PCloud *cloud = reinterpret_cast<const PCloud *>(clouds + 1);
    for (int c = 0; c < bounds->fPCloudIndex; ++c)
        cloud = NextCloud(cloud);
    return cloud;
}

// Tries the direct children first and falls back to the record itself when none of them added a
// shape. The fallback keeps useChildren, so the record then stays at its own offset and is still
// refused if it is internal; with useChildren false it becomes the origin of the body.
bool Collection::AddTo(IBoundable *boundable, const Bounds *bounds, const SimSurface &surface, bool useChildren) const
{
    if (bounds == nullptr)
        return false;
    if (useChildren && bounds->fNumChildren > 0)
    {
        // One level only: grandchildren are not visited.
        bool added = false;
        for (unsigned int i = 0; i < bounds->fNumChildren; ++i)
        {
            const Bounds *child = GetChild(bounds, i);
            if (child != nullptr && AddNode(boundable, child, surface, true))
                added = true;
        }
        if (added)
            return true;
    }
    return AddNode(boundable, bounds, surface, useChildren);
}

bool Collection::AddNode(IBoundable *boundable, const Bounds *node, const SimSurface &surface, bool useChildren) const
{
    UMath::Vector3 dimension;
    UMath::Vector3 position;
    UMath::Vector4 orientation;
    node->fHalfDimensions.Decompress(dimension);
    node->fPosition.Decompress(position);
    node->fOrientation.Decompress(orientation);

    // A surface name of 0, or one whose lookup ends at the null surface, falls back to the
    // caller's surface.
    SimSurface own(node->fSurface.GetValue() != 0 ? SimSurface::Lookup(node->fSurface) : nullptr);
    const SimSurface &use = own.GetConstCollection() != SimSurface::kNull.GetConstCollection() ? own : surface;

    if (useChildren && HasFlag(node, kBounds_Internal))
        return false;

    BoundFlags flags = static_cast<BoundFlags>(node->fFlags);
    UMath::Matrix4 inverse;
    if (!useChildren)
    {
        // The node becomes the body: its shape sits at the origin and its cloud is brought into it.
        QuatToMatrix(orientation, inverse);
        // At this point the matrix still maps the node's frame to its parent's, with the
        // translation in row 3; OrthoInverse then turns it round. It must be built before position
        // and orientation are reset below.
        inverse.v3 = {position.x, position.y, position.z, 1.0f};
        OrthoInverse(inverse);
        position = {0.0f, 0.0f, 0.0f};
        orientation = kIdentityQuat;
    }

    bool added = false;
    if (HasFlag(node, kBounds_PrimVsWorld | kBounds_PrimVsObjects | kBounds_PrimVsGround))
        added = boundable->AddCollisionPrimitive(node->fNameHash, dimension, node->fRadius, position, use, orientation,
                                                 flags);

    const PCloud *cloud = HasFlag(node, kBounds_MeshVsGround) ? GetPointCloud(node) : nullptr;
    if (cloud != nullptr && cloud->fNumVerts > 0)
    {
        // A cloud of 20 vertices is reported and its first 16 are used. The clamp also keeps the
        // loop below inside local.
        unsigned int count = static_cast<unsigned int>(cloud->fNumVerts);
        // Ground contact (and the local copy below) has room for 16 vertices; the rest are dropped.
        if (count > kMaxMeshVerts)
        {
            bReleasePrintf("CollisionGeometry: point cloud of %d vertices on node 0x%08X of collection 0x%08X "
                           "clamped to %d\n",
                           cloud->fNumVerts, node->fNameHash.GetValue(), fNameHash.GetValue(), kMaxMeshVerts);
            count = kMaxMeshVerts;
        }
        if (useChildren)
        {
            // These vertices live in the chunk, so the pointer may be kept, hence persistent is
            // true.
            boundable->AddCollisionMesh(node->fNameHash, cloud->fPList, count, use, flags, true);
        }
        else
        {
            UMath::Vector4 local[kMaxMeshVerts];
            const UMath::Vector4 *verts = cloud->fPList;
            for (unsigned int v = 0; v < count; ++v)
            {
                // w is set to 1 so that the translation applies, whatever the stored w. For an
                // unrotated node at (1, 0, 0), a vertex at (1.5, 0, 0) becomes (0.5, 0, 0).
                UMath::Vector4 point = {verts[v].x, verts[v].y, verts[v].z, 1.0f};
                VU0_MATRIX4_vect4mult(point, inverse, local[v]);
            }
            // local is on the stack and gone after return, so persistent must be false here.
            boundable->AddCollisionMesh(node->fNameHash, local, count, use, flags, false);
        }
        added = true;
    }
    return added;
}

// ---- BoundsPack ----

void *BoundsPack::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "BoundsPack");
}

void BoundsPack::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned int>(size), "BoundsPack");
}

// Frees only the array of pairs, with the byte size it was allocated with; the collections they
// point to are part of the chunk.
BoundsPack::Table::~Table()
{
    if (mPairs != nullptr)
        gFastMem.Free(mPairs, mCapacity * sizeof(Pair), "BoundsPack::Table");
}

// Grows the array to exactly count pairs and never shrinks it. A count of 0 on a new table
// allocates nothing, leaving mPairs null.
void BoundsPack::Table::Reserve(unsigned int count)
{
    if (count <= mCapacity)
        return;
    Pair *pairs = static_cast<Pair *>(gFastMem.Alloc(count * sizeof(Pair), "BoundsPack::Table"));
    if (mSize > 0)
        memcpy(pairs, mPairs, mSize * sizeof(Pair));
    if (mPairs != nullptr)
        gFastMem.Free(mPairs, mCapacity * sizeof(Pair), "BoundsPack::Table");
    mPairs = pairs;
    mCapacity = count;
}

// Binary search that keeps every pair before low below name and every pair from high on not below
// it. For names 10, 20, 30, searching 20 gives 1, 25 gives 2 and 40 gives 3, which equals mSize
// and is not a valid pair.
unsigned int BoundsPack::Table::LowerBound(UCrc32 name) const
{
    unsigned int low = 0;
    unsigned int high = mSize;
    while (low < high)
    {
        unsigned int mid = low + (high - low) / 2;
        if (mPairs[mid].Name < name)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool BoundsPack::Table::Insert(UCrc32 name, CollisionGeometry::Collection *collection)
{
    unsigned int at = LowerBound(name);
    if (at < mSize && mPairs[at].Name == name)
        return false;
    // Capacity goes 4, 8, 16 and so on. at is an index, so it stays right when Reserve moves the
    // array.
    if (mSize == mCapacity)
        Reserve(mCapacity > 0 ? mCapacity * 2 : 4);
    // The ranges overlap, hence memmove. Adding 15 to 10, 20, 30 shifts the last two pairs up and
    // writes index 1.
    memmove(mPairs + at + 1, mPairs + at, (mSize - at) * sizeof(Pair));
    mPairs[at].Name = name;
    mPairs[at].Collection = collection;
    ++mSize;
    return true;
}

CollisionGeometry::Collection *BoundsPack::Table::Find(UCrc32 name) const
{
    unsigned int at = LowerBound(name);
    // Testing at against mSize first covers both a name above all others and an empty table, whose
    // mPairs is null.
    return at < mSize && mPairs[at].Name == name ? mPairs[at].Collection : nullptr;
}

BoundsPack *BoundsPack::Load(bChunk *chunk)
{
    size_t badOffset = 0;
    const char *why = "";
    // Everything is checked before anything is swapped or resolved, so a bad chunk loads nothing.
    unsigned int count = 0;
    // Verify writes its reason straight into why, while its offset is relative to the collection
    // and is added to the collection's own offset from the chunk header.
    bool sound = WalkNested(chunk, badOffset, why,
                            [&](const NestedCollection &nested, size_t offset)
                            {
                                size_t inside = 0;
                                if (!Collection::Verify(nested.collection, nested.end, inside, why))
                                {
                                    badOffset = offset + inside;
                                    return false;
                                }
                                ++count;
                                return true;
                            });
    if (!sound)
    {
        RefusePack(chunk, badOffset, why);
        return nullptr;
    }
    BoundsPack *pack = new BoundsPack(chunk);
    // count includes collections with repeated names, so it may exceed what is stored, but Insert
    // then has no need to grow the array during this load.
    pack->mTable.Reserve(count);
    // The result can be ignored: the first pass accepted the same nested headers, Init does not
    // touch them, and this function never stops the walk.
    WalkNested(chunk, badOffset, why,
               [&](const NestedCollection &nested, size_t)
               {
                   Collection *collection = reinterpret_cast<Collection *>(nested.collection);
                   bool swap = collection->fIsResolved == 0;
                   // The name is the first word of the collection and is needed before Init runs,
                   // so it is read through a swapped copy when the data is still in disc order.
                   UCrc32 name(static_cast<unsigned int>(Read32(nested.collection, swap)));
                   // The first collection of a name wins; later ones are neither swapped nor resolved.
                   if (pack->mTable.Find(name) == nullptr)
                   {
                       collection->Init();
                       pack->mTable.Insert(name, collection);
                   }
                   return true;
               });
    return pack;
}

// ---- Collections ----

BoundsPack *Collections::Find(const bChunk *chunk) const
{
    // Compares chunk addresses, not contents, so the unloader must pass the same chunk pointer
    // that was loaded.
    for (BoundsPack *pack = GetHead(); !EndOfList(pack); pack = pack->GetNext())
    {
        if (pack->mChunk == chunk)
            return pack;
    }
    return nullptr;
}

// The search starts at the most recently loaded pack, so a collection there hides one of the same
// name in an older pack until the newer pack is removed.
const Collection *Collections::Find(UCrc32 name) const
{
    for (BoundsPack *pack = GetHead(); !EndOfList(pack); pack = pack->GetNext())
    {
        if (const Collection *collection = pack->mTable.Find(name))
            return collection;
    }
    return nullptr;
}

const Collection *Lookup(UCrc32 name)
{
    return TheCollections.Find(name);
}

// ---- Joints ----

namespace
{
// The first child of the root with that name and flag.
const Bounds *FindJointRecord(const Bounds *root, UCrc32 name, unsigned int flag)
{
    // The collection is used without a null test; CreateJoint has already checked it for both
    // roots before calling.
    const Collection *collection = root->GetCollection();
    for (unsigned int i = 0; i < root->fNumChildren; ++i)
    {
        const Bounds *child = collection->GetChild(root, i);
        if (child != nullptr && child->fNameHash == name && HasFlag(child, flag))
            return child;
    }
    return nullptr;
}

// The first male post of that name.
const Bounds *FindPost(const Bounds *male, UCrc32 name)
{
    const Collection *collection = male->GetCollection();
    for (unsigned int i = 0; i < male->fNumChildren; ++i)
    {
        const Bounds *child = collection->GetChild(male, i);
        if (child != nullptr && child->fNameHash == name && HasFlag(child, kBounds_Male_Post))
            return child;
    }
    return nullptr;
}

UMath::Vector4 Orientation(const Bounds *node)
{
    UMath::Vector4 q;
    node->fOrientation.Decompress(q);
    return q;
}

} // namespace

JointLimit MakeJointLimit(const Bounds *female, const Bounds *c, const Bounds *male, const Bounds *p)
{
    JointLimit limit;
    // Conical wins when both bits are set.
    limit.type =
        HasFlag(c, kBounds_Constraint_Conical) ? Dynamics::Articulation::CONICAL : Dynamics::Articulation::PRISMATIC;
    UMath::Matrix4 r;
    // Combining the joint record's rotation with its child's expresses the constraint in the
    // female body's frame.
    QuatToMatrix(Product(Orientation(female), Orientation(c)), r);
    // r premultiplied by a quarter turn about X.
    limit.frame.v0 = r.v0;
    // With r the identity, the frame's rows come out as (1, 0, 0), (0, 0, -1) and (0, 1, 0).
    limit.frame.v1 = {-r.v2.x, -r.v2.y, -r.v2.z, 0.0f};
    limit.frame.v2 = r.v1;
    limit.frame.v3 = {0.0f, 0.0f, 0.0f, 1.0f};

    UMath::Vector3 half;
    c->fHalfDimensions.Decompress(half);
    // The angle whose tangent is the half width over the full height, with the factor 360 taking
    // the arctangent as a fraction of a turn. For half.x = 0.1 and half.y = 0.05 the sides are
    // equal, giving an eighth of a turn, 45 degrees.
    limit.limitDegrees = VU0_Atan2(half.x, 2.0f * half.y) * 360.0f;

    UMath::Matrix4 m;
    QuatToMatrix(Product(Orientation(male), Orientation(p)), m);
    UMath::Vector3 postHalf;
    p->fHalfDimensions.Decompress(postHalf);
    // The record holds half extents, so doubling gives the full length: 0.15 becomes a post 0.3 m
    // long, laid along the post's own Y axis, row 1 of m.
    float length = 2.0f * postHalf.y;
    limit.post = {m.v1.x * length, m.v1.y * length, m.v1.z * length};
    return limit;
}

// Answers true once the joint exists, even if no constraint found a post. The early refusals come
// before anything is created or written.
bool CreateJoint(IBoundable *a, UCrc32 femaleName, IBoundable *b, UCrc32 maleName, UMath::Vector3 *femalePivot,
                 UMath::Vector3 *malePivot, unsigned int flags)
{
    if (a == nullptr || b == nullptr)
        return false;
    const Bounds *rootA = a->GetGeometryNode();
    const Bounds *rootB = b->GetGeometryNode();
    IDynamicsEntity *entityA = nullptr;
    IDynamicsEntity *entityB = nullptr;
    if (rootA == nullptr || rootB == nullptr || rootA->GetCollection() == nullptr ||
        rootB->GetCollection() == nullptr || !a->QueryInterface(&entityA) || !b->QueryInterface(&entityB))
        return false;
    const Bounds *female = FindJointRecord(rootA, femaleName, kBounds_Joint_Female);
    const Bounds *male = FindJointRecord(rootB, maleName, kBounds_Joint_Male);
    if (female == nullptr || male == nullptr)
        return false;

    UMath::Vector3 femalePosition;
    UMath::Vector3 malePosition;
    female->fPosition.Decompress(femalePosition);
    male->fPosition.Decompress(malePosition);
    // The pivots are written before the joint is created, so they are set even when Create fails,
    // but stay untouched when a record is not found.
    if (femalePivot != nullptr)
        *femalePivot = femalePosition;
    if (malePivot != nullptr)
        *malePivot = malePosition;
    HJOINT__ *joint = Dynamics::Articulation::Create(entityA, femalePosition, entityB, malePosition,
                                                     static_cast<Dynamics::Articulation::eJointFlags>(flags));
    if (joint == nullptr)
        return false;

    const Collection *collection = female->GetCollection();
    for (unsigned int i = 0; i < female->fNumChildren; ++i)
    {
        const Bounds *c = collection->GetChild(female, i);
        if (c == nullptr || !HasFlag(c, kBounds_Constraint_Conical | kBounds_Constraint_Prismatic))
            continue;
        // A constraint and its post are paired by sharing a name; a constraint without a matching
        // post is skipped. Two constraints of one name would both use the first such post.
        if (const Bounds *post = FindPost(male, c->fNameHash))
        {
            JointLimit limit = MakeJointLimit(female, c, male, post);
            // The one angle serves as both inner and outer limit, and the frame goes with entityA
            // because it was built from the female record.
            Dynamics::Articulation::Constrain(joint, entityA, limit.frame, limit.limitDegrees, limit.limitDegrees,
                                              limit.post, limit.type);
        }
    }
    return true;
}
} // namespace CollisionGeometry
