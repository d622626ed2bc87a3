// Seeds: a bank with a compound, a raw-pose and two in-image records; an image of every
// relocation type with an import; an image of typed and untyped names.
#include "anim/jvgl4_anim_fixture.h"
#include "seeds.h"
#include "support/elf32_writer.h"

namespace
{
using testsupport::Elf32Writer;

std::vector<uint8_t> Relocations()
{
    Elf32Writer w;
    int data = w.Section(".data");
    int rodata = w.Section(".rodata");
    w.Zeros(rodata, 16);
    int object = w.Symbol("object", rodata, 8);
    int import = w.Symbol("RUNTIME_ALLOC::thing", 0, 0);
    for (uint8_t type : {0, 2, 4, 5, 6})
        w.Reloc(data, w.LE32(data, 0x01020304u * type), type == 0 ? import : object, type);
    w.Pointer(data, import, 4);
    w.Symbol(Elf32Writer::Typed("Skeleton", "skel"), rodata, 0);
    return w.Build();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(animtest::BankImage({{"idle", 15}, {"pose", 0}, {"run", 22}, {"walk", 25}}));
    seeds.push_back(Relocations());
    seeds.push_back(animtest::BankImage({}, "Empty"));
}

fuzz::SeedRegistration reg("anim_image", &WriteSeeds);
} // namespace
