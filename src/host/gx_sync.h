#pragma once
// Start-up and synchronisation of the graphics processor (GX). A draw-done marker or a draw-sync
// token is placed after the work issued so far, with a back-end fence; it completes when the
// fence has passed, found when the layer looks: at GXFlush, at the waits, at GXReadDrawSync and at
// each retrace seen by the drawing thread. Completions come in the order they were issued; their
// callbacks run as from interrupt context, holding the interrupt lock. Tests may hold completions
// back and release them. No wait here spins: the waits sleep on the fence or on the release.
#include "host/gx_state.h"

struct GXFifoObj
{
    u8 pad[128];
};

typedef void (*GXDrawDoneCallback)();
typedef void (*GXDrawSyncCallback)(u16 token);

// Starts the graphics processor on a command FIFO of size bytes at base: resets the state record
// and the synchronisation and draws through the back end in force (the program opens its video,
// gx_context.h, at start; until then the null back end).
GXFifoObj *GXInit(void *base, u32 size);

void GXSetPixelFmt(GXPixelFmt pixelFmt, GXZFmt16 zFmt);
// The colour and 24-bit depth that a copy which clears leaves in the EFB.
void GXSetCopyClear(GXColor clearColor, u32 clearZ);

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback callback);
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback);
// Queues a draw-done marker (the callback runs when it is reached).
void GXSetDrawDone();
// Queues a marker, flushes and waits until it is reached.
void GXDrawDone();
void GXSetDrawSync(u16 token);
// The last token the processor reached.
u16 GXReadDrawSync();
void GXFlush();
// Orders pixel-mode changes after the draws before them; the host's draws are already ordered.
void GXPixModeSync();

// Host only.
// Clears the EFB to the copy-clear colour and depth (the clear half of a copy that clears).
void HostGXClearEFB();
// Reads an EFB rectangle as RGBA8, top row first; false when nothing draws or the rectangle is not
// inside the EFB.
bool HostGXReadEFB(int x, int y, int width, int height, u8 *rgba);
// Looks for passed completions (the drawing thread's service at a retrace).
void HostGXPollSync();
// Blocks until the oldest pending completion is reached or timeoutMs pass, without spinning, then
// delivers what has passed; returns at once when nothing is pending.
void HostGXWaitSync(u32 timeoutMs);
// Tests: while held, nothing completes; releasing lets the next look find what has passed.
void HostGXHoldCompletions(bool hold);
// Completions queued and not yet reached.
u32 HostGXPendingCompletions();
// Forgets every pending completion, the callbacks and the last token (test tear-down).
void HostGXResetSync();
