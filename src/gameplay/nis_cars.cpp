// The cut-scene's cars: the table by channel, the cars a scene makes itself, the vehicle caches'
// answer, the sequencer's context, and the props cleared around a scene.
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "cars/car_loader_entry.h"
#include "events/event_dynamic_data.h"
#include "gameplay/nis_activity.h"
#include "physics/iplaceable_scenery.h"
#include "physics/iscenery_model.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/idamageable.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/irenderable.h"

namespace
{
// PrepareVehicles reaches these rows through GetNISCarList, which takes list numbers 2 to 10 and
// reads row carList - 2, so number 10 reads row 8. This count and that range must change together.
constexpr int kSpecialCarLists = 9;

// The vehicles of the special car lists 1 to 9, for "cop1" to "cop8". Vehicle names of the data
// that named real car models are given neutral names here ("sportcoupe", "rallysedan"); the
// vehicle data carries collections of those names.
const char *const kSpecialCarList[kSpecialCarLists][NISCarList::kMaxCars] = {
    {"copmidsize_nis", "copmidsize_nis_ld", "copmidsize_nis_ld", "trafminivan", "copghost", "trafsuva", "trafstwag",
     "traftaxi"},
    {"copmidsize_nis_ld", "copmidsize_nis_ld", "trafficcoup", "trafpizza", "trafminivan", "trafstwag", "trafsuva",
     "traftaxi"},
    {"copmidsize_nis_ld", "copmidsize_nis_ld", "copmidsize_nis_ld", "copsuv", "copmidsize_nis_ld", "copsuv",
     "copmidsize_nis", "semilog"},
    {"sportcoupe", "rallysedan", "trafficcoup", "trafficcoup", "trafpizza", "trafminivan", "semib", "trafpizza"},
    {"sportcoupe", "sportcoupe", "semilog", "trafficcoup", "traf4dsedc", "trafminivan", "copmidsize_nis", "trafstwag"},
    {"copsportghost", "copsportghost", "copsportghost", "copsportghost", "copsportghost", "copsportghost",
     "copsportghost", "copcross"},
    {"copmidsize_nis_ld", "copmidsize_nis_ld", "copmidsize_nis_ld", "trafstwag", "trafficcoup", "traf4dsedc",
     "trafminivan", "trafpizza"},
    {"trafamb", "trafstwag", "trafpizza", "trafminivan", "trafficcoup", "traf4dsedc", "trafstwag", "trafpizza"},
    {"copmidsize_nis_ld", "copmidsize_nis_ld", "copmidsize_nis_ld", "trafminivan", "trafficcoup", "traf4dsedc",
     "trafstwag", "trafpizza"},
};

// Removal and the cache query both compare cars here, so they agree on what counts as the same
// car.
bool SameCar(const IVehicle *a, const IVehicle *b)
{
    return UTL::COM::ComparePtr(a, b);
}

// A null object and a refused query both give null, so callers can pass the result of another
// lookup straight in and test once at the end.
template <typename T>
T *FindInterface(const UTL::COM::IUnknown *object)
{
    T *out = nullptr;
    return object != nullptr && object->QueryInterface(&out) ? out : nullptr;
}

// The hash is the key of the vehicle table, so the cars made as "cop1" to "cop8" are found again
// when the same form and number are used. Sixteen bytes hold those names with room to spare; a
// longer form needs a larger buffer.
UCrc32 Channel(const char *form, int n)
{
    char name[16];
    bSNPrintf(name, sizeof(name), form, n);
    return UCrc32(name);
}

// Decides by the model first and by its root second. Scenery qualifies in either place, and so
// does a part whose root belongs to a vehicle.
bool IsValidModelToNuke(const IModel *model)
{
    if (model == nullptr)
        return false;
    if (FindInterface<ISceneryModel>(model) != nullptr || FindInterface<IPlaceableScenery>(model) != nullptr)
        return true;
    // This test must follow the scenery test: a root that is scenery has already been accepted,
    // while any other root, such as a whole car, is refused here.
    if (model->IsRootModel())
        return false;
    const IModel *root = model->GetRootModel();
    if (root == nullptr)
        return false;
    if (FindInterface<ISceneryModel>(root) != nullptr || FindInterface<IPlaceableScenery>(root) != nullptr)
        return true;
    // A part of a car goes with the car.
    const ISimable *simable = root->GetSimable();
    return simable != nullptr && FindInterface<IVehicle>(simable) != nullptr;
}
} // namespace

void *NISCar::operator new(std::size_t size)
{
    // The allocator is given the size again on Free, which is why the matching delete is the sized
    // form. Both sides must pass the same size and tag.
    return gFastMem.Alloc(static_cast<unsigned int>(size), "NISCar");
}

