#include "ui/fe_manager.h"

FEManager *FEManager::Get()
{
    static FEManager manager;
    return &manager;
}

const char *FEManager::GetGaragePrefixFromType(eGarageType type)
{
    switch (type)
    {
    case GARAGETYPE_MAIN_FE:
        return "QRACE";
    case GARAGETYPE_CAREER_SAFEHOUSE:
        return "CAREER";
    case GARAGETYPE_CUSTOMIZATION_SHOP:
    case GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM:
        return "CSHOP";
    case GARAGETYPE_CAR_LOT:
        return "CARLOT";
    default:
        return "";
    }
}
