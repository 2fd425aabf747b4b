/*
 * Picks the format validator that matches a target and wraps it as the ContentCheck a transfer
 * feeds. The target's kind decides first and its asteroid form second; the adapter then passes
 * each call straight to the one validator it owns, so all state of the check lives there.
 */
#include "update/Validation.h"

#include "update/Target.h"
#include "validate/Validate.h"

namespace orbitrove::update {

namespace {

validate::Format FormatOf(const Target& target) {
    switch (target.kind) {
    case catalog::Kind::Comet: return validate::Format::SkyMapComets;
    case catalog::Kind::Satellite: return validate::Format::Tle;
    case catalog::Kind::Asteroid: break;
    }
    // Asteroids get here by the break above. A target without a form counts as SkyMapCat and is
    // checked as SkyMapAsteroids.
    switch (target.form.value_or(catalog::AsteroidForm::SkyMapCat)) {
    case catalog::AsteroidForm::SkyMapCat: return validate::Format::SkyMapAsteroids;
    case catalog::AsteroidForm::Mpcorb: return validate::Format::Mpcorb;
    case catalog::AsteroidForm::Astorb: return validate::Format::Astorb;
    }
    return validate::Format::SkyMapAsteroids;
}

class FormatCheck : public ContentCheck {
public:
    explicit FormatCheck(validate::Format format) : validator_(format) {}
    void feed(std::string_view bytes) override { validator_.feed(bytes); }
    std::string failure() const override { return validator_.failure(); }
    ValidationOutcome finish() override { return validator_.finish(); }

private:
    validate::Validator validator_;
};

}  // namespace

std::unique_ptr<ContentCheck> CheckCatalogueFormat(const Target& target) {
    return std::make_unique<FormatCheck>(FormatOf(target));
}

}  // namespace orbitrove::update
