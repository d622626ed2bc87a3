/*
 * Binds models to solids by name hash and keeps the bindings right as solids load, unload and
 * move. A model with a name sits on one list at a time, its solid's ModelList, UnattachedModelList
 * or, during a move, MovedModelList, and ConnectSolid does the ordinary changes between the first
 * two. Replacement textures work by swapping pointers: ApplyReplacementTextureTable puts the
 * model's textures into the shared solid before drawing and RestoreReplacementTextureTable must
 * take them out again afterwards. A reference-counted registry of the tables lets unloads and
 * moves correct the texture pointers held in them.
 */
#include "render/models.h"

#include "base/bprintf.h"
#include "base/bvector.h"
#include "base/slot_pool.h"
#include "data/resource_file.h"
#include "render/defrag_fixer.h"
#include "render/texture.h"

SlotPool *eModelSlotPool = nullptr;
eList32 UnattachedModelList;
eList32 MovedModelList;
ReplacementTextureTableFixup ReplacementTextureTableFixups[kNumReplacementTextureTableFixups];
int NumReplacementTextureTableFixups = 0;

namespace
{
constexpr int kModelSlots = 2600;
constexpr int kMaxSmoothedModels = 255;

// The successor is read before the visit because the visitors move the node to another list, which
// rewrites its links.
template <typename Visit>
void ForEachModel(eList32 &list, Visit visit)
{
    if (list.IsEmpty())
        return;
    for (eNode32 *n = list.GetHead(); !list.EndOfList(n);)
    {
        eNode32 *next = n->Next;
        visit(eModel::FromNode(n));
        n = next;
    }
}

// Null marks a free slot, so FindFixup(nullptr) returns the first free one, or null when all are
// taken.
ReplacementTextureTableFixup *FindFixup(eReplacementTextureTable *table)
{
    for (ReplacementTextureTableFixup &f : ReplacementTextureTableFixups)
        if (f.pReplacementTextureTable == table)
            return &f;
    return nullptr;
}

template <typename Visit>
void ForEachRegisteredEntry(Visit visit)
{
    for (ReplacementTextureTableFixup &f : ReplacementTextureTableFixups)
        for (int i = 0; f.pReplacementTextureTable && i < f.NumReplacementTextures; ++i)
            visit(f.pReplacementTextureTable[i]);
}
} // namespace

void eInitModels()
{
    if (!eModelSlotPool)
        eModelSlotPool = bNewSlotPool(sizeof(eModel), kModelSlots, "Vantir:ModelSlotPool", 0);
}

// Because this operator is noexcept, a null result makes the new expression yield null without
// running the constructor.
void *eModel::operator new(size_t) noexcept
{
    return eModelSlotPool ? bOMalloc(eModelSlotPool) : nullptr;
}

void eModel::operator delete(void *slot)
{
    if (slot)
        bFree(eModelSlotPool, slot);
}

void eModel::Init(unsigned int name_hash)
{
    NameHash = name_hash;
    Solid = nullptr;
    pReplacementTextureTable = nullptr;
    NumReplacementTextures = 0;
    Node.Next = nullptr;
    Node.Prev = nullptr;
    // The node must be on a list before ReconnectSolid, since ConnectSolid begins by removing it
    // from one. A model with hash 0 joins no list.
    if (name_hash != 0)
        UnattachedModelList.AddTail(&Node);
    ReconnectSolid(nullptr);
}

void eModel::UnInit()
{
    // The test matches the cases in which the node is linked. A second UnInit finds hash and solid
    // cleared and leaves the node alone.
    if (NameHash != 0 || Solid)
        Node.Remove();
    Solid = nullptr;
    NameHash = 0;
    if (pReplacementTextureTable)
        RemoveReplacementTextureTableFixup(pReplacementTextureTable);
    pReplacementTextureTable = nullptr;
    NumReplacementTextures = 0;
}

void eModel::ReconnectSolid(eSolidListHeader *header)
{
    if (NameHash != 0)
        ConnectSolid(eFindSolid(NameHash, header));
}

void eModel::ConnectSolid(eSolid *solid)
{
    // An unchanged solid keeps its place in the list. This also covers a waiting model whose name
    // is still not found: null equals null, and it stays on UnattachedModelList.
    if (NameHash == 0 || solid == Solid.Get())
        return;
    Node.Remove();
    if (solid)
        solid->ModelList.AddTail(&Node);
    else
        UnattachedModelList.AddTail(&Node);
    Solid = solid;
}

