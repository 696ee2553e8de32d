// The time-history page in a window on an X display: points typed with key
// events and added, the curve read back from the page's pixels, a point
// removed through the table's context menu. Widgets on X need the xcb
// platform, so the checks run in a child process that makes its own
// application there and reports what failed.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "KDSPlotWidget.h"
#include "KDSSetupDynTimeHist.h"
#include "ChildChecks.h"
#include "TestSupport.h"
#include "qwt_plot.h"

namespace wizardpagesondisplaytest {

// Failures of the child-process checks. Each is recorded with its line number and handed back as
// the child's report.
std::vector<std::string> g_wizardFailures;
// Records a failed condition and continues, so a single run reports every check that failed.
#define WIZARD_CHECK(condition, what)                                                                 \
    do {                                                                                              \
        if (!(condition))                                                                             \
            g_wizardFailures.push_back(std::string(what) + " (line " + std::to_string(__LINE__) + ")"); \
    } while (0)

// A pixel is "black" only when all three channels are below 80, and "white" when all three are
// above 240.
bool IsBlack(QRgb pixel) { return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }
bool IsWhite(QRgb pixel) { return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240; }

// What the plot canvas shows, inside its one-pixel frame.
struct CanvasPicture {
    int width = 0;
    int height = 0;
    // The count of white pixels inside the frame.
    int white = 0;
    int lowerLeftBlack = 0;  // left fifth, lower third
    int upperBlack = 0;      // upper third
    // Used to recognise a long horizontal run of the curve.
    int widestBlackRow = 0;  // the most black pixels in one row
};

// The outermost row and column on each side are skipped as the frame. For a 600 × 400 grab,
// lower-left black means x < 120 and y > 266, and upper black means y < 133.
CanvasPicture GrabCanvas(KDSSetupDynTimeHist& page) {
    QWidget* canvas = page.m_form.m_pPlot->GetPlot()->canvas();
    const QImage image = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    CanvasPicture picture;
    picture.width = image.width();
    picture.height = image.height();
    for (int y = 1; y < image.height() - 1; ++y) {
        int rowBlack = 0;
        for (int x = 1; x < image.width() - 1; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (IsWhite(pixel)) ++picture.white;
            if (!IsBlack(pixel)) continue;
            ++rowBlack;
            if (x < image.width() / 5 && y > image.height() * 2 / 3) ++picture.lowerLeftBlack;
            if (y < image.height() / 3) ++picture.upperBlack;
        }
        if (rowBlack > picture.widestBlackRow) picture.widestBlackRow = rowBlack;
    }
    return picture;
}

// Processes events until the condition holds; false when it did not before
// a generous deadline (a busy machine is slow, not wrong).
bool WaitForPicture(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 180 000 ms (three minutes), then checks the condition one last
    // time.
    while (clock.elapsed() < 180000) {
        QApplication::processEvents();
        if (condition()) return true;
        QTest::qWait(50);
    }
    return condition();
}

void TypeInto(QLineEdit* edit, const char* text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A selects the field's text, so the typed text replaces it rather than being appended.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

void RunTimeHistoryChecks() {
    int argc = 1;
    char name[] = "wizard-pages";
    char* argv[] = {name, nullptr};
    // The application is made inside the child, after the platform has been chosen there.
    QApplication application(argc, argv);
    KDSSetupDynTimeHist page;
    page.setWindowTitle(QStringLiteral("Time-history page"));
    page.resize(760, 460);
    page.move(320, 40);
    page.show();
    WIZARD_CHECK(QTest::qWaitForWindowExposed(&page), "the page is shown");

    // "New ID" has to come before typing, because the fields are disabled until it is pressed.
    QTest::mouseClick(page.m_form.m_pBtnNew, Qt::LeftButton);
    WIZARD_CHECK(page.m_form.m_pEditTime->isEnabled(), "New ID enables the fields");
    // The points rise from 0 to 1 over times 0–1 and then stay at 1 until time 10.
    const char* points[][2] = {{"0", "0"}, {"1", "1"}, {"10", "1"}};
    for (const auto& point : points) {
        TypeInto(page.m_form.m_pEditTime, point[0]);
        TypeInto(page.m_form.m_pEditFactor, point[1]);
        QTest::mouseClick(page.m_form.m_pBtnAdd, Qt::LeftButton);
    }
    WIZARD_CHECK(page.GetCurrentHistory() && page.GetCurrentHistory()->GetNumPoints() == 3, "three points");

    CanvasPicture before;
    const bool drawn = WaitForPicture([&]() {
        before = GrabCanvas(page);
        // Waits for black in the lower left, where the rise starts, and for some row that is black
        // over more than half the width, which is the flat part at factor 1.
        return before.lowerLeftBlack > 0 && before.widestBlackRow > before.width / 2;
    });
    WIZARD_CHECK(drawn, "the curve rises from the lower left and runs flat");
    WIZARD_CHECK(before.white > before.width * before.height / 2, "the canvas is white");
    WIZARD_CHECK(before.upperBlack > 0, "the curve reaches the top");

    // "Delete line" on the last row, from the table's context menu.
    QTableView* table = page.m_form.tableView;
    // Row 2 is the third point, (10,1).
    table->setCurrentIndex(table->model()->index(2, 0));
    bool offered = false;
    // sendEvent below runs the menu inside the call, so this timer fires while the menu's own loop
    // is running.
    QTimer::singleShot(50, [&]() {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().size() != 1) return;
        QAction* action = menu->actions()[0];
        offered = action->text() == QStringLiteral("Delete line") && action->isEnabled();
        if (offered) action->trigger();
        menu->close();
    });
    // The event goes to the centre of that cell, with the global position mapped from the
    // viewport.
    const QPoint at = table->visualRect(table->model()->index(2, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &event);
    WIZARD_CHECK(offered, "the menu offers Delete line");
    WIZARD_CHECK(page.GetCurrentHistory() && page.GetCurrentHistory()->GetNumPoints() == 2, "two points left");

    CanvasPicture after;
    const bool redrawn = WaitForPicture([&]() {
        after = GrabCanvas(page);
        // After (10,1) is removed, no row may be black over a fifth of the width or more, while
        // the rise from the lower left must still show.
        return after.lowerLeftBlack > 0 && after.widestBlackRow < after.width / 5;
    });
    WIZARD_CHECK(redrawn, "the flat part is gone, the rise from the lower left stays");
    WIZARD_CHECK(after.upperBlack > 0, "the curve still reaches the top");
}

#undef WIZARD_CHECK

class WizardPagesOnDisplay : public ::testing::Test {};

TEST_F(WizardPagesOnDisplay, TimeHistoryPageDrawsTypedPoints) {
    const char* displayName = std::getenv("DISPLAY");
    // Without a DISPLAY the test is skipped rather than failed.
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display";
    // The platform variable is set in the child before RunTimeHistoryChecks creates its
    // application. "END\n" is the report expected when the failure list comes back empty.
    EXPECT_EQ(vorntest::RunChecksInChild([] {
                  setenv("QT_QPA_PLATFORM", "xcb", 1);
                  RunTimeHistoryChecks();
                  return g_wizardFailures;
              }),
              "END\n");
}

}  // namespace wizardpagesondisplaytest
