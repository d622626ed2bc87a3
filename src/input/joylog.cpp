#include "input/joylog.h"

bool Joylog::ReplayingFlag = false;
bool Joylog::CapturingFlag = false;

// TODO: the input-recording work writes the entry to the capture buffer.
void Joylog::AddData(int, int, JoylogChannel) {}

// TODO: the input-recording work reads the entry back from the replay buffer.
int Joylog::GetData(int, JoylogChannel)
{
    return 0;
}
