#include "update/SourceState.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "settings/Registry.h"
#include "text/Utf8.h"
#include "update/HeaderValues.h"

namespace orbitrove::update {

namespace {

using schedule::TimePoint;

std::string StateKey(std::string_view kindName) {
    return std::string(kUpdaterKey) + "\\" + std::string(kindName);
}

// Each field with its value name, so that load and save cannot drift apart.
template <typename State, typename Visit>
void ForEachField(State& state, Visit visit) {
    visit("source", state.source);
    visit("movedTo", state.movedTo);
    visit("file", state.file);
    visit("lastAttempt", state.lastAttempt);
    visit("lastSuccess", state.lastSuccess);
    visit("failingSince", state.failingSince);
    visit("etag", state.etag);
    visit("lastModified", state.lastModified);
    visit("bytes", state.bytes);
    visit("outcome", state.outcome);
    visit("reason", state.reason);
    visit("records", state.records);
    visit("unit", state.unit);
    visit("lastStatus", state.lastStatus);
    visit("heldUntil", state.heldUntil);
    visit("holdReason", state.holdReason);
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// The stored text as the field's type; false when it is not one.
template <typename Field>
bool Parse(const std::string& text, Field& field) {
    if constexpr (std::is_same_v<Field, std::string>) {
        field = text;
        return true;
    } else if constexpr (std::is_same_v<Field, std::optional<TimePoint>>) {
        field = schedule::ParseUtc(text);
        return field.has_value();
    } else {
        return ParseNumber(text, field);
    }
}

// A server's text (a reason, a validator, an address) is kept as valid UTF-8.
std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = text::DecodeUtf8(text, at, code);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
            ++at;
        } else {
            valid.append(text.substr(at, length));
            at += length;
        }
    }
    return valid;
}

template <typename Field>
std::string Text(const Field& field) {
    if constexpr (std::is_same_v<Field, std::string>)
        return ValidUtf8(field);
    else if constexpr (std::is_same_v<Field, std::optional<TimePoint>>)
        return field ? schedule::FormatUtc(*field) : std::string();
    else
        return std::to_string(field);
}

void Note(std::string* notes, std::string_view kindName, const char* name) {
    if (!notes)
        return;
    if (!notes->empty())
        *notes += "; ";
    *notes += "the updater's state value " + SettingName(StateKey(kindName), name) + " was damaged and is ignored";
}

}  // namespace

SourceState LoadSourceState(const settings::StoreLocations& locations, std::string_view kindName, std::string* notes) {
    SourceState state;
    settings::Registry registry(locations);
    if (!registry.openKey(StateKey(kindName), false))
        return state;
    registry.readAllValues();
    ForEachField(state, [&](const char* name, auto& field) {
        std::string text;
        try {
            text = registry.readString(name);
        } catch (const settings::RegistryError&) {
            Note(notes, kindName, name);  // not text at all, e.g. a DWORD
            return;
        }
        std::remove_reference_t<decltype(field)> value{};
        if (text.empty())
            return;
        if (Parse(text, value))
            field = value;
        else
            Note(notes, kindName, name);
    });
    registry.closeKey();
    return state;
}

void SaveSourceState(const settings::StoreLocations& locations, std::string_view kindName, const SourceState& given) {
    // The validators go back to the server in the next request: only clean header values are kept.
    SourceState state = given;
    state.etag = KeptEtag(given.etag);
    state.lastModified = KeptHttpDate(given.lastModified);
    settings::Registry registry(locations);
    if (!registry.openKey(StateKey(kindName), true))
        throw settings::RegistryError("Cannot open " + StateKey(kindName) + " for writing");
    // Every value in one change, flushed to the disk once: cheaper than reading each back to
    // leave the unchanged ones alone.
    std::vector<std::pair<std::string, std::string>> values;
    ForEachField(state, [&](const char* name, const auto& field) { values.emplace_back(name, Text(field)); });
    registry.writeStrings(values);
    registry.closeKey();
}

}  // namespace orbitrove::update
