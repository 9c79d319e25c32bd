// The sentence the user reads when an export fails, in the catalogue's words: what could not be
// done and, where a folder or file could not be written, the system's reason (a full disk, a
// missing permission), never an error's class name or category. The full error goes to the log.
#pragma once

#include <exception>

#include <QString>

namespace kt {

class S;

// The sentence for a failed PDF export, workbook or web bundle.
QString exportFailureMessage(const S& strings, const std::exception_ptr& error);

// The system's reason for an error number in the catalogue's words; the system's own text for a
// number the catalogue has no words for, and "no reason" for 0.
QString fileFailureReason(const S& strings, int errorNumber);

}  // namespace kt
