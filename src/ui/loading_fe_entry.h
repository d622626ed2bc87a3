#pragma once
// The front-end engine as the loading chains reach it: the manager, the package stack, objects,
// localisation and the loading-screen packages.
// TODO: the front-end engine completes these (packages, their objects and messages, the
// manager's screens, garage types and pause requests); until then
// the package stack is a list of names and the rest keeps only what the chains read back.
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstring>

struct FEObject;

// Null when the package holds no such object.
inline FEObject *FEngFindObject(const char *, unsigned int)
{
    return nullptr;
}
inline void FEngSetInvisible(FEObject *) {}

