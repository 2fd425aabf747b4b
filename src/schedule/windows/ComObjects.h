#pragma once
// The little of COM the scheduled task needs: a reference released on every way out, a BSTR
// freed likewise, the apartment of the calling thread, and the failure as an exception.
#include <windows.h>
#include <oleauto.h>

#include <stdexcept>
#include <string>

namespace orbitrove::schedule::com {

// A COM call failed; what() names the step and the system's reason.
class ComError : public std::runtime_error {
public:
    ComError(const std::string& step, HRESULT result);
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

// Throws ComError for a failed call.
void Check(HRESULT result, const std::string& step);

template <class Interface>
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (pointer_)
            pointer_->Release();
    }
    Interface** put() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }

private:
    Interface* pointer_ = nullptr;
};

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text);
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(text_); }
    BSTR get() const { return text_; }
    BSTR* put() { return &text_; }
    std::wstring wide() const { return text_ ? std::wstring(text_, SysStringLen(text_)) : std::wstring(); }

private:
    BSTR text_ = nullptr;
};

// COM for this thread while it lives (a multithreaded apartment, or the one the thread is in).
class Apartment {
public:
    Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment();

private:
    bool joined_ = false;
};

}  // namespace orbitrove::schedule::com
