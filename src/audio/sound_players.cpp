#include "audio/sound_players.h"

NIS_RevManager *g_pNISRevMgr = nullptr;

NIS_RevManager::NIS_RevManager()
{
    g_pNISRevMgr = this;
}

NIS_RevManager::~NIS_RevManager()
{
    if (g_pNISRevMgr == this)
        g_pNISRevMgr = nullptr;
}
