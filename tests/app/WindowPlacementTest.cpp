// Where the frame puts document windows (new ones and "Cascade") and where it puts itself
// (the place kept in quorbit.ini between runs), as plain arithmetic.
#include "app/FrameGeometry.h"
#include "app/MdiPlacement.h"
#include "base/IniFile.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(NewWindowPosition, TakesTheFirstFreeStepThatKeepsTheWindowWholeThenGoesRound)
{
    const QSize area(600, 460), window(480, 360);
    constexpr int step = 28;
    const QPoint s0(0, 0), s1(28, 28), s2(56, 56), s3(84, 84);
    struct Case {
        const char* name;
        QList<QPoint> taken;
        QPoint expected;
    };
    const Case cases[] = {
        {"empty area", {}, s0},
        {"first step taken", {s0}, s1},
        {"a gap is filled first", {s0, s2}, s1},
        {"a window moved by hand takes no step", {QPoint(10, 40)}, s0},
        // 84 + 360 = 444 fits in 460, 112 + 360 does not: four steps, then round again.
        {"every step taken once", {s0, s1, s2, s3}, s0},
        {"second round", {s0, s1, s2, s3, s0}, s1},
        {"second round, after a closed one", {s0, s1, s3, s0, s1, s3}, s2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewWindowPosition(area, window, step, c.taken), c.expected) << c.name;
    // A window larger than the area goes to the top left, whatever is there.
    EXPECT_EQ(NewWindowPosition(QSize(300, 200), window, step, {s0}), s0);
}

TEST(CascadeGeometries, StacksWindowsAtTheirOwnSizeDownTheDiagonal)
{
    constexpr int step = 28;
    // Three documents of the usual size in a large area: their own size, one step apart.
    EXPECT_EQ(CascadeGeometries(QSize(1200, 800), {QSize(480, 360), QSize(480, 360), QSize(300, 200)}, step),
              (QList<QRect>{QRect(0, 0, 480, 360), QRect(28, 28, 480, 360), QRect(56, 56, 300, 200)}));

    // Full-width strips (after "Mosaïque"): each one shrunk to the room left at its step.
    EXPECT_EQ(
        CascadeGeometries(QSize(1200, 800), {QSize(1200, 266), QSize(1200, 266), QSize(1200, 268)}, step),
        (QList<QRect>{QRect(0, 0, 1200, 266), QRect(28, 28, 1172, 266), QRect(56, 56, 1144, 268)}));

    // A window larger than the area takes the area.
    EXPECT_EQ(CascadeGeometries(QSize(400, 300), {QSize(2000, 1000)}, step),
              QList<QRect>{QRect(0, 0, 400, 300)});

    // In a small area the cascade starts again once less than half of it would be left.
    const QList<QRect> many = CascadeGeometries(QSize(600, 460), QList<QSize>(12, QSize(480, 360)), step);
    ASSERT_EQ(many.size(), 12);
    int restarts = 0;
    for (qsizetype i = 0; i < many.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect& r = many[i];
        EXPECT_TRUE(QRect(0, 0, 600, 460).contains(r));
        EXPECT_GE(r.width(), 300);
        EXPECT_GE(r.height(), 230);
        if (i == 0)
            continue;
        if (r.topLeft() == QPoint(0, 0))
            ++restarts;
        else
            EXPECT_EQ(r.topLeft(), many[i - 1].topLeft() + QPoint(step, step));
    }
    EXPECT_EQ(restarts, 1);
}

TEST(FrameGeometry, IsWrittenIntoItsOwnSectionAndReadBack)
{
    const QString ini = QDir(testenv::NewTempDir()).filePath(QStringLiteral("quorbit.ini"));
    testenv::WriteBytes(ini, "[Application]\r\nLargeur=480\r\nHauteur=360\r\n");
    EXPECT_EQ(ReadFrameGeometry(ini), std::nullopt);

    const TFrameGeometry g{QRect(120, 80, 900, 650), true};
    ASSERT_TRUE(WriteFrameGeometry(ini, g));
    EXPECT_EQ(ReadFrameGeometry(ini), g);
    // The document size keys of "Application" are left alone; the frame has its own section.
    const TIniFile file(ini);
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Application"), QStringLiteral("Largeur"), 0), 480);
    EXPECT_EQ(file.ReadString(QStringLiteral("Fenêtre principale"), QStringLiteral("Largeur"), ""),
              QStringLiteral("900"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Fenêtre principale"), QStringLiteral("Agrandie"), ""),
              QStringLiteral("1"));

    // Written again with other values: replaced in place.
    ASSERT_TRUE(WriteFrameGeometry(ini, {QRect(-30, 10, 700, 500), false}));
    EXPECT_EQ(ReadFrameGeometry(ini), (TFrameGeometry{QRect(-30, 10, 700, 500), false}));

    // Incomplete or unusable: no geometry (the frame then takes its first size).
    for (const char* text :
         {"[Fenêtre principale]\r\nGauche=1\r\nHaut=2\r\nLargeur=300\r\n",
          "[Fenêtre principale]\r\nGauche=1\r\nHaut=2\r\nLargeur=0\r\nHauteur=200\r\n",
          "[Fenêtre principale]\r\nGauche=1\r\nHaut=2\r\nLargeur=grand\r\nHauteur=200\r\n"}) {
        testenv::WriteBytes(ini, QString::fromUtf8(text).toLatin1());
        EXPECT_EQ(ReadFrameGeometry(ini), std::nullopt) << text;
    }
}

TEST(FrameGeometry, FitInsideMovesThenShrinks)
{
    const QRect area(0, 30, 1280, 870);
    struct Case {
        QRect wanted, expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 600, 400), QRect(100, 100, 600, 400)},   // inside: unchanged
        {QRect(3000, 2000, 600, 400), QRect(680, 500, 600, 400)}, // off a screen that is gone
        {QRect(-500, 0, 600, 400), QRect(0, 30, 600, 400)},       // title bar above the area
        {QRect(10, 40, 2000, 1500), QRect(0, 30, 1280, 870)},     // larger than the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInside(c.wanted, area), c.expected) << c.wanted.x() << "," << c.wanted.y();
}

} // namespace
