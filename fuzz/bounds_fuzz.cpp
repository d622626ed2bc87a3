// Bounds chunks as the resource loader hands them on: every top-level chunk that lies inside the
// input goes to LoaderBounds (which checks the nested chunks itself). Every collection that loaded
// is then walked as the simulation walks it (roots, children by index and name, point clouds),
// builds shapes with and without children, and derives the joint limits of its root's joint
// records against the next collection's. Everything is unloaded, loaded again from the same
// memory (the resolved path), walked again and unloaded: no pack may stay behind.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "physics/bounds_loader.h"
#include "physics/collision_bounds.h"
#include "physics/idynamics_entity.h"
#include "sim/sim_surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace CollisionGeometry;

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "bounds", what);
}

// A body that takes every shape and reads every vertex it is given.
class Body : public UTL::COM::Object, public IBoundable, public IDynamicsEntity
{
  public:
    explicit Body(const Bounds *root) : UTL::COM::Object(2), IBoundable(this), IDynamicsEntity(this), mRoot(root)
    {
        mRotation = UMath::Matrix4::kIdentity;
    }

    const Bounds *GetGeometryNode() const override { return mRoot; }
    bool AddCollisionPrimitive(UCrc32, const UMath::Vector3 &dimension, float radius, const UMath::Vector3 &offset,
                               const SimSurface &, const UMath::Vector4 &orientation, BoundFlags) override
    {
        mSum += dimension.x + radius + offset.y + orientation.w;
        return true;
    }
    bool AddCollisionMesh(UCrc32, const UMath::Vector4 *verts, unsigned int count, const SimSurface &, BoundFlags,
                          bool) override
    {
        Check(count <= static_cast<unsigned int>(Collection::kMaxMeshVerts), "mesh past the ground-contact room");
        for (unsigned int i = 0; i < count; ++i)
            mSum += verts[i].x + verts[i].w;
        return true;
    }

    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    void SetPosition(const UMath::Vector3 &p) override { mPosition = p; }
    const UMath::Vector3 &GetAngularVelocity() const override { return mZero; }
    void SetAngularVelocity(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetLinearVelocity() const override { return mZero; }
    void SetLinearVelocity(const UMath::Vector3 &) override {}
    const UMath::Matrix4 &GetRotation() const override { return mRotation; }
    void SetRotation(const UMath::Matrix4 &m) override { mRotation = m; }
    const UMath::Vector4 &GetOrientation() const override { return mOrientation; }
    void SetOrientation(const UMath::Vector4 &q) override { mOrientation = q; }
    const Tensor &GetPrincipalInertia() const override { return mInertia; }
    float GetMass() const override { return 1.0f; }
    const UMath::Vector3 &GetCenterOfGravity() const override { return mZero; }
    bool IsImmobile() const override { return false; }

    float mSum = 0.0f;

  private:
    const Bounds *mRoot;
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mZero = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mInertia = {1.0f, 1.0f, 1.0f};
    UMath::Vector4 mOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
    UMath::Matrix4 mRotation;
};

void Walk(const Collection *c)
{
    Body body(c->GetRoot());
    c->AddTo(&body, c->GetRoot(), SimSurface::kNull, true);
    for (int i = 0; i < c->fNumBounds; ++i)
    {
        const Bounds *node = &c->GetBoundsArray()[i];
        Check(node->GetCollection() == c, "record not resolved to its collection");
        for (unsigned int k = 0; k <= node->fNumChildren; ++k)
            c->GetChild(node, k);
        c->GetChild(node, node->fNameHash);
        if (const PCloud *cloud = c->GetPointCloud(node))
            Check(static_cast<const void *>(cloud->fPList.Get()) == cloud + 1, "cloud not resolved");
        c->GetBounds(node->fNameHash);
        c->AddTo(&body, node, SimSurface::kNull, true);
        c->AddTo(&body, node, SimSurface::kNull, false);
    }
}

// The joint limits of a's joint records against b's, as CreateJoint derives them. (The joint
// itself is not made here: the articulation's joint list is beyond this target.)
void Join(const Collection *a, const Collection *b)
{
    const Bounds *ra = a->GetRoot();
    const Bounds *rb = b->GetRoot();
    if (ra == nullptr || rb == nullptr)
        return;
    float sum = 0.0f;
    for (unsigned int i = 0; i < ra->fNumChildren; ++i)
    {
        const Bounds *female = a->GetChild(ra, i);
        if (female == nullptr || (female->fFlags & kBounds_Joint_Female) == 0)
            continue;
        const Bounds *male = b->GetChild(rb, female->fNameHash);
        if (male == nullptr)
            continue;
        for (unsigned int k = 0; k < female->fNumChildren; ++k)
        {
            const Bounds *c = a->GetChild(female, k);
            const Bounds *post = c != nullptr ? b->GetChild(male, c->fNameHash) : nullptr;
            if (post != nullptr)
            {
                JointLimit limit = MakeJointLimit(female, c, male, post);
                sum += limit.limitDegrees + limit.post.y + limit.frame.v1.z;
            }
        }
    }
    (void)sum;
}

void UseAll()
{
    const Collection *previous = nullptr;
    for (BoundsPack *pack = TheCollections.GetHead(); !TheCollections.EndOfList(pack); pack = pack->GetNext())
    {
        for (unsigned int i = 0; i < pack->mTable.Size(); ++i)
        {
            const Collection *c = pack->mTable[i].Collection;
            Check(Lookup(pack->mTable[i].Name) != nullptr, "indexed name not found");
            Walk(c);
            if (previous != nullptr)
                Join(previous, c);
            previous = c;
        }
    }
}

void LoadAll(const std::vector<bChunk *> &chunks)
{
    for (bChunk *chunk : chunks)
        LoaderBounds(chunk);
}

void UnloadAll(const std::vector<bChunk *> &chunks)
{
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderBounds(chunks[i]);
    Check(TheCollections.IsEmpty(), "pack left behind");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    size_t at = 0;
    while (size - at >= sizeof(bChunk))
    {
        bChunk *chunk = reinterpret_cast<bChunk *>(file.Data() + at);
        if (chunk->GetSize() < 0 || static_cast<size_t>(chunk->GetSize()) > size - at - sizeof(bChunk))
            break;
        chunks.push_back(chunk);
        at += sizeof(bChunk) + static_cast<size_t>(chunk->GetSize());
    }
    LoadAll(chunks);
    UseAll();
    UnloadAll(chunks);
    // Loaded again from the same memory: resolved data, pointers set again.
    LoadAll(chunks);
    UseAll();
    UnloadAll(chunks);
    return 0;
}