bool eModel::GetBoundingBox(bVector3 *min, bVector3 *max) const
{
    // Without a solid the box collapses to the origin, so a caller that ignores the result still
    // reads defined values.
    if (!Solid)
    {
        *min = bVector3(0.0f, 0.0f, 0.0f);
        *max = bVector3(0.0f, 0.0f, 0.0f);
        return false;
    }
    Solid->GetBoundingBox(min, max);
    return true;
}

bVector4 *eModel::GetPivotPosition() const
{
    return Solid ? &Solid->PivotMatrix.v3 : nullptr;
}

bMatrix4 *eModel::GetPivotMatrix() const
{
    return Solid ? &Solid->PivotMatrix : nullptr;
}

void eModel::ReplaceLightMaterial(unsigned int hash, eLightMaterial *material)
{
    if (Solid)
        Solid->ReplaceLightMaterial(hash, material);
}

ePositionMarker *eModel::GetPostionMarker(ePositionMarker *previous)
{
    return Solid ? Solid->GetPostionMarker(previous) : nullptr;
}

ePositionMarker *eModel::GetPostionMarker(unsigned int hash)
{
    return Solid ? Solid->GetPostionMarker(hash) : nullptr;
}

void eModel::AttachReplacementTextureTable(eReplacementTextureTable *table, int count, int)
{
    // The old reference goes first, so attaching the same table again does not count this model
    // twice.
    if (pReplacementTextureTable)
        RemoveReplacementTextureTableFixup(pReplacementTextureTable);
    pReplacementTextureTable = table;
    NumReplacementTextures = count;
    if (table)
        AddReplacementTextureTableFixup(table, count);
}

// Exchanges pointers rather than copying them, so the table itself remembers what the solid had.
// If the solid's entry holds A and the table's holds B, drawing sees B while the table keeps A,
// and Restore exchanges them back. Table and solid must stay the same between the two calls.
void eModel::ApplyReplacementTextureTable(TextureInfo ***slots)
{
    eReplacementTextureTable *table = pReplacementTextureTable;
    eSolid *solid = Solid;
    if (!table || !solid || NumReplacementTextures == 0)
        return;
    for (int i = 0; i < NumReplacementTextures; ++i)
    {
        // The name is looked up only while the entry carries the marker; the pointer found is kept
        // for later draws until an unload or a new hash sets the marker again.
        if (table[i].IsUnresolved())
            table[i].pTextureInfo = GetTextureInfo(table[i].hNewNameHash, 1, 0);
        // An element left null tells Restore that this entry was not swapped.
        slots[i] = nullptr;
    }
    for (int e = 0; solid->pTextureTable && e < solid->NumTextureTableEntries; ++e)
    {
        eTextureEntry &entry = solid->pTextureTable[e];
        for (int i = 0; i < NumReplacementTextures; ++i)
        {
            if (table[i].hNewNameHash == 0 || table[i].hOldNameHash != entry.NameHash)
                continue;
            // slots hold the address of the solid's pointer; the pointer is 32 bits wide here.
            TextureInfo *mine = table[i].pTextureInfo;
            table[i].pTextureInfo = entry.pTextureInfo.Get();
            entry.pTextureInfo = mine;
            slots[i] = reinterpret_cast<TextureInfo **>(&entry.pTextureInfo);
            // The first matching table entry wins. Going on could match the same texture again and
            // swap the replacement back out.
            break;
        }
    }
}

void eModel::RestoreReplacementTextureTable(TextureInfo ***slots)
{
    eReplacementTextureTable *table = pReplacementTextureTable;
    if (!table || !Solid || NumReplacementTextures == 0)
        return;
    for (int i = 0; i < NumReplacementTextures; ++i)
    {
        if (!slots[i])
            continue;
        bPtr32<TextureInfo> *held = reinterpret_cast<bPtr32<TextureInfo> *>(slots[i]);
        TextureInfo *solidOwn = table[i].pTextureInfo;
        table[i].pTextureInfo = held->Get();
        *held = solidOwn;
    }
}

