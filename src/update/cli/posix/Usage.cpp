/*
 * Holds the whole --help text of the POSIX build as one constant and hands it out through
 * UsageText. Nothing is computed or filled in at run time, so the defaults, caps and exit statuses
 * quoted are plain words. Whoever changes an option, a limit or an exit status in the code has to
 * change the wording here too.
 */
#include "update/cli/Usage.h"

namespace orbitrove::update::cli {

namespace {

// The compiler joins these adjacent literals into one string, so each printed line needs its own
// \n, and a registry path needs doubled backslashes. Option descriptions start at column 22,
// counted in printed characters, not source ones. As the text puts the unpacking guard, 100 KiB of
// packed input read allows 2000 KiB unpacked, while 10 KiB would allow 200 KiB but is not stopped
// before the first MiB; a catalogue packed 5:1 uses a quarter of the allowance. DeadlineSeconds at
// 1800 is half an hour for one catalogue.
const char* const kUsage =
    "Usage: orbitrove-update [OPTION]... [comet] [satellite] [asteroid]\n"
    "Fetches the catalogues Orbitrove keeps for SkyMap Pro (all three when none is named)\n"
    "from their sources, over http, https or ftp, and registers them with SkyMap Pro.\n"
    "\n"
    "  --force             fetch now and in full: ignore the minimum interval between\n"
    "                      two fetches of a source, a hold after a refused request,\n"
    "                      and the ETag and date of the file in place\n"
    "  --quiet             print errors only\n"
    "  --json              one JSON object per catalogue on standard output\n"
    "  --status            show each catalogue's file, size, object count, last\n"
    "                      success, next due time and last error, and fetch nothing\n"
    "  --install-timer [EVERY]\n"
    "                      run the updater every EVERY (30min, 6h, 1d; default 6h)\n"
    "                      through a systemd user timer, or print the crontab line\n"
    "  --remove-timer      remove that timer\n"
    "  --from-timer        wait a random while (up to 5 minutes) before starting, as\n"
    "                      the timer's runs do, so that users do not all ask at once\n"
    "  --notify            also tell the desktop how the whole run went, also when it\n"
    "                      stops early or waits for another run (a failure or a\n"
    "                      recovery is told anyway, once)\n"
    "  --download-dir DIR  store DIR as the folder the catalogues go to (the applet's\n"
    "                      download path) and fetch nothing\n"
    "  --ca-file FILE      trust the certificates in FILE instead of the system's\n"
    "                      (also $ORBITROVE_CA_FILE; for private mirrors)\n"
    "  --wine-prefix DIR   SkyMap Pro's Wine prefix\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "A source is fetched at most once within the minimum interval (two hours unless\n"
    "HKCU\\Software\\Vantrell\\Orbitrove\\Updater, MinimumIntervalMinutes says otherwise);\n"
    "after a refusal (403, 429, 5xx, a redirect loop) it is held back for a day, or longer\n"
    "when the server's Retry-After asks (a week at most). One run at a time: a second run\n"
    "waits for the first, for at most the catalogues' fetch deadlines and some slack, then\n"
    "gives up. SIGTERM and Ctrl-C end a run cleanly, leaving the old files and the state.\n"
    "Limits under the same key, as DWORDs:\n"
    "ConnectTimeoutSeconds (30), LowSpeedSeconds (60: slower than 1 KiB/s that long ends a\n"
    "fetch), DeadlineSeconds (1800: one catalogue's whole fetch), MaxCatalogueMegabytes\n"
    "(lowers the caps below, never raises them).\n"
    "\n"
    "Bomb guards: a catalogue stops, its old file kept, past 16 MiB for comet.cat, 64 MiB\n"
    "for satellite.tle and 1 GiB for an asteroid catalogue, packed or unpacked; and an\n"
    "unpacked one (gzip, zip) past its first MiB once it outgrows the packed bytes read 20\n"
    "times over (real catalogues pack about 5:1).\n"
    "\n"
    "Exit status: 0 when every catalogue named is current (updated, not modified, or not\n"
    "yet due), 1 when any failed or is held back (its old file, if any, kept), 2 for a\n"
    "usage or settings error.\n";

}  // namespace

// The pointer refers to a string literal, which lives as long as the process: callers must not
// free or modify it, and the call cannot fail or return null.
const char* UsageText() { return kUsage; }

}  // namespace orbitrove::update::cli
