/*
 * Backs the typed accessors of the generated handles: reads by key, writes into a private copy,
 * and the table of class keys and layout sizes. A read resolves the key through the instance's
 * collection and yields zero data when nothing is found or the stored type is smaller than the
 * caller's. A write needs a dynamic collection and first gives it a node of its own, so a value
 * inherited from a parent is not written through. Both paths share one size test before an address
 * is handed out.
 */
#include "attrib/attrib_classes.h"

#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/type_handlers.h"

#include <cstring>

namespace Attrib
{
namespace Gen
{
namespace
{
const void *Zero(unsigned int size)
{
    return DefaultDataArea(size);
}

// Bytes one value (or element) of the node's type holds; 0 when held by a pointer of unknown size.
unsigned int StoredSize(const Node &node)
{
    if (node.IsByValue() && !node.IsArray())
        return 4;
    return Database::sThis ? Database::sThis->GetIndexedTypeDesc(node.mTypeIndex).mSize : 0;
}

bool Holds(const Node &node, unsigned int size)
{
    unsigned int stored = StoredSize(node);
    if (node.IsByValue() && !node.IsArray())
        return size <= 4;
    return stored == 0 || stored >= size;
}

// An inherited array becomes the private copy's own: its elements are copied over, and the
// type's handler takes its references for the copies.
void CopyInheritedElements(Collection &copy, const Collection &from, uint32_t key, unsigned int count,
                           unsigned int elementSize, ITypeHandler *handler)
{
    if (elementSize == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        const void *source = from.GetData(key, i);
        void *dest = copy.GetData(key, i);
        if (source == nullptr || dest == nullptr)
            continue;
        // The bytes must be in place before Retain runs, since it is handed the copy and not the
        // source.
        memcpy(dest, source, elementSize);
        if (handler)
            handler->Retain(dest);
    }
}
} // namespace

Class *FindClass(uint32_t classKey)
{
    return Database::sThis ? Database::sThis->GetClass(classKey) : nullptr;
}

const void *ReadAttribute(const Instance &instance, uint32_t key, unsigned int index, unsigned int size)
{
    const Collection *collection = instance.GetConstCollection();
    if (collection == nullptr)
        return Zero(size);
    const Collection *owner;
    Node *node = collection->GetNode(key, owner);
    if (node == nullptr || !Holds(*node, size))
        return Zero(size);
    const void *p = collection->GetData(*node, owner, index);
    return p ? p : Zero(size);
}

void *WritableAttribute(Instance &instance, uint32_t key, unsigned int index, unsigned int size, bool isArray)
{
    Collection *collection = instance.GetDynamicCollection();
    if (collection == nullptr)
        return nullptr;
    const Collection *owner;
    Node *node = collection->GetNode(key, owner);
    if (node == nullptr || owner != collection)
    {
        // The length is read before AddAttribute, while the key still resolves to the parent's
        // array; afterwards the new node hides it.
        unsigned int inherited = 0;
        if (node && isArray && node->IsArray())
            inherited = instance.Get(key).GetLength();
        // Writing index 2 of an inherited array of 5 asks for 5 elements; index 7 asks for 8.
        unsigned int count = isArray ? (index + 1 > inherited ? index + 1 : inherited) : 1;
        if (!collection->AddAttribute(key, count))
            return nullptr;
        node = collection->GetNode(key, owner);
        if (node == nullptr || owner != collection)
            return nullptr;
        if (inherited != 0 && Database::sThis)
        {
            const TypeDesc &type = Database::sThis->GetIndexedTypeDesc(node->mTypeIndex);
            // The parent is asked directly, because the copy now resolves the key to its own
            // zeroed array.
            if (const Collection *parent = collection->GetParent())
                CopyInheritedElements(*collection, *parent, key, inherited, type.mSize, type.mHandler);
        }
    }
    // The shapes must match: a single value written to an array node would land in its elements,
    // and the reverse has no elements to index.
    if (node->IsArray() != isArray || !Holds(*node, size))
        return nullptr;
    return collection->GetData(*node, owner, index);
}

#define ATTRIB_GEN_CLASS_INFO(NAME, SIZE) {#NAME, NAME::ClassKey(), NAME::GetLayoutSize()},
const ClassInfo kClassInfo[] = {ATTRIB_GEN_CLASSES(ATTRIB_GEN_CLASS_INFO)};
#undef ATTRIB_GEN_CLASS_INFO
const unsigned int kNumClasses = sizeof(kClassInfo) / sizeof(kClassInfo[0]);
} // namespace Gen
} // namespace Attrib
