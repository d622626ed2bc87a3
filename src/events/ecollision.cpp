#include "events/event_catalogue.h"
#include "sim/icause.h"
#include "sim/isimable.h"

void ECollision::ActAtDrain()
{
    ISimable *a = ISimable::FindInstance(fInfo.objA);
    if (a == nullptr)
        return;
    const bool object = fInfo.Type() == Sim::Collision::Info::OBJECT;
    ISimable *b = object && fInfo.objB != nullptr ? ISimable::FindInstance(fInfo.objB) : nullptr;
    Sim::Collision::Respond(fInfo);
    if (b == nullptr)
        return;
    // Blame goes to a cause only when exactly one side carries one; both or neither blames no one.
    HCAUSE__ *causeA = a->GetCausality();
    HCAUSE__ *causeB = b->GetCausality();
    if ((causeA != nullptr) == (causeB != nullptr))
        return;
    ISimable *from = causeA != nullptr ? a : b;
    ISimable *to = causeA != nullptr ? b : a;
    if (ICause *cause = ICause::FindInstance(causeA != nullptr ? causeA : causeB))
        cause->OnCausedCollision(fInfo, from, to);
}
