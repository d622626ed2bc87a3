#include "attrib/refspec.h"

#include "attrib/collection.h"
#include "attrib/database.h"

namespace Attrib
{
RefSpec::RefSpec(const RefSpec &other)
    : mClassKey(other.mClassKey), mCollectionKey(other.mCollectionKey), mCollectionPtr(other.mCollectionPtr)
{
    RetainCache();
}

RefSpec &RefSpec::operator=(const RefSpec &other)
{
    if (this == &other)
        return *this;
    Clean();
    mClassKey = other.mClassKey;
    mCollectionKey = other.mCollectionKey;
    mCollectionPtr = other.mCollectionPtr.Get();
    RetainCache();
    return *this;
}

void RefSpec::SetCollection(const Collection *collection)
{
    Clean();
    if (collection == nullptr)
    {
        mCollectionKey = 0;
        return;
    }
    Class *cls = collection->GetClass();
    mClassKey = cls ? cls->GetKey() : 0;
    mCollectionKey = collection->GetKey();
    Cache(collection);
}

Class *RefSpec::GetClass() const
{
    if (const Collection *cached = LiveCache())
        return cached->GetClass();
    if (mClassKey == 0 || Database::sThis == nullptr)
        return nullptr;
    return Database::sThis->GetClass(mClassKey);
}

const Collection *RefSpec::GetCollection() const
{
    if (mCollectionKey == 0)
        return nullptr;
    if (const Collection *cached = LiveCache())
        return cached;
    Class *cls = GetClass();
    const Collection *found = cls ? cls->GetCollection(mCollectionKey) : nullptr;
    if (found)
        Cache(found);
    return found;
}

const Collection *RefSpec::GetCollectionWithDefault() const
{
    if (const Collection *cached = LiveCache())
        return cached;
    Class *cls = GetClass();
    const Collection *found = cls ? cls->GetCollectionWithDefault(mCollectionKey) : nullptr;
    if (found)
        Cache(found);
    return found;
}

void RefSpec::Clean() const
{
    const Collection *cached = LiveCache();
    mCollectionPtr = nullptr;
    if (cached)
        cached->Release();
}

void RefSpec::RetainCache() const
{
    if (const Collection *cached = LiveCache())
        cached->AddRef();
}

// A cache is only ever the collection the keys resolve to (or the class's "default" one, which a
// missing key resolves to). Loading clears the word, but data in place can still be written over
// by a damaged file after that: a word that is not one of those collections was never a
// reference, and is forgotten without being used or released. Only addresses are compared.
const Collection *RefSpec::LiveCache() const
{
    const Collection *cached = mCollectionPtr.Get();
    if (cached == nullptr)
        return nullptr;
    Class *cls = Database::sThis ? Database::sThis->GetClass(mClassKey) : nullptr;
    if (cls && (cls->GetCollection(mCollectionKey) == cached || cls->GetCollection(kDefaultCollectionKey) == cached))
        return cached;
    mCollectionPtr = nullptr;
    return nullptr;
}

void RefSpec::Cache(const Collection *collection) const
{
    collection->AddRef();
    mCollectionPtr = collection;
}
} // namespace Attrib