void NISCar::operator delete(void *object, std::size_t size)
{
    if (object != nullptr)
        gFastMem.Free(object, static_cast<unsigned int>(size), "NISCar");
}

bool GetNISCarList(int carList, NISCarList &out)
{
    // Clearing first means that a refused number leaves an empty list, and that lists shorter than
    // kMaxCars end in a zero key, which is where PrepareVehicles stops.
    out = NISCarList{};
    // Number 0 yields one car; number 1 yields the same first car and fills the remaining places
    // with the "_ld" model.
    if (carList == 0 || carList == 1)
    {
        out.mKeys[0] = stringhash32("copmidsize_nis");
        if (carList == 1)
            for (int i = 1; i < NISCarList::kMaxCars; ++i)
                out.mKeys[i] = stringhash32("copmidsize_nis_ld");
        return true;
    }
    if (carList >= 2 && carList <= 10)
    {
        for (int i = 0; i < NISCarList::kMaxCars; ++i)
            out.mKeys[i] = stringhash32(kSpecialCarList[carList - 2][i]);
        return true;
    }
    if (carList == 11)
    {
        out.mKeys[0] = stringhash32("copsport");
        out.mSportCop = true;
        return true;
    }
    return false;
}

void NISActivity::AddCar(UCrc32 channel, IVehicle *vehicle)
{
    // A vehicle that can't be attached gets no record and is not set animating.
    if (vehicle == nullptr || !Attach(vehicle))
        return;
    vehicle->SetAnimating(true);
    vehicle->SetSpeed(0.0f);
    // A new channel starts with a null entry, so the delete does nothing; a used channel has its
    // old record freed. The slot is a reference, so the assignment below stores the new record in
    // the table itself.
    NISCar *&slot = mVehicleTable[channel.GetValue()];
    delete slot;
    slot = new NISCar{vehicle, UCrc32()};
}

IVehicle *NISActivity::GetCar(UCrc32 channel)
{
    // Uses find because operator[] would add an empty entry for an unknown channel, and the loops
    // over the table dereference their records without a test.
    const auto it = mVehicleTable.find(channel.GetValue());
    return it != mVehicleTable.end() ? it->second->mIVehiclePtr : nullptr;
}

void NISActivity::RemoveCar(IVehicle *vehicle)
{
    for (auto it = mVehicleTable.begin(); it != mVehicleTable.end(); ++it)
    {
        if (!SameCar(it->second->mIVehiclePtr, vehicle))
            continue;
        // The record is taken out before the erase, which invalidates the iterator. Returning
        // straight afterwards keeps the loop from advancing it. The vehicle itself is not
        // destroyed here, so ReturnCars can still use its pointer.
        NISCar *record = it->second;
        mVehicleTable.erase(it);
        if (vehicle != nullptr)
            vehicle->SetAnimating(false);
        delete record;
        return;
    }
}

void NISActivity::OnDetached(IAttachable *other)
{
    // Attached objects that are not vehicles have no record and are ignored. A car already removed
    // is no problem either, as RemoveCar then finds no match.
    if (IVehicle *vehicle = FindInterface<IVehicle>(other))
        RemoveCar(vehicle);
}

eVehicleCacheResult NISActivity::OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *) const
{
    // The answer depends on membership in the table alone, whichever cache is asking.
    for (const auto &entry : mVehicleTable)
        if (SameCar(entry.second->mIVehiclePtr, vehicle))
            return VCR_WANT;
    return VCR_DONTCARE;
}

bool NISActivity::IsCarListLoaded() const
{
    // Any loading in progress delays the scene, even if it is not for these cars. Once the loader
    // is idle, cars without IRenderable hold nothing up, and an empty table counts as loaded.
    if (TheCarLoader.LoadingInProgress != 0)
        return false;
    for (const auto &entry : mVehicleTable)
        if (const IRenderable *renderable = FindInterface<IRenderable>(entry.second->mIVehiclePtr))
            if (!renderable->IsRenderable())
                return false;
    return true;
}

void NISActivity::PrepareVehicles(int carList)
{
    NISCarList cars;
    if (!GetNISCarList(carList, cars))
        return;
    const UMath::Vector3 forward = {1.0f, 0.0f, 0.0f};
    const UMath::Vector3 origin = {0.0f, 0.0f, 0.0f};
    // The index gives the channel, so numbering has no shift after a failure: if the third car
    // can't be made, "cop3" stays empty and the fourth is still "cop4".
    for (int i = 0; i < NISCarList::kMaxCars && cars.mKeys[i] != 0; ++i)
    {
        // The sport cop keeps no customisation of its own: the profile's car stable holds no
        // customisation records yet, so it is made as the plain vehicle.
        VehicleParams params(DRIVER_NIS, cars.mKeys[i], forward, origin, nullptr, this, nullptr, VPF_SNAP_TO_GROUND);
        ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
        IVehicle *vehicle = FindInterface<IVehicle>(simable);
        if (vehicle == nullptr)
            continue;
        // The car is registered with the current INIS rather than directly with this object; with
        // none set, it is created but gets no channel.
        if (INIS *nis = INIS::Get())
            nis->AddCar(Channel("cop%d", i + 1), vehicle);
        if (IDamageable *damage = FindInterface<IDamageable>(simable))
            damage->ResetDamage();
    }
}

