// The runs of a steep line hold exactly the pixels the raster engine sets for it, with
// and without caps, at whole and fractional ends, cut by the device and by a clip; a
// flat line is left to the engine, and a line the engine clips away yields nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "platform/ui/line_runs.h"

namespace uitest {
namespace {

using qarn::ui::LineShape;
using qarn::ui::PixelRun;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
const QRect kClip(3, 5, kWidth - 9, kHeight - 12);
const QColor kPen(255, 255, 0);

struct Line {
    double x1, y1, x2, y2;
};

QImage Blank() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff000000);
    return image;
}

QImage EngineLine(const Line &l, bool caps) {
    QImage image = Blank();
    QPainter painter(&image);
    QPen pen(kPen, 0);
    pen.setCapStyle(caps ? Qt::SquareCap : Qt::FlatCap);
    painter.setPen(pen);
    painter.setClipRect(kClip);
    painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    return image;
}

QImage FilledRuns(const std::vector<PixelRun> &runs) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setClipRect(kClip);
    for (const PixelRun &r : runs)
        painter.fillRect(QRect(r.x, r.top, 1, r.bottom - r.top + 1), kPen);
    return image;
}

struct Kind {
    const char *name;
    // A line from the generator; lines of one point are left out by the caller.
    std::function<Line(std::mt19937 &)> make;
};

void PrintTo(const Kind &k, std::ostream *os) {
    *os << k.name;
}

double Uniform(std::mt19937 &gen, double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(gen);
}

const Kind kKinds[] = {
    // What a dense trace draws: whole-pixel ends, a column or two apart, any height.
    {"whole_pixel_steep",
     [](std::mt19937 &g) {
         const double x = std::round(Uniform(g, -2, kWidth + 2));
         return Line{x, std::round(Uniform(g, -2, kHeight + 2)), x + std::round(Uniform(g, -2, 2)),
                     std::round(Uniform(g, -2, kHeight + 2))};
     }},
    {"fractional_steep",
     [](std::mt19937 &g) {
         const double x = Uniform(g, -2, kWidth + 2);
         return Line{x, Uniform(g, -2, kHeight + 2), x + Uniform(g, -3, 3),
                     Uniform(g, -2, kHeight + 2)};
     }},
    // Single pixels and short runs, at and across the clip's edges.
    {"short",
     [](std::mt19937 &g) {
         const double x = std::round(Uniform(g, 0, kWidth));
         const double y = std::round(Uniform(g, 0, kHeight));
         return Line{x, y, x + std::round(Uniform(g, -1, 1)), y + std::round(Uniform(g, -3, 3))};
     }},
    // Far beyond the device: the engine's own clipping decides the ends.
    {"far_outside",
     [](std::mt19937 &g) {
         const double x = Uniform(g, -20, kWidth + 20);
         return Line{x, Uniform(g, -5000, 5000), x + Uniform(g, -40, 40), Uniform(g, -5000, 5000)};
     }},
    {"any_direction",
     [](std::mt19937 &g) {
         return Line{Uniform(g, -30, kWidth + 30), Uniform(g, -30, kHeight + 30),
                     Uniform(g, -30, kWidth + 30), Uniform(g, -30, kHeight + 30)};
     }},
};

class LineRunsTest : public ::testing::TestWithParam<Kind> {};

TEST_P(LineRunsTest, HoldTheEnginesPixels) {
    std::mt19937 gen(7);
    int steep = 0;
    for (int i = 0; i < 3000; ++i) {
        const Line l = GetParam().make(gen);
        if (l.x1 == l.x2 && l.y1 == l.y2) continue;
        const bool caps = i % 3 != 0;
        std::vector<PixelRun> runs;
        const LineShape shape =
            qarn::ui::SteepLineRuns(l.x1, l.y1, l.x2, l.y2, caps, kWidth, kHeight, &runs);
        const std::string what = "(" + std::to_string(l.x1) + ", " + std::to_string(l.y1) +
                                 ") to (" + std::to_string(l.x2) + ", " + std::to_string(l.y2) +
                                 (caps ? ") with caps" : ") without caps");
        if (shape == LineShape::Flat) {
            EXPECT_TRUE(runs.empty()) << what;
            continue;
        }
        if (shape == LineShape::Gone) {
            EXPECT_TRUE(runs.empty()) << what;
        }
        steep += shape == LineShape::Steep;
        ASSERT_EQ(FilledRuns(runs), EngineLine(l, caps)) << what;
    }
    EXPECT_GT(steep, 300);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineRunsTest, ::testing::ValuesIn(kKinds),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(LineRuns, AVerticalLineIsOneRunAndAColumnChangeStartsAnother) {
    std::vector<PixelRun> runs;
    ASSERT_EQ(qarn::ui::SteepLineRuns(10, 5, 10, 20, true, kWidth, kHeight, &runs),
              LineShape::Steep);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].x, 10);
    EXPECT_EQ(runs[0].top, 5);  // caps: both ends drawn
    EXPECT_EQ(runs[0].bottom, 20);
    runs.clear();
    ASSERT_EQ(qarn::ui::SteepLineRuns(10, 5, 11, 20, true, kWidth, kHeight, &runs),
              LineShape::Steep);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].x, 10);
    EXPECT_EQ(runs[1].x, 11);
    EXPECT_EQ(runs[0].bottom + 1, runs[1].top);
}

}  // namespace
}  // namespace uitest
