#include "ui/StarChart.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace orbitrove::ui {

namespace {

constexpr int kSide = 500;
constexpr double kCentre = kSide / 2.0;
constexpr double kChartRadius = 236.0;
// The chart reaches from the north pole down to this declination at its rim.
constexpr double kRimDeclination = -30.0;

struct Star {
    double raHours;
    double decDegrees;
    double magnitude;
};

struct Figure {
    std::vector<Star> stars;
    std::vector<std::pair<int, int>> lines;  // indices into stars
};

// Bright stars of the familiar northern figures (J2000, rounded).
const std::vector<Figure>& Figures() {
    static const std::vector<Figure> figures = {
        // Ursa Major: the Plough
        {{{11.06, 61.75, 1.8}, {11.03, 56.38, 2.4}, {11.90, 53.69, 2.4}, {12.26, 57.03, 3.3},
          {12.90, 55.96, 1.8}, {13.40, 54.93, 2.2}, {13.79, 49.31, 1.9}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}, {4, 5}, {5, 6}}},
        // Ursa Minor
        {{{2.53, 89.26, 2.0}, {17.54, 86.59, 4.4}, {16.77, 82.04, 4.2}, {15.73, 77.79, 4.3},
          {14.85, 74.16, 2.1}, {15.35, 71.83, 3.0}, {16.29, 75.76, 5.0}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 3}}},
        // Cassiopeia
        {{{0.15, 59.15, 2.3}, {0.68, 56.54, 2.2}, {0.95, 60.72, 2.5}, {1.43, 60.24, 2.7}, {1.91, 63.67, 3.4}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        // Cepheus
        {{{21.31, 62.59, 2.5}, {21.48, 70.56, 3.2}, {23.66, 77.63, 3.2}, {22.83, 66.20, 3.5}, {22.18, 58.20, 3.4}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {1, 3}}},
        // Draco
        {{{17.94, 51.49, 2.2}, {17.51, 52.30, 2.8}, {17.54, 55.18, 4.9}, {17.89, 56.87, 3.8}, {19.21, 67.66, 3.1},
          {17.15, 65.71, 3.2}, {16.40, 61.51, 2.7}, {15.42, 58.97, 3.3}, {14.07, 64.38, 3.7}, {12.56, 69.79, 3.9},
          {11.52, 69.33, 3.8}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}}},
        // Cygnus
        {{{20.69, 45.28, 1.3}, {20.37, 40.26, 2.2}, {19.51, 27.96, 3.1}, {20.77, 33.97, 2.5}, {19.75, 45.13, 2.9}},
         {{0, 1}, {1, 2}, {4, 1}, {1, 3}}},
        // Lyra
        {{{18.62, 38.78, 0.0}, {18.75, 37.61, 4.3}, {18.83, 33.36, 3.5}, {18.98, 32.69, 3.2}, {18.91, 36.90, 4.3}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}}},
        // Aquila
        {{{19.85, 8.87, 0.8}, {19.77, 10.61, 2.7}, {19.92, 6.41, 3.7}, {19.09, 13.86, 3.0}, {20.19, -0.82, 3.2}},
         {{1, 0}, {0, 2}, {1, 3}, {2, 4}}},
        // Hercules: the Keystone
        {{{16.69, 31.60, 2.8}, {16.71, 38.92, 3.5}, {17.25, 36.81, 3.2}, {17.00, 30.93, 3.9}, {16.50, 21.49, 2.8}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}}},
        // Corona Borealis
        {{{15.55, 31.36, 4.0}, {15.46, 29.11, 3.7}, {15.58, 26.71, 2.2}, {15.71, 26.30, 3.8}, {15.83, 26.07, 4.6},
          {15.96, 26.88, 4.2}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        // Bootes
        {{{14.26, 19.18, 0.0}, {14.75, 27.07, 2.4}, {15.26, 33.31, 3.5}, {15.03, 40.39, 3.5}, {14.53, 38.31, 3.0},
          {14.53, 30.37, 3.6}, {13.91, 18.40, 2.7}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}}},
        // Leo
        {{{10.14, 11.97, 1.4}, {10.12, 16.76, 3.5}, {10.33, 19.84, 2.0}, {10.28, 23.42, 3.4}, {9.88, 26.01, 3.9},
          {9.76, 23.77, 3.0}, {11.24, 20.52, 2.6}, {11.24, 15.43, 3.3}, {11.82, 14.57, 2.1}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {2, 6}, {6, 8}, {8, 7}, {7, 0}, {6, 7}}},
        // Gemini
        {{{7.58, 31.89, 1.6}, {7.76, 28.03, 1.1}, {6.63, 16.40, 1.9}, {6.73, 25.13, 3.0}, {6.38, 22.51, 2.9},
          {7.34, 21.98, 3.5}},
         {{0, 3}, {3, 4}, {1, 5}, {5, 2}, {0, 1}}},
        // Auriga
        {{{5.28, 46.00, 0.1}, {6.00, 44.95, 1.9}, {6.00, 37.21, 2.6}, {5.44, 28.61, 1.7}, {4.95, 33.17, 2.7}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}},
        // Taurus
        {{{4.60, 16.51, 0.9}, {4.33, 15.63, 3.6}, {4.38, 17.54, 3.8}, {4.48, 19.18, 3.5}, {5.63, 21.14, 3.0},
          {3.79, 24.11, 2.9}},
         {{4, 0}, {0, 1}, {1, 2}, {2, 3}, {1, 5}}},
        // Orion
        {{{5.92, 7.41, 0.5}, {5.42, 6.35, 1.6}, {5.68, -1.94, 1.8}, {5.60, -1.20, 1.7}, {5.53, -0.30, 2.2},
          {5.80, -9.67, 2.1}, {5.24, -8.20, 0.1}, {5.59, 9.93, 3.4}},
         {{7, 0}, {7, 1}, {0, 2}, {1, 4}, {4, 3}, {3, 2}, {2, 5}, {4, 6}}},
        // Canis Minor and Sirius
        {{{7.66, 5.22, 0.4}, {7.45, 8.29, 2.9}, {6.75, -16.72, -1.5}}, {{0, 1}}},
        // Perseus
        {{{3.41, 49.86, 1.8}, {3.14, 40.96, 2.1}, {3.08, 53.51, 2.9}, {3.72, 47.79, 3.0}, {3.96, 40.01, 2.9}},
         {{2, 0}, {0, 3}, {3, 4}, {0, 1}}},
        // Andromeda
        {{{0.14, 29.09, 2.1}, {0.66, 30.86, 3.3}, {1.16, 35.62, 2.1}, {2.06, 42.33, 2.1}}, {{0, 1}, {1, 2}, {2, 3}}},
        // Pegasus: the Square and the neck
        {{{23.08, 15.21, 2.5}, {23.06, 28.08, 2.4}, {0.14, 29.09, 2.1}, {0.22, 15.18, 2.8}, {22.69, 10.83, 3.4},
          {21.74, 9.88, 2.4}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}}},
    };
    return figures;
}

