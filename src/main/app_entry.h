// The C entry points of the application library, resolved by the host with QLibrary (their
// contract is in channel/app_interface.h).
#pragma once

#include <exception>

class QMainWindow;

namespace kt {
class FileOpenChannel;
}

extern "C" {
// Builds the application inside the host's window and takes the host's file-open channel (may be
// null when there is no host channel). Returns 0 on success, 1 without a window.
__attribute__((visibility("default"))) int kt_app_start(QMainWindow* window, kt::FileOpenChannel* channel);

// Passes an error that escaped one of the host's event handlers to the uncaught-error handler.
__attribute__((visibility("default"))) void kt_app_report_uncaught(
    const std::exception_ptr* error, const char* context);
}
