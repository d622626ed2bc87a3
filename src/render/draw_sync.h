#pragma once
// Frame pacing against the video interface and the bookkeeping of the graphics processor's
// draw-done markers and draw-sync tokens, with the recovery from a processor that seems hung.
// The four callbacks run as from interrupt context (the host layer's retrace and completion
// callbacks); each writes one word that the main thread only polls, so those words are atomics
// and nothing takes a lock. Everything else is main thread only; the waits here spin.
#include "host/os_types.h"

#include <atomic>

extern std::atomic<unsigned char> bDrawDoneEncountered; // set by cb_DrawDone
extern std::atomic<u16> e_sync;                         // the last token reported by sync_cb
extern u16 last_sync_token;                             // the last token issued by eEmitSync
extern u16 e_endsync;                                   // the token of the last eEndScene
extern u16 __sync_token;                                // eWaitUntilRenderingDone's token
extern int e_resync;                                    // draw-done time-outs found finished by the sync token
extern int e_keepalive;                                 // draw-done time-outs resolved by a fresh token
// Polls of the draw-done wait before it gives up; 0 polls once and returns.
extern unsigned int eMAX_ITERATIONS;
extern unsigned char bESyncError;   // take the time-out path at once
extern unsigned char bHangDiagnose; // sample the processor's counters on a time-out
extern unsigned int e_retrace_count;

// Longest wait of KeepAlive for its fresh token, in milliseconds.
constexpr float kKeepAliveMilliseconds = 4.0f;

void cb_PreRetrace(u32 retraceCount);
// Counts the retrace in FrameCounter and stamps LastFrameCounterTick.
void cb_PostRetrace(u32 retraceCount);
void cb_DrawDone();
void sync_cb(u16 token);

// Issues the next token (16-bit wrap), flushing when asked; returns it.
u16 eEmitSync(unsigned char bFlush);
// Queues a draw-done marker after clearing bDrawDoneEncountered.
void eSendDrawDone(unsigned char bFlush);
unsigned char eIsDrawDone();
// Whether the processor has reached the last issued token.
bool IsSyncValid();
// Re-primes the processor with a fresh token and a flush; true when it is reached within
// kKeepAliveMilliseconds.
bool KeepAlive();
// Waits for the draw-done marker of the previous frame; gives up after eMAX_ITERATIONS polls and
// records how the processor was found. Returns in every case.
void eWaitDrawDone();
// Waits until the retrace count differs from in (0: the current count).
void eWaitRetrace(unsigned int in);
// Blocks until the processor has finished every command issued so far.
void eWaitUntilRenderingDone();
void eHangMetric(unsigned char bEnable);
void eDiagnoseHang();
