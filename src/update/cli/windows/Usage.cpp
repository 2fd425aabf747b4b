/*
 * Holds the command's whole help text as one string constant and hands out a pointer to it. The
 * adjacent literals are joined at compile time, so each piece needs its own \n, and one left out
 * runs two lines together. The limits, defaults, registry names and exit codes in it are plain
 * words, not built from the constants the program uses, so a change to any of those has to be
 * repeated here by hand. Option descriptions start after 22 characters: "  --download-dir DIR"
 * takes 20 and two spaces follow, while "  --install-timer [EVERY]" takes 25 and so puts its
 * description on the next line.
 */
#include "update/cli/Usage.h"

namespace orbitrove::update::cli {

namespace {

// Within 80 columns, as a console window opens.
const char* const kWindowsUsage =
    "Usage: orbitrove-update [OPTION]... [comet] [satellite] [asteroid]\n"
    "       orbitrove-update /?\n"
    "Fetches the catalogues Orbitrove keeps for SkyMap Pro (all three when none\n"
    "is named) from their sources, over http or https, and registers them with\n"
    "SkyMap Pro.\n"
    "\n"
    "  --force             fetch now and in full: ignore the minimum interval\n"
    "                      between two fetches of a source, a hold after a refused\n"
    "                      request, and the ETag and date of the file in place\n"
    "  --quiet             print errors only\n"
    "  --json              one JSON object per catalogue on standard output\n"
    "  --status            show each catalogue's file, size, object count, last\n"
    "                      success, next due time and last error, and how the last\n"
    "                      scheduled run went; fetch nothing\n"
    "  --install-timer [EVERY]\n"
    "                      add the Task Scheduler task \"Orbitrove catalogue\n"
    "                      update\", which runs the updater every EVERY (30min,\n"
    "                      6h, 1d; default 6h) for this user, without a window\n"
    "  --remove-timer      remove that task\n"
    "  --from-timer        wait a random while (up to 5 minutes) before starting, as\n"
    "                      the task's runs do, so that users do not all ask at once\n"
    "  --notify            also show a notification of how the whole run went (a new\n"
    "                      failure, or the recovery after it, is shown anyway, once)\n"
    "  --download-dir DIR  store DIR as the folder the catalogues go to (the\n"
    "                      applet's download path) and fetch nothing\n"
    "  --help, /?          show this text\n"
    "  --version           show the version\n"
    "\n"
    "Certificates are checked against the Windows certificate store; SkyMap Pro's\n"
    "settings are read from the Windows registry (HKEY_CURRENT_USER).\n"
    "\n"
    "A source is fetched at most once within the minimum interval (two hours\n"
    "unless HKCU\\Software\\Vantrell\\Orbitrove\\Updater, MinimumIntervalMinutes\n"
    "says otherwise); after a refusal (403, 429, 5xx, a redirect loop) it is held\n"
    "back for a day, or longer when the server's Retry-After asks (a week at most).\n"
    "One run at a time: a second run waits for the first, for at most the\n"
    "catalogues' fetch deadlines and some slack, then gives up. Ctrl+C or closing\n"
    "the window ends a run cleanly, leaving the old files. Limits under the same\n"
    "key, as DWORDs:\n"
    "ConnectTimeoutSeconds (30), LowSpeedSeconds (60: slower than 1 KiB/s that long\n"
    "ends a fetch), DeadlineSeconds (1800: one catalogue's whole fetch),\n"
    "MaxCatalogueMegabytes (lowers the caps below, never raises them).\n"
    "\n"
    "Bomb guards: a catalogue stops, its old file kept, past 16 MiB for comet.cat,\n"
    "64 MiB for satellite.tle and 1 GiB for an asteroid catalogue, packed or\n"
    "unpacked; and an unpacked one (gzip, zip) past its first MiB once it outgrows\n"
    "the packed bytes read 20 times over (real catalogues pack about 5:1).\n"
    "\n"
    "A scheduled run keeps what it printed in %LOCALAPPDATA%\\Orbitrove\\last-run.log;\n"
    "--status shows it. A catalogue that newly fails or is held back, and its\n"
    "recovery, are shown as a notification; when nobody is logged on, at the next\n"
    "run that can show it.\n"
    "\n"
    "Exit status: 0 when every catalogue named is current (updated, not modified, or\n"
    "not yet due), 1 when any failed or is held back, 2 for a usage or settings\n"
    "error.\n";

}  // namespace

const char* UsageText() { return kWindowsUsage; }

}  // namespace orbitrove::update::cli
