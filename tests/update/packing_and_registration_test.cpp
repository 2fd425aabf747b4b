// Packed asteroid sources unpacked into the form's file, damaged ones refused, and SkyMap Pro
// told of the new file as the applet tells it.
#include "UpdaterFixture.h"

#include <cstdlib>

#include "PyFtpServer.h"
#include "host/SkymapHost.h"

namespace orbitrove::update::testing {
namespace packing_and_registration_test {

// This file's runs of the updater, as a suite of their own.
using PackingRun = UpdaterFixture;

using catalog::AsteroidForm;

// Enough orbits to span several transfer blocks and zip/gzip windows.
std::string Catalogue(AsteroidForm form) { return Asteroids(form, 20000); }

// A failed ASSERT here returns from Shell alone; the failure is recorded, but the calling pack
// function or test runs on. The command goes through the system's shell, so redirections and &&
// work in it.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

struct PackingCase {
    const char* name;
    AsteroidForm form;
    // Builds the served file "src" in folder from the catalogue text; returns the path served.
    std::function<std::string(const stdfs::path& folder, const std::string& catalogue)> pack;
    // Exit status expected of the updater. It also decides what the form's file must hold
    // afterwards: the catalogue for 0, the old content otherwise.
    int status;
    const char* reasonPart;
    // Pasted into the route's JSON object behind the "file" field. Write whole fields without a
    // leading comma, since the test adds the comma itself when there is something to add.
    const char* routeExtra = "";  // more route fields
};

const PackingCase kPackings[] = {
    {"Gzip", AsteroidForm::Mpcorb,
     [](const stdfs::path& d, const std::string& text) {
         WriteFile(d / "MPCORB.DAT", text);
         // With -c gzip writes to standard output and leaves its input alone. The packed bytes
         // must end up in "src", because the test's route serves that name whatever path is
         // returned here.
         Shell("gzip -c '" + (d / "MPCORB.DAT").string() + "' > '" + (d / "src").string() + "'");
         return "/MPCORB.DAT.gz";
     },
     0, ""},
    {"GzipLabelledAsContentEncoding", AsteroidForm::Mpcorb,
     [](const stdfs::path& d, const std::string& text) {
         WriteFile(d / "MPCORB.DAT", text);
         // The same bytes as in the plain gzip case; only the response header differs. The result
         // must again be the catalogue itself, neither left packed nor unpacked once too often.
         Shell("gzip -c '" + (d / "MPCORB.DAT").string() + "' > '" + (d / "src").string() + "'");
         return "/MPCORB.DAT.gz";
     },
     0, "", R"("headers": {"Content-Encoding": "gzip"})"},
    {"GzipOfTwoMembers", AsteroidForm::Astorb,
     [](const stdfs::path& d, const std::string& text) {
         // The cut falls at a byte count, not at a line end, so one orbit's line may begin in the
         // first member and end in the second. For an odd size the extra byte goes to the second
         // half.
         const auto half = text.size() / 2;
         WriteFile(d / "a", text.substr(0, half));
         WriteFile(d / "b", text.substr(half));
         // Gzip members may follow one another in a file and unpack to their joined contents. A
         // reader that stopped at the end of the first member would deliver only half the
         // catalogue.
         Shell("cd '" + d.string() + "' && gzip -c a > src && gzip -c b >> src");
         return "/astorb.dat.gz";
     },
     0, ""},
    {"ZipEntryFoundWhateverItsCaseAndFolder", AsteroidForm::SkyMapCat,
     [](const stdfs::path& d, const std::string& text) {
         stdfs::create_directories(d / "MPCORB");
         // A second entry in the archive, so that taking just any file from it would give the
         // wrong content.
         WriteFile(d / "MPCORB" / "readme.txt", "not the catalogue\n");
         WriteFile(d / "MPCORB" / "skymap.CAT", text);
         // The archive is made as src.zip and then renamed, because zip adds its extension to an
         // archive name that has none. The entry is stored as MPCORB/skymap.CAT, folder included.
         Shell("cd '" + d.string() + "' && zip -q -r src.zip MPCORB && mv src.zip src");
         return "/SkyMap.ZIP";
     },
     0, ""},
    {"DamagedGzip", AsteroidForm::Mpcorb,
     [](const stdfs::path& d, const std::string& text) {
         WriteFile(d / "MPCORB.DAT", text);
         Shell("gzip -c '" + (d / "MPCORB.DAT").string() + "' > '" + (d / "src").string() + "'");
         // The checksum: garbage in the middle would fail the format check first and stop there.
         std::string packed = ReadFile(d / "src");
         // A gzip member ends in eight bytes: four of CRC-32, then four of length. The loop covers
         // only the first four, so the compressed data and the length stay right and the checksum
         // alone gives the damage away. XOR with a non-zero value is sure to change each byte.
         for (std::size_t i = packed.size() - 8; i < packed.size() - 4; ++i)
             packed[i] = static_cast<char>(packed[i] ^ 0x5a);
         WriteFile(d / "src", packed);
         return "/MPCORB.DAT.gz";
     },
     1, "Damaged gzip data"},
    {"GzipEndingEarly", AsteroidForm::Mpcorb,
     [](const stdfs::path& d, const std::string& text) {
         WriteFile(d / "MPCORB.DAT", text);
         Shell("gzip -c '" + (d / "MPCORB.DAT").string() + "' > '" + (d / "src").string() + "'");
         const std::string packed = ReadFile(d / "src");
         // A hundred bytes is more than the eight-byte trailer, so the end of the compressed data
         // goes too. What is left is well formed as far as it reaches, but never comes to its end
         // mark.
         WriteFile(d / "src", packed.substr(0, packed.size() - 100));
         return "/MPCORB.DAT.gz";
     },
     1, "the stream ends early"},
    {"ZipWithoutTheCatalogue", AsteroidForm::SkyMapCat,
     [](const stdfs::path& d, const std::string&) {
         // The archive itself is sound; it is refused for lacking the wanted entry, which must be
         // told apart from damage.
         WriteFile(d / "other.txt", "something else\n");
         Shell("cd '" + d.string() + "' && zip -q src.zip other.txt && mv src.zip src");
         return "/SkyMap.ZIP";
     },
     1, "holds no SkyMap.cat"},
    {"NotAZip", AsteroidForm::SkyMapCat,
     [](const stdfs::path& d, const std::string&) {
         // The route sets no error status, so the page arrives like a normal download and only its
         // content can show that it is no archive.
         WriteFile(d / "src", "<html>Service unavailable</html>\n");
         return "/SkyMap.ZIP";
     },
     1, "Damaged zip archive"},
};

// WithParamInterface adds the parameter to a fixture that already has its own base class; each row
// of kPackings becomes one test.
class Packing : public UpdaterFixture, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(Packing, UnpacksIntoTheFormsFileOrKeepsTheOld) {
    const PackingCase& c = GetParam();
    const std::string fileName(catalog::Info(c.form).fileName);
    const std::string catalogue = Catalogue(c.form);
    // Packing comes first because it both writes "src" and yields the path that the route and the
    // source address need.
    const std::string path = c.pack(https_->folder(), catalogue);
    // For the labelled gzip case this gives {"/MPCORB.DAT.gz": {"file": "src", "headers":
    // {"Content-Encoding": "gzip"}}}.
    https_->setRoutes("{\"" + path + "\": {\"file\": \"src\"" + (*c.routeExtra ? ", " : "") + c.routeExtra +
                      "}}");
    setAsteroidSource(c.form, https_->url(path));
    // An older download is in place beforehand, so a refused source can be seen to leave it
    // untouched and a good one to replace it.
    WriteFile(downloads_ / fileName, "old orbits\n");

