#pragma once
// Sim::Model: the presented part of a simulated object. Never deleted directly: ReleaseModel puts
// it into the models' collector (at most 434 live), and the simulation destroys it at the start of
// the next step, after physics objects and activities.
// TODO: the models work completes this class: IModel, parts, children, effects and the drawing
// and simulation hooks; until then it carries only its collection.
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/sim_object.h"

namespace Sim
{
class Model : public Sim::Object, public UTL::Collections::GarbageNode<Sim::Model, UTL::Limits::kModels>
{
  public:
    explicit Model(unsigned int extraInterfaces);
    ~Model() override;

    // Released once; the model stays valid until the next collection.
    virtual void ReleaseModel();
};
} // namespace Sim
