#pragma once
// The state of the asynchronous bank loads (snd_bank_async.cpp), visible to tests.
#include "sound/snd_bank.h"

#include <cstdint>

// One read buffer of a file load: 0 free, 1 reading, 2 read, 3 downloading.
struct SNDASYNCLOADBUFFER
{
    int32_t fileop;
    int32_t dlhandle;
    int32_t dlhandle2; // a short tail's own transfer, -1 when none
    int32_t pos;       // bank offset of the buffer's first byte
    int32_t len;
    int8_t state;
};

// Kept at the start of the caller's load buffer, below the first read buffer.
struct SNDBANKASYNCINSTANCE
{
    bool synctaskadded;
    bool aborting;
    bool fileopen;
    bool opened;
    int32_t openop;
    int32_t closeop;
    BANKVER5 *pbank;
    void *(*mallocfn)(int);
    int32_t fileoffset;
    int32_t fhandle;
    int32_t hdrsize;
    int32_t spustart; // bank offset of the sample part
    int32_t totalbanksize;
    int32_t hdrxferremaining;
    int32_t pspuram;
    int32_t spudownloaded;
    int32_t spuxferremaining;
    int32_t error;
    uint16_t loadbufsize; // bytes per read buffer
    uint16_t bhandle;
    uint16_t readsissued;
    uint16_t readscompleted;
    uint16_t processesissued;
    uint16_t processescompleted;
    uint16_t processed; // reads whose buffer is free again
    SNDASYNCLOADBUFFER salb[4];
};
// Read buffer 0 starts at least 205 bytes into an 8-byte aligned load buffer.
static_assert(sizeof(SNDBANKASYNCINSTANCE) <= 205, "the load instance lies below the first read buffer");

struct SNDBANKASYNCSTATE
{
    SNDBANKASYNCINSTANCE *pi;
    int32_t readpriority;
    int32_t lasterror;
};

struct SNDBANKASYNCMEMSTATE
{
    char loading;
    uint16_t bhandle;
    int32_t dlhandle;
    int32_t spudownloaded;
};

extern SNDBANKASYNCSTATE sndbas;
extern SNDBANKASYNCMEMSTATE sndbams;
