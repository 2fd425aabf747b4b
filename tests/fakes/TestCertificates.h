#pragma once
// A throwaway certificate authority and a server certificate for 127.0.0.1 and localhost,
// made with the openssl command line for one test run.
#include <filesystem>

namespace orbitrove::testing {

struct TestCertificates {
    std::filesystem::path caFile;      // the authority's certificate: what a client trusts
    std::filesystem::path serverCert;  // signed by the authority
    std::filesystem::path serverKey;
};

// Writes the files into dir; throws std::runtime_error when openssl fails.
TestCertificates MakeTestCertificates(const std::filesystem::path& dir);

}  // namespace orbitrove::testing
