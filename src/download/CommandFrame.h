#pragma once
// The frame the three download commands share: the lock and unlock plans and the
// download-directory test.
#include <span>
#include <string>

#include "catalog/Catalogues.h"

namespace orbitrove::download {

// One command per catalogue kind.
using Command = catalog::Kind;

enum class Control { CloseApp, PopupAutoOpen, CometLoad, SatelliteLoad, AsteroidLoad, AbortLoad, URLConfig, LocalConfig };
enum class Change { Enable, Disable, Show, Hide };

struct ControlStep {
    Control control;
    Change change;
    bool operator==(const ControlStep&) const = default;
};

// The window as the frame changes it; the applet's presenter implements it for either view.
class CommandControls {
public:
    virtual ~CommandControls() = default;
    virtual void apply(ControlStep step) = 0;
};

// The lock at the start of a command, in its exact order.
std::span<const ControlStep> LockPlan(Command command);
// The unlock at the end of a command, in its exact order. The asteroid command disconnects
// the FTP client first; that step is the caller's.
std::span<const ControlStep> UnlockPlan(Command command);
// The abort's second branch (FTP client not connected).
std::span<const ControlStep> AbortWithoutConnectionPlan();

void ApplyPlan(CommandControls& controls, std::span<const ControlStep> plan);

// The warning for a download directory that fails the directory test.
std::string DirectoryWarningText(const std::string& downloadPath);

}  // namespace orbitrove::download
