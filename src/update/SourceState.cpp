#include "update/SourceState.h"

#include <charconv>
#include <ctime>

#include "settings/Registry.h"

namespace orbitrove::update {

namespace {

std::string StateKey(std::string_view kindName) {
    return std::string(kUpdaterKey) + "\\" + std::string(kindName);
}

// Each field with its value name, so that load and save cannot drift apart.
template <typename State, typename Visit>
void ForEachText(State& state, Visit visit) {
    visit("source", state.source);
    visit("movedTo", state.movedTo);
    visit("lastAttempt", state.lastAttempt);
    visit("lastSuccess", state.lastSuccess);
    visit("etag", state.etag);
    visit("lastModified", state.lastModified);
    visit("outcome", state.outcome);
    visit("reason", state.reason);
    visit("unit", state.unit);
    visit("heldUntil", state.heldUntil);
    visit("holdReason", state.holdReason);
}

// Byte counts pass 2 GiB (MPCORB.DAT unpacked is near that), beyond a DWORD's signed range:
// kept as decimal text.
constexpr const char* kBytesValue = "bytes";
constexpr const char* kRecordsValue = "records";
constexpr const char* kLastStatusValue = "lastStatus";

template <typename Number>
void ReadNumber(settings::Registry& registry, const char* name, Number& number) {
    const std::string text = registry.readString(name);
    std::from_chars(text.data(), text.data() + text.size(), number);
}

}  // namespace

SourceState LoadSourceState(std::string_view kindName) {
    SourceState state;
    settings::Registry registry;
    if (!registry.openKey(StateKey(kindName), false))
        return state;
    ForEachText(state, [&](const char* name, std::string& field) { field = registry.readString(name); });
    ReadNumber(registry, kBytesValue, state.bytes);
    ReadNumber(registry, kRecordsValue, state.records);
    ReadNumber(registry, kLastStatusValue, state.lastStatus);
    registry.closeKey();
    return state;
}

void SaveSourceState(std::string_view kindName, const SourceState& state) {
    settings::Registry registry;
    if (!registry.openKey(StateKey(kindName), true))
        throw settings::RegistryError("Cannot open " + StateKey(kindName) + " for writing");
    // Each write is a transaction flushed to the disk: values that did not change are left alone.
    auto write = [&](const char* name, const std::string& text) {
        if (!registry.valueExists(name) || registry.readString(name) != text)
            registry.writeString(name, text);
    };
    ForEachText(state, write);
    write(kBytesValue, std::to_string(state.bytes));
    write(kRecordsValue, std::to_string(state.records));
    write(kLastStatusValue, std::to_string(state.lastStatus));
    registry.closeKey();
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace orbitrove::update
