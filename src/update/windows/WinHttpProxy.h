#pragma once
// The proxy a request goes through on Windows: https_proxy / http_proxy (and no_proxy) when
// set, as on Linux; else the user's system settings (WinHttpGetIEProxyConfigForCurrentUser,
// with its automatic configuration script when it names one).
#include <windows.h>
#include <winhttp.h>

#include <string>

namespace orbitrove::update {

struct ProxyChoice {
    std::wstring proxy;   // empty: a direct connection
    std::wstring bypass;  // hosts reached directly, ";" between them
};

// session: one without a proxy, for the automatic configuration's look-up.
ProxyChoice ChooseProxy(HINTERNET session, const std::wstring& url, bool https);

}  // namespace orbitrove::update
