#pragma once
// Names that game data and scripts give for files to open (cut-scene files, movies) are names
// inside their folder, never paths: a name with a path separator or "..", or an empty one, is
// refused, so data cannot reach a file outside the folder it belongs to.

inline bool IsPlainFileName(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    for (const char *c = name; *c != '\0'; ++c)
    {
        if (*c == '/' || *c == '\\' || *c == ':')
            return false;
        if (c[0] == '.' && c[1] == '.')
            return false;
    }
    return true;
}