bool AddReplacementTextureTableFixup(eReplacementTextureTable *table, int count)
{
    // A table that is already registered only gains a reference; the entry count from its first
    // registration stays in force.
    if (ReplacementTextureTableFixup *f = FindFixup(table))
    {
        f->RefCount++;
        return true;
    }
    ReplacementTextureTableFixup *free = FindFixup(nullptr);
    if (!free)
    {
        // The table's pointers would go uncorrected after a texture unload or a move.
        bReleasePrintf("AddReplacementTextureTableFixup: all %d tables are registered; table %p refused\n",
                       kNumReplacementTextureTableFixups, table);
        return false;
    }
    free->pReplacementTextureTable = table;
    free->NumReplacementTextures = static_cast<int16_t>(count);
    free->RefCount = 1;
    NumReplacementTextureTableFixups++;
    return true;
}

void RemoveReplacementTextureTableFixup(eReplacementTextureTable *table)
{
    ReplacementTextureTableFixup *f = table ? FindFixup(table) : nullptr;
    // With two models on one table the count goes from 2 to 1 and the slot stays; the second
    // removal brings it to 0 and clears the slot. A table that was refused at registration is not
    // found and is ignored.
    if (!f || --f->RefCount > 0)
        return;
    *f = ReplacementTextureTableFixup{};
    NumReplacementTextureTableFixups--;
}

void eFixupReplacementTextureTables()
{
    ForEachRegisteredEntry([](eReplacementTextureTable &e) {
        // The unresolved marker is not an address, so it must not be passed through the address
        // correction.
        if (!e.IsUnresolved())
            e.pTextureInfo = static_cast<TextureInfo *>(gDefragFixer.Fix(e.pTextureInfo));
    });
}

// Entries pointing at the unloaded texture get the marker, so the next Apply searches by name
// instead of swapping in a dangling pointer.
void eFixupReplacementTexturesAfterUnloading(TextureInfo *texture)
{
    ForEachRegisteredEntry([texture](eReplacementTextureTable &e) {
        if (!e.IsUnresolved() && e.pTextureInfo.Get() == texture)
            e.pTextureInfo.SetRaw(0xFFFFFFFFu);
    });
}

void NotifySolidLoader(eSolidListHeader *header)
{
    // A nonzero offset means a solid is arriving at its new address. The models parked by
    // NotifySolidUnloader already hold that address in Solid, so here they only join its list.
    if (ChunkMovementOffset != 0)
    {
        ForEachModel(MovedModelList, [](eModel *m) {
            m->Node.Remove();
            m->Solid->ModelList.AddTail(&m->Node);
        });
        return;
    }
    // Only waiting models are tried, so those already bound keep their solid when another of the
    // same name loads.
    ForEachModel(UnattachedModelList, [header](eModel *m) { m->ReconnectSolid(header); });
}

void NotifySolidUnloader(eSolid *solid)
{
    if (ChunkMovementOffset != 0)
    {
        // The new address is the old one plus the signed offset: a solid at 0x5000 moved by -0x100
        // is expected at 0x4F00.
        eSolid *moved = reinterpret_cast<eSolid *>(reinterpret_cast<char *>(solid) + ChunkMovementOffset);
        ForEachModel(solid->ModelList, [moved](eModel *m) {
            m->Node.Remove();
            MovedModelList.AddTail(&m->Node);
            // Set directly, because ConnectSolid would link the node into the list at the new
            // address at once; that waits for NotifySolidLoader.
            m->Solid = moved;
        });
        return;
    }
    if (solid->ModelList.IsEmpty())
        return;
    eSolid *other = nullptr;
    if (solid->Flags & ESOLID_DUPLICATE_NAME)
    {
        // The solid is still indexed while this runs: take a loaded solid of the name that is not it.
        other = eFindSolid(solid->NameHash);
        if (other == solid)
            other = nullptr;
    }
    // With another solid of the same name the models switch to it; with null ConnectSolid sends
    // them to UnattachedModelList.
    ForEachModel(solid->ModelList, [other](eModel *m) { m->ConnectSolid(other); });
}

int eSmoothNormals(eModel **models, int count)
{
    // The limit is the size of the array below. Bad arguments give 0, while an empty request with
    // a valid array counts as success.
    if (!models || count < 0 || count > kMaxSmoothedModels)
        return 0;
    if (count == 0)
        return 1;
    eSolid *solids[kMaxSmoothedModels];
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (models[i] && models[i]->Solid && models[i]->Solid->NormalSmoother)
            solids[n++] = models[i]->Solid;
    return eSmoothNormals(solids, n);
}
