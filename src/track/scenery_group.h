#pragma once
// Which scenery groups are enabled: one byte per group, nonzero when the group's scenery is
// present. Gameplay enables a race's barrier groups; the world queries skip instances of groups
// that are off (group 0 is always present).
// TODO: track streaming completes this (EnableBarrierSceneryGroup and the groups a track enables
// at load); until then every group is off unless set here.
static constexpr unsigned int kNumSceneryGroups = 4096;
extern unsigned char SceneryGroupEnabledTable[kNumSceneryGroups];
