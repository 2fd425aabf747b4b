// The .reg reader on any bytes: it returns entries or throws its own input errors, nothing else;
// and every value it reads, written out as export writes it, reads back the same. The same bytes
// as the body of a Wine registry file: reads throw HiveError or nothing, and a key added to it
// reads back beside every key that read before, unchanged.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "RegFile.h"
#include "settings/posix/WineRegistryText.h"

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

using orbitrove::settings::HiveError;
using orbitrove::settings::NamedValue;
using orbitrove::settings::WineRegistryText;

// Every key below path whose values read, with them; keys whose values do not read are left out.
void ReadableKeys(const WineRegistryText& text, const std::string& path, int depth,
                  std::map<std::string, std::vector<NamedValue>>& keys) {
    if (depth > 8)
        return;
    for (const std::string& name : text.subkeys(path)) {
        const std::string child = path.empty() ? name : path + "\\" + name;
        try {
            keys[child] = text.values(child);
        } catch (const HiveError&) {
        }
        ReadableKeys(text, child, depth + 1, keys);
    }
}

bool SameValues(const std::vector<NamedValue>& a, const std::vector<NamedValue>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value)
            return false;
    return true;
}

void CheckWineText(const std::string& body) {
    const orbitrove::settings::Value added{orbitrove::settings::ValueType::String, {'C', ':', '\\', 0}};
    try {
        WineRegistryText text = WineRegistryText::ParseNative("WINE REGISTRY Version 2\n" + body, "fuzz.reg");
        std::map<std::string, std::vector<NamedValue>> before;
        ReadableKeys(text, "", 0, before);
        text.createKey("Fuzz\\Added");
        text.setValue("Fuzz\\Added", "TLEFile", added);
        WineRegistryText again = WineRegistryText::ParseNative(text.renderNative(), "fuzz.reg");
        Require(again.value("Fuzz\\Added", "TLEFile") == added, "an added value reads back in its key");
        for (const auto& [path, values] : before)
            if (orbitrove::settings::WineNameKey(path).rfind(orbitrove::settings::WineNameKey("Fuzz"), 0) != 0)
                Require(SameValues(again.values(path), values), "a key read before reads back the same");
    } catch (const HiveError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckWineText(std::string(data, data + size));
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
