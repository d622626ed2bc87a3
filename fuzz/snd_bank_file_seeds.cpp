// Seeds: the sample banks of the snd_bank target, as files.
#include "seeds.h"

namespace snd_bank_file_seeds
{
fuzz::SeedRegistration reg("snd_bank_file", "snd_bank");
} // namespace snd_bank_file_seeds
