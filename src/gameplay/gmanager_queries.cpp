// The manager's speed-trap table, and the walks of it and of the icon table that scripts ask.
#include "gameplay/gmanager.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "base/bprintf.h"
#include "gameplay/gspeed_trap.h"

namespace
{
const uint32_t kChildrenKey = Attrib::StringToKey("Children");
const uint32_t kSpeedTrapsRootKey = Attrib::StringToKey("speedtraps");
const uint32_t kSpeedTrapTemplateKey = Attrib::StringToKey("speedtrap");
// The vault's trees are a few levels deep; a deeper one is a loop in the data.
constexpr int kMaxGatherDepth = 32;

void GatherKeys(const Attrib::Gen::gameplay &root, std::vector<uint32_t> &out, uint32_t templateKey, int depth)
{
    if (depth > kMaxGatherDepth)
    {
        bReleasePrintf("GManager: gameplay children of 0x%08X nest deeper than %d, not followed\n",
                       root.GetCollection(), kMaxGatherDepth);
        return;
    }
    for (const Attrib::Collection *c = root.GetParentCollection(); c; c = c->GetParent())
    {
        if (c->GetKey() == templateKey)
        {
            out.push_back(root.GetCollection());
            break;
        }
    }
    const unsigned int count = root.Get(kChildrenKey).GetLength();
    for (unsigned int i = 0; i < count; ++i)
    {
        const uint32_t child = *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(root, kChildrenKey, i, 4));
        GatherKeys(Attrib::Gen::gameplay(child), out, templateKey, depth + 1);
    }
}

bool SpeedTrapPasses(const GSpeedTrap &trap, bool onlyActive, unsigned int bin)
{
    return (!onlyActive || trap.GetIsActive()) && (bin == 0 || trap.GetBinNumber() == bin);
}
} // namespace

void GManager::GatherInstanceKeys(const Attrib::Gen::gameplay &root, std::vector<uint32_t> &out, uint32_t templateKey)
{
    GatherKeys(root, out, templateKey, 0);
}

void GManager::AllocateSpeedTraps()
{
    ReleaseSpeedTraps();
    std::vector<uint32_t> keys;
    GatherInstanceKeys(Attrib::Gen::gameplay(kSpeedTrapsRootKey), keys, kSpeedTrapTemplateKey);
    if (keys.empty())
        return;
    mSpeedTraps = new GSpeedTrap[keys.size()];
    mNumSpeedTraps = static_cast<unsigned int>(keys.size());
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
        mSpeedTraps[i].Init(keys[i]);
}

void GManager::ReleaseSpeedTraps()
{
    delete[] mSpeedTraps;
    mSpeedTraps = nullptr;
    mNumSpeedTraps = 0;
}

void GManager::EnableBinSpeedTraps(unsigned int bin)
{
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
    {
        if (mSpeedTraps[i].GetBinNumber() == bin)
        {
            mSpeedTraps[i].Unlock();
            mSpeedTraps[i].Activate();
        }
    }
}

GSpeedTrap *GManager::GetFirstSpeedTrap(bool onlyActive, unsigned int bin)
{
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
    {
        if (SpeedTrapPasses(mSpeedTraps[i], onlyActive, bin))
            return &mSpeedTraps[i];
    }
    return nullptr;
}

GSpeedTrap *GManager::GetNextSpeedTrap(GSpeedTrap *trap, bool onlyActive, unsigned int bin)
{
    // A record outside the table has no next one.
    if (trap == nullptr || trap < mSpeedTraps || trap >= mSpeedTraps + mNumSpeedTraps)
        return nullptr;
    for (unsigned int i = static_cast<unsigned int>(trap - mSpeedTraps) + 1; i < mNumSpeedTraps; ++i)
    {
        if (SpeedTrapPasses(mSpeedTraps[i], onlyActive, bin))
            return &mSpeedTraps[i];
    }
    return nullptr;
}

bool GManager::GetIsIconVisible(const GIcon *icon) const
{
    for (unsigned int i = 0; icon != nullptr && mIcons != nullptr && i < mNumVisibleIcons; ++i)
    {
        if (mIcons[i] == icon)
            return true;
    }
    return false;
}
