/* qr_window TEXT [L|M|Q|H] (Windows): opens a window and shows TEXT as a QR
   code in it through the C interface's window binding. A click in the window
   detaches the code (the window is blank from then on); closing it ends the
   program. Prints "attached" and "detached" as it goes. Exit status: 0 closed;
   1 the text does not fit; 2 usage or another failure. */
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include <varnelo/qr.h>

#define CLIENT_SIDE 330

static varnelo_qr_window_code* code = NULL;

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      if (code) {
        varnelo_qr_window_detach(code);
        code = NULL;
        puts("detached");
        fflush(stdout);
      }
      return 0;
    case WM_DESTROY:
      varnelo_qr_window_detach(code);
      code = NULL;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

int main(int argc, char** argv) {
  WNDCLASSA window_class;
  RECT frame = {0, 0, CLIENT_SIDE, CLIENT_SIDE};
  DWORD style = WS_OVERLAPPEDWINDOW;
  varnelo_qr_options options;
  varnelo_qr_display_options display;
  HWND window;
  MSG message;
  int rc;

  if (argc < 2 || argc > 3 ||
      (argc == 3 && (strlen(argv[2]) != 1 || !strchr("LMQH", argv[2][0])))) {
    fprintf(stderr, "usage: qr_window TEXT [L|M|Q|H]\n");
    return 2;
  }
  memset(&window_class, 0, sizeof window_class);
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = GetModuleHandleA(NULL);
  window_class.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  window_class.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  window_class.lpszClassName = "VarneloQrWindow";
  if (!RegisterClassA(&window_class)) return 2;
  AdjustWindowRect(&frame, style, FALSE);
  window =
      CreateWindowA("VarneloQrWindow", "Varnelo QR window", style, 40, 40, frame.right - frame.left,
                    frame.bottom - frame.top, NULL, NULL, window_class.hInstance, NULL);
  if (!window) return 2;

  varnelo_qr_options_init(&options);
  if (argc == 3) options.level = (int)(strchr("LMQH", argv[2][0]) - "LMQH") + VARNELO_QR_LEVEL_L;
  varnelo_qr_display_options_init(&display);
  display.mode = VARNELO_QR_DISPLAY_FIT;
  rc = varnelo_qr_window_attach(window, argv[1], &options, &display, &code);
  if (rc != VARNELO_QR_OK) {
    fprintf(stderr, "qr_window: %s\n", varnelo_qr_error_message(rc));
    DestroyWindow(window);
    return rc == VARNELO_QR_ERROR_DATA_TOO_LONG ? 1 : 2;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  puts("attached");
  fflush(stdout);
  while (GetMessageA(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
