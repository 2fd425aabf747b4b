#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "update/Transfer.h"

namespace {

using namespace orbitrove::update;

const std::string kBody = [] {
    std::string body;
    for (int i = 0; i < 64; ++i)
        body += "hello catalogue\n";
    return body;
}();
const std::string kEtag = "\"v1\"";
const std::string kModified = "Wed, 21 Oct 2026 07:28:00 GMT";

struct StringSink : BodyWriter {
    void write(const char* data, std::size_t size) override { body.append(data, size); }
    void finish() override { finished = true; }
    std::string body;
    bool finished = false;
};

// The route server (tests/windows/route_server.py) that scripts/test-windows.sh starts.
class WinHttpTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("ORBITROVE_TEST_HTTP_URL");
        if (!base || !*base)
            GTEST_SKIP() << "ORBITROVE_TEST_HTTP_URL is not set: run through scripts/test-windows.sh";
        base_ = base;
        options.connectTimeoutSeconds = 10;
        options.deadline = std::chrono::seconds(60);
    }
    std::string url(const std::string& path) const { return base_ + path; }
    TransferResult fetch(const std::string& path, const TransferRequest& conditions = {}) {
        TransferRequest request = conditions;
        request.url = url(path);
        return FetchOverHttp(request, options, sink);
    }

    std::string base_;
    NetworkOptions options;
    StringSink sink;
};

TEST_F(WinHttpTransferTest, FollowsTheServerHopByHop) {
    const struct {
        std::string path, etag, lastModified;
        TransferStatus status;
        long code;
        std::string body, movedTo, finalPath, reason;
        bool loop = false;
    } cases[] = {
        {"/plain", "", "", TransferStatus::Complete, 200, kBody, "", "/plain", ""},
        {"/plain", kEtag, "", TransferStatus::NotModified, 304, "", "", "/plain", ""},
        {"/since", "", kModified, TransferStatus::NotModified, 304, "", "", "/since", ""},
        {"/moved", "", "", TransferStatus::Complete, 200, kBody, "/plain", "/plain", ""},
        {"/moved-then-found", "", "", TransferStatus::Complete, 200, kBody, "/found", "/plain", ""},
        {"/chain/5", "", "", TransferStatus::Complete, 200, kBody, "", "/chain/0", ""},
        {"/chain/6", "", "", TransferStatus::Failed, 307, "", "", "/chain/1", "Too many redirects (more than 5)", true},
        {"/loop", "", "", TransferStatus::Failed, 302, "", "", "/loop", "Redirect loop", true},
        {"/no-location", "", "", TransferStatus::Failed, 302, "", "", "/no-location", "without a Location"},
        {"/missing", "", "", TransferStatus::Failed, 404, "", "", "/missing", "HTTP 404 from"},
        {"/short", "", "", TransferStatus::Failed, 200, "", "", "/short", "closed after 10 of 100000 bytes"},
    };
    for (const auto& c : cases) {
        StringSink fresh;
        TransferRequest request;
        request.url = url(c.path);
        request.etag = c.etag;
        request.lastModified = c.lastModified;
        const TransferResult result = FetchOverHttp(request, options, fresh);
        SCOPED_TRACE(c.path + " " + result.reason);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.responseCode, c.code);
        if (c.status == TransferStatus::Complete) {
            EXPECT_EQ(fresh.body, c.body);
            EXPECT_TRUE(fresh.finished);
        } else if (c.code != 200) {
            EXPECT_EQ(fresh.body, "");  // no error page or redirect text in the catalogue
        }
        EXPECT_EQ(result.movedTo, c.movedTo.empty() ? "" : url(c.movedTo));
        EXPECT_EQ(result.finalUrl, url(c.finalPath));
        EXPECT_NE(result.reason.find(c.reason), std::string::npos);
        EXPECT_EQ(result.redirectLoop, c.loop);
    }
}

TEST_F(WinHttpTransferTest, ReportsTheValidatorsAndRetryAfter) {
    const TransferResult plain = fetch("/plain");
    EXPECT_EQ(plain.etag, kEtag);
    EXPECT_EQ(plain.lastModified, kModified);
    EXPECT_EQ(plain.bodyBytes, kBody.size());
    const TransferResult busy = fetch("/busy");
    EXPECT_EQ(busy.status, TransferStatus::Failed);
    EXPECT_EQ(busy.retryAfter, "120");
}

TEST_F(WinHttpTransferTest, NamesItselfOrbitrove) {
    ASSERT_EQ(fetch("/agent").status, TransferStatus::Complete);
    EXPECT_EQ(sink.body, UserAgent());
    EXPECT_EQ(sink.body.rfind("Orbitrove/", 0), 0u);
}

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

