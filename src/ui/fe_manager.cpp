#include "ui/fe_manager.h"

FEManager *FEManager::Get()
{
    static FEManager manager;
    return &manager;
}
