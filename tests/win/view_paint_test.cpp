// The painted views of the real main window: which bands of the picture get
// text in views 3 and 5, the biorhythm lines and the clock-only repaint of
// view 4. The picture is read back from the window as pixels.
#include "ui/presentation/view_paint.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/view_paint_rules.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"
#include "util/user_interface.h"
#include "win_driver.h"

namespace {

class PaintedViews : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        applyDefaults();
        settings.showStatusBar = 0;
        ASSERT_TRUE(tmp_.ok());
        copyText(tmp_.program().c_str(), dataLocations.dataDirectory);
        copyText(tmp_.program().c_str(), dataLocations.programDirectory);
        ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat",
                                      {{.time = localNowValue() + 2 * kTimeHour, .text = "Tea"}}));
    }

    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        app.mainWindow = nullptr;
        closeFile(recordFile.file);
    }

    void create(uint32_t view, int width, int height) {
        settings.currentView = view;
        window_ = createMainWindowUnderTest();
        ASSERT_NE(window_, nullptr);
        // Client area width x height, on top, so nothing covers the picture read back.
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        SetWindowPos(window_, HWND_TOPMOST, 20, 20, frame.right - frame.left,
                     frame.bottom - frame.top, 0);
        ShowWindow(window_, SW_SHOW);
        // The timers of the test window are not needed: the test paints itself.
        for (unsigned id : {1u, 2u, 7u, 18u}) KillTimer(window_, id);
        repaint();
    }

    void repaint() {
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        MSG msg;
        while (PeekMessageA(&msg, window_, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    }

    // Dark pixels of the client area in the rectangle (client coordinates).
    int darkPixels(RECT r) {
        HDC screen = GetDC(window_);
        HDC copy = CreateCompatibleDC(screen);
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        int dark = 0;
        const auto* pixel = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < w * h; ++i) {
            const uint32_t p = pixel[i];
            if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 200) ++dark;
        }
        SelectObject(copy, old);
        DeleteObject(bitmap);
        DeleteDC(copy);
        ReleaseDC(window_, screen);
        return dark;
    }

    HWND window_ = nullptr;
    TempDirectory tmp_{"tockwise-paint"};
};

TEST_F(PaintedViews, ClockShowsTimeAboveDateOrOneLargerTime) {
    create(ViewClock, 640,
           400);  // mainChildren.fontSize 40; the area is 400 high, more than 5 x 40
    ASSERT_EQ(mainChildren.fontSize, 40);
    const int top = kPaintedAreaTop;
    const int half = top + 400 / 2;
    EXPECT_GT(darkPixels({0, top, 640, top + 80}), 50);  // the 80-high time at the top
    EXPECT_EQ(darkPixels({0, top + 85, 640, half}), 0);
    EXPECT_GT(darkPixels({0, half, 640, half + 40}), 20);  // the date under it
    EXPECT_EQ(darkPixels({0, half + 45, 640, 400}), 0);

    DestroyWindow(window_);
    create(ViewClock, 640, 180);  // 180 <= 5 x 40: only the time, 120 high
    EXPECT_GT(darkPixels({0, top + 60, 640, top + 110}), 50);
}

TEST_F(PaintedViews, LargePausedShowsOneLineInTheUpperHalf) {
    scheduler.paused = true;
    create(ViewLarge, 640, 400);
    const int top = kPaintedAreaTop;
    EXPECT_GT(darkPixels({0, top, 640, top + 200}), 50);
    EXPECT_EQ(darkPixels({0, top + 200, 640, 400}), 0);

    // An alarm in the countdown mode: its countdown and its text, one per half.
    scheduler.paused = false;
    scheduler.tipRecord = scheduler.lastFoundRecord = 0;
    scheduler.alarmArmed = true;
    scheduler.alarmCount = 1;
    settings.trayTipMode = 2;
    repaint();
    EXPECT_GT(darkPixels({0, top, 640, top + 185}), 50);
    EXPECT_GT(darkPixels({0, top + 200, 640, 400}), 50);
}

TEST_F(PaintedViews, PreviewWritesTheBiorhythmAndTheClockTickRepaintsOnlyTheClock) {
    settings.sidePanelMode = 3;
    settings.birthDate = localNowValue() - 10000 * kTimeDay;
    create(ViewPreview, 800, 600);
    EXPECT_EQ(std::string(mainChildren.previewLines[0]).rfind("Life in days: ", 0), 0u)
        << mainChildren.previewLines[0];
    EXPECT_EQ(std::string(mainChildren.previewLines[1]).rfind("Physical: ", 0), 0u);
    EXPECT_FALSE(mainChildren.previewFullPaint);
    // The lines at y 200 and below, right of the list.
    EXPECT_GT(darkPixels({405, kPaintedAreaTop + 200, 800, kPaintedAreaTop + 300}), 50);

    // The clock tick asks for the clock block only, and that paint leaves the
    // rest (and the flag) alone.
    std::strcpy(mainChildren.previewLines[0], "");
    windowState.listRefreshRequested = false;
    ValidateRect(window_, nullptr);
    SendMessageA(window_, WM_TIMER, ClockTickTimer, 0);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window_, &update, FALSE));
    EXPECT_EQ(update.left, mainChildren.previewClockRect.left);
    EXPECT_EQ(update.bottom, mainChildren.previewClockRect.bottom);
    UpdateWindow(window_);
    EXPECT_FALSE(mainChildren.previewFullPaint);
    EXPECT_STREQ(mainChildren.previewLines[0], "");
}

}  // namespace
