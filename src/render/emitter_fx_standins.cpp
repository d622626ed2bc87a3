// The emitter system's callees in the spark effects, with the
// least behaviour the system needs until those are built.
#include "render/emitter_system.h"

// TODO: the spark effects queue a burst of the "fuelcell_effect" collection here.
void AddSparkEffect(EmitterGroup *, const Attrib::Collection *, const bMatrix4 *, const bVector3 *) {}

// TODO: the spark effects turn the queued bursts into sparks and age them here.
void UpdateSparkEmitters(float) {}

// TODO: the spark effects draw their quads into the view here.
void DrawSparkEmitters(eView *) {}
