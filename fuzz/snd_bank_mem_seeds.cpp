// Seeds: the sample banks of the snd_bank target, loaded from memory in the background.
#include "seeds.h"

namespace snd_bank_mem_seeds
{
fuzz::SeedRegistration reg("snd_bank_mem", "snd_bank");
} // namespace snd_bank_mem_seeds
