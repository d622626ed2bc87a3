// Seeds: the module banks of the sorq_bank target, as files.
#include "seeds.h"

namespace sorq_bank_file_seeds
{
fuzz::SeedRegistration reg("sorq_bank_file", "sorq_bank");
} // namespace sorq_bank_file_seeds
