#include "sim/sim_model.h"

namespace Sim
{
Model::Model(unsigned int extraInterfaces)
    : Sim::Object(extraInterfaces), UTL::Collections::GarbageNode<Sim::Model, UTL::Limits::kModels>(this)
{
}

Model::~Model() {}

void Model::ReleaseModel()
{
    ReleaseGC();
}
} // namespace Sim
