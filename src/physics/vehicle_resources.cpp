// The car-memory budget of vehicle creation: what each vehicle holds of the car pool, how types
// share their cost, and the choice of the vehicles removed to make room for a new one.
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "physics/ivehicle_cache.h"
#include "physics/pvehicle.h"
#include "sim/sim.h"

namespace
{
typedef PVehicle::ManageNode ManageNode;
typedef PVehicle::ManagementList ManagementList;
typedef bool (*NodeLess)(const ManageNode &a, const ManageNode &b);

bool IsCarType(CarType type)
{
    return type != CARTYPE_NONE && type >= 0 && type < NUM_CARTYPES;
}

// Stable insertion sort of [first, count): equal keys keep list order, so runs repeat. The
// removal orders below are not strict weak orders; an insertion sort gives them one fixed meaning.
void StableSort(ManagementList &nodes, unsigned int first, NodeLess less)
{
    for (unsigned int i = first + 1; i < nodes.size(); ++i)
    {
        ManageNode node = nodes[i];
        unsigned int j = i;
        for (; j > first && less(node, nodes[j - 1]); --j)
            nodes[j] = nodes[j - 1];
        nodes[j] = node;
    }
}

// By car type, and within a type the retained nodes first.
bool sort_by_keep(const ManageNode &a, const ManageNode &b)
{
    if (a.resource.Type != b.resource.Type)
        return a.resource.Type < b.resource.Type;
    return a.result == VCR_WANT && b.result != VCR_WANT;
}

// Types with fewer candidates or a higher cost first: their memory comes back soonest.
bool sort_remove_resources(const ManageNode &a, const ManageNode &b)
{
    if (a.resource.Type != b.resource.Type &&
        (a.instancecount < b.instancecount || a.resource.Cost > b.resource.Cost))
        return true;
    return a.resource.Type < b.resource.Type;
}

// Types with more candidates or a higher cost first.
bool sort_remove_instances(const ManageNode &a, const ManageNode &b)
{
    if (a.resource.Type != b.resource.Type &&
        (a.instancecount > b.instancecount || a.resource.Cost > b.resource.Cost))
        return true;
    return a.resource.Type < b.resource.Type;
}

const PVehicle *FirstOfType(CarType type)
{
    for (PVehicle *v = PVehicle::FirstInstance(); v != nullptr; v = v->NextInstance())
        if (v->GetResources().Type == type)
            return v;
    return nullptr;
}

// The cost the requested resources add: a type that is present and shares its cost adds nothing.
unsigned int NewCost(const PVehicle::ResourceList &requested, bool &compositing)
{
    unsigned int cost = 0;
    compositing = false;
    for (unsigned int i = 0; i < requested.size(); ++i)
    {
        const PVehicle::Resource &r = requested[i];
        if ((r.Flags & PVehicle::Resource::NEEDS_COMPOSITING) != 0)
            compositing = true;
        if (FirstOfType(r.Type) != nullptr && PVehicle::CanInstancesShareResourceCost(r.Type))
            continue;
        cost += r.Cost;
    }
    return cost;
}

// One node per vehicle, answered first by the requester, then by the first other cache that wants it.
void QueryCaches(ManagementList &nodes, IVehicleCache *requester)
{
    for (PVehicle *v = PVehicle::FirstInstance(); v != nullptr; v = v->NextInstance())
        nodes.push_back(ManageNode{v, v->GetResources(), VCR_DONTCARE, 0});
    for (unsigned int i = 0; i < nodes.size(); ++i)
        nodes[i].result = requester->OnQueryVehicleCache(nodes[i].vehicle, requester);
    const IVehicleCache::List &caches = IVehicleCache::GetList();
    for (unsigned int i = 0; i < nodes.size(); ++i)
        for (unsigned int c = 0; c < caches.size() && nodes[i].result == VCR_DONTCARE; ++c)
            if (caches[c] != requester && caches[c]->OnQueryVehicleCache(nodes[i].vehicle, requester) == VCR_WANT)
                nodes[i].result = VCR_WANT;
}

// Keeps a type that is about to be used again and, when memory is short, every vehicle of a type
// whose first vehicle stays (its memory stays loaded anyway); then drops the retained nodes.
void RetainAndDrop(ManagementList &nodes, const PVehicle::ResourceList &requested, bool costExcess)
{
    StableSort(nodes, 0, sort_by_keep);
    for (unsigned int r = 0; r < requested.size(); ++r)
        for (unsigned int i = 0; i < nodes.size(); ++i)
            if (nodes[i].resource.Type == requested[r].Type)
            {
                nodes[i].result = VCR_WANT;
                break;
            }
    if (costExcess)
        for (unsigned int i = 1; i < nodes.size(); ++i)
            if (nodes[i].resource.Type == nodes[i - 1].resource.Type && nodes[i - 1].result == VCR_WANT)
                nodes[i].result = VCR_WANT;
    unsigned int kept = 0;
    for (unsigned int i = 0; i < nodes.size(); ++i)
        if (nodes[i].result != VCR_WANT)
            nodes[kept++] = nodes[i];
    while (nodes.size() > kept)
        nodes.pop_back();
    for (unsigned int i = 0; i < nodes.size(); ++i)
        for (unsigned int j = 0; j < nodes.size(); ++j)
            if (nodes[j].resource.Type == nodes[i].resource.Type)
                ++nodes[i].instancecount;
}

// Marks nodes from the front until the freed memory covers the excess; a type's memory counts as
// freed once the walk has passed all its candidates. False when all of them would not be enough.
bool MarkForMemory(ManagementList &nodes, unsigned int excess, unsigned int &marked)
{
    StableSort(nodes, 0, sort_remove_resources);
    unsigned int freed = 0;
    const ManageNode *last = nullptr;
    for (unsigned int i = 0; i < nodes.size(); ++i)
    {
        if (last != nullptr && last->resource.Type != nodes[i].resource.Type)
            freed += last->resource.Cost;
        if (freed >= excess)
            break;
        last = &nodes[i];
        ++marked;
    }
    const unsigned int total = freed + (last != nullptr ? last->resource.Cost : 0);
    return total >= excess;
}

// Marks further nodes until the vehicle count is met; false when the candidates run out first.
bool MarkForCount(ManagementList &nodes, unsigned int excess, unsigned int &marked)
{
    if (marked >= excess)
        return true;
    StableSort(nodes, marked, sort_remove_instances);
    while (marked < excess && marked < nodes.size())
        ++marked;
    return marked >= excess;
}
} // namespace

