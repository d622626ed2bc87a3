/*
 * Turns a plain description of the audio system into attribute-vault records, and lists of event
 * classes and functions into PLEXO bytes. The class declaration and the collection writer share
 * the two name tables below, so an attribute is declared and set under one spelling. The class has
 * to be in the schema before a collection of it is of use.
 */
#include "support/audio_data_writer.h"

namespace testsupport
{
namespace
{
constexpr uint16_t kPathStride = 16; // one StringKey
constexpr uint16_t kLayoutSize = 64;

// The position in this table gives both the layout offset (EVTPath is entry 3, so 3 * 16 = 48) and
// the field of paths[] that fills it, so the two lists must keep one order.
const char *const kPathNames[] = {"PLXPath", "BIGPath", "IDXPath", "EVTPath"};
const char *const kKeyArrays[] = {"EvtSys",       "Sorq_FEBanks",     "Sorq_EnvBanks", "Sorq_MiscBanks",
                                  "Sorq_RNBanks", "Sorq_StitchBanks", "Sorq_WNBanks"};

void SetKeys(CollectionDesc &c, const char *attribute, const std::vector<std::string> &names)
{
    // An empty list leaves the attribute unset instead of storing an array with no entries.
    if (names.empty())
        return;
    std::vector<AttribValue> keys;
    for (const std::string &name : names)
        keys.push_back(AttribValue::Key(name.c_str()));
    c.SetArray(attribute, keys);
}
} // namespace

ClassDesc &AddAudioSystemClass(VaultSchema &schema)
{
    // A schema that other writers have already used may hold the common types, so they are added
    // just once.
    if (!schema.HasType("Attrib::StringKey"))
        schema.AddCommonTypes();
    ClassDesc &c = schema.Class("audiosystem");
    for (uint16_t i = 0; i < 4; ++i)
        c.Laid(kPathNames[i], "Attrib::StringKey", static_cast<uint16_t>(i * kPathStride));
    c.Array("Locales", "Attrib::RefSpec");
    c.Array("nissfxstreams", "Attrib::RefSpec");
    for (const char *name : kKeyArrays)
        c.Array(name, "Attrib::StringKey");
    return c.LayoutSize(kLayoutSize);
}

CollectionDesc &AddAudioSystemCollection(VaultDesc &vault, const AudioSystemDesc &desc)
{
    CollectionDesc &c =
        vault.Collection("audiosystem", desc.name.c_str(), desc.parent.empty() ? nullptr : desc.parent.c_str());
    const std::string *paths[] = {&desc.plxPath, &desc.bigPath, &desc.idxPath, &desc.evtPath};
    for (int i = 0; i < 4; ++i)
        if (!paths[i]->empty())
            c.Set(kPathNames[i], AttribValue::Key(paths[i]->c_str()));
    if (!desc.locales.empty())
    {
        std::vector<AttribValue> refs;
        for (const std::string &name : desc.locales)
            refs.push_back(AttribValue::Ref("audiosystem", name.c_str()));
        c.SetArray("Locales", refs);
    }
    if (!desc.nisSfxStreams.empty())
        c.SetArray("nissfxstreams", {AttribValue::Ref("audiosystem", desc.nisSfxStreams.c_str())});
    // Runs parallel to kKeyArrays: a bank list added to one needs its partner at the same index in
    // the other, and the loop's count of 7 raised.
    const std::vector<std::string> *arrays[] = {&desc.evtSys,  &desc.feBanks,     &desc.envBanks, &desc.miscBanks,
                                                &desc.rnBanks, &desc.stitchBanks, &desc.wnBanks};
    for (int i = 0; i < 7; ++i)
        SetKeys(c, kKeyArrays[i], *arrays[i]);
    return c;
}

std::vector<uint8_t> WriteEventSystemFile(uint16_t systemCrc, const std::vector<PlexoEntry> &classes,
                                          const std::vector<PlexoEntry> &functions)
{
    PlexoBlockWriter writer;
    writer.systemCrc = systemCrc;
    writer.classes = classes;
    writer.functions = functions;
    return writer.Write();
}
} // namespace testsupport
