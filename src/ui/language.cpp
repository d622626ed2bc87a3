#include "ui/language.h"

eLanguages CurrentLanguage = eLANGUAGE_NONE;

// TODO: the localised-text work completes the language module; the query itself stays this.
eLanguages GetCurrentLanguage()
{
    return CurrentLanguage;
}

int NumStringRecords = 0;
StringRecord *RecordTable = nullptr;

const char *SearchForString(uint32_t hash)
{
    int low = 0;
    int high = RecordTable != nullptr ? NumStringRecords - 1 : -1;
    while (low <= high)
    {
        const int mid = low + (high - low) / 2;
        const uint32_t at = RecordTable[mid].Hash;
        if (at == hash)
            return RecordTable[mid].PackedString.Get();
        if (at < hash)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

bool DoesStringExist(uint32_t hash)
{
    return SearchForString(hash) != nullptr;
}

const char *GetLocalizedString(uint32_t hash)
{
    const char *text = SearchForString(hash);
    return text != nullptr ? text : SearchForString(kMissingStringLabel);
}

const char *GetTranslatedString(uint32_t hash)
{
    return GetLocalizedString(hash);
}
