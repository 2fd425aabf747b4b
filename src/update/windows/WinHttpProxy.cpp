/*
 * Chooses the proxy for one address: the environment variables first, then the user's system
 * settings, where an automatic configuration that names a proxy beats the fixed one. An empty
 * proxy in the result stands for a direct connection.
 */
#include "update/windows/WinHttpProxy.h"


namespace orbitrove::update {

namespace {

// The process's environment block, not the C runtime's copy of it.
std::wstring Environment(const wchar_t* name) {
    // The first call gives the size with the terminator, or 0 for an unset variable; the second
    // gives the length without it. For "a:80" that is 5, then 4, so resize() drops the null.
    std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
    if (value.empty())
        return value;
    value.resize(GetEnvironmentVariableW(name, value.data(), DWORD(value.size())));
    return value;
}

// "http://host:port/" as the variables spell it; WinHTTP wants "host:port".
std::wstring ProxyHost(std::wstring value) {
    // With "http" in front, "://" is found at 4, so 7 characters go.
    const auto scheme = value.find(L"://");
    if (scheme != std::wstring::npos)
        value.erase(0, scheme + 3);
    const auto slash = value.find(L'/');
    if (slash != std::wstring::npos)
        value.erase(slash);
    return value;
}

// The variable separates hosts with commas, WinHTTP's list with semicolons: "a,b" becomes "a;b".
std::wstring BypassList(std::wstring noProxy) {
    for (wchar_t& c : noProxy)
        if (c == L',')
            c = L';';
    return noProxy;
}

// Takes over a string WinHTTP allocated: copies it, frees it and nulls the caller's pointer. Null
// gives an empty string.
std::wstring TakeString(LPWSTR& text) {
    std::wstring value = text ? text : L"";
    if (text)
        GlobalFree(text);
    text = nullptr;
    return value;
}

// The automatic configuration (a script or discovery) for this address; nothing when none.
ProxyChoice AutoProxy(HINTERNET session, const std::wstring& url, const std::wstring& script, bool detect) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = (script.empty() ? 0 : WINHTTP_AUTOPROXY_CONFIG_URL) | (detect ? WINHTTP_AUTOPROXY_AUTO_DETECT : 0);
    options.dwAutoDetectFlags = detect ? WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A : 0;
    options.lpszAutoConfigUrl = script.empty() ? nullptr : script.c_str();
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session, url.c_str(), &options, &info))
        return {};
    ProxyChoice choice{TakeString(info.lpszProxy), TakeString(info.lpszProxyBypass)};
    // Tested only after both strings are taken, so they are freed whatever the access type.
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)
        choice.proxy.clear();
    return choice;
}

}  // namespace

ProxyChoice ChooseProxy(HINTERNET session, const std::wstring& url, bool https) {
    std::wstring variable = Environment(https ? L"https_proxy" : L"http_proxy");
    if (variable.empty())
        variable = Environment(https ? L"HTTPS_PROXY" : L"HTTP_PROXY");
    if (!variable.empty()) {
        std::wstring noProxy = Environment(L"no_proxy");
        return {ProxyHost(variable), BypassList(noProxy.empty() ? Environment(L"NO_PROXY") : noProxy)};
    }
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG system{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&system))
        return {};
    const std::wstring script = TakeString(system.lpszAutoConfigUrl);
    ProxyChoice fixed{TakeString(system.lpszProxy), TakeString(system.lpszProxyBypass)};
    if (system.fAutoDetect || !script.empty()) {
        ProxyChoice automatic = AutoProxy(session, url, script, system.fAutoDetect);
        // Empty when the lookup failed or named no proxy; the fixed setting then applies.
        if (!automatic.proxy.empty())
            return automatic;
    }
    return fixed;
}

}  // namespace orbitrove::update
