#pragma once
// The X server's connection that Qt's xcb platform holds, and the replies
// that its requests give, freed with the C library.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&free)>;

// None on another platform.
inline xcb_connection_t* QtXcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}
