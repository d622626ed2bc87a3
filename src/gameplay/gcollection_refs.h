#pragma once
// The walk shared by the object blocks (which size connection tables) and the gameplay manager's
// connection pass (which fills them): the attributes stored in one collection itself that hold
// gameplay object references, "Children" aside. Main thread only.
#include "attrib/attrib_classes.h"
#include "attrib/database.h"

#include <cstring>

// fn(attribute key, element count): the count is the attribute's length when the class declares
// it as an array, else 1.
template <typename F>
void ForEachCollectionKeyAttribute(const Attrib::Instance &level, F &&fn)
{
    static const uint32_t kChildren = Attrib::StringToKey("Children");
    const Attrib::Class *cls = Attrib::Gen::gameplay::GetClass();
    if (cls == nullptr || Attrib::Database::sThis == nullptr)
        return;
    for (Attrib::AttributeIterator it = level.Iterator(); it.Valid(); it.Advance())
    {
        const uint32_t key = it.GetKey();
        if (key == kChildren)
            continue;
        const Attrib::Attribute attribute = level.Get(key);
        if (!attribute.IsValid() ||
            strcmp(Attrib::Database::sThis->GetTypeDesc(attribute.GetType()).mName, "GCollectionKey") != 0)
            continue;
        const Attrib::Definition *definition = cls->GetDefinition(key);
        fn(key, definition && definition->IsArray() ? attribute.GetLength() : 1u);
    }
}
