#pragma once
// TFormAbout2, the further-info window: links to related pages and to the applet's maintainer.
// Created hidden at start-up and kept; "Close" hides it. A link's target goes to the shell;
// one the system cannot open is disabled until the applet ends.
#include <windows.h>

#include <array>
#include <string>

#include "winui/Gdi.h"

namespace orbitrove::winui {

struct FurtherInfoLinks {
    std::wstring skymap = L"http://www.skymap.com/";
    std::wstring developmentToolCaption = L"MinGW-w64 ...";
    std::wstring developmentTool = L"https://www.mingw-w64.org/";
    std::wstring celestrak = L"https://celestrak.org/";
    std::wstring maintainerMail = L"orbitrove-maintainer@example.org";
};

class FurtherInfoWindow {
public:
    explicit FurtherInfoWindow(HWND mainWindow, FurtherInfoLinks links = {});
    ~FurtherInfoWindow();
    FurtherInfoWindow(const FurtherInfoWindow&) = delete;
    FurtherInfoWindow& operator=(const FurtherInfoWindow&) = delete;

    // Centred on the main window, modal over owner until Close.
    void showModal(HWND owner);
    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void openLink(int index);

    HWND hwnd_ = nullptr;
    HWND mainWindow_;
    FurtherInfoLinks links_;
    Scale scale_;
    Font arial_, heading_, mail_, dialog_;
    Brush green_, orange_;
    std::array<HWND, 4> linkLabels_{};
    std::array<std::wstring, 4> targets_;
    HWND panel_ = nullptr;
    HWND headingLabel_ = nullptr;
    bool blinkOn_ = false;
    bool done_ = true;
};

}  // namespace orbitrove::winui
