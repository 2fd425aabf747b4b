#pragma once
// How the applet fetches each asteroid form by anonymous FTP: which server, where on it, the
// local file the transfer writes, and what completes a good transfer. Beside the catalogue
// table (Catalogues.h), which says where the finished catalogue lives.
#include <array>
#include <string_view>

#include "catalog/Catalogues.h"

namespace orbitrove::catalog {

// The Minor Planet Center's anonymous FTP host (pub/MPCORB/) or Lowell Observatory's (pub/elgb/);
// their names are built-in settings of the download layer.
enum class FtpServer { Mpcorb, Astorb };

enum class FtpCompletion {
    ExtractWithFloppyOffer,  // unpack the archive where it was written, then offer the floppy copy
    ReplaceCatalogue,        // the local file is a scratch file that takes the catalogue's name
    Extract,                 // unpack the archive where it was written
};

struct AsteroidFtpRow {
    AsteroidForm form;
    FtpServer server;
    std::string_view remoteDirectory;  // relative to the login directory, with its trailing "/"
    std::string_view remoteFile;       // sent exactly so: letter case matters on the servers
    std::string_view localFile;        // written in the form's placement directory
    FtpCompletion completion;
};

// In the order of AsteroidForm.
inline constexpr std::array<AsteroidFtpRow, 3> kAsteroidFtpRows{{
    {AsteroidForm::SkyMapCat, FtpServer::Mpcorb, "pub/MPCORB/", "SkyMap.ZIP", "SkyMap.zip",
     FtpCompletion::ExtractWithFloppyOffer},
    {AsteroidForm::Mpcorb, FtpServer::Mpcorb, "pub/MPCORB/", "MPCORB.ZIP", "MPCORB.ZIP", FtpCompletion::Extract},
    {AsteroidForm::Astorb, FtpServer::Astorb, "pub/elgb/", "astorb.dat", "ASTORB.tmp", FtpCompletion::ReplaceCatalogue},
}};

constexpr const AsteroidFtpRow& FtpRow(AsteroidForm form) { return kAsteroidFtpRows[static_cast<std::size_t>(form)]; }

// The archive's name on the floppy: the remote name, as the offer has always copied it.
inline constexpr std::string_view kFloppyArchiveName = "SkyMap.ZIP";

}  // namespace orbitrove::catalog
