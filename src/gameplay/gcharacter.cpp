#include "gameplay/gcharacter.h"

#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "gameplay/gmanager.h"

namespace
{
const uint32_t kRacerNameKey = Attrib::StringToKey("RacerName");
}

uint32_t GCharacter::GetName() const
{
    const char *name = GManager::Exists() ? GManager::Get()->ReadVaultText(*this, kRacerNameKey) : nullptr;
    return name != nullptr && *name != '\0' ? bStringHash(name) : 0;
}
