#pragma once
// Colours as the UI hands them to the renderer: packed vertex colours at half intensity (the
// renderer takes 0x80 as full), and a group's colour applied to its children's.
#include "ui/fe_types.h"

#include <cstdint>

// 0xRRGGBBAA, each channel clamped to 0..255 and halved (255 becomes 127).
uint32_t FEngColorToEpolyColor(const FEColor &colour);
// Each channel (c * g + 128) >> 8: a group colour of 255 keeps a channel within one step, 128
// halves it with rounding.
FEColor FEngModulateColor(const FEColor &colour, const FEColor &group);
