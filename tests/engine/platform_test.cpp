// The simulated Windows calls behave as the program expects of the real ones.
#include <gtest/gtest-spi.h>

#include "engine_fixture.h"

namespace {

class PlatformTest : public EngineTest {
 protected:
  // Each call registers class "Game" again; after the first call that registration fails, and the
  // window is made from the class already there. The 800 by 623 size is 600 plus the 23-pixel
  // caption that GetSystemMetrics reports below.
  HWND MakeWindow(const char* title = "Quasarball") {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingWindowProc;
    windowClass.lpszClassName = "Game";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "Game", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 20, 800, 623,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
};

TEST_F(PlatformTest, WindowsAreCreatedHiddenAndFoundByClassOrTitle) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RecordingWindowProc;
  windowClass.lpszClassName = "Game";
  EXPECT_NE(RegisterClassA(&windowClass), 0);
  // A class name can be registered only once.
  EXPECT_EQ(RegisterClassA(&windowClass), 0) << "the class exists";
  // An unregistered class makes no window.
  EXPECT_EQ(CreateWindowExA(0, "Other", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);

  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  // A new window stays hidden until ShowWindow.
  EXPECT_EQ(headless::Windows().at(0).show, headless::ShowState::kHidden);
  EXPECT_EQ(FindWindowA("Game", nullptr), window);
  // A window is found by class alone or by title alone; a title that matches no window gives null.
  EXPECT_EQ(FindWindowA(nullptr, "Quasarball"), window);
  EXPECT_EQ(FindWindowA(nullptr, "Other"), nullptr);
  RECT rect{};
  ASSERT_NE(GetWindowRect(window, &rect), 0);
  // The rectangle is position plus size: 10 + 800 = 810 and 20 + 623 = 643.
  EXPECT_EQ(rect.right, 810);
  EXPECT_EQ(rect.bottom, 643);

  ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_EQ(headless::Windows()[0].show, headless::ShowState::kMinimised);
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_EQ(headless::Windows()[0].show, headless::ShowState::kShown);

  // A destroyed window stays in Windows(), marked destroyed, but every call on its handle fails or
  // returns 0.
  EXPECT_NE(DestroyWindow(window), 0);
  EXPECT_TRUE(headless::Windows()[0].destroyed);
  EXPECT_EQ(FindWindowA("Game", nullptr), nullptr);
  EXPECT_EQ(GetWindowRect(window, &rect), 0);
  EXPECT_EQ(DestroyWindow(window), 0);
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  // Handles are not reused after a window is destroyed.
  EXPECT_NE(MakeWindow(), window) << "a new window never reuses a dead handle";
}

TEST_F(PlatformTest, MessagesArePeekedInOrderDispatchedAndFiltered) {
  HWND window = MakeWindow();
  HWND other = MakeWindow("Other");
  // Three messages are queued in order; only the first is for the other window.
  headless::PostMessage(other, WM_PAINT, 0, 0);
  headless::PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
  headless::PostMessage(window, WM_PAINT, 0, 0);

  MSG msg{};
  // The window filter skips the other window's message, and PM_NOREMOVE leaves WM_ACTIVATE at the
  // front.
  ASSERT_NE(PeekMessageA(&msg, window, 0, 0, PM_NOREMOVE), 0);
  EXPECT_EQ(msg.message, WM_ACTIVATE);
  // The range filter takes the later WM_PAINT ahead of the WM_ACTIVATE that is still queued.
  ASSERT_NE(PeekMessageA(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE), 0);
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.message, WM_PAINT);
  // With no filter, the oldest message left, the other window's paint, comes first.
  ASSERT_NE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 0);
  EXPECT_EQ(msg.hwnd, other);
  // GetMessageA takes the WM_ACTIVATE that the no-remove peek left behind.
  ASSERT_NE(GetMessageA(&msg, window, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_ACTIVATE);
  // Dispatch calls the class's RecordingWindowProc, which records the message.
  DispatchMessageA(&msg);
  ASSERT_EQ(receivedMessages.size(), 1u);
  EXPECT_EQ(receivedMessages[0].wParam, WA_ACTIVE);
  EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 0);
}

