#pragma once
// The directions the menus and scrollers step in.

enum eScrollDir
{
    eSD_PREV = -1,
    eSD_NEXT = 1,
    eSD_PAGE_PREV = -10000,
    eSD_PAGE_NEXT = 10000,
    eSD_NONE = 10001,
};
