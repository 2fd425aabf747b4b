/*
 * Presents two stores as one root by picking a store for each call from the path alone. Paths are
 * passed on whole, so the scoped store also sees them from the root, not relative to the scope.
 * Listing subkeys is the one read that may combine both stores, because a key above the scope can
 * have children in each.
 */
#include "settings/posix/RoutedHive.h"

#include <algorithm>

#include "settings/posix/SqliteHive.h"

namespace orbitrove::settings {

// foldedScope_ reads scope_, not the moved-from parameter, so scope_ must stay declared before it
// in the class.
RoutedHive::RoutedHive(std::unique_ptr<Hive> own, std::unique_ptr<Hive> scoped, std::string scope)
    : own_(std::move(own)), scoped_(std::move(scoped)), scope_(std::move(scope)), foldedScope_(FoldCase(scope_)) {}

bool RoutedHive::inScope(const std::string& path) const {
    std::string folded = FoldCase(path);
    // The backslash test keeps siblings out: with scope "Software\Foo", "software\foo\Bar" matches
    // but "Software\Foobar" does not.
    return folded == foldedScope_ || (folded.size() > foldedScope_.size() &&
                                      folded.compare(0, foldedScope_.size(), foldedScope_) == 0 &&
                                      folded[foldedScope_.size()] == '\\');
}

// Either store may take writes: a machine store the user may not write still leaves the
// prefix's machine keys writable, as Wine does.
bool RoutedHive::writable() const { return own_->writable() || scoped_->writable(); }

bool RoutedHive::keyExists(const std::string& path) { return route(path).keyExists(path); }
void RoutedHive::createKey(const std::string& path) { route(path).createKey(path); }
bool RoutedHive::deleteKey(const std::string& path) { return route(path).deleteKey(path); }

std::optional<Value> RoutedHive::value(const std::string& path, const std::string& name) {
    return route(path).value(path, name);
}

void RoutedHive::setValue(const std::string& path, const std::string& name, const Value& value) {
    route(path).setValue(path, name, value);
}

void RoutedHive::setValues(const std::string& path, const std::vector<NamedValue>& values) {
    route(path).setValues(path, values);
}

bool RoutedHive::deleteValue(const std::string& path, const std::string& name) {
    return route(path).deleteValue(path, name);
}

std::vector<NamedValue> RoutedHive::values(const std::string& path) { return route(path).values(path); }

std::vector<std::string> RoutedHive::subkeys(const std::string& path) {
    std::vector<std::string> names = route(path).subkeys(path);
    std::string folded = FoldCase(path);
    // True just for strict ancestors of the scope; the empty path is the root, above any non-empty
    // scope.
    bool above = folded.empty() || (foldedScope_.size() > folded.size() &&
                                    foldedScope_.compare(0, folded.size(), folded) == 0 && foldedScope_[folded.size()] == '\\');
    if (!above)
        return names;
    // For path "Software" and scope "Software\A\B", start is 9 and end is 10, so childPath is
    // "Software\A" and the name to add is "A".
    std::size_t start = folded.empty() ? 0 : folded.size() + 1;
    std::size_t end = scope_.find('\\', start);
    std::string childPath = scope_.substr(0, end == std::string::npos ? scope_.size() : end);
    std::string childFolded = FoldCase(childPath.substr(start));
    bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& name) { return FoldCase(name) == childFolded; });
    // The own store may hold the same key in another letter case; the folded comparison keeps it
    // from being listed twice.
    if (!listed && scoped_->keyExists(childPath)) {
        // Prefers the spelling the scoped store holds over the scope's own.
        names.push_back(scoped_->storedPath(childPath).value_or(childPath).substr(start));
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
    }
    return names;
}

std::optional<std::string> RoutedHive::storedPath(const std::string& path) { return route(path).storedPath(path); }

}  // namespace orbitrove::settings
