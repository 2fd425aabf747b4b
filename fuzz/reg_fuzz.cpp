// The .reg reader on any bytes: it returns entries or throws its own input errors, nothing else;
// and every value it reads, written out as export writes it, reads back the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "RegFile.h"

using namespace orbitrove::regtool;
using orbitrove::fuzz::Require;

namespace {

void CheckRoundTrip(const RegEntry& entry) {
    const ExportedKey key{FullKeyName(entry.key.root, entry.key.path), {{entry.name, entry.value}}};
    std::vector<std::string> lossy;
    const std::string text = FormatRegText({key}, &lossy);
    Require(lossy.empty(), "text read from a file is written without loss");
    std::vector<RegEntry> again;
    try {
        again = ParseRegFile(EncodeRegFileText(text));
    } catch (const std::exception&) {
        Require(false, "a written file reads back");
    }
    Require(again.size() == 2, "a written key and value read back as two entries");
    Require(again[0].kind == RegEntry::Kind::CreateKey, "the key comes first");
    Require(again[1].kind == RegEntry::Kind::SetValue, "then the value");
    Require(again[1].key.root == entry.key.root && again[1].key.path == entry.key.path, "same key");
    Require(again[1].name == entry.name, "same value name");
    Require(again[1].value == entry.value, "same value type and bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<RegEntry> entries;
    try {
        entries = ParseRegFile(Bytes(data, data + size));
    } catch (const InputError&) {
        return 0;
    } catch (const EncodingError&) {
        return 0;
    }
    for (const RegEntry& entry : entries) {
        Require(!ControlCharacterIn(entry.key.path) && !ControlCharacterIn(entry.name),
                "no name read holds a control character");
        if (entry.kind == RegEntry::Kind::SetValue)
            CheckRoundTrip(entry);
    }
    return 0;
}
