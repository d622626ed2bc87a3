#pragma once
// The boot registration of the sound object and controller types, in their fixed order: the 34
// sound objects, then the 27 controllers. The order decides the type choice between equally
// fitting records.

// After CSTATEMGR_Base::ClearClassLists and RegisterStates.
void RegisterSFX();
