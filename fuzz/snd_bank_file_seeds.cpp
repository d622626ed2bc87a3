// Seeds: the sample banks of the snd_bank target, as files.
#include "seeds.h"

namespace
{
fuzz::SeedRegistration reg("snd_bank_file", "snd_bank");
} // namespace
