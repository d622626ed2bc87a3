#include "ui/language.h"

eLanguages CurrentLanguage = eLANGUAGE_NONE;

// TODO: the localised-text work completes the language module; the query itself stays this.
eLanguages GetCurrentLanguage()
{
    return CurrentLanguage;
}
