#pragma once
// SceneryModel: the simulation model of a breakable prop standing in the scenery; its system is
// the simulation sub-system "SceneryModel", started and stopped with each simulation.
// TODO: the scenery-models work completes this (the models, their triggers, and what InitSystem
// and RestoreSystem set up and tear down); until then there is no system state to handle.

class SceneryModel
{
  public:
    static void InitSystem();
    static void RestoreSystem();
};
