// The yardstick for orbitrove-update.exe's https speed: the plainest WinHTTP download of one
// address into one file, as the WinHTTP documentation's sample does it, nothing checked or
// unpacked. With --flush the file is flushed to the disk before it is closed, as the updater
// does before it renames a catalogue into place: the benchmark reports both.
//
//   winhttp_get.exe [--flush] URL FILE
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "winhttp_get: %s failed (error %lu)\n", what, GetLastError());
    return 1;
}

std::wstring Widen(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(size_t(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    return wide;
}

// Copies the reply's body into file; 0 when all of it arrived.
int Copy(HINTERNET request, HANDLE file) {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        DWORD available = 0, got = 0, written = 0;
        if (!WinHttpQueryDataAvailable(request, &available))
            return Fail("WinHttpQueryDataAvailable");
        if (available == 0)
            return 0;
        if (!WinHttpReadData(request, buffer.data(), std::min(available, DWORD(buffer.size())), &got))
            return Fail("WinHttpReadData");
        if (!WriteFile(file, buffer.data(), got, &written, nullptr) || written != got)
            return Fail("WriteFile");
    }
}

int Get(const std::wstring& url, const std::wstring& path, bool flush) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = DWORD(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts))
        return Fail("WinHttpCrackUrl");
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    HINTERNET session = WinHttpOpen(L"winhttp_get", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session ? WinHttpConnect(session, host.c_str(), parts.nPort, 0) : nullptr;
    HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                        parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
                                   : nullptr;
    int status = 1;
    if (!request)
        Fail("opening the request");
    else if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        Fail("WinHttpSendRequest");
    else if (!WinHttpReceiveResponse(request, nullptr))
        Fail("WinHttpReceiveResponse");
    else {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            Fail("CreateFileW");
        else {
            status = Copy(request, file);
            if (status == 0 && flush && !FlushFileBuffers(file))
                status = Fail("FlushFileBuffers");
            CloseHandle(file);
        }
    }
    for (HINTERNET handle : {request, connection, session})
        if (handle)
            WinHttpCloseHandle(handle);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const bool flush = argc == 4 && std::string(argv[1]) == "--flush";
    if (argc != 3 && !flush) {
        std::fprintf(stderr, "usage: winhttp_get.exe [--flush] URL FILE\n");
        return 2;
    }
    return Get(Widen(argv[argc - 2]), Widen(argv[argc - 1]), flush);
}
