// A rigid body's collision shapes: boxes and spheres in the body's frame, vertex meshes, the
// default shape, switching shapes by name and the centre of gravity from their volumes.
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "physics/rigid_body.h"
#include "sim/sim_surface.h"

#include <cmath>
#include <cstring>

namespace
{
const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};
const UMath::Vector4 kIdentityQuat = {0.0f, 0.0f, 0.0f, 1.0f};

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// body (x) prim, Hamilton product.
UMath::Vector4 QuatMultiply(const UMath::Vector4 &b, const UMath::Vector4 &p)
{
    // The order of the factors matters: swapping them would apply the primitive's turn in the
    // wrong frame. With b as the identity the result is p unchanged.
    return {b.x * p.w + b.w * p.x + b.y * p.z - b.z * p.y, b.y * p.w + b.w * p.y + b.z * p.x - b.x * p.z,
            b.z * p.w + b.w * p.z + b.x * p.y - b.y * p.x, b.w * p.w - b.x * p.x - b.y * p.y - b.z * p.z};
}
} // namespace

// Primitive

void *RigidBody::Primitive::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "RigidBody::Primitive");
}

// The size and tag match those used by operator new, so the allocator gets the block back under
// the terms it was handed out.
void RigidBody::Primitive::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "RigidBody::Primitive");
}

// The previous position starts at the origin and not at the primitive's real place, so Prepare has
// to run before the first SetCollision or the motion would span the whole distance from the
// origin.
RigidBody::Primitive::Primitive(const UMath::Vector4 &orientation, const UMath::Vector3 &dimension,
                                Dynamics::Collision::Geometry::Shape shape, const UMath::Vector3 &offset,
                                const UCrc32 &name, unsigned int flags, const Attrib::Collection *material)
    : mOrientation(orientation), mDimension(dimension), mShape(shape), mOffset(offset), mName(name),
      mPrevPosition(kOrigin), mFlags(flags), mMaterial(material)
{
}

// Turns the body-frame offset by the body matrix, then adds the body's position. Prepare and
// SetCollision both use it, so their difference is a true displacement.
UMath::Vector3 RigidBody::Primitive::WorldCenter(const Volatile &state) const
{
    UMath::Vector3 c;
    VU0_MATRIX3x4_vect3mult(mOffset, state.bodyMatrix, c);
    c.x += state.position.x;
    c.y += state.position.y;
    c.z += state.position.z;
    return c;
}

// Marks the start of the motion that SetCollision measures, so it belongs before the body is moved
// for the step.
void RigidBody::Primitive::Prepare(const Volatile &state)
{
    mPrevPosition = WorldCenter(state);
}

// Fills the geometry with the current pose and the centre's travel since Prepare. The stored start
// is not advanced, so repeated calls within a step measure from the same point and include any
// position correction made in between. The result is true in every case.
bool RigidBody::Primitive::SetCollision(const Volatile &state, Dynamics::Collision::Geometry &geometry) const
{
    const UMath::Vector3 c = WorldCenter(state);
    const UMath::Vector3 motion = {c.x - mPrevPosition.x, c.y - mPrevPosition.y, c.z - mPrevPosition.z};
    UMath::Matrix4 orientation = UMath::Matrix4::kIdentity;
    // A sphere looks the same from every side, so it keeps the identity. Other shapes take their
    // turn from the state's quaternion while the centre uses its matrix, so the two must describe
    // the same rotation.
    if (mShape != Dynamics::Collision::Geometry::SPHERE)
        QuaternionToMatrix(QuatMultiply(state.orientation, mOrientation), orientation);
    geometry.Set(orientation, c, mDimension, mShape, motion);
    return true;
}

// Only the flag changes. A disabled primitive stays in the list and still counts towards its size
// and radius.
void RigidBody::Primitive::Enable(bool enable)
{
    if (enable)
        mFlags &= ~static_cast<unsigned int>(kPrim_Disabled);
    else
        mFlags |= kPrim_Disabled;
}

// The list owns the new primitive and Clear deletes it, so the returned pointer is valid only
// until then.
RigidBody::Primitive *RigidBody::PrimList::Create(const UMath::Vector4 &orientation, const UMath::Vector3 &dimension,
                                                  Dynamics::Collision::Geometry::Shape shape,
                                                  const UMath::Vector3 &offset, const UCrc32 &name, unsigned int flags,
                                                  const SimSurface &surface)
{
    Primitive *p = new Primitive(orientation, dimension, shape, offset, name, flags, surface.GetConstCollection());
    // Spheres first: the collision passes try the cheap shapes before the boxes.
    if (shape == Dynamics::Collision::Geometry::SPHERE)
        AddHead(p);
    else
        AddTail(p);
    // An upper bound on how far the shape extends from the body's origin in any rotation. Extents
    // (1, 2, 2) with an offset of length 4 give 3 + 4 = 7. For a sphere it overshoots, as its
    // three equal extents are measured along the diagonal. The barrier pass uses the largest reach
    // as its first test.
    const float reach = Length(dimension) + Length(offset);
    if (reach > mRadius)
        mRadius = reach;
    ++mSize;
    return p;
}

