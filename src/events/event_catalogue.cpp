// The catalogue's generated code: every class's constructor, destructor and name, its file-local
// callbacks, and the registry's constant tables, all expanded from the catalogue table.
#include "events/event_catalogue.h"

#include "base/brisq.h"
#include "base/message.h"
#include "base/packed_binary_tree.h"
#include "events/event_registry.h"
#include "main/event_queue.h"

#include <lua.h>

// Stands outside the unnamed namespace because these members belong to classes that the header
// declares for the whole program.
EVENT_CATALOGUE(EVENT_FORM_DEFINE)

namespace
{
// Must come before kRows, whose entries take the addresses of these functions.
EVENT_CATALOGUE(EVENT_FORM_CALLBACKS)

struct CatalogueEntry
{
    unsigned int id;
    MakeEventCallback make;
    ResolveEventCallback resolve;
    EventLuaBinding lua;
    unsigned int size;
    const char *name;
    bool codeOnly;
};

constexpr CatalogueEntry kRows[] = {EVENT_CATALOGUE(EVENT_FORM_ENTRY)};
// A row added or removed without changing kNumEventClasses stops the build here.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kNumEventClasses, "the catalogue holds every event class");

// The arrays run in parallel: one index means the same class in each of them.
struct CatalogueTables
{
    std::array<unsigned int, kNumEventClasses> keys{};
    std::array<MakeEventCallback, kNumEventClasses> make{};
    std::array<ResolveEventCallback, kNumEventClasses> resolve{};
    std::array<EventLuaBinding, kNumEventClasses> lua{};
    std::array<unsigned int, kNumEventClasses> size{};
    std::array<const char *, kNumEventClasses> name{};
    std::array<bool, kNumEventClasses> codeOnly{};
};

// Insertion sort by id, run while compiling. With the first two rows, 0x3081837D finds 0xA18E1896
// in slot 0, moves it to slot 1 and takes slot 0; the third id, 0xFB3DAD79, is larger than both
// and stays in slot 2.
constexpr std::array<CatalogueEntry, kNumEventClasses> SortedRows()
{
    std::array<CatalogueEntry, kNumEventClasses> sorted{};
    for (int i = 0; i < kNumEventClasses; ++i)
    {
        int at = i;
        while (at > 0 && sorted[at - 1].id > kRows[i].id)
        {
            sorted[at] = sorted[at - 1];
            --at;
        }
        sorted[at] = kRows[i];
    }
    return sorted;
}

// Sorting brings equal ids side by side, so comparing neighbours finds every duplicate.
constexpr bool IdsDistinct()
{
    const std::array<CatalogueEntry, kNumEventClasses> sorted = SortedRows();
    for (int i = 1; i < kNumEventClasses; ++i)
        if (sorted[i - 1].id == sorted[i].id)
            return false;
    return true;
}
static_assert(IdsDistinct(), "two event classes share an id");

// Visiting the tree's positions in order (left, node, right) takes the sorted rows in turn.
constexpr int Place(CatalogueTables &tables, const std::array<CatalogueEntry, kNumEventClasses> &sorted, int position,
                    int next)
{
    // A child index past the end is an empty subtree and takes no row.
    if (position >= kNumEventClasses)
        return next;
    next = Place(tables, sorted, 2 * position + 1, next);
    // With five ids 10 to 50 the positions are filled in the order 3, 1, 4, 0, 2, which gives keys
    // {40, 20, 50, 10, 30}: smaller ids lie to the left of each node.
    tables.keys[position] = sorted[next].id;
    tables.make[position] = sorted[next].make;
    tables.resolve[position] = sorted[next].resolve;
    tables.lua[position] = sorted[next].lua;
    tables.size[position] = sorted[next].size;
    tables.name[position] = sorted[next].name;
    tables.codeOnly[position] = sorted[next].codeOnly;
    return Place(tables, sorted, 2 * position + 2, next + 1);
}

constexpr CatalogueTables BuildTables()
{
    CatalogueTables tables{};
    Place(tables, SortedRows(), 0, 0);
    return tables;
}

constexpr CatalogueTables kTables = BuildTables();
} // namespace

// These tables are constant-initialized, so code that runs during static initialization can
// already read them. An index found in the keys serves the other six tables too.
constinit const std::array<unsigned int, kNumEventClasses> gEventKeyOrderTable = kTables.keys;
constinit const std::array<MakeEventCallback, kNumEventClasses> gMakeEventCallbacks = kTables.make;
constinit const std::array<ResolveEventCallback, kNumEventClasses> gResolveEventCallbacks = kTables.resolve;
constinit const std::array<EventLuaBinding, kNumEventClasses> gEventLuaBindings = kTables.lua;
constinit const std::array<unsigned int, kNumEventClasses> gEventStaticDataSizes = kTables.size;
constinit const std::array<const char *, kNumEventClasses> gEventClassNames = kTables.name;
constinit const std::array<bool, kNumEventClasses> gEventCodeOnly = kTables.codeOnly;
