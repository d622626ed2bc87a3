// The emitter system's callees in the spark effects and the world effect libraries, with the
// least behaviour the system needs until those are built.
#include "render/emitter_system.h"

// TODO: the spark effects queue a burst of the "fuelcell_effect" collection here.
void AddSparkEffect(EmitterGroup *, const Attrib::Collection *, const bMatrix4 *, const bVector3 *) {}

// TODO: the spark effects turn the queued bursts into sparks and age them here.
void UpdateSparkEmitters(float) {}

// TODO: the spark effects draw their quads into the view here.
void DrawSparkEmitters(eView *) {}

// TODO: the world effect libraries create and remove their groups by distance here.
void EmitterSystem::ServiceWorldEffects() {}

// TODO: the world effect triggers fire their one-shot effects here.
void EmitterSystem::HandleFXTriggers() {}

// TODO: the world effect libraries re-create their placed groups here.
void EmitterSystem::RefreshWorldEffects() {}

// TODO: the world effect libraries give the group the LocalWorld of the library of its key here.
void EmitterSystem::ApplyLibraryPlacement(EmitterGroup *, uint32_t) {}
