/*
 * Converts script arguments into event field values and checks the references in event records
 * loaded from data. The generated Lua bindings call the conversions once per argument, in field
 * order, and the generated resolve callbacks call the resolvers on a record's words in place. A
 * number out of range becomes 0 and a wrong object null, while a bad text reference or a tag for a
 * code-only object is reported through Refuse.
 */
#include "events/event_form.h"

#include "base/bprintf.h"
#include "base/brisq.h"
#include "base/udata.h"
#include "gameplay/gmanager.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "host/os_report.h"
#include "main/event_seq_data.h"

#include <lua.h>

namespace EventForm
{
float ToFloat(lua_State *L, int index)
{
    return static_cast<float>(lua_tonumber(L, index));
}

int ToInt(lua_State *L, int index)
{
    const lua_Number n = lua_tonumber(L, index);
    // The range test comes before the cast, which is undefined for values that do not fit; NaN
    // fails both comparisons. So -3.7 gives -3 and 3e9 gives 0.
    return n > -2147483649.0 && n < 2147483648.0 ? static_cast<int>(n) : 0;
}

unsigned int ToUnsigned(lua_State *L, int index)
{
    const lua_Number n = lua_tonumber(L, index);
    if (n >= 0.0 && n < 4294967296.0)
        return static_cast<unsigned int>(n);
    // Negative values pass through int to keep their bit pattern: -1 gives 4294967295.
    return n > -2147483649.0 && n < 0.0 ? static_cast<unsigned int>(static_cast<int>(n)) : 0u;
}

bool ToBool(lua_State *L, int index)
{
    return lua_toboolean(L, index) != 0;
}

UCrc32 ToName(lua_State *L, int index)
{
    return UCrc32(lua_tostring(L, index));
}

unsigned int ToKey(lua_State *L, int index)
{
    // Tests the actual type, so the string "12" is hashed as a name and not read as the number 12.
    return lua_type(L, index) == LUA_TNUMBER ? ToUnsigned(L, index) : stringhash32(lua_tostring(L, index));
}

const char *ToString(lua_State *L, int index)
{
    // The characters belong to Lua, so an event that outlives the call needs its own copy.
    return lua_tostring(L, index);
}

template <>
GRuntimeInstance *ScriptObject<GRuntimeInstance>(lua_State *L, int index)
{
    return LuaAttributes::ToRuntimeInstance(L, index);
}

template <>
GMarker *ScriptObject<GMarker>(lua_State *L, int index)
{
    GRuntimeInstance *instance = LuaAttributes::ToRuntimeInstance(L, index);
    // The type is checked first because static_cast would accept any instance.
    return instance != nullptr && instance->GetType() == GMarker::kType ? static_cast<GMarker *>(instance) : nullptr;
}

template <>
GMilestone *ScriptObject<GMilestone>(lua_State *L, int index)
{
    // A script names a milestone by the runtime instance of its collection.
    GRuntimeInstance *instance = LuaAttributes::ToRuntimeInstance(L, index);
    GManager *manager = GManager::Get();
    return instance != nullptr && manager != nullptr ? manager->FindMilestone(instance->GetCollection()) : nullptr;
}

namespace
{
// The data item of group whose payload holds p, or null.
const UData *ItemHolding(const UGroup *group, const void *p)
{
    const unsigned char *at = static_cast<const unsigned char *>(p);
    for (const UData *item = group->DataBegin(); item != group->DataEnd(); ++item)
    {
        const unsigned char *payload = static_cast<const unsigned char *>(item->GetDataConst());
        // The end is exclusive: a pointer just past the payload does not belong to this item.
        if (payload != nullptr && at >= payload && at < payload + item->GetSize())
            return item;
    }
    return nullptr;
}

void Refuse(const UGroup *group, const void *record, const char *eventName, const char *what, unsigned int value)
{
    const UData *item = ItemHolding(group, record);
    if (item == nullptr)
    {
        // Without an item there is nothing to refuse, so this case is only reported.
        OSReport("%s data outside the group being resolved\n", eventName);
        return;
    }
    const unsigned char *payload = static_cast<const unsigned char *>(item->GetDataConst());
    char reason[112];
    bSNPrintf(reason, sizeof(reason), "%s data at byte %u: %s %u, in", eventName,
              static_cast<unsigned int>(static_cast<const unsigned char *>(record) - payload), what, value);
    BRISQ::ResolveFailed(item, reason);
}
} // namespace

void ResolveText(uint32_t &word, const UGroup *group, const void *record, const char *eventName)
{
    // Saved first, because a failed resolve clears the word and the report needs the tag.
    const uint32_t tag = word;
    if (!BRISQ::ResolveText(word, group))
        Refuse(group, record, eventName, "no text item of tag", tag);
}

void ResolveEventList(uint32_t &word, const UGroup *group)
{
    reinterpret_cast<BRISQ::TagReference &>(word).ResolveTyped(group, BRISQ::kEventListType);
}

void RefuseMemoryObject(uint32_t &word, const UGroup *group, const void *record, const char *eventName)
{
    const uint32_t tag = word;
    // Cleared in every case, so a tag is never used as a pointer; a zero tag simply means null and
    // is not reported.
    word = 0;
    if (tag != 0)
        Refuse(group, record, eventName, "an object that only code gives, tag", tag);
}
} // namespace EventForm
