// The background, the popup menu's items and their enable rules, the about boxes.
#include "applet/AppletPresenter.h"

namespace orbitrove::applet {

namespace {
const char* const kSkyBitmap = "sky.bmp";
}  // namespace

void AppletPresenter::LoadSkyMapBitMap1Click() {
    // The bare name: the process's current directory, not the program's.
    view_.loadFillBitmap(kSkyBitmap);
    LMDFormFill1.bitmapKind = true;
    view_.setEnabled(Control::LoadSkyMapBitMap1, false);
    view_.setEnabled(Control::UnloadSkyMapbitmap1, true);
    view_.setEnabled(Control::ChangeGradientcolour1, false);
    view_.repaintBackground();
}

void AppletPresenter::UnloadSkyMapbitmap1Click() {
    // The fill bitmap is kept; only the next load replaces it.
    LMDFormFill1.bitmapKind = false;
    view_.setEnabled(Control::LoadSkyMapBitMap1, true);
    view_.setEnabled(Control::UnloadSkyMapbitmap1, false);
    view_.setEnabled(Control::ChangeGradientcolour1, true);
    view_.repaintBackground();
}

void AppletPresenter::chooseColour(settings::Colour& colour) {
    // A cancelled chooser changes nothing.
    if (const auto chosen = view_.chooseColour(colour))
        colour = *chosen;
    view_.repaintBackground();
}

void AppletPresenter::topcolour1Click() { chooseColour(LMDFormFill1.topColour); }
void AppletPresenter::bottomcolour1Click() { chooseColour(LMDFormFill1.bottomColour); }

void AppletPresenter::Aboutthisapplet1Click() { view_.showAboutBox(); }
void AppletPresenter::LMDAboutDlg1CustomClick() { view_.showFurtherInfo(); }

void AppletPresenter::setGradientColours(settings::Colour top, settings::Colour bottom) {
    LMDFormFill1.topColour = top;
    LMDFormFill1.bottomColour = bottom;
    view_.repaintBackground();
}

void AppletPresenter::setBackgroundBitmap(bool bitmap) {
    // The restore: only the items that the kind rules out are disabled; the others keep the
    // state they have (enabled as designed).
    LMDFormFill1.bitmapKind = bitmap;
    if (bitmap) {
        view_.setEnabled(Control::LoadSkyMapBitMap1, false);
        view_.setEnabled(Control::ChangeGradientcolour1, false);
    } else {
        view_.setEnabled(Control::UnloadSkyMapbitmap1, false);
    }
    view_.repaintBackground();
}

// ---- BackgroundFill ----

namespace {
// One channel's value in band `band`: evenly stepped from the top's to the bottom's.
int Step(int from, int to, int band) {
    const int last = BackgroundFill::kBands - 1;
    const int span = (to - from) * band;
    // Round half away from zero, so a step down mirrors a step up.
    return from + (span >= 0 ? (span + last / 2) / last : -((-span + last / 2) / last));
}
}  // namespace

Rgb BackgroundFill::bandColour(int band) const {
    const Rgb top = ToRgb(topColour), bottom = ToRgb(bottomColour);
    return {Step(top.red, bottom.red, band), Step(top.green, bottom.green, band), Step(top.blue, bottom.blue, band)};
}

int BackgroundFill::bandTop(int band, int height) {
    // Band edges rounded from exact multiples of height / 23: heights differ by at most one row.
    return (band * height * 2 + kBands) / (kBands * 2);
}

}  // namespace orbitrove::applet
