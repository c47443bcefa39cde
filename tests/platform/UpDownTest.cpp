#include "platform/UpDown.h"

#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace gyrovant {
namespace {

// The spin edit always refuses; these are the arrows' own rules when a change is let through.
TEST(UpDownTest, ArrowsProposeOneStepWithinTheRange) {
    QWidget host;
    auto* spin = new TUpDown(&host);
    spin->SetRange(-1, 1);
    spin->setGeometry(0, 0, spin->sizeHint().width(), 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(spin->width(), spin->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    std::vector<int> proposed;
    bool allow = true;
    spin->OnChanging = [&](int position) {
        proposed.push_back(position);
        return allow;
    };
    const QPoint up(spin->width() / 2, 5);
    const QPoint down(spin->width() / 2, 25);

    const struct {
        QPoint at;
        bool allow;
        int position;
    } steps[] = {
        {up, true, 1},    // proposes 1, taken
        {up, true, 1},    // at Max: nothing to propose
        {down, false, 1}, // proposes 0, refused
        {down, true, 0},  // proposes 0, taken
        {down, true, -1}, // proposes -1, taken
        {down, true, -1}, // at Min
    };
    for (const auto& s : steps) {
        allow = s.allow;
        QTest::mouseClick(spin, Qt::LeftButton, {}, s.at);
        EXPECT_EQ(spin->Position(), s.position);
    }
    EXPECT_EQ(proposed, (std::vector<int>{1, 0, 0, -1}));
}

TEST(UpDownTest, PositionIsKeptInsideTheRange) {
    TUpDown spin;
    spin.SetPosition(50);
    spin.SetRange(-1, 1);
    EXPECT_EQ(spin.Position(), 1);
    spin.SetPosition(-7);
    EXPECT_EQ(spin.Position(), -1);
    EXPECT_EQ(spin.focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace gyrovant
