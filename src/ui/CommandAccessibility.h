#pragma once
// The text commands (HoverLabel) as assistive tools see them: buttons with the press action.
// A press runs the command exactly as a click does, through the same signal and guard.
namespace orbitrove::ui {

// Makes Qt's accessibility layer describe every HoverLabel as a pressable button; once per
// process, before the first label is asked for.
void InstallCommandAccessibility();

}  // namespace orbitrove::ui
