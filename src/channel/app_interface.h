// The two C entry points of the application library that the host resolves with QLibrary, and
// their types. Host and library are built from one tree with one compiler, so the entry points
// may take C++ types by pointer.
#pragma once

#include <exception>

class QMainWindow;

namespace kt {

class FileOpenChannel;

// int kt_app_start(QMainWindow* window, kt::FileOpenChannel* channel)
// Builds the application inside the host's window and takes the host's file-open channel (the
// host keeps owning it). Returns 0 on success. Called once, before the window is first shown.
inline constexpr const char* kAppStartSymbol = "kt_app_start";
using AppStartFunction = int (*)(QMainWindow* window, FileOpenChannel* channel);

// void kt_app_report_uncaught(const std::exception_ptr* error, const char* context)
// Hands an error that escaped an event handler to the library's uncaught-error handler (crash
// reporting). Never raises.
inline constexpr const char* kAppReportUncaughtSymbol = "kt_app_report_uncaught";
using AppReportUncaughtFunction = void (*)(const std::exception_ptr* error, const char* context);

}  // namespace kt
