#pragma once
// The support library's assert hook: failed assertions of the support library are reported
// through it. Start-up installs the program's handler (Main_MyAssert, which does nothing).
typedef void (*UFoundationAssertHandler)(const char *format, ...);

extern UFoundationAssertHandler UFoundation_AssertMessage; // null until start-up installs one
