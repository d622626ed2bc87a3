#include "ui/language.h"

#include <map>

eLanguages CurrentLanguage = eLANGUAGE_NONE;

namespace
{
std::map<uint32_t, const char *> &LocalizedStrings()
{
    static std::map<uint32_t, const char *> table;
    return table;
}
} // namespace

void AddLocalizedString(uint32_t label, const char *text)
{
    LocalizedStrings()[label] = text != nullptr ? text : "";
}

void ClearLocalizedStrings()
{
    LocalizedStrings().clear();
}

bool DoesStringExist(uint32_t label)
{
    return LocalizedStrings().count(label) != 0;
}

const char *GetLocalizedString(uint32_t label)
{
    const auto found = LocalizedStrings().find(label);
    return found != LocalizedStrings().end() ? found->second : "";
}

// TODO: the localised-text work completes the language module; the query itself stays this.
eLanguages GetCurrentLanguage()
{
    return CurrentLanguage;
}