PVehicle::Resource::Resource(const Attrib::Gen::pvehicle &attributes, bool spool, bool isPlayer)
    : Type(CARTYPE_NONE), Cost(0), Flags(0)
{
    const char *model = attributes.MODEL().GetString();
    Type = CarPartDB.GetCarType(bStringHash(model != nullptr ? model : ""));
    if (!IsCarType(Type))
        return;
    if (CarInfo_IsSkinned(Type))
        Flags |= NEEDS_COMPOSITING;
    Cost = CarInfo_GetResourceCost(Type, isPlayer, Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN);
    if (spool)
        Flags |= SPOOL;
    if (Cost != 0)
        Flags |= VALID;
}

bool PVehicle::CanInstancesShareResourceCost(CarType type)
{
    const CarTypeInfo *info = GetCarTypeInfo(type);
    return info != nullptr && (info->UsageType == CAR_USAGE_TYPE_COP || info->UsageType == CAR_USAGE_TYPE_TRAFFIC);
}

// Dead vehicles are not special-cased: MakeRoom destroys them before it counts.
unsigned int PVehicle::CountResources()
{
    unsigned int used = 0;
    for (PVehicle *v = FirstInstance(); v != nullptr; v = v->NextInstance())
    {
        const Resource &r = v->mResources;
        bool counted = false;
        for (PVehicle *e = FirstInstance(); e != v && !counted; e = e->NextInstance())
            counted = e->mResources.Type == r.Type && CanInstancesShareResourceCost(r.Type);
        if (!counted)
            used += r.Cost;
    }
    return used;
}

void PVehicle::CleanResources()
{
    PVehicle *v = FirstInstance();
    while (v != nullptr)
    {
        PVehicle *next = v->NextInstance();
        if (v->IsDead())
            delete v;
        v = next;
    }
}

// Kept as the system does it: the vehicles removed here are destroyed at once, inside the creation
// of another vehicle, not at the garbage collector's safe point at the start of the next update.
// Their caches are told first, so that nobody keeps a pointer to them.
bool PVehicle::MakeRoom(IVehicleCache *requester, const ResourceList &requested)
{
    CleanResources();
    bool compositing = false;
    const unsigned int newCost = NewCost(requested, compositing);
    const unsigned int pool = CarInfo_GetResourcePool(compositing);
    const unsigned int wanted = CountResources() + newCost;
    const unsigned int costExcess = wanted > pool ? wanted - pool : 0;
    const unsigned int count = IVehicle::Count(VEHICLE_ALL) + requested.size();
    const unsigned int countExcess = count > kMaxVehicles ? count - kMaxVehicles : 0;
    if (costExcess == 0 && countExcess == 0)
        return true;
    if (requester == nullptr)
        return false;

    ManagementList nodes;
    QueryCaches(nodes, requester);
    RetainAndDrop(nodes, requested, costExcess != 0);
    if (nodes.empty())
        return false;
    unsigned int marked = 0;
    if (costExcess != 0 && !MarkForMemory(nodes, costExcess, marked))
        return false;
    if (countExcess != 0 && !MarkForCount(nodes, countExcess, marked))
        return false;

    const IVehicleCache::List &caches = IVehicleCache::GetList();
    for (unsigned int i = 0; i < marked; ++i)
    {
        for (unsigned int c = 0; c < caches.size(); ++c)
            caches[c]->OnRemovedVehicleCache(nodes[i].vehicle);
        delete nodes[i].vehicle;
    }
    return true;
}