// Polar projection: the north pole at the centre, declination falling evenly outwards, the hours
// running anticlockwise, so east lies to the left as on a chart held up to the sky.
QPointF Project(double raHours, double decDegrees) {
    const double radius = (90.0 - decDegrees) / (90.0 - kRimDeclination) * kChartRadius;
    const double angle = raHours / 24.0 * 2.0 * std::numbers::pi;
    return {kCentre + radius * std::sin(angle), kCentre + radius * std::cos(angle)};
}

double StarRadius(double magnitude) { return std::max(0.8, 3.4 - 0.55 * magnitude); }

// A fixed pseudo-random sequence for the faint background stars, so the picture never varies.
class Sequence {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
    }

private:
    std::uint64_t state_ = 0x5EED5EEDULL;
};

QImage DrawChart() {
    QImage canvas(kSide, kSide, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kCentre, kCentre);

    QPainterPath disc;
    disc.addEllipse(centre, kChartRadius, kChartRadius);
    painter.fillPath(disc, QColor(4, 8, 28));
    painter.setClipPath(disc);

    // Grid: declination circles every 30 degrees, hour lines every two hours.
    painter.setPen(QPen(QColor(30, 50, 90), 1.0));
    painter.setBrush(Qt::NoBrush);
    for (double dec = 60.0; dec > kRimDeclination; dec -= 30.0) {
        const double radius = (90.0 - dec) / (90.0 - kRimDeclination) * kChartRadius;
        painter.drawEllipse(centre, radius, radius);
    }
    for (int hour = 0; hour < 24; hour += 2)
        painter.drawLine(Project(hour, 80.0), Project(hour, kRimDeclination));

    // The celestial equator, a little brighter.
    painter.setPen(QPen(QColor(60, 70, 120), 1.0, Qt::DashLine));
    const double equator = 90.0 / (90.0 - kRimDeclination) * kChartRadius;
    painter.drawEllipse(centre, equator, equator);

    // Faint field stars.
    Sequence sequence;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 700; ++i) {
        const double x = sequence.next() * kSide;
        const double y = sequence.next() * kSide;
        const double brightness = sequence.next();
        const int level = 70 + static_cast<int>(brightness * brightness * 120);
        painter.setBrush(QColor(level, level, std::min(255, level + 30)));
        painter.drawEllipse(QPointF(x, y), 0.6 + brightness * 0.5, 0.6 + brightness * 0.5);
    }

    // Constellation figures, then their stars over the lines.
    painter.setPen(QPen(QColor(90, 140, 210), 1.2));
    for (const Figure& figure : Figures())
        for (const auto& [from, to] : figure.lines)
            painter.drawLine(Project(figure.stars[from].raHours, figure.stars[from].decDegrees),
                             Project(figure.stars[to].raHours, figure.stars[to].decDegrees));
    painter.setPen(Qt::NoPen);
    for (const Figure& figure : Figures())
        for (const Star& star : figure.stars) {
            const QPointF at = Project(star.raHours, star.decDegrees);
            const double radius = StarRadius(star.magnitude);
            painter.setBrush(QColor(255, 250, 220, 70));
            painter.drawEllipse(at, radius * 1.8, radius * 1.8);
            painter.setBrush(QColor(255, 252, 235));
            painter.drawEllipse(at, radius, radius);
        }

    // The chart's rim.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(170, 180, 210), 2.0));
    painter.drawEllipse(centre, kChartRadius, kChartRadius);
    painter.setPen(QPen(QColor(90, 100, 140), 1.0));
    for (int hour = 0; hour < 24; ++hour) {
        const double angle = hour / 24.0 * 2.0 * std::numbers::pi;
        const double inner = kChartRadius + 2.0;
        const double outer = kChartRadius + (hour % 6 == 0 ? 9.0 : 5.0);
        painter.drawLine(QPointF(kCentre + inner * std::sin(angle), kCentre + inner * std::cos(angle)),
                         QPointF(kCentre + outer * std::sin(angle), kCentre + outer * std::cos(angle)));
    }
    painter.end();
    // 24 bits per pixel, as the picture is kept.
    return canvas.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

const QImage& StarChart() {
    static const QImage chart = DrawChart();
    return chart;
}

}  // namespace orbitrove::ui
