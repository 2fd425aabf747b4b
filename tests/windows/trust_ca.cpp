// Adds a PEM certificate to the prefix's machine ROOT store, as an administrator would: Wine's
// certutil cannot, and the end-to-end check and the https benchmark need a test CA trusted
// there and nowhere else.
//
//   trust_ca.exe CA.pem
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool Fail(const char* what, const char* path) {
    std::fprintf(stderr, "trust_ca: %s %s (error %lu)\n", what, path, GetLastError());
    return false;
}

bool Trust(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return Fail("no PEM certificate in", path);
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return Fail("cannot decode", path);
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
    if (!root)
        return Fail("cannot open the ROOT store for", path);
    const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(root, 0);
    return added ? true : Fail("the ROOT store refused", path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_ca.exe CA.pem\n");
        return 2;
    }
    return Trust(argv[1]) ? 0 : 1;
}