bool NISActivity::SetDynamicData(const EventSequencer::System *system, EventDynamicData *data)
{
    return system != nullptr && SetSystemData(system->GetID(), data, system);
}

bool NISActivity::SetSystemData(unsigned int id, EventDynamicData *data)
{
    // A caller with only an ID passes no system, so a car's context then receives null for it.
    return SetSystemData(id, data, nullptr);
}

bool NISActivity::SetSystemData(unsigned int id, EventDynamicData *data, const EventSequencer::System *system)
{
    if (data == nullptr)
        return false;
    // The ID is read as a channel hash. Cars are tried first, and once one is found its context
    // decides the result; "GLOBAL" is considered only when no car answers to the ID.
    const auto it = mVehicleTable.find(id);
    if (it != mVehicleTable.end() && it->second->mIVehiclePtr != nullptr)
    {
        EventSequencer::IContext *context = FindInterface<EventSequencer::IContext>(it->second->mIVehiclePtr);
        return context != nullptr && context->SetDynamicData(system, data);
    }
    if (id != stringhash32("GLOBAL"))
        return false;
    data->fhActivity = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(Sim::IActivity::GetInstanceHandle()));
    return true;
}

void NISActivity::StartEvents()
{
    if (mSequencer == nullptr)
        return;
    // The reset comes before the stimulus, so that START acts on a sequencer already set to the
    // current time and is not wiped by the reset.
    mSequencer->Reset(Sim::GetTime());
    mSequencer->ProcessStimulus(stringhash32("START"), Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}

void NISActivity::FireEventTag(const char *tag)
{
    if (mSequencer != nullptr)
        mSequencer->FireEventTag(stringhash32(tag), nullptr);
}

void NISActivity::ResetEvents(float)
{
    // Without a sequencer the cars are left alone too: neither their saved state nor their damage
    // is reset.
    if (mSequencer == nullptr)
        return;
    mSequencer->SetVerbose(false);
    mSequencer->Reset(Sim::GetTime());
    for (const auto &entry : mVehicleTable)
    {
        IVehicle *vehicle = entry.second->mIVehiclePtr;
        if (vehicle == nullptr)
            continue;
        // Animation is switched on again before the state is restored, as a car may have been
        // released from it since AddCar.
        vehicle->SetAnimating(true);
        if (INISCarControl *control = FindInterface<INISCarControl>(vehicle))
            control->RestoreState();
        if (IDamageable *damage = FindInterface<IDamageable>(vehicle))
            damage->ResetDamage();
    }
}

void NISActivity::ReturnCars()
{
    // Cars on the channels "cop1" to "cop8" are removed and killed, however they came to be there.
    // Cars on other channels are handled by the second loop, which gives them back without killing
    // them.
    for (int n = 1; n <= NISCarList::kMaxCars; ++n)
    {
        IVehicle *cop = GetCar(Channel("cop%d", n));
        if (cop == nullptr)
            continue;
        // The record goes before the kill, so a detach notice raised by the kill finds nothing
        // left to remove.
        RemoveCar(cop);
        if (ISimable *simable = cop->GetSimable())
            simable->Kill();
    }
    for (auto &entry : mVehicleTable)
    {
        if (entry.second->mIVehiclePtr != nullptr)
            entry.second->mIVehiclePtr->SetAnimating(false);
        // Records are freed in place and the entries dropped together afterwards, which avoids
        // erasing from the table during the walk.
        delete entry.second;
    }
    mVehicleTable.clear();
}

void NIS_NukeSmackablesWithinRange(const UMath::Vector3 &position, float radius)
{
    // Released models go at the next collection, so the list stays as it is during the walk.
    const auto &models = IModel::GetList();
    for (std::size_t i = 0; i < models.size(); ++i)
    {
        IModel *model = models[i];
        if (!IsValidModelToNuke(model))
            continue;
        UMath::Matrix4 transform;
        model->GetTransform(transform);
        const float dx = transform.v3.x - position.x;
        const float dy = transform.v3.y - position.y;
        const float dz = transform.v3.z - position.z;
        // Comparing squares avoids a square root. The edge itself is outside: with radius 5,
        // offsets of 3, 4 and 0 give 25 < 25, and the model stays.
        if (dx * dx + dy * dy + dz * dz < radius * radius)
        {
            model->HideModel();
            model->ReleaseModel();
        }
    }
}
