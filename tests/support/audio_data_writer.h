#pragma once
// The game audio's data for tests. The "audiosystem" attribute class as the audio reads it: the
// four paths of a speech or cut-scene module (PLXPath, BIGPath, IDXPath, EVTPath, StringKeys laid
// out at 0, 16, 32 and 48 of its 64-byte layout block) and, in nodes, the locale references
// (Locales), the event-system file names (EvtSys) and the six bank-name arrays (Sorq_*); its
// collections ("kestrune" and the per-locale ones) are written with the vault writer. The
// event-system files are PLEXO interface blocks publishing test event classes, written with the
// PLEXO block writer. Empty fields are not written, so they read as the defaults.
//
//   testsupport::AddAudioSystemClass(schema);       vault.ExportClass("audiosystem");
//   testsupport::AudioSystemDesc sys;                sys.locales = {"kestrune_en", "kestrune_fr"};
//   sys.evtSys = {"main.ebb"};                       testsupport::AddAudioSystemCollection(vault, sys);
//   std::vector<uint8_t> file = testsupport::WriteEventSystemFile(0x101, {{"FX_TEST", 0x202}});
#include "support/plexo_writer.h"
#include "support/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct AudioSystemDesc
{
    std::string name = "kestrune";
    std::string parent;               // empty: none
    std::vector<std::string> locales; // audiosystem collection names, by locale index
    std::vector<std::string> evtSys;  // event-system file names, by eEVTSYS
    std::vector<std::string> feBanks, envBanks, miscBanks, rnBanks, stitchBanks, wnBanks;
    std::string plxPath, bigPath, idxPath, evtPath;
    std::string nisSfxStreams; // "nissfxstreams": the audiosystem collection of the cut-scene sound effects
};

ClassDesc &AddAudioSystemClass(VaultSchema &schema);
CollectionDesc &AddAudioSystemCollection(VaultDesc &vault, const AudioSystemDesc &desc);

// An event-system file: one interface block publishing the classes (and functions) under the
// system check value.
std::vector<uint8_t> WriteEventSystemFile(uint16_t systemCrc, const std::vector<PlexoEntry> &classes,
                                          const std::vector<PlexoEntry> &functions = {});
} // namespace testsupport
