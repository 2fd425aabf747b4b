#include "download/CommandFrame.h"

#include <array>

namespace orbitrove::download {
namespace {

using C = Control;
using X = Change;

constexpr std::array<ControlStep, 7> kCometLock{{
    {C::CloseApp, X::Disable}, {C::PopupAutoOpen, X::Disable}, {C::SatelliteLoad, X::Disable},
    {C::AsteroidLoad, X::Disable}, {C::CometLoad, X::Disable}, {C::URLConfig, X::Disable},
    {C::LocalConfig, X::Disable}}};
constexpr std::array<ControlStep, 7> kSatelliteLock{{
    {C::CloseApp, X::Disable}, {C::PopupAutoOpen, X::Disable}, {C::CometLoad, X::Disable},
    {C::SatelliteLoad, X::Disable}, {C::AsteroidLoad, X::Disable}, {C::URLConfig, X::Disable},
    {C::LocalConfig, X::Disable}}};
constexpr std::array<ControlStep, 7> kAsteroidLock{{
    {C::CloseApp, X::Disable}, {C::PopupAutoOpen, X::Disable}, {C::AsteroidLoad, X::Hide},
    {C::CometLoad, X::Disable}, {C::SatelliteLoad, X::Disable}, {C::URLConfig, X::Disable},
    {C::LocalConfig, X::Disable}}};

constexpr std::array<ControlStep, 7> kCometUnlock{{
    {C::SatelliteLoad, X::Enable}, {C::CometLoad, X::Enable}, {C::AsteroidLoad, X::Enable},
    {C::URLConfig, X::Enable}, {C::LocalConfig, X::Enable}, {C::PopupAutoOpen, X::Enable},
    {C::CloseApp, X::Enable}}};
constexpr std::array<ControlStep, 7> kSatelliteUnlock{{
    {C::CometLoad, X::Enable}, {C::AsteroidLoad, X::Enable}, {C::URLConfig, X::Enable},
    {C::LocalConfig, X::Enable}, {C::SatelliteLoad, X::Enable}, {C::PopupAutoOpen, X::Enable},
    {C::CloseApp, X::Enable}}};
constexpr std::array<ControlStep, 8> kAsteroidUnlock{{
    {C::AbortLoad, X::Hide}, {C::AsteroidLoad, X::Show}, {C::CometLoad, X::Enable},
    {C::SatelliteLoad, X::Enable}, {C::URLConfig, X::Enable}, {C::LocalConfig, X::Enable},
    {C::PopupAutoOpen, X::Enable}, {C::CloseApp, X::Enable}}};

constexpr std::array<ControlStep, 6> kAbortWithoutConnection{{
    {C::AbortLoad, X::Hide}, {C::CometLoad, X::Enable}, {C::SatelliteLoad, X::Enable},
    {C::AsteroidLoad, X::Enable}, {C::URLConfig, X::Enable}, {C::LocalConfig, X::Enable}}};

}  // namespace

std::span<const ControlStep> LockPlan(Command command) {
    switch (command) {
    case Command::Comet: return kCometLock;
    case Command::Satellite: return kSatelliteLock;
    case Command::Asteroid: return kAsteroidLock;
    }
    return {};
}

std::span<const ControlStep> UnlockPlan(Command command) {
    switch (command) {
    case Command::Comet: return kCometUnlock;
    case Command::Satellite: return kSatelliteUnlock;
    case Command::Asteroid: return kAsteroidUnlock;
    }
    return {};
}

std::span<const ControlStep> AbortWithoutConnectionPlan() { return kAbortWithoutConnection; }

void ApplyPlan(CommandControls& controls, std::span<const ControlStep> plan) {
    for (const ControlStep& step : plan)
        controls.apply(step);
}

std::string DirectoryWarningText(const std::string& downloadPath) {
    return "The download directory \"" + downloadPath + "\" no longer exists. Please set \r\nnew download directory";
}

}  // namespace orbitrove::download
