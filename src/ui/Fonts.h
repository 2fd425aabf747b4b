#pragma once
// The window's fonts by pixel height. Where Arial or MS Sans Serif is missing (Linux), the
// metric-compatible Liberation Sans stands in, so the texts fit the places laid out for them.
#include <QFont>
#include <QStringList>

namespace orbitrove::ui {

inline QFont ArialFont(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies({"Arial", "Liberation Sans"});
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The window's default: MS Sans Serif, 11 pixels, bold.
inline QFont WindowFont() {
    QFont font = ArialFont(11, true);
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans"});
    return font;
}

}  // namespace orbitrove::ui
