/*
 * Defines the assert hook, null before any dynamic initialiser runs.
 */
#include "base/support_startup.h"

UFoundationAssertHandler UFoundation_AssertMessage = nullptr;
