#pragma once
// The development race that start-up runs in place of the front end (SkipFE).

namespace RaceStarter
{
void StartSkipFERace();
}
