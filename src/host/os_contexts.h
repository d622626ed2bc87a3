#pragma once
// Under the stepped clock only one console thread runs at a time: the threads the stepping thread
// starts may then run as contexts switched on that one host thread, so that a hand-off between
// them costs no host context switch. Called before the stepped clock starts; the real clock keeps
// host threads.
void HostSteppedThreadsAsContexts();
