// The work of the events that make breakable props.
#include "events/event_catalogue.h"
#include "physics/rigid_body.h"
#include "physics/smackable.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "world/wtrigger.h"

#include <cstdint>

namespace
{
IModel *FindModel(unsigned int handle)
{
    return IModel::FindInstance(reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(handle)));
}
} // namespace

// A prop touching its own wake-up trigger does not wake itself again.
void ESpawnSmackable::ActAtOnce()
{
    const ISimable *simable = ISimable::FindInstance(reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(fhSimable)));
    const IModel *model = FindModel(fScenery);
    if (simable != nullptr && model != nullptr && simable->GetWorldID() == model->GetWorldID())
        fScenery = 0;
}

void ESpawnSmackable::ActAtDrain()
{
    IModel *model = FindModel(fScenery);
    if (model == nullptr)
        return;
    ISimable *made = nullptr;
    if (model->GetSimable() == nullptr)
    {
        UMath::Matrix4 matrix;
        RigidBody::QuaternionToMatrix(fOrientation, matrix);
        matrix.v3 = {fPosition.x, fPosition.y, fPosition.z, 1.0f};
        const SmackableParams params(matrix, fVirginSpawn, model, false);
        made = ISimable::CreateInstance(UCrc32("Smackable"), params);
    }
    // The one-shot trigger disabled itself when it fired; without a prop it must wake again.
    if (made == nullptr && fTrigger != nullptr)
        fTrigger->Enable();
}
