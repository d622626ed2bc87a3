#pragma once
// The AI's tuning curves: fixed tables over evenly spaced arguments and one graph, filled once at
// start-up and never written afterwards. The comment of each names its argument and unit.
#include "main/table.h"

// Traffic density, 0 to 1.
extern Table TrafficOffScreenDistance; // metres from the camera
extern Table TrafficOffScreenTime;     // seconds off screen
extern Table TrafficDensitySpawnRates;
// Speed, 0 to 80 m/s.
extern Table aAIStoppingDistTable; // metres
// Racer skill, 0 to 1.
extern Table AiNosScaleTable;
extern Table AiSpeedScaleTable;
extern Table AiSpeedScaleTableDrag;
extern Table AiAccelScaleTable;
extern Table AiAccelScaleTableDrag;
// The racer's catch-up cheat, 0 to 1.
extern Table AiCatchupAcceleration;
// Racer skill, 0 to 1.
extern Table AICorneringScaleTable;
// Speed, 0 to 100 m/s; look-ahead in metres.
extern Table AiNavLookAheadTable;
extern Table AiDragNavLookAheadTable;
extern Table HumanNavLookAheadTable;
extern Table HumanDragNavLookAheadTable;
// The racer character's skill, 0 to 1.
extern Table AdaptiveSkillUpTable;
extern Table AdaptiveSkillDownTable;
// The racer's base skill, 0 to 1.
extern Table CatchupGlueTable;
extern Table SlowDownGlueTable;
extern Table CatchupCheatTable;
// Speed, 0 to 160 m/s: the PID steering coefficients.
extern Table PidProportionalTable;
extern Table PidDerivativeTable;
extern Table PidIntegralTable;

// The PID steering model: absolute heading error in degrees to the expected error rate.
extern Graph HeadingErrorModelGraph;
