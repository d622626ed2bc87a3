/*
 * Supplies the one input module, built on first use.
 */
#include "input/input_startup.h"

IOModule *IOModule::GetIOModule()
{
    static IOModule module;
    return &module;
}

void IOModule::Initialize() {}

void IOModule::Update()
{
    if (!fUpdateEnabled)
        return;
}
