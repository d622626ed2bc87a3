// Module banks: refusals with nothing registered, handles, removal, and the asynchronous loads.
#include "snd_sorq_fixture.h"

namespace
{
using sndtest::SorqTest;
} // namespace
