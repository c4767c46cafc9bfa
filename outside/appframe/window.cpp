/*
 * Ties a C++ object to a window. CreateLayerWindow passes the object along, Dispatch stores it in
 * the window's user data at WM_NCCREATE, and from then on messages go to its virtual WindowProc.
 * After WM_NCDESTROY the link is cut and OnWindowGone is called, where a class may delete itself.
 */
#include "outside/appframe/window.h"

namespace appframe {

Window::~Window() {
  if (handle_) {
    HWND window = handle_;
    // With the user data cleared, the messages of DestroyWindow get default handling instead of
    // reaching a half-destroyed object.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    handle_ = nullptr;
    DestroyWindow(window);
  }
}

Window* Window::FromHandle(HWND window) {
  if (!window) return nullptr;
  char name[64];
  if (!GetClassNameA(window, name, sizeof name)) return nullptr;
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  // Only windows of this layer's classes carry an object in their user data.
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), name, &info) || info.lpfnWndProc != &Dispatch)
    return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool Window::RegisterLayerClass(const char* className, UINT style, HBRUSH background, HICON icon) {
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // A class registered earlier keeps its style, background and icon; the arguments are then not
  // looked at.
  if (GetClassInfoExA(instance, className, &info)) return true;
  info = WNDCLASSEXA{};
  info.cbSize = sizeof info;
  info.style = style;
  info.lpfnWndProc = &Dispatch;
  info.hInstance = instance;
  info.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  info.hbrBackground = background;
  info.hIcon = icon;
  info.lpszClassName = className;
  return RegisterClassExA(&info) != 0;
}

bool Window::CreateLayerWindow(DWORD exStyle, const char* className, const char* title, DWORD style,
                               int x, int y, int width, int height, HWND parent, HMENU menuOrId) {
  HWND window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                menuOrId, GetModuleHandleA(nullptr), this);
  // handle_ is read only when a window came back: after a failed creation the object may already
  // have deleted itself.
  return window != nullptr && window == handle_;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(message, wParam, lParam);
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<Window*>(create->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE find no object yet.
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    LRESULT result = self->WindowProc(message, wParam, lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    // This is the last use of self, as the object may be deleted here; only the local result is
    // needed after it.
    self->OnWindowGone();
    return result;
  }
  return self->WindowProc(message, wParam, lParam);
}

}  // namespace appframe
