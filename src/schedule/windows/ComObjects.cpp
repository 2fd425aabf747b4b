/*
 * Turns failed COM calls into exceptions and ties BSTR memory and COM initialisation to object
 * lifetimes, so callers can throw at any step without cleanup of their own.
 */
#include "schedule/windows/ComObjects.h"

#include <objbase.h>

#include "text/windows/SystemMessage.h"

namespace orbitrove::schedule::com {

ComError::ComError(const std::string& step, HRESULT result)
    : std::runtime_error(step + ": " + text::SystemMessage(static_cast<unsigned long>(result))), result_(result) {}

void Check(HRESULT result, const std::string& step) {
    if (FAILED(result))
        throw ComError(step, result);
}

Bstr::Bstr(const std::wstring& text) : text_(SysAllocStringLen(text.data(), UINT(text.size()))) {
    if (!text_)
        throw ComError("out of memory", E_OUTOFMEMORY);
}

Apartment::Apartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // A thread already in a single-threaded apartment can make the calls there.
    if (result == RPC_E_CHANGED_MODE)
        return;
    // S_FALSE, COM already started on this thread, also passes Check and sets joined_, because
    // each successful CoInitializeEx needs its own CoUninitialize.
    Check(result, "Cannot start COM");
    joined_ = true;
}

Apartment::~Apartment() {
    if (joined_)
        CoUninitialize();
}

}  // namespace orbitrove::schedule::com
