/*
 * Binds an Instance to a reference-counted Collection and hands out Attributes that read values
 * from it. A read goes through the collection's node lookup to a Node, whose flags tell the
 * Attribute where the data lies. Modify swaps the bound collection for a dynamic copy that takes
 * edits, and Unmodify returns to the copy's parent. Whatever rebinds an instance must keep the
 * reference, the layout pointer and the kDynamic flag in step. An Attribute keeps its instance
 * locked while it refers to it.
 */
#include "attrib/instance.h"

#include "attrib/attrib_alloc.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "attrib/refspec.h"
#include "base/bprintf.h"

#include <cstring>

namespace Attrib
{
namespace
{
// Zero-filled and read-only: every fallback read of the program points here.
alignas(16) const unsigned char kDefaultData[kDefaultDataAreaSize] = {};

// Counter of GenerateUniqueKey: starts at 0, never reset.
unsigned int gUniqueKeyCounter = 0;

// Unique-key names are built in a 64-byte buffer: "name_xxxxxxxx" leaves 54 characters for name.
constexpr unsigned int kUniqueKeyBufferSize = 64;
constexpr unsigned int kUniqueKeyNameMax = 54;

Class *ClassOf(uint32_t classKey)
{
    return Database::sThis ? Database::sThis->GetClass(classKey) : nullptr;
}
} // namespace

const void *DefaultDataArea(unsigned int)
{
    // The size argument is ignored: all callers share one block, so a read must stay within
    // kDefaultDataAreaSize bytes.
    return kDefaultData;
}

// Instance -------------------------------------------------------------------------------------

Instance::Instance(const Collection *collection, unsigned int msgPort, UTL::COM::IUnknown *owner)
    : mOwner(owner), mMsgPort(msgPort)
{
    Bind(collection);
}

Instance::Instance(const RefSpec &refSpec, unsigned int msgPort, UTL::COM::IUnknown *owner)
    : mOwner(owner), mMsgPort(msgPort)
{
    Bind(refSpec.GetCollection());
}

// The copy shares the collection, even a dynamic one, and takes its own reference to it. The
// layout pointer is copied as it stands, so a default layout carries over too.
Instance::Instance(const Instance &other)
    : mOwner(other.mOwner), mCollection(other.mCollection), mLayoutPtr(other.mLayoutPtr), mMsgPort(other.mMsgPort),
      mFlags(other.mFlags)
{
    if (mCollection)
    {
        mCollection->AddRef();
        if (mCollection->IsDynamic())
            mFlags |= kDynamic;
    }
}

Instance &Instance::operator=(const Instance &other)
{
    if (this == &other)
        return *this;
    // Runs before the flags are copied, while mFlags still describes the old binding that Unmodify
    // may have to undo.
    Change(other.mCollection);
    mOwner = other.mOwner;
    mMsgPort = other.mMsgPort;
    mFlags = other.mFlags;
    // The copied flags must still describe the collection now bound.
    if (mCollection && mCollection->IsDynamic())
        mFlags |= kDynamic;
    else
        mFlags &= static_cast<uint16_t>(~kDynamic);
    // A generated class's default layout is carried over when the source had one.
    if (mLayoutPtr == nullptr && other.HasDefaultLayout())
        mLayoutPtr = other.mLayoutPtr;
    return *this;
}

Instance::~Instance()
{
    ReleaseCollection();
}

void *Instance::operator new(size_t bytes)
{
    return AttribAlloc::Allocate(static_cast<unsigned int>(bytes), nullptr);
}

// AttribAlloc::Free needs the byte count, which the sized form of delete supplies.
void Instance::operator delete(void *pointer, size_t bytes)
{
    AttribAlloc::Free(pointer, static_cast<unsigned int>(bytes), nullptr);
}

// Overwrites the binding without releasing what was there, so an instance that already holds a
// collection must go through ReleaseCollection first. Null gives an unbound instance.
void Instance::Bind(const Collection *collection)
{
    mCollection = collection;
    mLayoutPtr = collection ? collection->GetLayout() : nullptr;
    if (collection && collection->IsDynamic())
        mFlags |= kDynamic;
    else
        mFlags &= static_cast<uint16_t>(~kDynamic);
    if (collection)
        collection->AddRef();
}

void Instance::ReleaseCollection()
{
    // The members are cleared before the release, so the instance no longer points at the
    // collection if this was its last reference.
    const Collection *old = mCollection;
    mCollection = nullptr;
    mLayoutPtr = nullptr;
    mFlags &= static_cast<uint16_t>(~kDynamic);
    if (old)
        old->Release();
}

uint32_t Instance::GetClass() const
{
    Class *cls = mCollection ? mCollection->GetClass() : nullptr;
    return cls ? cls->GetKey() : 0;
}

uint32_t Instance::GetCollection() const
{
    return mCollection ? mCollection->GetKey() : 0;
}

uint32_t Instance::GetParent() const
{
    const Collection *parent = GetParentCollection();
    return parent ? parent->GetKey() : 0;
}

Attribute Instance::Get(uint32_t key) const
{
    if (mCollection == nullptr)
        return Attribute();
    // Receives the collection in which the node was found; the Attribute falls back on that
    // collection's layout for laid-out values.
    const Collection *owner;
    Node *node = mCollection->GetNode(key, owner);
    if (node == nullptr)
        return Attribute();
    return Attribute(*this, owner, node);
}

bool Instance::Lookup(uint32_t key, Attribute &attribute) const
{
    // The caller's attribute is overwritten even when the key is absent, and it then gives up its
    // earlier instance.
    attribute = Get(key);
    return attribute.IsValid();
}

void *Instance::GetAttributePointer(uint32_t key, unsigned int index) const
{
    return mCollection ? mCollection->GetData(key, index) : nullptr;
}

bool Instance::Contains(uint32_t key) const
{
    return mCollection ? mCollection->Contains(key) : false;
}

unsigned int Instance::LocalAttribCount() const
{
    return mCollection ? mCollection->Count() : 0;
}

AttributeIterator Instance::Iterator() const
{
    return AttributeIterator(mCollection);
}

bool Instance::Add(uint32_t key, unsigned int count)
{
    Collection *c = GetDynamicCollection();
    return c ? c->AddAttribute(key, count) : false;
}

bool Instance::Remove(uint32_t key)
{
    Collection *c = GetDynamicCollection();
    return c ? c->RemoveAttribute(key) : false;
}

bool Instance::SetParent(uint32_t parentKey)
{
    Collection *c = GetDynamicCollection();
    if (c == nullptr)
        return false;
    // The result of true says only that there was a dynamic collection to pass the new parent key
    // to.
    c->SetParent(parentKey);
    return true;
}

bool Instance::Modify(uint32_t key, unsigned int extra)
{
    // The reserve covers the attributes already held locally plus the extra ones: 5 local and 3
    // extra ask for 8.
    return ModifyInternal(GetClass(), key, extra + LocalAttribCount());
}

bool Instance::ModifyInternal(uint32_t classKey, uint32_t key, unsigned int reserve)
{
    // An instance that is already dynamic keeps its present copy; the class, key and reserve
    // arguments are then ignored.
    if (IsDynamic())
        return true;
    Class *cls = ClassOf(classKey);
    // Key 0 could never be found again in the class's table.
    if (mCollection == nullptr || cls == nullptr || key == 0 || cls->GetCollection(key) != nullptr)
        return false;
    // The copy starts with the creator's reference (now the instance's) and holds one on its
    // parent, so the instance's reference on the old collection goes.
    Collection *copy = new Collection(cls, mCollection, key, reserve);
    const Collection *old = mCollection;
    mCollection = copy;
    mLayoutPtr = copy->GetLayout();
    mFlags |= kDynamic;
    old->Release();
    return true;
}

// Drops the dynamic copy, and this instance's view of its edits, by rebinding to the copy's
// parent. An instance that is not dynamic is left alone.
void Instance::Unmodify()
{
    if (!IsDynamic())
        return;
    const Collection *copy = mCollection;
    const Collection *parent = copy ? copy->GetParent() : nullptr;
    mCollection = parent;
    mLayoutPtr = parent ? parent->GetLayout() : nullptr;
    // The parent needs its new reference before the copy is released, since the copy may hold the
    // last one.
    if (parent)
        parent->AddRef();
    mFlags &= static_cast<uint16_t>(~kDynamic);
    if (copy)
        copy->Release();
}

uint32_t Instance::GenerateUniqueKey(const char *name, bool registerFlag) const
{
    return GUKeyInternal(GetClass(), name, registerFlag);
}

uint32_t Instance::GUKeyInternal(uint32_t classKey, const char *name, bool registerFlag)
{
    Class *cls = ClassOf(classKey);
    if (cls == nullptr)
        return 0;
    // A longer name would be cut inside the counter and repeat the same text for ever.
    char base[kUniqueKeyNameMax + 1] = {};
    // At most 54 characters are copied into the 55 zeroed bytes, so the text stays terminated. A
    // null name leaves it empty and gives keys such as "_0000000a".
    if (name)
        strncpy(base, name, kUniqueKeyNameMax);
    char text[kUniqueKeyBufferSize];
    uint32_t key = 0;
    do
    {
        // The counter is shared by all classes and names and advances on each try, so a clash is
        // retried with new text: "car_0000000a" is followed by "car_0000000b".
        bSNPrintf(text, sizeof(text), "%s_%08x", base, gUniqueKeyCounter++);
        // Key 0 is rejected because it is this function's failure result and cannot name a
        // collection.
        key = StringToKey(text);
    } while (key == 0 || cls->GetCollection(key) != nullptr);
    if (registerFlag)
        RegisterString(text);
    return key;
}

void Instance::Change(const Collection *collection)
{
    // Rebinding to the same collection changes nothing, so a dynamic instance keeps its edits.
    if (collection == mCollection)
        return;
    Unmodify();
    // Taken before the old one goes, in case the old one holds the new one's last reference.
    if (collection)
        collection->AddRef();
    // Suppose the old collection holds the only reference to the new one. The count goes from 1 to
    // 2 above, back to 1 if the old one is destroyed here, to 2 in Bind and to 1 at the end, which
    // is the instance's own.
    ReleaseCollection();
    Bind(collection);
    if (collection)
        collection->Release();
}

void Instance::Change(const RefSpec &refSpec)
{
    Change(refSpec.GetCollection());
}

void Instance::ChangeWithDefault(const RefSpec &refSpec)
{
    Change(refSpec.GetCollectionWithDefault());
}

void Instance::ConformToClass(uint32_t classKey, unsigned int layoutSize)
{
    if (mCollection && GetClass() != classKey)
    {
        bReleasePrintf("Attrib: collection 0x%08x of class 0x%08x is not of class 0x%08x\n", GetCollection(),
                       GetClass(), classKey);
        // The cast selects the Collection overload; null leaves the instance unbound.
        Change(static_cast<const Collection *>(nullptr));
    }
    if (mCollection && layoutSize != 0)
    {
        Class *cls = mCollection->GetClass();
        // Code expecting the larger layout would read past the end of a shorter one. With 16 bytes
        // present and 24 expected the pointer is dropped, though the collection stays bound; a
        // larger layout is kept.
        if (cls->GetLayoutSize() < layoutSize && mLayoutPtr != nullptr)
        {
            bReleasePrintf("Attrib: class 0x%08x has a %u-byte layout, %u expected\n", classKey, cls->GetLayoutSize(),
                           layoutSize);
            mLayoutPtr = nullptr;
        }
    }
    SetDefaultLayout(layoutSize);
}

// Attribute ------------------------------------------------------------------------------------

Attribute::Attribute(const Instance &instance, const Collection *owner, Node *node)
    : mInstance(&instance), mCollection(owner), mInternal(node)
{
    // Arrays are left out because their header is looked up on each access. For a single value the
    // address is worked out once, here, so it reflects the instance's binding at this moment.
    if (node && !node->IsArray())
    {
        // A by-value node holds the value in its own data word, so the address points into the
        // node table. For a laid-out node the word is an offset: 0x20 means 32 bytes past the
        // layout base.
        if (node->IsByValue())
            mDataPointer = &node->mPtr;
        else if (node->IsLaidOut())
            mDataPointer = LaidOutBase() ? LaidOutBase() + node->GetValue() : nullptr;
        else
            mDataPointer = node->GetPointer();
    }
    // Matched by the Unlock in the destructor or in assignment.
    mInstance->Lock();
}

Attribute::Attribute(const Attribute &other)
    : mInstance(other.mInstance), mCollection(other.mCollection), mInternal(other.mInternal),
      mDataPointer(other.mDataPointer)
{
    if (mInstance)
        mInstance->Lock();
}

Attribute &Attribute::operator=(const Attribute &other)
{
    if (this == &other)
        return *this;
    // The new instance is locked before the old one is unlocked; when both are the same instance
    // the two calls cancel out.
    if (other.mInstance)
        other.mInstance->Lock();
    if (mInstance)
        mInstance->Unlock();
    mInstance = other.mInstance;
    mCollection = other.mCollection;
    mInternal = other.mInternal;
    mDataPointer = other.mDataPointer;
    return *this;
}

Attribute::~Attribute()
{
    if (mInstance)
        mInstance->Unlock();
}

void *Attribute::operator new(size_t bytes)
{
    return AttribAlloc::Allocate(static_cast<unsigned int>(bytes), nullptr);
}

void Attribute::operator delete(void *pointer, size_t bytes)
{
    AttribAlloc::Free(pointer, static_cast<unsigned int>(bytes), nullptr);
}

uint32_t Attribute::GetKey() const
{
    return mInternal ? mInternal->GetKey() : 0;
}

uint32_t Attribute::GetType() const
{
    if (mInternal == nullptr || Database::sThis == nullptr)
        return 0;
    // The node stores only a small index, which the database's type table turns into the type key.
    return Database::sThis->GetIndexedTypeDesc(mInternal->mTypeIndex).mType;
}

unsigned char *Attribute::LaidOutBase() const
{
    // A generated class's default area holds no laid-out value of a real collection.
    void *layout = mInstance ? mInstance->GetLayoutPointer() : nullptr;
    // The instance's own layout comes first. The layout of the collection that owns the node
    // serves when the instance has none or only the default one.
    if (layout == nullptr || (mInstance && mInstance->HasDefaultLayout()))
        layout = mCollection ? mCollection->GetLayout() : nullptr;
    return static_cast<unsigned char *>(layout);
}

// Expects a non-null array node, which both callers check first. Null means that a laid-out array
// has no layout block.
void *Attribute::ArrayHeader() const
{
    if (mInternal->IsLaidOut())
    {
        unsigned char *base = LaidOutBase();
        return base ? base + mInternal->GetValue() : nullptr;
    }
    return mInternal->GetPointer();
}

unsigned int Attribute::GetLength() const
{
    // An emptied node, whose data word points to itself, counts as having no values.
    if (mInternal == nullptr || !mInternal->IsValid())
        return 0;
    if (!mInternal->IsArray())
        return 1;
    const Array *header = static_cast<const Array *>(ArrayHeader());
    return header ? header->GetCount() : 0;
}

void *Attribute::GetInternalPointer(unsigned int index) const
{
    if (mInternal == nullptr)
        return nullptr;
    // A single value behaves like an array of one, so any index but 0 gives null. For arrays
    // GetData checks the index against the count.
    if (!mInternal->IsArray())
        return index == 0 ? mDataPointer : nullptr;
    const Array *header = static_cast<const Array *>(ArrayHeader());
    return header ? header->GetData(index) : nullptr;
}
} // namespace Attrib
