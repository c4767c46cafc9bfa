#pragma once
// Base of the layer's windows: a C++ object bound to one window handle.
// The object receives the window's messages through WindowProc; the
// binding lives in the window's user data from WM_NCCREATE on.
#include <windows.h>

namespace appframe {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND GetHandle() const { return handle_; }
  // The layer's object of a window handle; null for foreign windows.
  static Window* FromHandle(HWND window);

 protected:
  // Registers a window class of this layer once per process; the class
  // sends every message to the bound object.
  static bool RegisterLayerClass(const char* className, UINT style, HBRUSH background, HICON icon);
  // Creates the window; the object is bound before WM_NCCREATE returns.
  bool CreateLayerWindow(DWORD exStyle, const char* className, const char* title, DWORD style,
                         int x, int y, int width, int height, HWND parent, HMENU menuOrId);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called after the window is gone (WM_NCDESTROY); the handle is null.
  virtual void OnWindowGone() {}

 private:
  static LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND handle_ = nullptr;
};

}  // namespace appframe