    const RunResult result = run({"asteroid", "--json"});
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(ReadFile(downloads_ / fileName), c.status == 0 ? catalogue : "old orbits\n");
    EXPECT_NE(result.out.find(c.reasonPart), std::string::npos) << result.out;
    if (c.status == 0) {
        // The reported size is that of the unpacked catalogue, not of the bytes transferred.
        EXPECT_NE(result.out.find("\"bytes\":" + std::to_string(catalogue.size())), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\"records\":20000,\"unit\":\"orbits\""), std::string::npos) << result.out;
    }
    // Checked for success and refusal alike: neither may leave a partial or temporary file behind.
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Sources, Packing, ::testing::ValuesIn(kPackings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackingRun, FtpMirrorStillServes) {
    if (!orbitrove::testing::PyFtpServer::Available())
        GTEST_SKIP() << orbitrove::testing::PyFtpServer::kMissing;
    const stdfs::path mirror = store_.dir() / "mirror";
    stdfs::create_directories(mirror);
    const std::string catalogue = Catalogue(AsteroidForm::Mpcorb);
    WriteFile(mirror / "MPCORB.DAT", catalogue);
    // Without -c gzip replaces its input, so the mirror then holds MPCORB.DAT.gz and no unpacked
    // copy that could be served by mistake.
    Shell("gzip '" + (mirror / "MPCORB.DAT").string() + "'");
    orbitrove::testing::PyFtpServer ftp(mirror);
    // Port 0 means there is no server to reach, so the test stops before building an address from
    // it.
    ASSERT_NE(ftp.port(), 0);
    setAsteroidSource(AsteroidForm::Mpcorb, "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/MPCORB.DAT.gz");

    const RunResult result = run({"asteroid"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(downloads_ / "MPCORB.DAT"), catalogue);
}

// SkyMap Pro v9 installed in the scratch folder, with its Data directory.
class WithSkymapPro : public UpdaterFixture {
protected:
    void SetUp() override {
        // The base class must set up first: the folders and keys below are made through store_.
        UpdaterFixture::SetUp();
        dataDir_ = store_.dir() / "SkyMap Pro 9" / "Data";
        stdfs::create_directories(dataDir_);
        store_.setString(settings::RootKey::LocalMachine, host::kAppPathsKey, "",
                         (store_.dir() / "SkyMap Pro 9" / "SkyMap32.exe").string());
        for (const char* sub : {host::kAltAzGridKey, host::kCometKey, host::kAsteroidKey, host::kEarthSatKey})
            store_.createKey(settings::RootKey::CurrentUser, host::HostKey("SkyMap Pro v9", sub));
    }
    std::string registered(const char* sub, const char* value) {
        // A missing value reads as "(none)", so a comparison fails with a readable text instead of
        // reading an empty optional.
        return store_.string(host::HostKey("SkyMap Pro v9", sub), value).value_or("(none)");
    }
    void mpcorbLandsInTheDataDirectory();
    stdfs::path dataDir_;
};

// A user may not write the machine store that holds the App Paths key, and reads it all the same.
TEST_F(WithSkymapPro, MpcorbUpdateLandsInTheDataDirectoryAndIsRegistered) {
    for (const bool machineReadOnly : {false, true}) {
        SCOPED_TRACE(machineReadOnly ? "machine store read only" : "machine store writable");
        store_.locations().localMachineReadOnly = machineReadOnly;
        // The first pass leaves its file here; without removing it the second pass could succeed
        // on the old copy.
        stdfs::remove(dataDir_ / "MPCORB.DAT");
        mpcorbLandsInTheDataDirectory();
    }
}

void WithSkymapPro::mpcorbLandsInTheDataDirectory() {
    const std::string catalogue = Catalogue(AsteroidForm::Mpcorb);
    WriteFile(https_->folder() / "MPCORB.DAT", catalogue);
    Shell("gzip -c '" + (https_->folder() / "MPCORB.DAT").string() + "' > '" + (https_->folder() / "src").string() +
          "'");
    https_->setRoutes(R"({"/MPCORB.DAT.gz": {"file": "src"}})");
    setAsteroidSource(AsteroidForm::Mpcorb, https_->url("/MPCORB.DAT.gz"));
    // Reset on each pass, so the path found afterwards must have been written by this pass's run.
    store_.setString(host::HostKey("SkyMap Pro v9", host::kAsteroidKey), host::kCatalogValue, "C:\\old\\SkyMap.cat");

    // The second pass follows the first at once, inside the minimum interval; --force makes it
    // fetch all the same.
    const RunResult result = run({"asteroid", "--force"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dataDir_ / "MPCORB.DAT"), catalogue);
    EXPECT_EQ(registered(host::kAsteroidKey, host::kCatalogValue), (dataDir_ / "MPCORB.DAT").string());
    EXPECT_EQ(result.err, "") << "SkyMap Pro present: nothing to warn about";
}

// SkyMap Pro is pointed only at files that are there: after the folder changed, one satellite
// update registers the satellites, and the comet and asteroid values keep the files they had.
TEST_F(WithSkymapPro, AnUpdateRegistersOnlyTheCatalogueItPutInPlace) {
    store_.setString(settings::keys::kAst, settings::values::kAsteroidType, "SkyMap.cat");
    store_.setString(host::HostKey("SkyMap Pro v9", host::kCometKey), host::kCatalogValue, "C:\\old\\comet.cat");
    store_.setString(host::HostKey("SkyMap Pro v9", host::kAsteroidKey), host::kCatalogValue, "C:\\old\\SkyMap.cat");
    const stdfs::path newPlace = store_.dir() / "NewPlace";
    stdfs::create_directories(newPlace);
    // This run only changes the download folder. The new folder starts out empty, so no comet or
    // asteroid file is there to be registered.
    ASSERT_EQ(run({"--download-dir", newPlace.string()}, false).status, 0);

    https_->setRoutes("{\"/tle\": {\"body\": \"" + JsonText(ElementSets(3)) + "\"}}");
    setSource(catalog::Kind::Satellite, https_->url("/tle"));
    const RunResult result = run({"satellite"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(registered(host::kEarthSatKey, host::kTleFileValue), (newPlace / "satellite.tle").string());
    // Had the update registered all catalogues, this value would now name a comet.cat in NewPlace
    // that does not exist.
    EXPECT_EQ(registered(host::kCometKey, host::kCatalogValue), "C:\\old\\comet.cat");
    EXPECT_EQ(registered(host::kAsteroidKey, host::kCatalogValue), "C:\\old\\SkyMap.cat");
}

TEST_F(PackingRun, WithoutSkymapProTheUpdateStillSucceedsWithAWarningLine) {
    https_->setRoutes("{\"/c\": {\"body\": \"" + JsonText(Comets(1)) + "\"}}");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    const RunResult result = run({"comet"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "orbitrove-update: It appears that SkyMap Pro is not installed correctly on your computer. "
              "You may however still use this programme to download data.\n");
    // --quiet drops the warning as well. --force is needed for a real second update, since the
    // first has only just been made.
    EXPECT_EQ(run({"comet", "--quiet", "--force"}).err, "");
}

}  // namespace packing_and_registration_test
}  // namespace orbitrove::update::testing
