// The transfer on WinHTTP where only Windows can arrange it: what it refuses to fetch, its own
// header limits and words, the proxy variables, the certificate store. What every platform's
// transfer does is tests/update/transfer_test.cpp, against the same route script.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "RouteTransferFixture.h"
#include "update/Transfer.h"

namespace {

using namespace orbitrove::update;

const std::string& kBody = orbitrove::testing::kRouteBody;
using orbitrove::testing::StringSink;

// The route server (tests/windows/route_server.py) that scripts/test-windows.sh starts.
using WinHttpTransferTest = orbitrove::testing::RouteTransferTest;

TEST_F(WinHttpTransferTest, RefusesWhatItCannotFetch) {
    options.caFile = "C:\\ca.pem";
    const TransferResult withCa = fetch("/plain");
    EXPECT_EQ(withCa.status, TransferStatus::Failed);
    EXPECT_EQ(withCa.reason,
              "on Windows, certificate trust comes from the Windows certificate store; --ca-file is not used");
    EXPECT_EQ(sink.body, "");

    options.caFile.clear();
    TransferRequest ftp;
    ftp.url = "ftp://127.0.0.1/ASTORB.DAT";
    const TransferResult result = FetchOverHttp(ftp, options, sink);
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_NE(result.reason.find("Unsupported address"), std::string::npos) << result.reason;
}

// A header is not read for ever: one past the line or byte limit is refused as soon as it is in,
// one still coming after a stretch of the speed floor's time gives up then.
TEST_F(WinHttpTransferTest, RefusesAReplyHeaderPastItsLimits) {
    const struct {
        std::string path;
        long lowSpeedSeconds;
        std::string reason;
    } cases[] = {
        {"/header/lines", 60, "the server's reply header has more than 200 lines"},
        {"/header/bytes", 60, "the server's reply header is larger than 64 KiB"},
        {"/stall/drip", 1, "the server's reply header did not come within 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        options.lowSpeedSeconds = c.lowSpeedSeconds;
        StringSink fresh;
        const auto start = std::chrono::steady_clock::now();
        TransferRequest request;
        request.url = url(c.path);
        const TransferResult result = FetchOverHttp(request, options, fresh);
        EXPECT_EQ(result.status, TransferStatus::Failed);
        EXPECT_EQ(result.reason, c.reason + " (" + request.url + ")");
        EXPECT_EQ(fresh.body, "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(c.lowSpeedSeconds + 2));
    }
}

// How WinHTTP's side names the end of a body cut short, the speed floor and the deadline.
TEST_F(WinHttpTransferTest, NamesTheLimitThatEndedATransfer) {
    const struct {
        std::string path;
        long lowSpeedSeconds;
        std::chrono::seconds deadline;
        std::string reason;
    } cases[] = {
        {"/short", 60, std::chrono::seconds(60), "the connection closed after 10 of 100000 bytes"},
        {"/stall", 1, std::chrono::seconds(60), "slower than 1024 bytes/s for 1 s"},
        {"/stall", 60, std::chrono::seconds(1), "the fetch took longer than the 1 s allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        options.lowSpeedSeconds = c.lowSpeedSeconds;
        options.deadline = c.deadline;
        const TransferResult result = fetch(c.path);
        EXPECT_EQ(result.status, TransferStatus::Failed);
        EXPECT_EQ(result.reason.rfind(c.reason, 0), 0u) << result.reason;
    }
}

// An address that is not UTF-8 text is refused by the transfer in its own words.
TEST_F(WinHttpTransferTest, RefusesAnAddressThatIsNotText) {
    const TransferResult result = fetch("/pl\xff" "ain");
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_EQ(result.reason, "not a valid address: not UTF-8 text (" + url("/pl\xff" "ain") + ")");
}

// https_proxy / http_proxy and no_proxy, as the variables are used on Linux.
TEST_F(WinHttpTransferTest, GoesThroughTheProxyTheEnvironmentNames) {
    const struct {
        std::string target, noProxy, body;
    } cases[] = {
        {"http://catalogue.example/comets.txt", "", "proxied catalogue.example/comets.txt"},
        {url("/plain"), "127.0.0.1", kBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        SetEnvironmentVariableA("http_proxy", base_.c_str());
        SetEnvironmentVariableA("no_proxy", c.noProxy.empty() ? nullptr : c.noProxy.c_str());
        StringSink fresh;
        TransferRequest request;
        request.url = c.target;
        const TransferResult result = FetchOverHttp(request, options, fresh);
        SetEnvironmentVariableA("http_proxy", nullptr);
        SetEnvironmentVariableA("no_proxy", nullptr);
        EXPECT_EQ(result.status, TransferStatus::Complete) << result.reason;
        EXPECT_EQ(fresh.body, c.body);
    }
}

}  // namespace

namespace {

// Adds the PEM certificate to the machine's ROOT store, as an administrator or a policy would.
bool TrustCertificate(const std::string& pemPath) {
    std::ifstream file(pemPath, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return false;
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    if (!root)
        return false;
    const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(root, 0);
    return added;
}

const char* HttpsBase() {
    const char* base = std::getenv("ORBITROVE_TEST_HTTPS_URL");
    return base && *base ? base : nullptr;
}

// Runs this program again for one test: a process reads the trusted certificates once.
DWORD RunSelf(const std::wstring& filter) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return DWORD(-1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TransferResult FetchSecure(const std::string& path, StringSink& sink) {
    NetworkOptions options;
    options.connectTimeoutSeconds = 10;
    TransferRequest request;
    request.url = std::string(HttpsBase()) + path;
    return FetchOverHttp(request, options, sink);
}

// The https route server, its certificate for "localhost" signed by a test CA the prefix does
// not trust until the test adds it to the store.
TEST(WinHttpTransferTls, TrustsWhatTheWindowsCertificateStoreTrusts) {
    const char* ca = std::getenv("ORBITROVE_TEST_CA_FILE");
    if (!HttpsBase() || !ca || !*ca)
        GTEST_SKIP() << "ORBITROVE_TEST_HTTPS_URL and ORBITROVE_TEST_CA_FILE are not set: run through scripts/test-windows.sh";
    StringSink untrusted;
    const TransferResult refused = FetchSecure("/plain", untrusted);
    EXPECT_EQ(refused.status, TransferStatus::Failed);
    EXPECT_EQ(refused.reason, "the server's certificate is not trusted (" + std::string(HttpsBase()) + "/plain)");
    EXPECT_EQ(untrusted.body, "");

    ASSERT_TRUE(TrustCertificate(ca));
    SetEnvironmentVariableW(L"ORBITROVE_TEST_CA_TRUSTED", L"1");
    EXPECT_EQ(RunSelf(L"WinHttpTransferTlsTrusted.*"), 0u);
}

// Run by the test above once the test CA is in the store.
TEST(WinHttpTransferTlsTrusted, FetchesOverHttpsAndNeverGoesDownToHttp) {
    if (!HttpsBase() || !std::getenv("ORBITROVE_TEST_CA_TRUSTED"))
        GTEST_SKIP() << "started by WinHttpTransferTls once the test CA is trusted";
    StringSink trusted;
    const TransferResult fetched = FetchSecure("/plain", trusted);
    EXPECT_EQ(fetched.status, TransferStatus::Complete) << fetched.reason;
    EXPECT_EQ(trusted.body, kBody);

    StringSink down;
    const TransferResult refused = FetchSecure("/down", down);
    EXPECT_EQ(refused.status, TransferStatus::Failed);
    EXPECT_EQ(refused.reason, "Refused redirect from https down to http://127.0.0.1:9/plain");
    EXPECT_EQ(down.body, "");
}

}  // namespace