TEST_F(PlatformTest, QuitComesAfterPostedMessagesAndPassesEveryFilter) {
  HWND window = MakeWindow();
  // The quit is posted first but comes after the paint; GetMessageA returns 0 for it even though
  // the window and range filters would exclude it.
  PostQuitMessage(0);
  headless::PostMessage(window, WM_PAINT, 0, 0);
  MSG msg{};
  EXPECT_GT(GetMessageA(&msg, window, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(GetMessageA(&msg, window, WM_PAINT, WM_PAINT), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(PlatformTest, GetMessageWaitsThroughTheIdleHookOrFails) {
  HWND window = MakeWindow();
  int idles = 0;
  // The hook runs each time GetMessageA finds nothing; the third run posts a message, so the wait
  // ends after exactly three idles.
  headless::SetIdleHook([&] {
    if (++idles == 3) {
      headless::PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
  });
  MSG msg{};
  EXPECT_GT(GetMessageA(&msg, window, 0, 0), 0);
  EXPECT_EQ(idles, 3);

  // Only the next call fails, returning -1.
  headless::FailNextGetMessage();
  EXPECT_EQ(GetMessageA(&msg, window, 0, 0), -1);

  // A wait that nothing would end is reported through the misuse report, which the tests
  // connect to a failure of the test that caused it.
  headless::SetIdleHook(nullptr);
  // With no hook nothing could end the wait, so the call returns -1 and reports misuse, which
  // EXPECT_NONFATAL_FAILURE expects to carry this text.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(GetMessageA(&msg, window, 0, 0), -1),
                          "GetMessageA would wait for ever");
}

TEST_F(PlatformTest, DefaultProcessingMinimisesAndCloses) {
  HWND window = MakeWindow();
  ShowWindow(window, SW_SHOW);
  // The window procedure sees the system command once, and the window is still minimised, as
  // default processing does.
  SendMessageA(FindWindowA(nullptr, "Quasarball"), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(headless::Windows()[0].show, headless::ShowState::kMinimised);
  ASSERT_EQ(receivedMessages.size(), 1u);
  EXPECT_EQ(receivedMessages[0].message, WM_SYSCOMMAND);
  // WM_CLOSE destroys the window.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(headless::Windows()[0].destroyed);
}

TEST_F(PlatformTest, MessageBoxesAnswerAsScriptedAndAreRecorded) {
  // The queued answer serves the first box; the second has none queued and answers IDNO.
  headless::QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(
      MessageBoxA(nullptr, "Try again?", "Fatal error", MB_YESNO | MB_ICONWARNING | MB_TOPMOST),
      IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Fatal error", MB_YESNO), IDNO);
  const auto boxes = headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Try again?");
  EXPECT_EQ(boxes[0].caption, "Fatal error");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONWARNING | MB_TOPMOST);
  EXPECT_EQ(boxes[1].answer, IDNO);
}

TEST_F(PlatformTest, DesktopCallsAreRecorded) {
  // As with the Windows call, a return above 32 means success; the null operation is recorded as
  // an empty string.
  EXPECT_GT(ShellExecuteA(nullptr, nullptr, "play.url", nullptr, nullptr, 0), 32);
  ASSERT_EQ(headless::ShellOpened().size(), 1u);
  EXPECT_EQ(headless::ShellOpened()[0].file, "play.url");
  EXPECT_EQ(headless::ShellOpened()[0].operation, "");

  // The show count starts at 0: hiding gives -1 and showing gives 0 again.
  EXPECT_EQ(ShowCursor(0), -1);
  EXPECT_EQ(ShowCursor(1), 0);
  EXPECT_EQ(headless::CursorShowCount(), 0);

  SetCursorPos(512, 384);
  POINT point{};
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 512);
  EXPECT_EQ(point.y, 384);

  // The screen metrics follow SetScreenSize; the caption height stays 23.
  headless::SetScreenSize(1024, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), "MAINICON"), nullptr);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
}

}  // namespace
