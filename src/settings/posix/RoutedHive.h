#pragma once
// One registry root made of two stores: the keys at and below a scope key come from one, all
// others from the other. Orbitrove's own settings stay in its store while SkyMap Pro's keys are
// read and written where SkyMap Pro reads them.
#include <memory>
#include <string>

#include "settings/Hive.h"

namespace orbitrove::settings {

class RoutedHive : public Hive {
public:
    RoutedHive(std::unique_ptr<Hive> own, std::unique_ptr<Hive> scoped, std::string scope);

    bool writable() const override;
    bool keyExists(const std::string& path) override;
    void createKey(const std::string& path) override;
    bool deleteKey(const std::string& path) override;
    std::optional<Value> value(const std::string& path, const std::string& name) override;
    void setValue(const std::string& path, const std::string& name, const Value& value) override;
    void setValues(const std::string& path, const std::vector<NamedValue>& values) override;
    bool deleteValue(const std::string& path, const std::string& name) override;
    std::vector<NamedValue> values(const std::string& path) override;
    // Above the scope, the own store's subkeys and the scope's first component when it exists.
    std::vector<std::string> subkeys(const std::string& path) override;
    std::optional<std::string> storedPath(const std::string& path) override;

    // Whether path is the scope key or below it.
    bool inScope(const std::string& path) const;

private:
    Hive& route(const std::string& path) { return inScope(path) ? *scoped_ : *own_; }

    std::unique_ptr<Hive> own_;
    std::unique_ptr<Hive> scoped_;
    std::string scope_;
    std::string foldedScope_;
};

}  // namespace orbitrove::settings
