// The C entry point of the application library, resolved by the host with QLibrary.
#pragma once

class QMainWindow;

extern "C" {
// Builds the application inside the host's window. Returns 0 on success.
__attribute__((visibility("default"))) int kt_app_start(QMainWindow* window);
}