// Size and radius are reset with the contents; a radius left over from larger shapes would keep
// the barrier pass testing walls the new ones cannot reach.
void RigidBody::PrimList::Clear()
{
    while (!IsEmpty())
        delete RemoveHead();
    mSize = 0;
    mRadius = 0.0f;
}

// Mesh

void *RigidBody::Mesh::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "RigidBody::Mesh");
}

void RigidBody::Mesh::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "RigidBody::Mesh");
}

// A persistent mesh borrows the caller's array, which must outlive it; otherwise the vertices are
// copied. The count is narrowed to 16 bits here, so callers must limit it first: 65536 would
// become 0.
RigidBody::Mesh::Mesh(const UMath::Vector4 *verts, unsigned int count, const Attrib::Collection *material,
                      const UCrc32 &name, bool persistent)
    : mVerts(nullptr), mNumVertices(static_cast<uint16_t>(count)), mFlags(0), mMaterial(material), mName(name)
{
    if (persistent)
    {
        mVerts = const_cast<UMath::Vector4 *>(verts);
        return;
    }
    // Computed from the stored count and not the argument, so that the destructor arrives at the
    // same size when it frees the block.
    const unsigned int bytes = mNumVertices * static_cast<unsigned int>(sizeof(UMath::Vector4));
    // An empty mesh keeps a null pointer and no ownership flag, so nothing is freed later.
    if (bytes == 0)
        return;
    mVerts = static_cast<UMath::Vector4 *>(gFastMem.Alloc(bytes, "RigidBody::Mesh verts"));
    std::memcpy(mVerts, verts, bytes);
    mFlags |= kMesh_OwnsVertices;
}

// Borrowed vertices are left alone. The size is recomputed from mNumVertices, which therefore must
// not change during the mesh's life.
RigidBody::Mesh::~Mesh()
{
    if ((mFlags & kMesh_OwnsVertices) != 0)
        gFastMem.Free(mVerts, mNumVertices * static_cast<unsigned int>(sizeof(UMath::Vector4)),
                      "RigidBody::Mesh verts");
}

void RigidBody::Mesh::Enable(bool enable)
{
    if (enable)
        mFlags = static_cast<uint16_t>(mFlags & ~kMesh_Disabled);
    else
        mFlags = static_cast<uint16_t>(mFlags | kMesh_Disabled);
}

void RigidBody::MeshList::Clear()
{
    while (!IsEmpty())
        delete RemoveHead();
    mSize = 0;
    mVertCount = 0;
}

// The body's shapes

void RigidBody::CreateGeometries()
{
    const unsigned int material = mSpecs.BASE_MATERIAL().GetHash32();
    const SimSurface surface(material);
    // The authored shapes take precedence. The default shape is added only if there are none or
    // AddTo reports failure.
    if (mGeoms != nullptr)
    {
        const CollisionGeometry::Collection *collection = mGeoms->fCollection;
        if (collection != nullptr && collection->AddTo(this, mGeoms, surface, true))
            return;
    }
    static const UCrc32 kSphere("SPHERE");
    if (mSpecs.DEFAULT_COL_BOX().GetHash32() == kSphere.GetValue())
    {
        // The largest extent becomes the radius, so (1, 0.5, 2) gives 2. Unlike the default box,
        // this sphere carries no ground flag.
        float radius = mDimension.x;
        if (mDimension.y > radius)
            radius = mDimension.y;
        if (mDimension.z > radius)
            radius = mDimension.z;
        AddCollisionSphere(radius, kOrigin, surface, kPrim_VsWorld | kPrim_VsObjects, UCrc32());
    }
    else
        AddCollisionBox(mDimension, kOrigin, surface, kIdentityQuat, kPrim_VsWorld | kPrim_VsObjects | kPrim_VsGround,
                        UCrc32());
}

