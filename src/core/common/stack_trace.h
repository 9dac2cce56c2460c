#pragma once

#include <QString>
#include <exception>

// The calling thread's stack as text, one frame a line, for attaching to error records.
QString currentStackTrace(int skipFrames = 1);

// The text of a caught exception ("unknown error" for one that is not a std::exception).
QString describeException(const std::exception_ptr& error);