// A body that stops coming, or is still coming when the run is interrupted: the speed floor, the
// deadline and the interruption each end it, with a reason that says which.
TEST_F(WinHttpTransferTest, AStalledBodyEndsByTheLimitThatApplies) {
    std::atomic<bool> interrupted{false};
    const struct {
        const char* what;
        std::string path;
        long lowSpeedSeconds;
        std::chrono::seconds deadline;
        bool interrupt;
        std::string reason;
    } cases[] = {
        {"speed floor", "/stall", 1, std::chrono::seconds(60), false, "slower than 1024 bytes/s for 1 s"},
        {"deadline", "/stall", 60, std::chrono::seconds(1), false, "took longer than the 1 s allowed"},
        {"interruption", "/large", 60, std::chrono::seconds(60), true, "interrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        interrupted = false;
        options.lowSpeedSeconds = c.lowSpeedSeconds;
        options.deadline = c.deadline;
        options.interrupted = &interrupted;
        StringSink fresh;
        TransferRequest request;
        request.url = url(c.path);
        const auto start = std::chrono::steady_clock::now();
        const TransferResult result = FetchOverHttp(request, options, fresh, [&](std::uint64_t, std::uint64_t) {
            if (c.interrupt)
                interrupted = true;
        });
        EXPECT_EQ(result.status, TransferStatus::Failed);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_FALSE(fresh.finished);
        // Far below the 60 s of the limits that do not apply.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

// A server may stall in any phase of its reply, and WinHTTP cannot be relied on to end a wait
// when its request is closed from another thread (Wine's does not). The deadline and an
// interruption each end the fetch shortly after they come, whatever phase it is in; the 60 s
// limits that do not apply are far beyond the bound.
TEST_F(WinHttpTransferTest, AReplyStalledInAnyPhaseEndsByTheDeadlineOrAnInterruption) {
    const std::string silentPort = [&] {
        StringSink port;
        TransferRequest request;
        request.url = url("/silent-port");
        FetchOverHttp(request, options, port);
        return port.body;
    }();
    ASSERT_FALSE(silentPort.empty());
    const struct {
        const char* phase;
        std::string url;
    } cases[] = {
        {"accepts and never replies", "http://127.0.0.1:" + silentPort + "/c"},
        {"before the status line", url("/stall/status")},
        {"inside the header, a byte a second", url("/stall/drip")},
        {"an endless header line", url("/stall/endless-header")},
        {"100 000 header lines", url("/stall/many-lines")},
        {"inside the body", url("/stall")},
    };
    constexpr auto kDeadline = std::chrono::seconds(2);
    constexpr auto kInterruptAfter = std::chrono::milliseconds(300);
    constexpr auto kSlack = std::chrono::milliseconds(1500);
    options.connectTimeoutSeconds = 60;
    options.lowSpeedSeconds = 60;
    for (const auto& c : cases) {
        for (const bool interrupt : {false, true}) {
            SCOPED_TRACE(std::string(c.phase) + (interrupt ? ", interrupted" : ", deadline"));
            std::atomic<bool> interrupted{false};
            options.interrupted = &interrupted;
            options.deadline = interrupt ? std::chrono::seconds(60) : kDeadline;
            std::thread interrupter;
            if (interrupt)
                interrupter = std::thread([&] {
                    std::this_thread::sleep_for(kInterruptAfter);  // the interruption itself, not a wait for one
                    interrupted = true;
                });
            StringSink fresh;
            TransferRequest request;
            request.url = c.url;
            const auto start = std::chrono::steady_clock::now();
            const TransferResult result = FetchOverHttp(request, options, fresh);
            const auto took = std::chrono::steady_clock::now() - start;
            if (interrupter.joinable())
                interrupter.join();
            EXPECT_EQ(result.status, TransferStatus::Failed);
            if (interrupt) {
                EXPECT_EQ(result.reason, "interrupted");
            } else if (result.reason.find("more than 200 lines") == std::string::npos) {  // when the lines came in time
                EXPECT_EQ(result.reason, "the fetch took longer than the 2 s allowed (" + c.url + ")");
            }
            EXPECT_LT(took, (interrupt ? std::chrono::milliseconds(kInterruptAfter) : kDeadline) + kSlack)
                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
            EXPECT_FALSE(fresh.finished);
        }
    }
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

// A validator with a line break or another control byte inside would add a header line of the
// server's choosing to the next request: it is neither kept from a reply nor sent from a state.
TEST_F(WinHttpTransferTest, KeepsAndSendsOnlyCleanValidators) {
    for (const std::string variant : {"bare-cr", "control"}) {
        SCOPED_TRACE(variant);
        StringSink fresh;
        TransferRequest request;
        request.url = url("/etag/" + variant);
        const TransferResult result = FetchOverHttp(request, options, fresh);
        EXPECT_EQ(result.status, TransferStatus::Complete) << result.reason;
        EXPECT_EQ(result.etag, "");
    }
    TransferRequest stored;
    stored.etag = "\"v1\"\r\nX-Injected: yes";
    stored.lastModified = "Wed, 21 Oct 2026 07:28:00 GMT\rX-Injected: yes";
    const TransferResult echoed = fetch("/echo-headers", stored);
    ASSERT_EQ(echoed.status, TransferStatus::Complete) << echoed.reason;
    EXPECT_EQ(sink.body.find("X-Injected"), std::string::npos) << sink.body;
    EXPECT_EQ(sink.body.find("If-None-Match"), std::string::npos) << sink.body;
    EXPECT_EQ(sink.body.find("If-Modified-Since"), std::string::npos) << sink.body;
}

// An address that is not UTF-8 text is refused by the transfer in its own words.
TEST_F(WinHttpTransferTest, RefusesAnAddressThatIsNotText) {
    const TransferResult result = fetch("/pl\xff" "ain");
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_EQ(result.reason, "not a valid address: not UTF-8 text (" + url("/pl\xff" "ain") + ")");
}

TEST_F(WinHttpTransferTest, ASinkFailureEndsTheTransferWithItsReason) {
    struct FullDisk : BodyWriter {
        void write(const char*, std::size_t) override { throw std::runtime_error("No space left on device"); }
        void finish() override {}
    } full;
    TransferRequest request;
    request.url = url("/plain");
    const TransferResult result = FetchOverHttp(request, options, full);
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_EQ(result.reason, "No space left on device");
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
