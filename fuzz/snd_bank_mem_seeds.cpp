// Seeds: the sample banks of the snd_bank target, loaded from memory in the background.
#include "seeds.h"

namespace
{
fuzz::SeedRegistration reg("snd_bank_mem", "snd_bank");
} // namespace