// Translates the bound flags into primitive flags and adds one shape. False means nothing was
// added, either because no collision flag is set or because the bounds are neither box nor sphere.
// A bound flagged as both becomes a box.
bool RigidBody::AddCollisionPrimitive(UCrc32 name, const UMath::Vector3 &dimension, float radius,
                                      const UMath::Vector3 &offset, const SimSurface &surface,
                                      const UMath::Vector4 &orientation, CollisionGeometry::BoundFlags flags)
{
    const unsigned int bounds = flags;
    constexpr unsigned int kCollides = CollisionGeometry::kBounds_PrimVsWorld |
                                       CollisionGeometry::kBounds_PrimVsObjects |
                                       CollisionGeometry::kBounds_PrimVsGround;
    if ((bounds & kCollides) == 0)
        return false;
    // world 2 -> 1, objects 4 -> 2, ground 8 -> 4, disabled 1 -> 8.
    const unsigned int primFlags = ((bounds >> 1) & 7) | ((bounds << 3) & 0xF);
    if ((bounds & CollisionGeometry::kBounds_Box) != 0)
    {
        AddCollisionBox(dimension, offset, surface, orientation, primFlags, name);
        return true;
    }
    if ((bounds & CollisionGeometry::kBounds_Sphere) != 0)
    {
        AddCollisionSphere(radius, offset, surface, primFlags, name);
        return true;
    }
    return false;
}

bool RigidBody::AddCollisionMesh(UCrc32 name, const UMath::Vector4 *verts, unsigned int count,
                                 const SimSurface &surface, CollisionGeometry::BoundFlags, bool persistent)
{
    constexpr unsigned int kMaxVertices = 0xFFFF; // the mesh counts its vertices in 16 bits
    // Clamped before the mesh is built, so the stored count and the list's running total agree:
    // 70000 vertices are cut to 65535 in both.
    if (count > kMaxVertices)
    {
        bReleasePrintf("RigidBody: mesh %08x of %u vertices keeps the first %u\n", name.GetValue(), count,
                       kMaxVertices);
        count = kMaxVertices;
    }
    mMeshes.AddTail(new Mesh(verts, count, surface.GetConstCollection(), name, persistent));
    ++mMeshes.mSize;
    mMeshes.mVertCount += count;
    return true;
}

void RigidBody::AddCollisionBox(const UMath::Vector3 &dimension, const UMath::Vector3 &offset,
                                const SimSurface &surface, const UMath::Vector4 &orientation, unsigned int flags,
                                const UCrc32 &name)
{
    // The pad is added to half extents, so a pad of 0.05 widens the box by 0.1 overall. The list's
    // radius is computed from the padded size; spheres get no pad.
    const UMath::Vector3 &pad = mSpecs.COLLISION_BOX_PAD();
    const UMath::Vector3 padded = {dimension.x + pad.x, dimension.y + pad.y, dimension.z + pad.z};
    mPrimitives.Create(orientation, padded, Dynamics::Collision::Geometry::BOX, offset, name, flags, surface);
}

// The radius fills all three extents so that code reading mDimension works for either shape. The
// added sphere flag is what the barrier pass checks to pick its one-sided wall test.
void RigidBody::AddCollisionSphere(float radius, const UMath::Vector3 &offset, const SimSurface &surface,
                                   unsigned int flags, const UCrc32 &name)
{
    mPrimitives.Create(kIdentityQuat, {radius, radius, radius}, Dynamics::Collision::Geometry::SPHERE, offset, name,
                       flags | kPrim_Sphere, surface);
}

void RigidBody::EnableCollisionGeometries(UCrc32 name, bool enable)
{
    // Shapes created without a name, such as the default ones, cannot be switched this way;
    // otherwise one call would toggle all of them together.
    if (name == UCrc32())
        return;
    for (Primitive *p = mPrimitives.GetHead(); p != mPrimitives.EndOfList(); p = p->GetNext())
        if (p->mName == name)
            p->Enable(enable);
    for (Mesh *m = mMeshes.GetHead(); m != mMeshes.EndOfList(); m = m->GetNext())
        if (m->mName == name)
            m->Enable(enable);
}

// Averages the primitive offsets weighted by volume. Extents (1, 1, 1) at x = 0 and (1, 1, 3) at x
// = 4 weigh 8 and 24, which puts the centre at 96 / 32 = 3. Meshes add nothing, and disabled
// primitives still count.
bool RigidBody::DistributeMass()
{
    float total = 0.0f;
    UMath::Vector3 sum = kOrigin;
    for (const Primitive *p = mPrimitives.GetHead(); p != mPrimitives.EndOfList(); p = p->GetNext())
    {
        if ((p->mFlags & kPrim_VsObjects) == 0)
            continue;
        // Eight times the product of the half extents is the full box volume. A sphere is weighed
        // as the cube around it.
        const float weight = 8.0f * p->mDimension.x * p->mDimension.y * p->mDimension.z;
        sum.x += p->mOffset.x * weight;
        sum.y += p->mOffset.y * weight;
        sum.z += p->mOffset.z * weight;
        total += weight;
    }
    // Written as a negation so that a NaN total is caught along with zero, before the division.
    // The centre then falls back to the body's origin.
    if (!(total > 0.0f))
    {
        mCOG = kOrigin;
        return false;
    }
    mCOG = {sum.x / total, sum.y / total, sum.z / total};
    return true;
}
