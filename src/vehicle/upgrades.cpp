/*
 * Installs performance parts in a vehicle's attribute collection and reads back what is installed.
 * A level becomes a fraction of the type's top level, a low and a high part are blended at that
 * fraction, and the vehicle's part attribute is replaced by one reference to the result; a junkman
 * package then scales values of that part in a further child. The level and the junkman bits are
 * stored beside the reference and have to change with it. The public setters run the Internal
 * functions on a working copy, because those may stop halfway, and assign it back only on success.
 */
#include "vehicle/upgrades.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/refspec.h"
#include "base/bprintf.h"
#include "vehicle/performance_info.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Physics
{
namespace Upgrades
{
namespace
{
using Attrib::Attribute;
using Attrib::Collection;
using Attrib::Gen::Hash32;
using Attrib::Gen::pvehicle;

// One row per part type: the part's name and the keys of its attributes.
struct PartMap
{
    Type type;
    const char *name;
    uint32_t part;     // pvehicle: the part reference array
    uint32_t upgrades; // pvehicle: the number of levels
    uint32_t current;  // pvehicle: the installed level
    uint32_t package;  // junkman: the values its part scales
    uint32_t preset;   // presetride: the preset's level
};

// The suffixes are joined by literal concatenation, so NAME must be a string literal: "tires"
// yields the keys of tires, tires_upgrades, tires_current and tires_package. The part and preset
// keys are the same hash, looked up in different classes.
#define PUT_ROW(TYPE, NAME)                                                                                            \
    {                                                                                                                  \
        TYPE, NAME, Hash32(NAME), Hash32(NAME "_upgrades"), Hash32(NAME "_current"), Hash32(NAME "_package"),          \
            Hash32(NAME)                                                                                               \
    }
const PartMap put_maps[PUT_MAX] = {
    PUT_ROW(PUT_TIRES, "tires"),     PUT_ROW(PUT_BRAKES, "brakes"),
    PUT_ROW(PUT_CHASSIS, "chassis"), PUT_ROW(PUT_TRANSMISSION, "transmission"),
    PUT_ROW(PUT_ENGINE, "engine"),   PUT_ROW(PUT_INDUCTION, "induction"),
    PUT_ROW(PUT_NOS, "nos"),
};
#undef PUT_ROW

constexpr uint32_t kJunkmanCurrent = Hash32("junkman_current");

// Searches by type instead of indexing, so lookups do not depend on the order of the rows; null
// tells the caller that the type has no row.
const PartMap *Row(Type type)
{
    for (const PartMap &row : put_maps)
        if (row.type == type)
            return &row;
    return nullptr;
}

uint32_t TypeId(const char *name)
{
    return Attrib::StringToTypeID(name);
}

// A missing attribute reads as 0, which is how a vehicle without a recorded level counts as stock
// and one without junkman bits as having none. The stored type is not checked, so key must name an
// Int32.
int ReadInt(const Attrib::Instance &instance, uint32_t key)
{
    Attribute a;
    return instance.Lookup(key, a) ? a.Get<int32_t>(0) : 0;
}

bool WriteInt(Attrib::Instance &instance, uint32_t key, int value)
{
    void *p = Attrib::Gen::WritableAttribute(instance, key, 0, sizeof(int32_t), false);
    if (p == nullptr)
        return false;
    const int32_t v = value;
    memcpy(p, &v, sizeof(v));
    return true;
}

// Only float, 32-bit integer and AxlePair values can be blended or scaled.
enum ValueKind
{
    VALUE_OTHER,
    VALUE_FLOAT,
    VALUE_INT,
    VALUE_AXLEPAIR,
};

ValueKind KindOf(uint32_t type)
{
    static const uint32_t kFloat = TypeId("JV::Reflection::Float");
    static const uint32_t kInt = TypeId("JV::Reflection::Int32");
    static const uint32_t kAxlePair = TypeId("AxlePair");
    if (type == kFloat)
        return VALUE_FLOAT;
    if (type == kInt)
        return VALUE_INT;
    if (type == kAxlePair)
        return VALUE_AXLEPAIR;
    return VALUE_OTHER;
}

float Lerp(float low, float high, float t)
{
    return low * (1.0f - t) + high * t;
}

// One element of low and high (null reads as 0) blended at t into out.
void BlendElement(ValueKind kind, void *out, const void *low, const void *high, float t)
{
    if (kind == VALUE_AXLEPAIR)
    {
        // The inputs are copied to locals before out is written, which is what lets out be the
        // same storage as an input. Going through memcpy also means that the byte buffers need no
        // particular alignment.
        AxlePair l{}, h{}, r;
        if (low)
            memcpy(&l, low, sizeof(l));
        if (high)
            memcpy(&h, high, sizeof(h));
        r.Front = Lerp(l.Front, h.Front, t);
        r.Rear = Lerp(l.Rear, h.Rear, t);
        memcpy(out, &r, sizeof(r));
    }
    else if (kind == VALUE_INT)
    {
        int32_t l = 0, h = 0;
        if (low)
            memcpy(&l, low, sizeof(l));
        if (high)
            memcpy(&h, high, sizeof(h));
        // Truncated towards zero.
        const int32_t r = static_cast<int32_t>(Lerp(static_cast<float>(l), static_cast<float>(h), t));
        memcpy(out, &r, sizeof(r));
    }
    else
    {
        float l = 0.0f, h = 0.0f;
        if (low)
            memcpy(&l, low, sizeof(l));
        if (high)
            memcpy(&h, high, sizeof(h));
        const float r = Lerp(l, h, t);
        memcpy(out, &r, sizeof(r));
    }
}

// One element scaled by s into out (in place allowed).
void ScaleElement(ValueKind kind, void *out, const void *value, float s)
{
    // With a null low the blend becomes 0 * (1 - s) + value * s, so s may exceed 1: 10 at 1.2
    // gives 12. Integers are truncated here too, so 5 at 1.5 gives 7.
    BlendElement(kind, out, nullptr, value, s);
}

// Storage of count elements of key in the generated collection c as its own: a laid-out value in
// place (as many elements as its layout holds), any other as a new local attribute.
bool OwnStorage(Collection &c, uint32_t key, unsigned int count, std::vector<void *> &out)
{
    out.clear();
    const Attrib::Node *node = c.GetNode(key);
    if (node && node->IsLaidOut())
    {
        // The layout may hold fewer elements than asked for, so out can end up shorter than count;
        // callers loop over out.size() and let the surplus go.
        for (unsigned int i = 0; i < count; ++i)
            if (void *p = c.GetData(key, i))
                out.push_back(p);
        return true;
    }
    // An existing local attribute is removed first so that the new one can have its own length. A
    // definition that is not an array gets one element, whatever count says.
    c.RemoveAttribute(key);
    const Attrib::Definition *def = c.GetClass()->GetDefinition(key);
    if (def == nullptr || !c.AddAttribute(key, def->IsArray() ? count : 1))
        return false;
    for (unsigned int i = 0; i < count; ++i)
        if (void *p = c.GetData(key, i))
            out.push_back(p);
    return true;
}

void ReportData(const char *what, uint32_t collection, uint32_t key)
{
    bReleasePrintf("Upgrades: %s collection 0x%08x attribute 0x%08x is not a float, int or AxlePair\n", what,
                   collection, key);
}

// Every attribute key of c and its parents, each once.
std::vector<uint32_t> ChainKeys(const Collection *c)
{
    // The walk goes from c up through its parents, so a key that a child overrides turns up again
    // further on; without the check it would be processed twice.
    std::vector<uint32_t> keys;
    for (; c; c = c->GetParent())
        for (Attrib::AttributeIterator it(c); it.Valid(); it.Advance())
        {
            bool known = false;
            for (uint32_t k : keys)
                known = known || k == it.GetKey();
            if (!known)
                keys.push_back(it.GetKey());
        }
    return keys;
}

// A new generated child of part under a unique key from name; unbound when it cannot be made.
Attrib::Instance GeneratedChild(const Collection *part, const char *name)
{
    // The instance starts on part itself and ModifyInternal then turns it into a child, so a value
    // that is never written to the child keeps reading through to part.
    Attrib::Instance node(part, 0, nullptr);
    const uint32_t classKey = node.GetClass();
    const uint32_t key = Attrib::Instance::GUKeyInternal(classKey, name, false);
    if (!node.ModifyInternal(classKey, key, 8 + node.LocalAttribCount()))
        return Attrib::Instance();
    return node;
}

// The part blended between low and high at t: one of them at the ends, else a generated child of
// low. Unbound on a value that cannot be blended.
Attrib::Instance PUPartNode(const Collection *low, const Collection *high, float t)
{
    // At either end an existing part is handed out without a copy, so the caller must treat the
    // result as read-only.
    if (t >= 1.0f)
        return Attrib::Instance(high, 0, nullptr);
    if (t <= 0.0f)
        return Attrib::Instance(low, 0, nullptr);
    const Attrib::Instance lowPart(low, 0, nullptr);
    const Attrib::Instance highPart(high, 0, nullptr);
    Attrib::Instance node = GeneratedChild(low, "part_upgrade");
    Collection *out = node.GetDynamicCollection();
    if (out == nullptr)
        return Attrib::Instance();
    std::vector<void *> storage;
    // The keys come from high while the child is made from low. A value that only one of them has,
    // or whose type differs between them, is therefore not blended and reads as it does in low.
    for (uint32_t key : ChainKeys(high))
    {
        const Attribute h = highPart.Get(key);
        const Attribute l = lowPart.Get(key);
        if (!l.IsValid() || l.GetType() != h.GetType())
            continue;
        const ValueKind kind = KindOf(h.GetType());
        if (kind == VALUE_OTHER)
        {
            ReportData("part", high->GetKey(), key);
            return Attrib::Instance();
        }
        // The longer array sets the length. Where GetInternalPointer gives null for an element
        // that one side lacks, that side counts as 0: low {2, 4} and high {4} at 0.5 become {3,
        // 2}.
        const unsigned int n = h.GetLength() > l.GetLength() ? h.GetLength() : l.GetLength();
        // The inputs are read before the node's own copy replaces what it inherits.
        std::vector<unsigned char> blended(static_cast<size_t>(n) * 8);
        for (unsigned int i = 0; i < n; ++i)
            BlendElement(kind, &blended[i * 8], l.GetInternalPointer(i), h.GetInternalPointer(i), t);
        if (!OwnStorage(*out, key, n, storage))
            return Attrib::Instance();
        // Elements lie 8 bytes apart in the buffer whatever their kind, but only size bytes of
        // each are copied out; a float or an integer uses the first four.
        const size_t size = kind == VALUE_AXLEPAIR ? sizeof(AxlePair) : 4;
        for (size_t i = 0; i < storage.size(); ++i)
            memcpy(storage[i], &blended[i * 8], size);
    }
    return node;
}

// The part with the junkman's values scaled: a generated child of part, or part itself when no
// value of it is scaled. Unbound on a value that cannot be scaled.
Attrib::Instance JunkNode(const Collection *part, const Attribute &mods)
{
    const Attrib::Instance source(part, 0, nullptr);
    Attrib::Instance node;
    std::vector<void *> storage;
    for (unsigned int m = 0; m < mods.GetLength(); ++m)
    {
        const JunkmanMod &mod = mods.Get<JunkmanMod>(m);
        // The value is read from the unscaled part and not from node, so two entries for one key
        // do not compound: 10 with scales 1.1 and 1.2 ends as 12, not 13.2.
        const Attribute value = source.Get(mod.DefinitionKey);
        if (!value.IsValid())
            continue;
        const ValueKind kind = KindOf(value.GetType());
        if (kind == VALUE_OTHER)
        {
            ReportData("junkman", part->GetKey(), mod.DefinitionKey);
            return Attrib::Instance();
        }
        // The child is made at the first entry whose value the part really has, so a package that
        // matches nothing leaves node unbound and the part itself is returned.
        if (!node.IsValid())
        {
            node = GeneratedChild(part, "junk_upgrade");
            if (!node.IsValid())
                return Attrib::Instance();
        }
        const unsigned int n = value.GetLength();
        std::vector<unsigned char> scaled(static_cast<size_t>(n) * 8);
        for (unsigned int i = 0; i < n; ++i)
            ScaleElement(kind, &scaled[i * 8], value.GetInternalPointer(i), mod.Scale);
        if (!OwnStorage(*node.GetDynamicCollection(), mod.DefinitionKey, n, storage))
            return Attrib::Instance();
        const size_t size = kind == VALUE_AXLEPAIR ? sizeof(AxlePair) : 4;
        for (size_t i = 0; i < storage.size(); ++i)
            memcpy(storage[i], &scaled[i * 8], size);
    }
    return node.IsValid() ? node : source;
}

// Gives the vehicle its own modifiable collection when it has none.
bool MakeModifiable(pvehicle &vehicle)
{
    if (vehicle.IsDynamic())
        return true;
    const char *name = vehicle.CollectionName().Get();
    const uint32_t key = vehicle.GenerateUniqueKey(name ? name : "pvehicle", false);
    return key != 0 && vehicle.Modify(key, 8);
}

// The part attribute becomes one reference to part.
bool SetPartReference(pvehicle &vehicle, uint32_t partKey, const Collection *part)
{
    if (!MakeModifiable(vehicle))
        return false;
    // Removing the attribute and adding it with one element hides the array of parts that the
    // vehicle inherits. While the reference is installed, element 0 is the only one, so
    // DownGradeInternal has to run before the array can be read for another blend.
    vehicle.Remove(partKey);
    if (!vehicle.Add(partKey, 1))
        return false;
    Attrib::RefSpec *ref = static_cast<Attrib::RefSpec *>(vehicle.GetAttributePointer(partKey, 0));
    if (ref == nullptr)
        return false;
    ref->SetCollection(part);
    return true;
}

// Elements copied with their type's references; replaced ones (not fresh storage) let theirs go.
void CopyElements(void *dest, const void *source, unsigned int count, unsigned int size, Attrib::ITypeHandler *handler,
                  bool replaced)
{
    for (unsigned int i = 0; i < count; ++i)
    {
        void *d = static_cast<unsigned char *>(dest) + i * size;
        // The old value lets go of its reference before its bytes are overwritten, and the new one
        // takes its own afterwards. Releasing after the memcpy would act on the value just copied
        // instead of the one replaced.
        if (handler && replaced)
            handler->Release(d);
        memcpy(d, static_cast<const unsigned char *>(source) + i * size, size);
        if (handler)
            handler->Retain(d);
    }
}

// The laid-out values of source's block, which the copy's block started from its parent's.
void CopyLayout(Collection &dest, const Collection &source)
{
    Attrib::Class *cls = source.GetClass();
    unsigned char *to = static_cast<unsigned char *>(dest.GetLayout());
    const unsigned char *from = static_cast<const unsigned char *>(source.GetLayout());
    if (cls == nullptr || to == nullptr || from == nullptr || Attrib::Database::sThis == nullptr)
        return;
    const unsigned int layoutSize = cls->GetLayoutSize();
    for (uint32_t key = cls->GetFirstDefinition(); key != 0; key = cls->GetNextDefinition(key))
    {
        const Attrib::Definition *def = cls->GetDefinition(key);
        if (def == nullptr || !def->InLayout() || def->IsArray())
            continue;
        // A value that would reach past the block is skipped, and so is one whose bytes already
        // agree, since its reference needs no change.
        if (def->mOffset + def->mSize > layoutSize || memcmp(to + def->mOffset, from + def->mOffset, def->mSize) == 0)
            continue;
        const Attrib::TypeDesc &type = Attrib::Database::sThis->GetTypeDesc(def->mType);
        CopyElements(to + def->mOffset, from + def->mOffset, 1, def->mSize, type.mHandler, true);
    }
}

// A copy of the vehicle to edit: a stock vehicle's shares its collection (the first edit makes a
// private child); a modified vehicle's own collection is duplicated, so that nothing done to the
// copy reaches the vehicle until it is assigned back. Unbound when no copy can be made.
pvehicle WorkingCopy(const pvehicle &vehicle)
{
    if (!vehicle.IsDynamic())
        return vehicle;
    const Collection *source = vehicle.GetConstCollection();
    pvehicle copy(vehicle);
    // Unmodify puts the copy back on the collection the vehicle was derived from, so the Modify
    // below makes a sibling of the vehicle's own collection and not a child of it. The local
    // values then have to be carried over by hand.
    copy.Unmodify();
    const char *name = vehicle.CollectionName().Get();
    const uint32_t key = copy.GenerateUniqueKey(name ? name : "pvehicle", false);
    if (key == 0 || !copy.Modify(key, source->Count()))
        return pvehicle();
    Collection *dest = copy.GetDynamicCollection();
    CopyLayout(*dest, *source);
    for (Attrib::AttributeIterator it(source); it.Valid(); it.Advance())
    {
        const uint32_t attribute = it.GetKey();
        const Attrib::Node *node = source->GetNode(attribute);
        const Attrib::Definition *def = source->GetClass()->GetDefinition(attribute);
        // Laid-out values belong to CopyLayout above; what is left needs an attribute of its own
        // in the copy.
        if (node == nullptr || def == nullptr || node->IsLaidOut())
            continue;
        const Attribute value = vehicle.Get(attribute);
        const unsigned int count = value.GetLength();
        const Attrib::TypeDesc &type = Attrib::Database::sThis->GetIndexedTypeDesc(node->mTypeIndex);
        if (!dest->AddAttribute(attribute, def->IsArray() ? count : 1))
            return pvehicle();
        for (unsigned int i = 0; i < count; ++i)
        {
            void *to = dest->GetData(attribute, i);
            const void *from = source->GetData(attribute, i);
            // The storage was just added, so there is nothing to release. A type that states no
            // size is copied as 4 bytes.
            if (to && from)
                CopyElements(to, from, 1, type.mSize ? type.mSize : 4, type.mHandler, false);
        }
    }
    return copy;
}

// The vehicle takes the edited copy's collection; its handle's owner and port stay.
void AssignBack(pvehicle &vehicle, const pvehicle &copy)
{
    vehicle.Change(copy.GetConstCollection());
}

// Runs edit on a working copy and assigns it back when it succeeded.
template <typename Edit>
bool OnCopy(pvehicle &vehicle, Edit edit)
{
    // All or nothing: a failing edit may leave the copy half changed, and the copy is then dropped
    // while the vehicle stays as it was. An edit must therefore write to its argument and not to
    // the vehicle the copy came from.
    pvehicle copy = WorkingCopy(vehicle);
    if (!copy.IsValid() || !edit(copy))
        return false;
    AssignBack(vehicle, copy);
    return true;
}

// Drops the type's part reference, level and junkman bit; only a modified instance has them.
void DownGradeInternal(pvehicle &vehicle, const PartMap &row)
{
    if (!vehicle.IsDynamic())
        return;
    // With the local reference and level gone, the inherited part array shows through again and
    // the next blend can start from it.
    vehicle.Remove(row.part);
    vehicle.Remove(row.current);
    const int junk = ReadInt(vehicle, kJunkmanCurrent);
    // Clears this type's bit and keeps the others: 5 with row.type 2 becomes 5 & ~4 = 1. Nothing
    // is written when the bit is not set.
    if (junk & (1 << row.type))
        WriteInt(vehicle, kJunkmanCurrent, junk & ~(1 << row.type));
}

bool SetJunkmanInternal(pvehicle &vehicle, Type type);
bool SetLevelInternal(pvehicle &vehicle, Type type, int level);

bool RemovePartInternal(pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    if (row == nullptr)
        return false;
    if (!vehicle.IsDynamic() || GetLevel(vehicle, type) == 0)
        return true;
    // The flag is read first because DownGradeInternal clears it. The junkman's scaling lives in
    // the part that is dropped, so it has to be applied afresh to the stock part.
    const bool junkman = GetJunkman(vehicle, type);
    DownGradeInternal(vehicle, *row);
    return !junkman || SetJunkmanInternal(vehicle, type);
}

// t decides the blend while level is merely recorded, so MatchPerformance can install a part that
// lies between two levels. The current part is dropped before the new one is made, and a failure
// after that leaves the vehicle without either; run this on a working copy.
bool UpgradeInternal(pvehicle &vehicle, Type type, int level, float t)
{
    const PartMap *row = Row(type);
    if (row == nullptr)
        return false;
    if (t <= 0.0f)
        return RemovePartInternal(vehicle, type);
    if (GetMaxLevel(vehicle, type) <= 0 || t > 1.0f || !vehicle.Get(row->part).IsValid())
        return false;
    const bool junkman = GetJunkman(vehicle, type);
    DownGradeInternal(vehicle, *row);

    static const uint32_t kRefSpec = TypeId("Attrib::RefSpec");
    const Attribute parts = vehicle.Get(row->part);
    const unsigned int n = parts.GetLength();
    if (parts.GetType() != kRefSpec || n < 2)
        return false;
    // With three references the blend runs from element 1 to element 2, and element 0 is left as
    // the part in use without an upgrade. With two it runs from element 0 to element 1.
    const unsigned int lowIndex = n == 3 ? 1 : 0;
    const Collection *low = parts.Get<Attrib::RefSpec>(lowIndex).GetCollection();
    const Collection *high = parts.Get<Attrib::RefSpec>(lowIndex + 1).GetCollection();
    if (low == nullptr || high == nullptr)
        return false;
    const Attrib::Instance blended = PUPartNode(low, high, t);
    if (!blended.IsValid())
        return false;
    if (blended.GetConstCollection() == low)
        return true;
    // SetPartReference comes first because it also gives the vehicle the private collection in
    // which the level is recorded.
    if (!SetPartReference(vehicle, row->part, blended.GetConstCollection()) || !WriteInt(vehicle, row->current, level))
        return false;
    // The junkman goes on last so that it scales the new blend. Its bit was cleared by
    // DownGradeInternal, so SetJunkmanInternal does not return early.
    return !junkman || SetJunkmanInternal(vehicle, type);
}

bool SetLevelInternal(pvehicle &vehicle, Type type, int level)
{
    if (Row(type) == nullptr)
        return false;
    if (level == GetLevel(vehicle, type))
        return true;
    if (level < 1)
        return RemovePartInternal(vehicle, type);
    const int maximum = GetMaxLevel(vehicle, type);
    if (maximum < 1 || level > maximum)
        return false;
    // Level 3 of 4 blends at 0.75. The casts matter: integer division would give 0 for each level
    // below the maximum, and t = 0 means removal.
    return UpgradeInternal(vehicle, type, level, static_cast<float>(level) / static_cast<float>(maximum));
}

bool SetJunkmanInternal(pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    if (row == nullptr)
        return false;
    if (GetJunkman(vehicle, type))
        return true;
    if (!CanInstallJunkman(vehicle, type))
        return false;
    static const uint32_t kRefSpec = TypeId("Attrib::RefSpec");
    const Attribute parts = vehicle.Get(row->part);
    if (parts.GetType() != kRefSpec || parts.GetLength() < 1)
        return false;
    // Element 0 is the installed part in both cases: the single reference after an upgrade, or the
    // first entry of the inherited array without one.
    const Collection *installed = parts.Get<Attrib::RefSpec>(0).GetCollection();
    if (installed == nullptr)
        return false;
    const Attrib::Gen::junkman junk(vehicle.junkman());
    const Attrib::Instance node = JunkNode(installed, junk.Get(row->package));
    if (!node.IsValid())
        return false;
    if (node.GetConstCollection() != installed && !SetPartReference(vehicle, row->part, node.GetConstCollection()))
        return false;
    // When no value was scaled, SetPartReference was skipped, so the private collection is ensured
    // here before the write. The bit is set last, once the part is in place, and is or-ed in to
    // keep those of the other types.
    return MakeModifiable(vehicle) &&
           WriteInt(vehicle, kJunkmanCurrent, ReadInt(vehicle, kJunkmanCurrent) | (1 << type));
}

bool RemoveJunkmanInternal(pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    if (row == nullptr)
        return false;
    if (!vehicle.IsDynamic() || !GetJunkman(vehicle, type))
        return true;
    // The unscaled part is not kept, so it is rebuilt from the recorded level. That level must be
    // read before DownGradeInternal removes it; with the record gone, SetLevelInternal sees a
    // change and does the work. The rebuild blends at level / maximum, even if the part had been
    // blended at another fraction.
    const int level = GetLevel(vehicle, type);
    DownGradeInternal(vehicle, *row);
    return level < 1 || SetLevelInternal(vehicle, type, level);
}

bool Between(float x)
{
    // Tests the lower bound only; MatchPerformance has already limited x to 1.
    return x > 0.0f;
}
} // namespace

int GetLevel(const pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    return row ? ReadInt(vehicle, row->current) : 0;
}

int GetMaxLevel(const pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    return row ? ReadInt(vehicle, row->upgrades) : 0;
}

float GetPercent(const pvehicle &vehicle, Type type)
{
    const int maximum = GetMaxLevel(vehicle, type);
    // A type without levels has nothing to divide by and counts as 0; otherwise level 1 of 4 gives
    // 0.25.
    if (maximum == 0)
        return 0.0f;
    const int level = GetLevel(vehicle, type);
    if (level == maximum)
        return 1.0f;
    return static_cast<float>(level) / static_cast<float>(maximum);
}

bool GetJunkman(const pvehicle &vehicle, Type type)
{
    if (Row(type) == nullptr)
        return false;
    // Moves the type's bit to the bottom: 5 has bits 0 and 2 set, so type 2 gives true and type 1
    // gives false.
    return (ReadInt(vehicle, kJunkmanCurrent) >> type) & 1;
}

bool CanInstallJunkman(const pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    if (row == nullptr || row->package == 0)
        return false;
    if (type == PUT_INDUCTION && Info::InductionType(vehicle) == Info::INDUCTION_NONE)
        return false;
    if (type == PUT_NOS && !Info::HasNos(vehicle))
        return false;
    // The entry type is checked here because JunkNode reads the entries as JunkmanMod without
    // looking. An empty array is refused as well, so a junkman is not recorded for a package that
    // has no entries.
    static const uint32_t kJunkmanMod = TypeId("JunkmanMod");
    const Attrib::Gen::junkman junk(vehicle.junkman());
    const Attribute mods = junk.Get(row->package);
    return mods.IsValid() && mods.GetType() == kJunkmanMod && mods.GetLength() >= 1;
}

bool SetLevel(pvehicle &vehicle, Type type, int level)
{
    if (Row(type) == nullptr)
        return false;
    // Tested here as well as in SetLevelInternal, so that an unchanged level does not cost a
    // working copy.
    if (level == GetLevel(vehicle, type))
        return true;
    return OnCopy(vehicle, [&](pvehicle &copy) { return SetLevelInternal(copy, type, level); });
}

void RemovePart(pvehicle &vehicle, Type type)
{
    // The result is not passed on: if the edit fails, the vehicle keeps the part and the caller
    // can tell only by asking for the level again.
    if (vehicle.IsDynamic() && GetLevel(vehicle, type) != 0)
        OnCopy(vehicle, [&](pvehicle &copy) { return RemovePartInternal(copy, type); });
}

bool SetJunkman(pvehicle &vehicle, Type type)
{
    if (GetJunkman(vehicle, type))
        return true;
    return OnCopy(vehicle, [&](pvehicle &copy) { return SetJunkmanInternal(copy, type); });
}

void RemoveJunkman(pvehicle &vehicle, Type type)
{
    if (vehicle.IsDynamic() && GetJunkman(vehicle, type))
        OnCopy(vehicle, [&](pvehicle &copy) { return RemoveJunkmanInternal(copy, type); });
}

void GetPackage(const pvehicle &vehicle, Package &package)
{
    // The junkman bits are or-ed in one by one below, so they have to start at 0.
    memset(&package, 0, sizeof(package));
    for (int t = 0; t < PUT_MAX; ++t)
    {
        package.Part[t] = GetLevel(vehicle, static_cast<Type>(t));
        if (GetJunkman(vehicle, static_cast<Type>(t)))
            package.Junkman |= 1 << t;
    }
}

bool SetPackage(pvehicle &vehicle, const Package &package)
{
    return OnCopy(vehicle,
                  [&](pvehicle &copy)
                  {
                      // Starting from stock makes the result depend on the package alone and not
                      // on what was fitted before. For each type the level goes in ahead of the
                      // junkman, so that the part is blended first and scaled once. A step that
                      // fails, or an end state that Validate rejects, discards the copy and the
                      // vehicle keeps its earlier parts.
                      Clear(copy);
                      if (!Validate(copy))
                          return false;
                      for (int t = 0; t < PUT_MAX; ++t)
                      {
                          const Type type = static_cast<Type>(t);
                          if (!SetLevelInternal(copy, type, package.Part[t]))
                              return false;
                          const bool junkman = (package.Junkman >> t) & 1;
                          if (junkman ? !SetJunkmanInternal(copy, type) : !RemoveJunkmanInternal(copy, type))
                              return false;
                      }
                      return Validate(copy);
                  });
}

bool SetMaximum(pvehicle &vehicle)
{
    Package package;
    // The junkman bits stay 0, so a vehicle brought to its maximum has top levels but no junkman
    // parts, even if it had some before.
    memset(&package, 0, sizeof(package));
    for (int t = 0; t < PUT_MAX; ++t)
        package.Part[t] = GetMaxLevel(vehicle, static_cast<Type>(t));
    return SetPackage(vehicle, package);
}

bool ApplyPreset(pvehicle &vehicle, const Attrib::Gen::presetride &preset)
{
    if (!vehicle.IsValid() || !preset.IsValid())
        return false;
    static const uint32_t kInt = TypeId("JV::Reflection::Int32");
    return OnCopy(vehicle,
                  [&](pvehicle &copy)
                  {
                      Clear(copy);
                      for (const PartMap &row : put_maps)
                      {
                          const int maximum = GetMaxLevel(copy, row.type);
                          const Attribute level = preset.Get(row.preset);
                          // A type without levels, or without an Int32 entry in the preset, stays
                          // at the stock state that Clear left. A level beyond the top is capped
                          // further down: 5 with a maximum of 3 installs 3.
                          if (maximum <= 0 || !level.IsValid() || level.GetType() != kInt)
                              continue;
                          const int wanted = level.Get<int32_t>(0);
                          if (!SetLevelInternal(copy, row.type, wanted < maximum ? wanted : maximum))
                              return false;
                      }
                      return true;
                  });
}

bool MatchPerformance(pvehicle &vehicle, const Info::Performance &target)
{
    return OnCopy(vehicle,
                  [&](pvehicle &copy)
                  {
                      // The copy is stripped before the measurements and the upgrades, so parts
                      // fitted earlier do not carry over into the match.
                      Clear(copy);
                      Info::Performance stock, maximum;
                      if (!Info::GetStockPerformance(copy, stock) || !Info::GetMaximumPerformance(copy, maximum))
                          return false;
                      auto ratio = [](float want, float low, float high)
                      {
                          // When stock and maximum nearly coincide there is no span to divide by,
                          // and the ratio counts as 0. Otherwise 60 wanted between 50 and 90 gives
                          // 10 / 40 = 0.25, and a target outside the span is held at 0 or 1.
                          if (high - low <= 0.000001f)
                              return 0.0f;
                          const float r = (want - low) / (high - low);
                          return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
                      };
                      const float top = ratio(target.TopSpeed, stock.TopSpeed, maximum.TopSpeed);
                      const float handling = ratio(target.Handling, stock.Handling, maximum.Handling);
                      const float accel = ratio(target.Acceleration, stock.Acceleration, maximum.Acceleration);
                      // Indexed by the Type value below, so the entries must keep the order of the
                      // enum. Parts that serve two figures take their mean: handling 0.2 and top
                      // 0.6 give 0.4 for the tires.
                      const float fraction[PUT_MAX] = {
                          (handling + top) * 0.5f, // PUT_TIRES
                          handling,                // PUT_BRAKES
                          (handling + top) * 0.5f, // PUT_CHASSIS
                          (accel + top) * 0.5f,    // PUT_TRANSMISSION
                          (accel + top) * 0.5f,    // PUT_ENGINE
                          accel,                   // PUT_INDUCTION
                          accel,                   // PUT_NOS
                      };
                      for (int t = 0; t < PUT_MAX; ++t)
                      {
                          const Type type = static_cast<Type>(t);
                          const float x = fraction[t] < 0.0f ? 0.0f : (fraction[t] > 1.0f ? 1.0f : fraction[t]);
                          const int maximumLevel = GetMaxLevel(copy, type);
                          if (!Between(x) || maximumLevel <= 0)
                              continue;
                          // The part is blended at exactly x; the recorded level is rounded up.
                          const int level = static_cast<int>(std::ceil(x * static_cast<float>(maximumLevel)));
                          // With x = 0.3 and 4 levels, ceil(1.2) records level 2 while the blend
                          // stays at 0.3. Rounding up also keeps a small x from being recorded as
                          // level 0, which would read as no upgrade.
                          if (!UpgradeInternal(copy, type, level, x))
                              return false;
                      }
                      return true;
                  });
}

bool Validate(const pvehicle &vehicle, Type type)
{
    const PartMap *row = Row(type);
    if (row == nullptr)
        return false;
    if (GetJunkman(vehicle, type) && !CanInstallJunkman(vehicle, type))
        return false;
    const int level = GetLevel(vehicle, type);
    const int maximum = GetMaxLevel(vehicle, type);
    // Level 2 of 3 passes, level 2 with a maximum of 0 fails, and a type with neither level nor
    // maximum passes. Only level 0 of an upgradable type goes on to the check of its parts.
    if (level != 0 || maximum == 0)
        return maximum >= level;
    // Upgradable from stock only with a stock and a top part to blend.
    static const uint32_t kRefSpec = TypeId("Attrib::RefSpec");
    // A junkman part at level 0 replaces the array by a single reference, which would fail the
    // length test. The check therefore reads the inherited array through a second handle put back
    // to stock, leaving the vehicle itself alone.
    pvehicle stock(vehicle);
    Clear(stock);
    const Attribute parts = stock.Get(row->part);
    return parts.GetType() == kRefSpec && parts.GetLength() > 1;
}

bool Validate(const pvehicle &vehicle)
{
    for (int t = 0; t < PUT_MAX; ++t)
        if (!Validate(vehicle, static_cast<Type>(t)))
            return false;
    return true;
}

void Clear(pvehicle &vehicle)
{
    // Part references, levels and junkman bits all live in the vehicle's own collection, so giving
    // that up drops them together. A vehicle without one is left as it is.
    if (vehicle.IsDynamic())
        vehicle.Unmodify();
}

void Flush()
{
    // Nothing in this code calls Flush, so when to collect is the caller's decision. Without a
    // database it does nothing.
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
}
} // namespace Upgrades
} // namespace Physics
